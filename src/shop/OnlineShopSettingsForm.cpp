/*
 * Checks and converts the shop settings as typed, keeps the theme and its colours in Settings, and
 * brings the is_online flags of products and variants in line with a chosen set. The refusal
 * functions return an empty text for an accepted value and the message to show otherwise. Goods
 * are named by text keys such as "product12" and "sku7": onlineKeys reads the present choice in
 * that form, and apply compares the rows not marked removed with the chosen keys inside one
 * transaction.
 */
#include "shop/OnlineShopSettingsForm.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/InstallSettings.h"
#include "core/Test.h"
#include "core/UrlCheck.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "shop/OnlineShopForms.h"

#include <QHash>

namespace OnlineShopSettingsForm {

QString shopIdTooShortText() { return QStringLiteral("شناسه فروشگاه باید حداقل ۵ کاراکتر داشته باشد."); }
QString shopIdLettersText()
{
    return QStringLiteral(
        "شناسه فروشگاه فقط می‌تواند شامل حروف و اعداد انگلیسی باشد.");
}

QString shopIdRefusal(const QString &shopId)
{
    if (shopId.isEmpty())
        return {};
    // Length is tested before letters, so a short id with refused characters gets the length
    // message.
    if (shopId.size() < 5)
        return shopIdTooShortText();
    if (!Common::isUserNameValid(shopId))
        return shopIdLettersText();
    return {};
}

QString shopSiteAddress(const QString &shopId)
{
    if (shopId.size() < 5)
        return {};
    const QString base = InstallSettings::shopSiteAddress();
    // The id is appended as it is, so the configured address must already end with its separator.
    return base.isEmpty() ? QString() : base + shopId;
}

QString helpAddress()
{
    const QString host = InstallSettings::websiteHost();
    return host.isEmpty() ? QString() : QStringLiteral("https://") + host + QStringLiteral("/qz/online_store");
}

QString apkLinkRefusal(const QString &link)
{
    if (link.isEmpty())
        return {};
    const auto url = Common::launchableUrl(link);
    if (!url || (url->scheme() != QLatin1String("http") && url->scheme() != QLatin1String("https"))
        || url->host().isEmpty())
        return OnlineShopForms::notWebAddressMessage();
    return {};
}

QStringList splitFeatured(const QString &text)
{
    QStringList out;
    // The "#" that joinFeatured puts after the last key gives an empty last piece here; dropping
    // it makes the two functions undo each other.
    for (const QString &piece : text.split(QLatin1Char('#')))
        if (!piece.isEmpty())
            out.append(piece);
    return out;
}

QString joinFeatured(const QStringList &keys)
{
    QString out;
    for (const QString &k : keys)
        out += k + QLatin1Char('#');
    return out;
}

qint64 featuredProductId(const QString &key)
{
    if (!key.startsWith(QLatin1String("product")))
        return 0;
    bool ok = false;
    // 7 is the length of "product": "product12" leaves "12" and gives 12. A bare "product" or a
    // tail that is no number fails the conversion and gives 0.
    const qint64 id = key.mid(7).toLongLong(&ok);
    return ok ? id : 0;
}

QString shippingAmount(const QString &typed) { return Test::amountText(typed); }
QString minPrice(const QString &typed) { return Common::getDoubleString(typed); }

QString shownAmount(const QString &value)
{
    // Tested before the conversion, so that an unset amount is not shown as a number.
    if (value.trimmed().isEmpty())
        return {};
    return Formater::formater(Test::tDouble(value));
}

bool showsStaticCost(int rule) { return rule == 1 || rule == 4; }
bool showsWeightCost(int rule) { return rule == 2 || rule == 4; }
bool showsWeightNote(int rule) { return rule == 2; }

// A position in this list is not the rule's number: position 1 holds rule 3. A selection has to be
// mapped through the list before it is stored or compared.
QList<int> shippingRuleOrder() { return {0, 3, 2, 1, 4}; }

QString shippingRuleName(int rule)
{
    switch (rule) {
    case 0:
        return QStringLiteral("رایگان");
    case 1:
        return QStringLiteral("ثابت");
    case 2:
        return QStringLiteral("بر اساس وزن");
    case 3:
        return QStringLiteral("پرداخت در محل");
    case 4:
        return QStringLiteral("ثابت و وزن");
    default:
        return {};
    }
}

int theme()
{
    const qint64 n = Settings::getInt(QStringLiteral("onlineshop_theme_id"), 1);
    // setTheme stores what it is given, so the range is kept here: a stored 5 reads as 1.
    return n == 2 ? 2 : 1;
}

void setTheme(int theme) { Settings::setInt(QStringLiteral("onlineshop_theme_id"), theme); }

// The theme's number is part of the key ("theme_2_color_1"), so each theme keeps its own colour
// when the other is chosen.
QString themeColorKey(int theme) { return QStringLiteral("theme_%1_color_1").arg(theme); }

QString themeColor(int theme) { return Settings::getString(themeColorKey(theme), QStringLiteral("ff0000")); }

void setThemeColor(int theme, const QString &hex) { Settings::setString(themeColorKey(theme), hex); }

} // namespace OnlineShopSettingsForm

namespace OnlineSwitch {

namespace {

struct OnlineSwitchRow
{
    qint64 id = 0;
    qint64 parent = 0; // a variant's product; a product's advanced flag
    bool online = false;
};

QList<OnlineSwitchRow> onlineSwitchRead(const QString &sql)
{
    QList<OnlineSwitchRow> out;
    SqlStatement st = DB::db().prepare(sql);
    // Columns are read by position, so each query must select id, parent and is_online in that
    // order; onlineKeys puts a constant 0 in the unused second place.
    while (st.step())
        out.append({st.int64(0), st.int64(1), st.int64(2) == 1});
    return out;
}

void onlineSwitchWrite(const QString &table, const QString &idColumn, qint64 id, bool on)
{
    DB::update(table, {{QStringLiteral("is_online"), on ? QStringLiteral("1") : QStringLiteral("0")}}, {{idColumn, id}},
               true);
}

} // namespace

QStringList onlineKeys()
{
    QStringList keys;
    for (const OnlineSwitchRow &r :
         onlineSwitchRead(QStringLiteral("SELECT product_id, 0, is_online FROM product WHERE is_online = 1 AND "
                                         "remove = 0 ORDER BY id")))
        keys.append(QStringLiteral("product%1").arg(r.id));
    for (const OnlineSwitchRow &r : onlineSwitchRead(
             QStringLiteral("SELECT sku_id, 0, is_online FROM sku WHERE is_online = 1 AND remove = 0 ORDER BY id")))
        keys.append(QStringLiteral("sku%1").arg(r.id));
    return keys;
}

Outcome apply(const QSet<QString> &chosen)
{
    Outcome out;
    try {
        Transaction tx;
        QList<OnlineSwitchRow> products = onlineSwitchRead(QStringLiteral(
            "SELECT product_id, is_advanced_product, is_online FROM product WHERE remove = 0 ORDER BY id"));
        const QList<OnlineSwitchRow> skus = onlineSwitchRead(
            QStringLiteral("SELECT sku_id, product_id, is_online FROM sku WHERE remove = 0 ORDER BY id"));
        // The loop runs over the rows, not the keys, so a chosen key whose row is removed or
        // absent has no effect. Rows already in the wanted state are not written.
        for (OnlineSwitchRow &p : products) {
            const bool want = chosen.contains(QStringLiteral("product%1").arg(p.id));
            if (want != p.online) {
                onlineSwitchWrite(QStringLiteral("product"), QStringLiteral("product_id"), p.id, want);
                // Keeps the copy equal to the row just written, because the last loop compares
                // against it. A product with variants chosen without any of them is switched on
                // here and off again there, which adds 2 to the count.
                p.online = want;
                ++out.written;
            }
        }
        QSet<qint64> withVariantOnline;
        for (const OnlineSwitchRow &s : skus) {
            const bool want = chosen.contains(QStringLiteral("sku%1").arg(s.id));
            if (want != s.online) {
                onlineSwitchWrite(QStringLiteral("sku"), QStringLiteral("sku_id"), s.id, want);
                ++out.written;
            }
            // Collected from the wanted state, not from the writes, so a variant that was already
            // on line still keeps its product on line.
            if (want)
                withVariantOnline.insert(s.parent);
        }
        for (const OnlineSwitchRow &p : std::as_const(products)) {
            // For product rows this field holds is_advanced_product; other products keep the state
            // chosen for them above.
            if (p.parent != 1)
                continue;
            const bool want = withVariantOnline.contains(p.id);
            if (want != p.online) {
                onlineSwitchWrite(QStringLiteral("product"), QStringLiteral("product_id"), p.id, want);
                ++out.written;
            }
        }
        tx.commit();
    } catch (const DbError &e) {
        out.ok = false;
        out.error = e.message();
        // The writes counted so far were undone, so none may be reported.
        out.written = 0;
    }
    return out;
}

} // namespace OnlineSwitch
