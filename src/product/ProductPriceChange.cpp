/*
 * Lists products and variants with their stored prices, works out new prices by a percentage, an
 * amount or typed values, and writes the changed ones in one transaction. readRows turns a
 * selection of keys into rows, calculatePrice gives one new price from a row and the shared
 * controls, and saveList runs it over m_rows. The screen and the save use the same calculation, so
 * what anyNegative tests is what would be written. saveList does not test the sign itself;
 * anyNegative has to be asked before it. After a save the rows are replaced by freshly read ones
 * that carry the new prices.
 */
#include "product/ProductPriceChange.h"

#include "core/Common.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/InputFormatters.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/RowUpdate.h"
#include "product/Product.h"
#include "product/SKU.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <cmath>

Q_LOGGING_CATEGORY(lcPriceChange, "kestrova.product.pricechange")

namespace {

// A double that has no Decimal form counts as a default Decimal instead of failing.
Decimal exact(double x) { return Decimal::fromDouble(x).value_or(Decimal()); }

// Cuts the digits below the 10^digits place, towards zero (-1,234 at 2 gives -1,200).
Decimal truncated(const Decimal &x, int digits)
{
    // The power is a long long, which holds 10^18 but not 10^19; calculatePrice therefore passes
    // 18 at most.
    long long p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    const Decimal scale = Decimal::fromInt(p);
    QString whole = (x / scale).toString();
    // Cutting the text at the point drops the fraction whatever the sign: -1,234 / 100 is "-12.34"
    // and becomes "-12", where a floor would give -13.
    const qsizetype dot = whole.indexOf(u'.');
    if (dot >= 0)
        whole.truncate(dot);
    return Decimal::fromText(QStringView(whole)).value_or(Decimal()) * scale;
}

double readPrice(const SqlStatement &st, int column) { return Test::tDoubleUtf8(st.utf8(column)); }

} // namespace

// Empty when the price's double is enough; calculatePrice takes the text first whenever there is
// one.
QString ProductPriceChange::Struct::longPrice(int priceField, bool sub) const
{
    return longPrices.text(sub ? subColumn(priceField) : mainColumn(priceField));
}

void ProductPriceChange::Struct::setPrice(int priceField, bool sub, double value)
{
    // The kept text belongs to the old price. If it stayed, calculatePrice would go on using it
    // instead of the value set here.
    longPrices.forget(sub ? subColumn(priceField) : mainColumn(priceField));
    switch (priceField) {
    case BuyPrice:
        (sub ? buyPriceSub : buyPrice) = value;
        break;
    case SellPrice:
        (sub ? sellPriceSub : sellPrice) = value;
        break;
    case SellPrice2:
        (sub ? sellPriceSub2 : sellPrice2) = value;
        break;
    default:
        break;
    }
}

double ProductPriceChange::Struct::price(int priceField, bool sub) const
{
    switch (priceField) {
    case BuyPrice:
        return sub ? buyPriceSub : buyPrice;
    case SellPrice:
        return sub ? sellPriceSub : sellPrice;
    case SellPrice2:
        return sub ? sellPriceSub2 : sellPrice2;
    default:
        return 0;
    }
}

// A field value outside the list falls back to the buy price, here as in subColumn and fieldLabel.
QString ProductPriceChange::mainColumn(int priceField)
{
    switch (priceField) {
    case SellPrice:
        return Product::SELL_PRICE;
    case SellPrice2:
        return Product::SELL_PRICE2;
    default:
        return Product::BUY_PRICE;
    }
}

QString ProductPriceChange::subColumn(int priceField)
{
    switch (priceField) {
    case SellPrice:
        return Product::SELL_PRICE_SUB;
    case SellPrice2:
        return Product::SELL_PRICE_SUB2;
    default:
        return Product::BUY_PRICE_SUB;
    }
}

QString ProductPriceChange::fieldLabel(int priceField)
{
    switch (priceField) {
    case SellPrice:
        return QStringLiteral("قیمت فروش");
    case SellPrice2:
        return QStringLiteral("قیمت فروش دوم");
    default:
        return QStringLiteral("قیمت خرید");
    }
}

// The rows are replaced as a whole, and readRows sets no typed prices, so those entered earlier do
// not carry over.
void ProductPriceChange::loadProducts(const std::optional<QStringList> &selection) { m_rows = readRows(selection); }

// No selection lists everything, while an empty selection lists nothing. Archived rows are
// included, as the queries exclude only removed ones.
QList<ProductPriceChange::Struct> ProductPriceChange::readRows(const std::optional<QStringList> &selection)
{
    QList<Struct> rows;
    // The picked keys as ids, so that no key text is made for each row read.
    QSet<qint64> productIds, skuIds;
    if (selection) {
        // Only a key that is exactly "product" or "sku" and the id picks a row.
        const auto add = [](QSet<qint64> &ids, const QString &digits) {
            bool ok = false;
            const qint64 id = digits.toLongLong(&ok);
            // Writing the number back must give the same text: "product7" is taken, "product007"
            // reads as 7 but is refused, and so are signs or blanks that toLongLong would accept.
            if (ok && QString::number(id) == digits)
                ids.insert(id);
        };
        for (const QString &key : *selection) {
            if (key.startsWith(QLatin1String("product")))
                add(productIds, key.mid(7));
            else if (key.startsWith(QLatin1String("sku")))
                add(skuIds, key.mid(3));
        }
    }

    // A variant shows its advanced product's unit.
    QHash<qint64, QString> units;
    {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_id, name, buy_price, sell_price, sell_price2, buy_price_sub, sell_price_sub, "
            "sell_price_sub2, zarib, unit, unit_sub, is_advanced_product FROM product WHERE remove = 0 ORDER BY id"));
        while (st.step()) {
            const qint64 id = Test::tIntUtf8(st.utf8(0));
            const QString unit = st.text(9);
            // An advanced product's prices live in its variants.
            if (Test::tIntUtf8(st.utf8(11)) == 1) {
                units.insert(id, unit);
                continue;
            }
            if (selection && !productIds.contains(id))
                continue;
            Struct r;
            r.productId = id;
            r.name = st.text(1);
            r.buyPrice = readPrice(st, 2);
            r.sellPrice = readPrice(st, 3);
            r.sellPrice2 = readPrice(st, 4);
            r.buyPriceSub = readPrice(st, 5);
            r.sellPriceSub = readPrice(st, 6);
            r.sellPriceSub2 = readPrice(st, 7);
            // The price columns start at 2 and are matched by position, so the SELECT has to name
            // them in the order of Product::priceColumns().
            int column = 2;
            for (const QString &c : Product::priceColumns())
                r.longPrices.read(c, st.utf8(column++));
            // A zarib other than 0 marks a product with a sub-unit; only then are its sub prices
            // calculated, tested and saved.
            r.hasSubUnit = Test::tIntUtf8(st.utf8(8)) != 0;
            r.unit = unit.isEmpty() ? QStringLiteral("عدد") : unit;
            r.unitSub = st.text(10);
            rows.append(std::move(r));
        }
    }
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT product_id, sku_id, name, buy_price, sell_price, sell_price2 FROM sku WHERE remove = 0 ORDER BY id"));
    while (st.step()) {
        const qint64 id = Test::tIntUtf8(st.utf8(1));
        if (selection && !skuIds.contains(id))
            continue;
        Struct r;
        r.productId = Test::tIntUtf8(st.utf8(0));
        r.skuId = id;
        r.name = st.text(2);
        r.buyPrice = readPrice(st, 3);
        r.sellPrice = readPrice(st, 4);
        r.sellPrice2 = readPrice(st, 5);
        // Variants have three prices and no sub-unit ones, so those fields are not filled here.
        r.longPrices.read(SKU::BUY_PRICE, st.utf8(3));
        r.longPrices.read(SKU::SELL_PRICE, st.utf8(4));
        r.longPrices.read(SKU::SELL_PRICE2, st.utf8(5));
        const auto unit = units.constFind(r.productId);
        // The hash knows only advanced products that are not removed; for another product the unit
        // is looked up singly.
        r.unit = unit != units.constEnd() ? *unit : Product::getUnit(r.productId, QString());
        rows.append(std::move(r));
    }
    return rows;
}

// With nothing picked this gives an empty list, not a missing one: readRows would take a missing
// one as all products.
std::optional<QStringList> ProductPriceChange::reloadSelection() const
{
    if (allProducts)
        return std::nullopt;
    return picked.value_or(QStringList());
}

void ProductPriceChange::reload() { loadProducts(reloadSelection()); }

// Price 12,500 raised by 7 percent with rounding 2: the change is 875, the sum 13,375, and cutting
// the last two digits gives 13,300. The work is done in Decimal, so fractions such as 0.07 add no
// binary error before the cut.
double ProductPriceChange::calculatePrice(const Struct &row, bool sub) const
{
    // A price not typed reads as 0 here, so saveList checks has_value before it writes one. Typed
    // prices are not rounded.
    if (controls.changeType == Typed)
        return (sub ? row.newPriceSub : row.newPrice).value_or(0);
    const QString longText = row.longPrice(controls.priceField, sub);
    // The stored text is preferred because the double beside it has already lost digits.
    const Decimal current = longText.isEmpty() ? exact(row.price(controls.priceField, sub))
                                               : Decimal::fromText(QStringView(longText)).value_or(Decimal());
    // The typed value is read once for all the rows it applies to.
    const QString &typed = controls.changeType == Percent ? controls.percent : controls.amount;
    // The kept value depends on the mode as well as on the text: "10" is 0.1 as a percentage and
    // 10 as an amount, so a change of either one parses again.
    if (!m_parsed || m_parsed->text != typed || m_parsed->percent != (controls.changeType == Percent)) {
        Decimal value = Test::tDecimal(typed);
        if (controls.changeType == Percent)
            value /= Decimal::fromInt(100);
        m_parsed = Parsed{typed, controls.changeType == Percent, value};
    }
    const Decimal change = controls.changeType == Percent ? current * m_parsed->value : m_parsed->value;
    // Direction 0 lowers the price and any other value raises it.
    Decimal result = controls.direction == 0 ? current - change : current + change;
    const QString round = controls.round.trimmed();
    // "0" cuts the fraction, 1 to 18 cut that many whole digits, and a blank or any other number
    // leaves the result as it is.
    if (round == QLatin1String("0")) {
        result = truncated(result, 0);
    } else if (!round.isEmpty()) {
        const qint64 n = Test::tInt(round);
        if (n > 0 && n <= 18)
            result = truncated(result, int(n));
    }
    // + 0.0 turns a negative zero into the zero that is stored as "0.0".
    return result.toDouble() + 0.0;
}

bool ProductPriceChange::anyNegative() const
{
    for (const Struct &r : m_rows) {
        // The same prices are tested as saveList may write: the main one for variants, the
        // sub-unit one only for products that have it, and rows without a product id are passed
        // over.
        if (r.isVariant()) {
            if (calculatePrice(r, false) < 0)
                return true;
        } else if (r.productId > 0) {
            if (calculatePrice(r, false) < 0 || (r.hasSubUnit && calculatePrice(r, true) < 0))
                return true;
        }
    }
    return false;
}

ProductPriceChange::SaveResult ProductPriceChange::saveList()
{
    SaveResult result;
    const QString mainCol = mainColumn(controls.priceField);
    const QString subCol = subColumn(controls.priceField);
    const bool typed = controls.changeType == Typed;
    if (!typed) {
        const bool percent = controls.changeType == Percent;
        // The typed figure is judged before the transaction opens; an empty message means that it
        // can be used.
        result.error = AmountField::message(AmountField::judge(percent ? controls.percent : controls.amount),
                                            percent ? QStringLiteral("درصد تغییر") : QStringLiteral("مبلغ تغییر"));
        if (!result.error.isEmpty())
            return result;
    }
    // A new price must fit the price field it is shown in again.
    const auto fits = [](double price) { return std::isfinite(price) && std::fabs(price) < 1e15; };
    try {
        // The error returns inside this block come before commit and before m_rows is replaced, so
        // the list stays as it was, typed prices included.
        Transaction unit;
        // The rows as the reload after the save lists them, read once inside the unit: they
        // hold the stored prices the new ones are compared with (a row is written only when its
        // price really changes), and with the written prices put in they are the rows shown next.
        QList<Struct> fresh = readRows(reloadSelection());
        QHash<qint64, qsizetype> freshProducts, freshSkus;
        // Products and variants are indexed apart, since their ids come from different tables and
        // may be equal.
        freshProducts.reserve(fresh.size());
        freshSkus.reserve(fresh.size());
        for (qsizetype i = 0; i < fresh.size(); ++i) {
            const Struct &r = fresh.at(i);
            if (r.isVariant())
                freshSkus.insert(r.skuId, i);
            else
                freshProducts.insert(r.productId, i);
        }
        const auto freshRow = [&](const Struct &r) -> Struct * {
            const QHash<qint64, qsizetype> &at = r.isVariant() ? freshSkus : freshProducts;
            const auto it = at.constFind(r.isVariant() ? r.skuId : r.productId);
            // The pointer stays good because fresh neither grows nor shrinks until it is moved
            // into m_rows at the end.
            return it == at.constEnd() ? nullptr : &fresh[*it];
        };
        // A listed row that the reload leaves out (removed since it was listed, or outside the
        // selection) is compared with its stored price read on its own.
        const auto storedPrice = [&](const Struct &r, const Struct *now, bool sub) {
            if (now)
                return now->price(controls.priceField, sub);
            if (r.isVariant())
                return SKU::getPrice(r.skuId, mainCol);
            return Product::getPrice(r.productId, sub ? subCol : mainCol);
        };
        // One statement for each set of columns written: variants, products with the main
        // price, with the sub-unit price, with both.
        std::optional<RowUpdate> skuUpdate;
        std::optional<RowUpdate> productUpdates[3];
        const auto productUpdate = [&](bool main, bool sub) -> RowUpdate & {
            // Main alone gives 0, sub alone 1 and both 2. Neither would give -1, which the caller
            // rules out by skipping rows without a new price.
            std::optional<RowUpdate> &u = productUpdates[(main ? 1 : 0) + (sub ? 2 : 0) - 1];
            if (!u) {
                QStringList columns;
                // Main goes before sub, the order in which the values are passed to run below.
                if (main)
                    columns << mainCol;
                if (sub)
                    columns << subCol;
                u.emplace(Product::TABLE, columns, true);
            }
            return *u;
        };
        int count = 0;
        for (const Struct &r : std::as_const(m_rows)) {
            // By percentage or amount every row gets a new price; in typed mode only a filled
            // field counts, so an empty one leaves the stored price alone and does not write 0.
            const bool mainTyped = !typed || r.newPrice.has_value();
            if (r.isVariant()) {
                if (!mainTyped)
                    continue;
                Struct *now = freshRow(r);
                const double price = calculatePrice(r, false);
                if (!fits(price)) {
                    result.error = tooLargeMessage();
                    return result;
                }
                // Equal prices are neither written nor counted, so saving twice changes nothing
                // the second time.
                if (price == storedPrice(r, now, false))
                    continue;
                if (!skuUpdate)
                    skuUpdate.emplace(SKU::TABLE, QStringList{mainCol}, true);
                skuUpdate->run(r.skuId, {price});
                // The written price also goes into the fresh row, which saves reading the table
                // again for the list shown next.
                if (now)
                    now->setPrice(controls.priceField, false, price);
                ++count;
                continue;
            }
            if (r.productId <= 0)
                continue;
            const bool subTyped = r.hasSubUnit && (!typed || r.newPriceSub.has_value());
            if (!mainTyped && !subTyped)
                continue;
            Struct *now = freshRow(r);
            // The 0 stands for a price not given: it passes the size test and is never written.
            const double price = mainTyped ? calculatePrice(r, false) : 0;
            const double priceSub = subTyped ? calculatePrice(r, true) : 0;
            if (!fits(price) || !fits(priceSub)) {
                result.error = tooLargeMessage();
                return result;
            }
            // The row is skipped only if no given price differs. If main stays 500 and sub goes
            // from 45 to 50, both are written by the two-column statement and the row counts once.
            if ((!mainTyped || price == storedPrice(r, now, false))
                && (!subTyped || priceSub == storedPrice(r, now, true)))
                continue;
            RowUpdate &u = productUpdate(mainTyped, subTyped);
            if (mainTyped && subTyped)
                u.run(r.productId, {price, priceSub});
            else
                u.run(r.productId, {mainTyped ? price : priceSub});
            if (now) {
                if (mainTyped)
                    now->setPrice(controls.priceField, false, price);
                if (subTyped)
                    now->setPrice(controls.priceField, true, priceSub);
            }
            ++count;
        }
        // The statements are finished before the commit, so that whatever finishing them does
        // still belongs to the transaction.
        for (std::optional<RowUpdate> &u : productUpdates)
            if (u)
                u->finish();
        if (skuUpdate)
            skuUpdate->finish();
        // The commit comes before m_rows is replaced; if it fails, the old rows remain in the
        // list.
        unit.commit();
        result.count = count;
        m_rows = std::move(fresh);
    } catch (const DbError &e) {
        qCWarning(lcPriceChange) << "prices not saved:" << e.what();
        result.error = e.message();
        return result;
    }
    // Reached only after the commit. A count of 0 with ok set means that no price differed from
    // the stored one.
    result.ok = true;
    return result;
}

QString ProductPriceChange::negativeMessage()
{
    return QStringLiteral(
        "قیمت برخی از کالاها بعد از اعمال تغییرات منفی می‌باشد. امکان ذخیره‌سازی وجود ندارد.\n"
        "دوباره بررسی نمایید.");
}

QString ProductPriceChange::tooLargeMessage()
{
    // Goes with the size limit in saveList: 1e15 or more in either direction, or a result that is
    // not finite.
    return QStringLiteral(
        "قیمت برخی از کالاها بعد از اعمال تغییرات بیش از آن است که در خانهٔ قیمت جا شود. امکان ذخیره‌سازی وجود ندارد.");
}

QString ProductPriceChange::savedMessage(int count)
{
    // The # marks the place of the count, which goes in with Persian digits and green markup, so
    // the message is to be shown as rich text.
    return QStringLiteral("تعداد  #  کالا به‌روزرسانی شد.")
        .replace(u'#', Test::green(Common::enToFa(Formater::formater_int(count))));
}
