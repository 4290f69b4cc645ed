#include "ui/ScreenFallback.h"

#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyText.h"

#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ScreenFallback {

QString titleOf(const QString &name, const ScreenHooks::Args &args)
{
    const QString given = args.value(QStringLiteral("title")).toString();
    if (!given.isEmpty())
        return given;
    static const QHash<QString, QString> titles = {
        {QStringLiteral("ActivityViewPerson"), QStringLiteral("مشاهده شخص")},
        {QStringLiteral("ActivityAddOrEditPerson"), QStringLiteral("ثبت شخص")},
        {QStringLiteral("ActivityViewPayResive"), QStringLiteral("مشاهده دریافت و پرداخت")},
        {QStringLiteral("ActivityAddOrEditPayRecive"), QStringLiteral("ثبت دریافت و پرداخت")},
        {QStringLiteral("ActivityViewCheque"), QStringLiteral("مشاهده چک")},
        {QStringLiteral("ActivityAddOrEditCheque"), QStringLiteral("ثبت چک")},
        {QStringLiteral("ActivityViewBuySell"), QStringLiteral("مشاهده فاکتور")},
        {QStringLiteral("ActivityAddOrEditBuySell"), QStringLiteral("ثبت فاکتور")},
        {QStringLiteral("ActivityThreeSaleSessions"), QStringLiteral("فروش جدید")},
        {QStringLiteral("ActivityViewBackFromBuySell"), QStringLiteral("مشاهده مرجوعی")},
        {QStringLiteral("ActivityAddOrEditProductBack"), QStringLiteral("ثبت مرجوعی")},
        {QStringLiteral("ActivityAddOrEditPreInvoice"), QStringLiteral("ثبت پیش‌فاکتور")},
        {QStringLiteral("ActivityPreInvoiceList"), QStringLiteral("پیش‌فاکتورها")},
        {QStringLiteral("ActivityReport"), QStringLiteral("گزارش")},
        {QStringLiteral("ActivityLastChanges"), QStringLiteral("تغییرات اخیر")},
        {QStringLiteral("ActivityBulkPerson"), QStringLiteral("ورود گروهی اشخاص")},
        {QStringLiteral("LocationDisplay"), QStringLiteral("نمایش موقعیت")},
        {QStringLiteral("LocationPickerWidget"), QStringLiteral("انتخاب موقعیت")},
        {QStringLiteral("ActivityYear"), QStringLiteral("دوره‌های مالی")},
        {QStringLiteral("ActivitySync"), QStringLiteral("همگام سازی")},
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
        {QStringLiteral("ActivitycatalogList"), QStringLiteral("کاتالوگ")},
        {QStringLiteral("ActivityChapkhane"), QStringLiteral("چاپخونه")},
        {QStringLiteral("ActivityAPI"), QStringLiteral("رابط برنامه نویسی")},
        {QStringLiteral("ActivityInvoiceA4"), QStringLiteral("چاپ فاکتور")},
        {QStringLiteral("SmsPanel.sendSellSms"), QStringLiteral("ارسال پیامک")},
        {QStringLiteral("SmsPanel.sendReciveSms"), QStringLiteral("ارسال پیامک")},
        {QStringLiteral("ActivityViewTransfer"), QStringLiteral("مشاهده انتقال کالا")},
        {QStringLiteral("ActivityViewFund"), QStringLiteral("مشاهده صندوق")},
        {QStringLiteral("ActivityViewAcc"), QStringLiteral("مشاهده حساب بانکی")},
        {QStringLiteral("ActivityViewCost"), QStringLiteral("مشاهده هزینه")},
        {QStringLiteral("ActivityViewDeposit"), QStringLiteral("مشاهده واریز")},
        {QStringLiteral("ActivityViewWithdrawal"), QStringLiteral("مشاهده برداشت")},
        {QStringLiteral("ActivityViewCatalog"), QStringLiteral("مشاهده کاتالوگ")},
    };
    return titles.value(name, QStringLiteral("این بخش"));
}

QWidget *page(const QString &name, const ScreenHooks::Args &args)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("screenFallback"));
    page->setLayoutDirection(Qt::RightToLeft);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#screenFallback{background:%1;}").arg(MyColors::bg_light().name()));
    page->setFocusPolicy(Qt::StrongFocus);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    bar->setStyleSheet(QStringLiteral("#appBar{background:%1;}").arg(MyColors::color_primary().name()));
    auto *barRow = new QHBoxLayout(bar);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeArrow"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_always_white(), 20));
    QObject::connect(close, &QToolButton::clicked, page, [page] { Common::closePage(page); });
    barRow->addWidget(close);
    MyText::Options t;
    t.bold = true;
    t.color = MyColors::text_always_white();
    auto *title = new MyText(titleOf(name, args), t);
    title->setObjectName(QStringLiteral("fallbackTitle"));
    barRow->addWidget(title, 1);
    col->addWidget(bar);

    col->addStretch();
    MyText::Options o;
    o.align = Qt::AlignHCenter;
    auto *line = new MyText(notAvailableText, o);
    line->setObjectName(QStringLiteral("fallbackText"));
    col->addWidget(line);
    col->addStretch();

    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    QObject::connect(esc, &QShortcut::activated, page, [page] { Common::closePage(page); });
    QTimer::singleShot(0, page, [page] { page->setFocus(); });
    return page;
}

void install()
{
    ScreenHooks::setFallback([](const QString &name, const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(page(name, args), std::move(onClose));
    });
}

} // namespace ScreenFallback
