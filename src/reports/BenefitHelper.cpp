/*
 * Works out the profit of the year's sales and the value of the goods in stock, the latter both at
 * purchase cost and at sale price. Each of the three report routines takes a snapshot of the live
 * products, variants and services, keeps what the query chooses, and values it through Benefit's
 * FIFO layers or, for the sale price, straight from the inventory table. The mode then decides
 * where a value goes: into a running total, or through a row builder into the list or the export.
 * Stock is named by text keys such as "sku12" or "product7", which the capital routines pass to
 * the row builders. Export title rows are put in front once the data rows are there.
 */
#include "reports/BenefitHelper.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "person/Person.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Benefit.h"
#include "records/InOut.h"
#include "records/Service.h"
#include "records/StockNumbers.h"

#include <QHash>
#include <QSet>

namespace BenefitHelper {

namespace {

const Decimal kHundred = Decimal::fromInt(100);

// Callers pass a counter they raise before each call, so the cancel test runs at 1024, 2048 and so
// on, and a short run never reaches it.
void checkEvery(const ReportQuery &q, qint64 n)
{
    if ((n & 1023) == 0)
        q.checkCancelled();
}

// Live products (with their advanced flag and what the capital needs), variants and services.
struct Live
{
    // For a product, productId is its own id. For a variant it is the parent product, while
    // advanced and zarib keep their defaults, so the advanced flag has to be looked up through the
    // parent.
    struct Item
    {
        bool advanced = false;
        Decimal zarib, sellPrice;
        qint64 productId = 0;
    };
    QHash<qint64, Item> products, variants;
    QSet<qint64> services;

    // Reads the three tables once, so the later tests for each line are hash look-ups and not
    // queries.
    static Live read()
    {
        Live l;
        SqlStatement p = DB::db().prepare(QStringLiteral(
            "SELECT product_id, is_advanced_product, zarib, sell_price FROM product WHERE remove = 0 ORDER BY id"));
        // Rows come in id order and a product_id already present is skipped, so when several rows
        // share one, the row with the lowest id supplies the prices. Variants follow the same
        // rule.
        while (p.step())
            if (!l.products.contains(p.int64(0)))
                l.products.insert(p.int64(0), {Test::tIntUtf8(p.utf8(1)) == 1, stocknum::read(p, 2),
                                               stocknum::read(p, 3), p.int64(0)});
        SqlStatement s = DB::db().prepare(
            QStringLiteral("SELECT sku_id, product_id, sell_price FROM sku WHERE remove = 0 ORDER BY id"));
        while (s.step())
            if (!l.variants.contains(s.int64(0)))
                l.variants.insert(s.int64(0), {false, {}, stocknum::read(s, 2), Test::tIntUtf8(s.utf8(1))});
        SqlStatement v = DB::db().prepare(QStringLiteral("SELECT service_id FROM service WHERE remove = 0"));
        while (v.step())
            l.services.insert(v.int64(0));
        return l;
    }
    // A product that is missing or removed gives a default Item and so false. Its variants can
    // then be chosen only by their own key, unless all products are chosen.
    bool advanced(qint64 productId) const { return products.value(productId).advanced; }
};

// The ids a line still needs after its profit is known: one to build its row, the other to take
// its invoice's discount once.
struct Counted
{
    qint64 inOutId = 0;
    qint64 buySellId = 0;
};

// The counted lines, and each one's row as its profit reads it.
struct CountedLines
{
    // Both lists are filled together, so entry i of one belongs to entry i of the other; benefit()
    // pairs lines with profits by that index.
    QList<Counted> lines;
    std::vector<BenefitLine> rows;
};

// The output lines that count, in the order read (by product, so that one product's lines
// find their layers built).
CountedLines countedLines(const ReportQuery &q)
{
    const Live live = Live::read();
    // Only when all three choices are open are the person and selection tests skipped. One
    // narrowed choice sends every line through the detailed branch.
    const bool all = q.allPersons && q.allProducts && q.allServices;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT in_out_id, product_id, sku_id, service_id, output, date_time, buy_sell_id, person_id, ")
        + Benefit::lineColumnList()
        + QStringLiteral(" FROM in_out WHERE remove = 0 AND year = ? ORDER BY product_id, id"));
    // Only lines of the current year are read, whatever period the query has; the period can only
    // narrow them further.
    st.bind(1, DB::currentYear());
    CountedLines counted;
    QList<Counted> &lines = counted.lines;
    qint64 n = 0;
    while (st.step()) {
        checkEvery(q, ++n);
        // Lines with no output, such as purchases, carry no sale profit.
        if (Test::tDoubleUtf8(st.utf8(4)) == 0)
            continue;
        const qint64 productId = Test::tIntUtf8(st.utf8(1)), skuId = Test::tIntUtf8(st.utf8(2)),
                     serviceId = Test::tIntUtf8(st.utf8(3));
        bool counts = false;
        if (all) {
            // The first id that is set decides what the line is: variant, then product, then
            // service. A variant line is judged by its variant alone, even if it also names a
            // product.
            counts = skuId >= 1       ? live.variants.contains(skuId)
                     : productId >= 1 ? live.products.contains(productId)
                                      : serviceId >= 1 && live.services.contains(serviceId);
        } else if (q.personChosen(Test::tIntUtf8(st.utf8(7)))) {
            if (skuId > 0)
                counts = live.variants.contains(skuId)
                         && _isSelectedProductLeaf(q, productId, skuId, live.advanced(productId));
            else if (productId >= 1)
                counts = live.products.contains(productId) && _isSelectedProductLeaf(q, productId, 0, false);
            else
                counts = serviceId >= 1 && live.services.contains(serviceId)
                         && (q.allServices || q.selectedServices.contains(serviceId));
        }
        if (!counts)
            continue;
        // Tested last, so the date text is converted only for lines that passed everything else.
        // Both ends are included: a period ending on 14030110 keeps a sale of 1403/01/10.
        if (q.hasPeriod) {
            const qint64 day = MyDate::convertOnlyDateToLongDate(st.text(5));
            if (day < q.fromLongDate || day > q.toLongDate)
                continue;
        }
        lines.append({st.int64(0), Test::tIntUtf8(st.utf8(6))});
        // The 8 is the number of columns selected ahead of Benefit's own list (0 to 7). A column
        // added before that list must raise it, or each field is read from the wrong place.
        counted.rows.push_back(Benefit::readLineAt(st, 8));
    }
    return counted;
}

QString lineUnit(const InOut_i &m)
{
    // The variant test comes first because a variant line takes its unit from its product too, but
    // always the main one. The sub unit applies only to lines of a plain product.
    if (m.SKU_ID >= 1)
        return Product::getUnit(m.PRODUCT_ID, QString());
    if (m.PRODUCT_ID < 1)
        return Service::getUnit(m.SERVICE_ID, QString());
    return m.IS_SUB == 1 ? Product::getSubUnit(m.PRODUCT_ID, QString()) : Product::getUnit(m.PRODUCT_ID, QString());
}

QString lineName(const InOut_i &m)
{
    // Tests the ids in the same order as lineUnit, so the name and the unit in a row describe the
    // same thing.
    if (m.SKU_ID >= 1)
        return SKU::getName(m.SKU_ID);
    if (m.PRODUCT_ID < 1)
        return Service::getName(m.SERVICE_ID);
    return Product::getName(m.PRODUCT_ID);
}

// A double that has no Decimal form becomes zero, so the row can still be built.
Decimal exact(double value) { return Decimal::fromDouble(value).value_or(Decimal()); }

// The amount becomes a double only here, for display; the totals are added up as Decimal.
QString money(const Decimal &value) { return Formater::formater(value.toDouble()) + u' ' + G::currency(); }

// "product<id>" or "sku<id>": which, and the id (0 for a key with neither).
std::pair<bool, qint64> parseKey(const QString &key)
{
    // The offsets 3 and 7 are the prefix lengths: "sku12" gives {true, 12} and "product7" gives
    // {false, 7}. A tail that is not a number gives id 0.
    if (key.startsWith(QLatin1String("sku")))
        return {true, key.mid(3).toLongLong()};
    if (key.startsWith(QLatin1String("product")))
        return {false, key.mid(7).toLongLong()};
    return {false, 0};
}

} // namespace

// With advancedProduct set, variant 5 of product 2 is chosen by "sku5" or by "product2"; without
// it, only "sku5" counts. The keys must be spelled exactly as parseKey reads them.
bool _isSelectedProductLeaf(const ReportQuery &q, qint64 productId, qint64 skuId, bool advancedProduct)
{
    if (q.allProducts)
        return true;
    if (skuId < 1)
        return q.selectedProducts.contains(QStringLiteral("product") + QString::number(productId));
    return q.selectedProducts.contains(QStringLiteral("sku") + QString::number(skuId))
           || (advancedProduct && q.selectedProducts.contains(QStringLiteral("product") + QString::number(productId)));
}

Decimal invoiceDiscount(qint64 buySellId)
{
    // Lines that belong to no invoice arrive with 0 and take nothing off, without a query.
    if (buySellId == 0)
        return {};
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT off_percent, amount, off FROM buy_sell WHERE buy_sell_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, buySellId);
    if (!st.step())
        return {};
    const Decimal percent = stocknum::read(st, 0), amount = stocknum::read(st, 1), off = stocknum::read(st, 2);
    // At 100 percent the divisor below would be zero, so the discount is taken from the sum of the
    // invoice's lines: lines worth 300 give 300 × 100 / 100 = 300.
    if (percent >= kHundred)
        return Benefit::linesAmount(buySellId) * percent / kHundred; // nothing left to divide by
    // Here amount is what remains after the discount, so the price before it is worked back first.
    // With 10 percent and an amount of 900, 900 × 100 / 90 = 1000, and the discount is 100.
    if (percent.sign() > 0)
        return amount * kHundred / (kHundred - percent) - amount;
    return off;
}

void benefit(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    Benefit fifo;
    QSet<qint64> invoices;
    qint64 n = 0;
    const CountedLines counted = countedLines(q);
    // Every profit from the rows just read, the layers of all their keys built at once.
    const QList<Decimal> profits = fifo.getOutputBenefitExact(counted.rows, [&q] { q.checkCancelled(); });
    for (const Counted &line : counted.lines) {
        // n is used as a zero-based index before the next line raises it. Swapping the two lines
        // would pair each line with its neighbour's profit and run past the end on the last one.
        const Decimal &profit = profits.at(qsizetype(n));
        checkEvery(q, ++n);
        if (mode == ReportMode::Totals) {
            out.profit.benefitTotal += profit;
            // Several lines can share an invoice, so its discount is added at the first one met.
            // It goes to its own total and is not subtracted from benefitTotal here.
            if (!invoices.contains(line.buySellId)) {
                invoices.insert(line.buySellId);
                out.profit.discountTotal += invoiceDiscount(line.buySellId);
            }
        } else if (mode == ReportMode::Excel) {
            out.excel.append(getBenefitCusrorForExcel(line.inOutId, profit));
        } else {
            getBenefitCusrorForListArray(out.rows, line.inOutId, profit);
        }
    }
    // Added after the loop and at position 0, so the export has its title row even when no line
    // counted.
    if (mode == ReportMode::Excel)
        out.excel.insert(0, getBenefitCusrorForExcel(0, {}));
}

void sarmayeBuy(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    const Live live = Live::read();
    QStringList keys;
    for (const QString &key : Product::product_and_sku()) {
        const auto [variant, id] = parseKey(key);
        // A variant's key names only the variant, so the parent comes from the snapshot. A variant
        // that is not live gives parent 0, which is not advanced.
        const qint64 productId = variant ? live.variants.value(id).productId : id;
        if (_isSelectedProductLeaf(q, productId, variant ? id : 0, live.advanced(productId)))
            keys << key;
    }
    q.checkCancelled();
    Benefit fifo;
    // Values come back in the order of the keys, so the loop reads both lists by one index.
    // Neither the period nor the year is passed: the capital is that of the stock, not of a span
    // of time.
    const QList<Decimal> values = fifo.getProductFundInventoryExact(keys);
    for (int i = 0; i < keys.size(); ++i) {
        if (mode == ReportMode::Totals)
            out.profit.capitalByBuy += values.at(i);
        else if (values.at(i).isZero())
            continue;
        else if (mode == ReportMode::Excel)
            out.excel.append(getSarmayeCusrorForExcel(keys.at(i), values.at(i)));
        else
            getSarmayeCusrorForListArray(out.rows, keys.at(i), values.at(i));
    }
    if (mode == ReportMode::Excel)
        out.excel.insert(0, getSarmayeCusrorForExcel({}, {}));
}

void sarmayeSell(const ReportQuery &q, ReportMode mode, ReportOutput &out)
{
    const Live live = Live::read();
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT COALESCE(product_id, 0), COALESCE(sku_id, 0), input, "
                                                      "output, sub_input, sub_output FROM inventory ORDER BY id"));
    qint64 n = 0;
    // Each inventory row is valued on its own, so goods with several rows in the table give
    // several report rows.
    while (st.step()) {
        checkEvery(q, ++n);
        const qint64 productId = st.int64(0), skuId = st.int64(1);
        if (!_isSelectedProductLeaf(q, productId, skuId, live.advanced(productId)))
            continue;
        Decimal net = stocknum::read(st, 2) - stocknum::read(st, 3);
        Decimal value;
        QString key;
        if (skuId > 0) {
            const auto v = live.variants.constFind(skuId);
            // A variant that is not live, or whose stock is zero or below, is skipped. A negative
            // stock therefore never lowers the total.
            if (v == live.variants.constEnd() || !(net > Decimal()))
                continue;
            value = v->sellPrice * net;
            key = QStringLiteral("sku") + QString::number(skuId);
        } else if (productId > 0) {
            const auto p = live.products.constFind(productId);
            if (p == live.products.constEnd())
                continue;
            // Sub units are turned into main units by zarib, and a zero zarib skips this to avoid
            // dividing by zero. With 10 in, 4 out, 6 sub units out and a zarib of 12, net is 6 −
            // 0.5 = 5.5. The test for a positive stock must follow, since sub units can change the
            // sign.
            if (!p->zarib.isZero())
                net += (stocknum::read(st, 4) - stocknum::read(st, 5)) / p->zarib;
            if (!(net > Decimal()))
                continue;
            value = p->sellPrice * net;
            key = QStringLiteral("product") + QString::number(productId);
        } else {
            // A row with neither id cannot be tied to goods or a price.
            continue;
        }
        if (mode == ReportMode::Totals)
            out.profit.capitalBySell += value;
        else if (mode == ReportMode::Excel)
            out.excel.append(getSarmayeCusrorForExcel(key, value));
        else
            getSarmayeCusrorForListArray(out.rows, key, value);
    }
    if (mode == ReportMode::Excel)
        out.excel.insert(0, getSarmayeCusrorForExcel({}, {}));
}

// --- rows ---------------------------------------------------------------------------------

ReportDetailStruct &getBenefitCusrorForListArray(QList<ReportDetailStruct> &rows, qint64 inOutId, const Decimal &profit)
{
    const InOut_i m = InOut::getInstance(inOutId);
    ReportDetailStruct r;
    r.id = inOutId;
    r.name = lineName(m);
    r.desc = QStringLiteral("قیمت: ") + money(exact(m.PRICE)) + QStringLiteral("  |  ") + QStringLiteral("تعداد: ")
             + Formater::formater(m.OUTPUT) + u' ' + lineUnit(m);
    // A profit of exactly zero is labelled as profit. A loss shows its size without the minus
    // sign, since the red label already says it.
    r.desc2 = profit.sign() >= 0 ? QStringLiteral("سود: ") + money(profit)
                                 : Test::red(QStringLiteral("ضرر: ")) + money(profit.abs());
    r.imagePrefix = InOut::preImageName;
    // The id is captured by value because the row, and this action with it, outlives the call.
    r.activity = [inOutId](std::function<void()> onClose) { InOut::view(inOutId, std::move(onClose)); };
    r.icon = MyIcons::Kind::Payments;
    rows.append(std::move(r));
    return rows.last();
}

ExcelRow getBenefitCusrorForExcel(qint64 inOutId, const Decimal &profit)
{
    ExcelRow row;
    if (inOutId == 0) {
        // These nine titles must stay in the order of the nine add calls below, as cells match
        // titles only by position.
        for (const char *t :
             {"شناسه خروج", "نام کالا", "مقدار", "واحد", "قیمت فروش", "سود", "خریدار", "زمان", "اطلاعات بیشتر"})
            row.add(QString::fromUtf8(t));
        return row;
    }
    const InOut_i m = InOut::getInstance(inOutId);
    row.set(InOut::TABLE, inOutId);
    row.add(QString::number(inOutId));
    row.add(lineName(m));
    row.add(Formater::formater(m.OUTPUT));
    row.add(lineUnit(m));
    row.add(Formater::formater(m.PRICE));
    row.add(Formater::formater(profit.toDouble()));
    row.add(Person::getName(m.PERSON_ID));
    row.add(m.DATE_TIME);
    row.add(m.INFO);
    return row;
}

ReportDetailStruct &getSarmayeCusrorForListArray(QList<ReportDetailStruct> &rows, const QString &key,
                                                 const Decimal &value)
{
    const auto [variant, id] = parseKey(key);
    ReportDetailStruct r;
    r.id = id;
    if (variant) {
        const SKU_i v = SKU::getInstance(id);
        r.name = Product::getName(v.PRODUCT_ID) + QStringLiteral(" — ") + v.NAME;
        r.desc = QStringLiteral("کالای پیشرفته | سرمایه: ") + money(value.abs());
        r.imagePrefix = SKU::preImageName;
        // The id comes from a structured binding, so the capture copies it into a variable of its
        // own; the branch below uses a named copy to the same end.
        r.activity = [id = id](std::function<void()> onClose) { SKU::view(id, std::move(onClose)); };
    } else {
        r.name = Product::getName(id);
        r.desc = QStringLiteral("سرمایه: ") + money(value.abs());
        r.imagePrefix = Product::preImageName;
        const qint64 productId = id;
        r.activity = [productId](std::function<void()> onClose) { Product::view(productId, std::move(onClose)); };
    }
    r.icon = MyIcons::Kind::Payments;
    rows.append(std::move(r));
    return rows.last();
}

ExcelRow getSarmayeCusrorForExcel(const QString &key, const Decimal &value)
{
    ExcelRow row;
    // The first four titles are fixed and the fifth carries the currency, so the amounts below are
    // written without it.
    if (key.isEmpty()) {
        for (const char *t : {"نوع", "کالای اصلی", "تنوع", "شناسه"})
            row.add(QString::fromUtf8(t));
        row.add(QStringLiteral("سرمایه ") + G::currency());
        return row;
    }
    const auto [variant, id] = parseKey(key);
    if (variant) {
        const SKU_i v = SKU::getInstance(id);
        row.set(SKU::TABLE, id);
        row.add(QStringLiteral("پیشرفته"));
        row.add(Product::getName(v.PRODUCT_ID));
        row.add(v.NAME);
    } else {
        row.set(Product::TABLE, id);
        row.add(QStringLiteral("ساده"));
        row.add(Product::getName(id));
        // A plain product has no variant; the dash fills that column so the id and the capital
        // stay under their titles.
        row.add(QStringLiteral("-"));
    }
    row.add(QString::number(id));
    row.add(Formater::formater(value.toDouble()));
    return row;
}

} // namespace BenefitHelper
