/*
 * Keeps the table of invoice text fields and moves their values between the screen and two stores.
 * The table says for each field which store it belongs to, and load() and save() both walk it in
 * order, so texts are matched to fields by position alone. The buyer flag stands outside the table
 * and goes by its own preference name.
 */
#include "printing/InvoiceSettingsKeys.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "printing/InvoicePrefKeys.h"

namespace InvoiceSettingsKeys {

const QList<Field> &fields()
{
    // Built on the first call and shared by reference after that. Moving or inserting a row shifts
    // the positions in the lists of load() and save() as well.
    static const QList<Field> all{
        {0, QStringLiteral("نام"), QStringLiteral("seller_name"), false, {}, 0},
        {0, QStringLiteral("تلفن"), QStringLiteral("seller_phone"), false, {}, 0},
        {0, QStringLiteral("آدرس"), QStringLiteral("seller_address"), false, {}, 0},
        {0, QStringLiteral("کد پستی"), QStringLiteral("seller_postal_code"), false, {}, 0},
        {0, QStringLiteral("شناسه ملی"), QStringLiteral("seller_code_melli"), false, {}, 0},
        {0, QStringLiteral("کد اقتصادی"), QStringLiteral("seller_shomare_eghtesadi"), false, {}, 0},
        {1, QStringLiteral("عنوان فاکتور"), QStringLiteral("invoice_title"), false, QStringLiteral("فاکتور فروش"), 0},
        {1, QStringLiteral("شروع شماره فاکتور از"), QStringLiteral("invoice_number"), false, QStringLiteral("1"), 0},
        {1, QStringLiteral("توضیحات انتهای فاکتور"), QStringLiteral("invoice_info"), false, {}, 3000},
        {1, QStringLiteral("واترمارک"), QStringLiteral("invoice_watermark"), false, {}, 100},
        {2, QStringLiteral("عنوان فاکتور"), QStringLiteral("buy_invoice_title"), false, QStringLiteral("فاکتور خرید"),
         0},
        {2, QStringLiteral("شروع شماره فاکتور از"), QStringLiteral("buy_invoice_info"), false, QStringLiteral("1"), 0},
        {2, QStringLiteral("توضیحات انتهای فاکتور"), QStringLiteral("buy_invoice_watermark"), false, {}, 3000},
        {2, QStringLiteral("واترمارک"), QStringLiteral("buy_invoice_number"), false, {}, 100},
        {3, QStringLiteral("عنوان حواله"), QStringLiteral("__havaleTitle"), true, QStringLiteral("حواله انبار"), 0},
        {3, QStringLiteral("توضیحات انتهای حواله"), QStringLiteral("__havaleInfo"), true, {}, 3000},
        {3, QStringLiteral("واترمارک"), QStringLiteral("__havaleWatermark"), true, {}, 100},
        {4, QStringLiteral("عنوان پیش‌فاکتور"), QStringLiteral("pre_invoice_title"), false,
         QStringLiteral("پیش‌فاکتور"), 0},
        {4,
         QStringLiteral("توضیحات انتهای پیش‌فاکتور"),
         QStringLiteral("pre_invoice_info"),
         false,
         {},
         3000},
        {5, QStringLiteral("عنوان فاکتور"), QStringLiteral("back_product_invoice_title"), false,
         QStringLiteral("فاکتور برگشت از فروش"), 0},
        {5, QStringLiteral("توضیحات انتهای فاکتور"), QStringLiteral("back_product_invoice_info"), false, {}, 3000},
    };
    return all;
}

// Compares whole keys, case included; the keys are distinct, so the first match is the one match.
// "seller_phone" gives 1.
int indexOf(const QString &key)
{
    const QList<Field> &all = fields();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].key == key)
            return i;
    return -1;
}

// The key must equal the suffix used in InvoicePrefKeys, because printing reads the same entries
// through those names.
QString preferenceName(const Field &field) { return Login::getLoginUserName() + field.key; }

QStringList load()
{
    QStringList values;
    for (const Field &f : fields())
        values << (f.preference ? MyPreferences::getString(preferenceName(f), f.defaultValue)
                                : Settings::getString(f.key, f.defaultValue));
    return values;
}

bool loadShowBuyerInfo()
{
    // Exactly "1" means on; an entry that was not stored reads as "0", and any other text is off
    // too.
    return MyPreferences::getString(InvoicePrefKeys::havaleShowBuyerInfo(), QStringLiteral("0")) == QLatin1String("1");
}

void save(const QStringList &values, bool showBuyerInfo)
{
    // A list shorter than the table does not fail: value(i) gives an empty text for the missing
    // places, and that is what gets written.
    const QList<Field> &all = fields();
    {
        // The setting rows share this unit, so they are committed together.
        Transaction unit;
        for (int i = 0; i < all.size(); ++i)
            if (!all[i].preference)
                Settings::setString(all[i].key, values.value(i));
        unit.commit();
    }
    // The preferences are another store, outside the unit above: they are written after its
    // commit, and an exception there leaves them as they were.
    for (int i = 0; i < all.size(); ++i)
        if (all[i].preference)
            MyPreferences::setString(preferenceName(all[i]), values.value(i));
    MyPreferences::setString(InvoicePrefKeys::havaleShowBuyerInfo(),
                             showBuyerInfo ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace InvoiceSettingsKeys
