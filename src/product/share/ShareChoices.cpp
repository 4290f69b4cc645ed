/*
 * Keeps the share ticks in the preferences and turns a product plus its ticks into plain text.
 * read() loads a snapshot, set() changes the snapshot and the stored entry together, and build()
 * only looks at the snapshot it is given.
 */
#include "product/share/ShareChoices.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyPreferences.h"

namespace {

bool ticked(const QString &key) { return MyPreferences::getString(key) == QLatin1String("true"); }
QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

ShareChoices ShareChoices::read()
{
    ShareChoices c;
    c.code = ticked(CODE);
    c.barcode = ticked(BARCODE);
    c.info = ticked(INFO);
    c.desc = ticked(DESC);
    c.price = ticked(PRICE);
    c.price2 = ticked(PRICE2);
    c.image = ticked(IMAGE);
    return c;
}

// Maps a preference key to its field; a key outside the seven gives false.
bool ShareChoices::value(const QString &key) const
{
    if (key == CODE)
        return code;
    if (key == BARCODE)
        return barcode;
    if (key == INFO)
        return info;
    if (key == DESC)
        return desc;
    if (key == PRICE)
        return price;
    if (key == PRICE2)
        return price2;
    if (key == IMAGE)
        return image;
    return false;
}

void ShareChoices::set(const QString &key, bool on)
{
    if (key == PRICE || key == PRICE2) {
        // The references let one branch serve both prices. With price on, ticking PRICE2 sets
        // price2 and clears price, then stores "false" and "true". Unticking one leaves the other
        // alone, so both may be off.
        bool &mine = key == PRICE ? price : price2;
        bool &other = key == PRICE ? price2 : price;
        mine = on;
        if (on)
            other = false;
        MyPreferences::setString(PRICE, flag(price));
        MyPreferences::setString(PRICE2, flag(price2));
        return;
    }
    if (key == CODE)
        code = on;
    else if (key == BARCODE)
        barcode = on;
    else if (key == INFO)
        info = on;
    else if (key == DESC)
        desc = on;
    else if (key == IMAGE)
        image = on;
    else
        return;
    // Reached only for a known key that is not a price; an unknown key has already returned
    // without storing anything.
    MyPreferences::setString(key, flag(on));
}

namespace ProductShareText {

QString build(const Product_i &product, const ShareChoices &c)
{
    // Takes the column name along with the number so that the stored long text of that same column
    // reaches the formatter. Both price lines carry the same label.
    const auto price = [&product](double value, const QString &column) -> QString {
        return QStringLiteral("قیمت: ") + Formater::amount(value, product.LONG_AMOUNTS.text(column)) + u' '
               + G::currency();
    };
    QString text = product.NAME;
    if (c.code)
        text += QStringLiteral("\nکد کالا: ") + product.PRODUCT_CODE;
    if (c.price)
        text += u'\n' + price(product.SELL_PRICE, Product::SELL_PRICE);
    if (c.price2)
        text += u'\n' + price(product.SELL_PRICE2, Product::SELL_PRICE2);
    if (c.barcode)
        text += QStringLiteral("\nبارکد: ") + product.BAR_CODE;
    if (c.info)
        text += u'\n' + product.INFO;
    if (c.desc)
        text += u'\n' + product.INVOICE_INFO;
    return text;
}

QString picturePath(qint64 productId)
{
    return G::imgDir() + Product::preImageName + QString::number(productId) + QStringLiteral(".jpg");
}

} // namespace ProductShareText
