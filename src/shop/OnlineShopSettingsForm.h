#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The checks and value forms of the shop settings screen, and the shop's look kept on this
// device (its theme and each theme's colour).
namespace OnlineShopSettingsForm {

// Empty when the shop id may be sent: empty, or five characters or more of English letters,
// digits and "_".
QString shopIdRefusal(const QString &shopId);
QString shopIdTooShortText();
QString shopIdLettersText();
// The shop's page on the shared shop site; empty below five characters or when the
// installation names no shop site.
QString shopSiteAddress(const QString &shopId);
// The online-shop help page on the program's web site; empty when no host is set.
QString helpAddress();

// Empty when the download link may be sent: empty, or an http or https address with a host.
QString apkLinkRefusal(const QString &link);

// "product12#sku7#" ↔ product12, sku7; empty pieces are dropped.
QStringList splitFeatured(const QString &text);
QString joinFeatured(const QStringList &keys);
// The product id of a featured key naming a product; 0 for a variant or anything else.
qint64 featuredProductId(const QString &key);

// The amounts as sent: the shipping costs as "250.0" ("0.0" when empty), the least purchase
// as its plain Latin number ("" when empty).
QString shippingAmount(const QString &typed);
QString minPrice(const QString &typed);
// The amount as a field shows it; an empty value stays empty.
QString shownAmount(const QString &value);

// The shipping rule's fields: the fixed cost for 1 and 4, the cost per kilogram for 2 and 4,
// the weight note for 2 alone.
bool showsStaticCost(int rule);
bool showsWeightCost(int rule);
bool showsWeightNote(int rule);
// The drop-down's order of the shipping rules.
QList<int> shippingRuleOrder();
QString shippingRuleName(int rule);

// The shop's theme (1 or 2; 1 when none is stored) and a theme's colour ("ff0000" when none).
int theme();
void setTheme(int theme);
QString themeColorKey(int theme);
QString themeColor(int theme);
void setThemeColor(int theme, const QString &hex);

} // namespace OnlineShopSettingsForm

// The bulk on-line switch: which goods the shop shows, chosen in the product picker.
namespace OnlineSwitch {

// The picker's keys of every product and variant on line now ("product…" first, then "sku…").
QStringList onlineKeys();

struct Outcome
{
    bool ok = true;
    QString error; // the database's message when the writes were rolled back
    int written = 0; // rows written
};
// Puts on line exactly the chosen products and variants, and a product with variants exactly
// when one of its variants is on line. All writes are one unit: a failing one undoes them all.
Outcome apply(const QSet<QString> &chosen);

} // namespace OnlineSwitch
