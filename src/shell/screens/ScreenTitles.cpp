/*
 * Hands a fixed table of screen names and Persian titles to ScreenFallback, one pair at a time.
 * ShellScreens::install() calls it straight after ScreenFallback::install(). Nothing is kept here
 * except the table, and no screen is created.
 */
#include "shell/screens/ScreenTitles.h"

#include "ui/ScreenFallback.h"

#include <QList>
#include <QString>

#include <utility>

namespace ScreenTitles {

void install()
{
    // The first string is the name a title is registered under, the second is the title. The names
    // are plain text the compiler cannot check, so a misspelled one still compiles and leaves its
    // title under the wrong name. They need not be bare class names: ActivityTops.tajmiSells has a
    // dotted suffix. Being static, the list is built on the first call only.
    static const QList<std::pair<QString, QString>> titles = {
        {QStringLiteral("ActivityAddOrEditPerson"), QStringLiteral("ثبت شخص")},
        {QStringLiteral("ActivityAddOrEditCheque"), QStringLiteral("ثبت چک")},
        {QStringLiteral("ActivityAddOrEditBuySell"), QStringLiteral("ثبت فاکتور")},
        {QStringLiteral("ActivityThreeSaleSessions"), QStringLiteral("فروش جدید")},
        {QStringLiteral("ActivityAddOrEditProductBack"), QStringLiteral("ثبت مرجوعی")},
        {QStringLiteral("ActivityPreInvoiceList"), QStringLiteral("پیش‌فاکتورها")},
        {QStringLiteral("ActivityReport"), QStringLiteral("گزارش")},
        {QStringLiteral("LocationDisplay"), QStringLiteral("نمایش موقعیت")},
        {QStringLiteral("LocationPickerWidget"), QStringLiteral("انتخاب موقعیت")},
        {QStringLiteral("ActivityYear"), QStringLiteral("دوره‌های مالی")},
        {QStringLiteral("ActivityViewAccount"), QStringLiteral("حساب کاربری")},
        {QStringLiteral("ActivityMessage"), QStringLiteral("پیام‌ها")},
        {QStringLiteral("ActivityDigitToWord"), QStringLiteral("تبدیل رقم به متن")},
        {QStringLiteral("ActivitySumCalculator"), QStringLiteral("جمع هوشمند اعداد")},
        {QStringLiteral("ActivityTops.tajmiSells"), QStringLiteral("تجمیع")},
        {QStringLiteral("ActivityDbTablesInfo"), QStringLiteral("آمار دیتابیس")},
        {QStringLiteral("ActivityListService"), QStringLiteral("خدمات")},
        {QStringLiteral("ActivityListInvoiceCost"), QStringLiteral("هزینه‌های فاکتور")},
        {QStringLiteral("ActivityMarketerList"), QStringLiteral("مدیریت کارکنان")},
        {QStringLiteral("ActivitySmsList"), QStringLiteral("سامانه ارسال پیامک")},
        {QStringLiteral("ActivityOnlineShop"), QStringLiteral("آنلاین شاپ")},
        {QStringLiteral("ActivityOrderList"), QStringLiteral("سفارشات")},
        {QStringLiteral("ActivityInvoiceA4"), QStringLiteral("چاپ فاکتور")},
    };
    // The references bind to the pair inside the list, so no strings are copied by the loop
    // itself.
    for (const auto &[name, title] : titles)
        ScreenFallback::setTitle(name, title);
}

} // namespace ScreenTitles
