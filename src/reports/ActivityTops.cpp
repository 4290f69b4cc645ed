/*
 * Builds ranked totals of trades and payments by person, and of stock movements by product or
 * variant, and turns them into table rows for export. loadData picks the ranking for a key, sums
 * the current year's rows and sorts them, and generateArray lays out the result. tajmiSells
 * instead sums the lines of a given list of sales, with tajmiArray as its layout. All the sums go
 * through ActivityTopsScaledRows, which gathers numbers beside the rows of a TopRows; the totals
 * are complete only after take().
 */
#include "reports/ActivityTops.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/JsonText.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/KeyValue.h"
#include "person/Person.h"
#include "product/Product.h"
#include "records/StockNumbers.h"
#include "reports/ReportCells.h"
#include "reports/ScaledSum.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace ActivityTops {

namespace {

const QString kDefaultUnit = QStringLiteral("عدد");

struct LiveProduct
{
    double zarib = 0;
    QString name;
    QString unit;
};

// Live products and variants, each read once per gathering.
struct Catalogue
{
    QHash<qint64, LiveProduct> products;
    QHash<qint64, QString> variants;

    static Catalogue read()
    {
        Catalogue c;
        SqlStatement p = DB::db().prepare(
            QStringLiteral("SELECT product_id, zarib, name, unit FROM product WHERE remove = 0 ORDER BY id"));
        while (p.step()) {
            const qint64 id = p.int64(0);
            // The rows come in id order, so when a product_id has several live rows the first one
            // is kept.
            if (!c.products.contains(id)) {
                const QString unit = p.text(3);
                c.products.insert(id, {Test::tDoubleUtf8(p.utf8(1)), p.text(2), unit.isEmpty() ? kDefaultUnit : unit});
            }
        }
        SqlStatement s = DB::db().prepare(QStringLiteral("SELECT sku_id, name FROM sku WHERE remove = 0 ORDER BY id"));
        while (s.step())
            if (!c.variants.contains(s.int64(0)))
                c.variants.insert(s.int64(0), s.text(1));
        return c;
    }
    QString rowName(qint64 productId, qint64 skuId) const
    {
        const QString name = products.value(productId).name;
        return skuId >= 1 ? name + QStringLiteral(" - ") + variants.value(skuId) : name;
    }
};

Decimal exact(double value) { return Decimal::fromDouble(value).value_or(Decimal()); }

// Ranking rows whose stored numbers are summed as scaled integers (scaledsum::readCell), each
// row's sub-unit quantities apart and divided by the row's zarib once at the end (the sum of the
// quotients is the quotient of the sum); numbers in another form go into the row's Decimal
// total as they come. take() gives the same totals as adding every value's Decimal.
class ActivityTopsScaledRows
{
public:
    template <typename Name>
    void add(qint64 id, qint64 skuId, const SqlStatement &st, int column, double divisor, const Name &name)
    {
        scaledsum::i128 value = 0;
        if (scaledsum::readCell(st, column, value))
            add(id, skuId, value, divisor, name);
        else
            add(id, skuId, stocknum::read(st, column), divisor, name);
    }
    // A value read as a scaled integer.
    template <typename Name>
    void add(qint64 id, qint64 skuId, scaledsum::i128 value, double divisor, const Name &name)
    {
        const int index = count(id, skuId, name);
        // m_sums runs parallel to the rows by index. Values added as Decimals create rows without
        // a slot here, so the index can lie more than one past the end and the vector is grown to
        // fit.
        if (index >= int(m_sums.size()))
            m_sums.resize(size_t(index) + 1);
        Pending &p = m_sums[size_t(index)];
        if (divisor == 0) {
            // Plain and divided quantities are kept apart so that each row needs one division in
            // take(). With zarib 12, lines of 3 main units and of 6 and 18 sub-units give plain 3
            // and divided 24, thus 3 + 24 / 12 = 5.
            p.plain.add(value);
        } else if (p.divisor == 0 || p.divisor == divisor) {
            p.divisor = divisor;
            p.divided.add(value);
        } else {
            // A row holds one pending divisor. Variants are found by sku_id alone, so a line
            // naming another product with another zarib can reach the same row; its quotient is
            // then added at once.
            m_rows.at(index).total += scaledsum::toDecimal(value, scaledsum::kCellScale) / exact(divisor);
        }
    }
    // A value in another form, as its Decimal.
    template <typename Name>
    void add(qint64 id, qint64 skuId, const Decimal &value, double divisor, const Name &name)
    {
        const int index = count(id, skuId, name);
        m_rows.at(index).total += divisor != 0 ? value / exact(divisor) : value;
    }
    QList<StructTop> take()
    {
        // Rows past the end of m_sums received only Decimals, and their totals are already
        // complete. The pending sums are added to the others here, so take() is to be called once,
        // after the last add.
        for (size_t i = 0; i < m_sums.size(); ++i) {
            StructTop &r = m_rows.at(int(i));
            r.total += m_sums[i].plain.decimal();
            if (m_sums[i].divisor != 0)
                r.total += m_sums[i].divided.decimal() / exact(m_sums[i].divisor);
        }
        return m_rows.take();
    }

private:
    // TopRows::count, the name's function made only for a new row.
    template <typename Name>
    int count(qint64 id, qint64 skuId, const Name &name)
    {
        const int found = m_rows.checkArrayHaveValue(id, skuId);
        if (found >= 0) {
            ++m_rows.at(found).count;
            return found;
        }
        return m_rows.count(id, skuId, std::function<QString()>(name));
    }
    struct Pending
    {
        scaledsum::Sum plain, divided;
        double divisor = 0;
    };
    TopRows m_rows;
    std::vector<Pending> m_sums;
};

// `first` is the 1-based number of the first store placeholder; the statement must hold one
// placeholder for each store, in the same order.
void bindStores(SqlStatement &st, int first, const QList<qint64> &stores)
{
    for (int i = 0; i < stores.size(); ++i)
        st.bind(first + i, stores.at(i));
}

bool outsidePeriod(const ReportQuery &q, const SqlStatement &st, int column)
{
    if (!q.hasPeriod)
        return false;
    const qint64 day = MyDate::convertOnlyDateToLongDate(st.text(column));
    // Both ends belong to the period. Without a period the date text is not even read.
    return day < q.fromLongDate || day > q.toLongDate;
}

// Purchases, sales, receipts or payments by the person on the other side.
QList<StructTop> personRanking(const ReportQuery &q, const QString &key)
{
    QString sql;
    if (key == QLatin1String("most_buy"))
        sql = QStringLiteral(
            "SELECT seller_id, amount, date_time FROM buy_sell NOT INDEXED WHERE remove = 0 AND year = ? AND buyer_id = -1");
    else if (key == QLatin1String("most_sell"))
        sql = QStringLiteral(
            "SELECT buyer_id, amount, date_time FROM buy_sell NOT INDEXED WHERE remove = 0 AND year = ? AND seller_id = -1");
    else if (key == QLatin1String("most_recive"))
        sql = QStringLiteral(
            "SELECT payer_id, amount, date_time FROM pay_recive NOT INDEXED WHERE remove = 0 AND year = ? AND receiver_id = -1");
    else
        sql = QStringLiteral(
            "SELECT receiver_id, amount, date_time FROM pay_recive NOT INDEXED WHERE remove = 0 AND year = ? AND payer_id = -1");
    QSet<qint64> live;
    SqlStatement persons = DB::db().prepare(QStringLiteral("SELECT person_id FROM person WHERE remove = 0"));
    while (persons.step())
        live.insert(persons.int64(0));

    ActivityTopsScaledRows rows;
    SqlStatement st = DB::db().prepare(sql + QStringLiteral(" ORDER BY id"));
    st.bind(1, DB::currentYear());
    qint64 n = 0;
    while (st.step()) {
        if ((++n & 1023) == 0)
            q.checkCancelled();
        const qint64 person = reportcell::intOf(st, 0);
        // A row with -1 on both sides has no other party and is left out, as are persons without a
        // live row. The date is tested last, so its text is converted only for rows that passed
        // the other tests.
        if (person == -1 || !live.contains(person) || outsidePeriod(q, st, 2))
            continue;
        // Divisor 0 means the amount is taken as it is, and variant 0 makes the person's id the
        // key. The name is looked up once per person, when the row is created.
        rows.add(person, 0, st, 1, 0, [person] { return Person::getName(person); });
    }
    QList<StructTop> out = rows.take();
    const QString currency = G::currency();
    for (StructTop &r : out)
        r.amount = Formater::formaterBold(r.total.toDouble()) + u' ' + currency;
    return out;
}

// Input or output by product or variant, in main units; transfers left out.
QList<StructTop> productRanking(const ReportQuery &q, const QString &key)
{
    const bool input = key == QLatin1String("most_input");
    const Catalogue cat = Catalogue::read();
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT product_id, sku_id, input, output, is_sub, from_store_id, date_time FROM in_out "
                       "NOT INDEXED WHERE remove = 0 AND year = ?")
        + q.storeWhere(QStringLiteral("store_id")) + QStringLiteral(" ORDER BY id"));
    st.bind(1, DB::currentYear());
    // Placeholder 1 is the year, so the stores begin at 2.
    bindStores(st, 2, q.storeFilter());
    ActivityTopsScaledRows rows;
    const int column = input ? 2 : 3;
    qint64 n = 0;
    while (st.step()) {
        if ((++n & 1023) == 0)
            q.checkCancelled();
        // A from_store_id of 1 or more marks a transfer between stores, which is neither a real
        // input nor a real output.
        if (reportcell::intOf(st, 5) >= 1)
            continue;
        const qint64 productId = reportcell::intOf(st, 0), skuId = reportcell::intOf(st, 1);
        const auto product = cat.products.constFind(productId);
        // A line whose variant has no live row is dropped even if its product is live.
        if (product == cat.products.constEnd() || (skuId >= 1 && !cat.variants.contains(skuId)))
            continue;
        // The in_out row has both an input and an output column. One whose ranked column is 0 must
        // be skipped here, or it would raise the row's count without adding to its total.
        if (scaledsum::i128 quantity = 0;
            scaledsum::readCell(st, column, quantity) ? quantity == 0 : stocknum::read(st, column).isZero())
            continue;
        if (outsidePeriod(q, st, 6))
            continue;
        // Sub-units are turned into main units by the product's zarib: 30 sub-units at zarib 12
        // count as 2.5. A zarib of 0 or less cannot divide, and the quantity is then taken
        // unchanged.
        const bool divided = reportcell::intOf(st, 4) == 1 && product->zarib > 0;
        rows.add(productId, skuId, st, column, divided ? product->zarib : 0,
                 [&cat, productId, skuId] { return cat.rowName(productId, skuId); });
    }
    QList<StructTop> out = rows.take();
    for (StructTop &r : out)
        r.amount = Formater::formaterBold(r.total.toDouble()) + u' ' + cat.products.value(r.id).unit;
    return out;
}

} // namespace

int TopRows::checkArrayHaveValue(qint64 value, qint64 sku_id) const
{
    // From 1 up, the variant alone is the key and `value` is ignored. -1 tells the callers that
    // there is no such row yet.
    if (sku_id >= 1)
        return m_bySku.value(sku_id, -1);
    return m_byId.value(value, -1);
}

int TopRows::append(qint64 id, qint64 skuId, const Decimal &total, const std::function<QString()> &name)
{
    StructTop r;
    r.id = id;
    r.skuId = skuId;
    // The name function runs only here, once per new row, so it may do a database lookup. It must
    // not be empty.
    r.name = name();
    r.total = total;
    r.count = 1;
    const int index = int(m_rows.size());
    m_rows.append(std::move(r));
    // The first row of an id keeps the key; later variant rows of the same product do not move it.
    if (!m_byId.contains(id))
        m_byId.insert(id, index);
    if (skuId >= 1 && !m_bySku.contains(skuId))
        m_bySku.insert(skuId, index);
    return index;
}

int TopRows::count(qint64 id, qint64 skuId, const std::function<QString()> &name)
{
    const int found = checkArrayHaveValue(id, skuId);
    if (found >= 0) {
        ++m_rows[found].count;
        return found;
    }
    return append(id, skuId, Decimal(), name);
}

// The reference points into m_rows and holds only until the next row is appended, since the list
// may then move its storage.
StructTop &TopRows::add(qint64 id, qint64 skuId, const Decimal &value, const std::function<QString()> &name)
{
    const int found = checkArrayHaveValue(id, skuId);
    if (found >= 0) {
        StructTop &r = m_rows[found];
        ++r.count;
        r.total += value;
        return r;
    }
    return m_rows[append(id, skuId, value, name)];
}

bool isPersonKey(const QString &key)
{
    return key == QLatin1String("most_buy") || key == QLatin1String("most_sell") || key == QLatin1String("most_pay")
           || key == QLatin1String("most_recive");
}

bool isProductKey(const QString &key)
{
    return key == QLatin1String("most_input") || key == QLatin1String("most_output");
}

QList<StructTop> loadData(const ReportQuery &q, const QString &key)
{
    QList<StructTop> rows;
    if (isPersonKey(key))
        rows = personRanking(q, key);
    else if (isProductKey(key))
        rows = productRanking(q, key);
    // Sorts by the exact total, not by the formatted amount. Equal totals keep the order in which
    // their first rows were read. A key of neither kind arrives here with an empty list and is
    // returned as such.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StructTop &a, const StructTop &b) { return a.total > b.total; });
    return rows;
}

QList<ExcelRow> generateArray(const QList<StructTop> &rows, const QString &key)
{
    static const QHash<QString, QString> counted = {
        {QStringLiteral("most_buy"), QStringLiteral("خرید")},
        {QStringLiteral("most_sell"), QStringLiteral("فروش")},
        {QStringLiteral("most_pay"), QStringLiteral("پرداخت")},
        {QStringLiteral("most_recive"), QStringLiteral("دریافت")},
        {QStringLiteral("most_input"), QStringLiteral("ورودی")},
        {QStringLiteral("most_output"), QStringLiteral("خروجی")},
    };
    const bool persons = isPersonKey(key);
    QList<ExcelRow> out;
    ExcelRow title;
    if (persons) {
        title.add(QStringLiteral("شخص"));
        title.add(QStringLiteral("مبلغ"));
        title.add(QStringLiteral("واحد پولی"));
    } else {
        title.add(QStringLiteral("نام کالا"));
        title.add(QStringLiteral("مقدار / تعداد"));
        title.add(QStringLiteral("واحد"));
    }
    title.add(QStringLiteral("تعداد ") + counted.value(key));
    out.append(title);
    const QString currency = G::currency();
    for (const StructTop &r : rows) {
        ExcelRow row;
        // Ties the line to its record by table and id; the title line has no such link.
        row.set(persons ? Person::TABLE : Product::TABLE, r.id);
        row.add(r.name);
        // The number is formatted anew from the total because r.amount already carries the unit,
        // which has a column of its own here.
        row.add(Formater::formater(r.total.toDouble()));
        row.add(persons ? currency : Product::getUnit(r.id, kDefaultUnit));
        row.add(Formater::formater(double(r.count)) + QStringLiteral(" بار "));
        out.append(row);
    }
    return out;
}

namespace {

// A sold line as the sum takes it: the position of its sale in the list, what it sold and how
// much.
struct TajmiLine
{
    qint64 productId = 0;
    qint64 skuId = 0;
    // The output as a scaled integer when it reads as one (`scaled`), else as a Decimal.
    scaledsum::i128 scaledOutput = 0;
    Decimal output;
    bool scaled = false;
    bool isSub = false;
};

// The live products some sales name, read in one statement over their ids; a product is its
// first live row, as in the catalogue.
QHash<qint64, LiveProduct> tajmiProducts(const QSet<qint64> &ids)
{
    QHash<qint64, LiveProduct> products;
    if (ids.isEmpty())
        return products;
    // The ids travel as one JSON array in a single parameter, so the statement's text stays the
    // same for any number of products.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id, zarib, name, unit FROM product WHERE "
                                                      "product_id IN (SELECT value FROM json_each(?)) AND remove = 0 "
                                                      "ORDER BY id"));
    st.bind(1, JsonText::idArray(ids.values()));
    while (st.step()) {
        const qint64 id = st.int64(0);
        if (products.contains(id))
            continue;
        const QString unit = st.text(3);
        products.insert(id, {Test::tDoubleUtf8(st.utf8(1)), st.text(2), unit.isEmpty() ? kDefaultUnit : unit});
    }
    return products;
}

// The names of some variants, removed or not, each its first stored row, in one statement.
QHash<qint64, QString> tajmiVariantNames(const QSet<qint64> &ids)
{
    QHash<qint64, QString> names;
    if (ids.isEmpty())
        return names;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT sku_id, name FROM sku WHERE sku_id IN (SELECT value FROM json_each(?)) ORDER BY rowid"));
    st.bind(1, JsonText::idArray(ids.values()));
    while (st.step()) {
        const qint64 id = st.int64(0);
        // Column type 2 is SQLITE_FLOAT; such a name goes through KeyValue::doubleText instead of
        // SQLite's own conversion to text.
        if (!names.contains(id))
            names.insert(id, st.columnType(1) == 2 /* a number stored as such */ ? KeyValue::doubleText(st.real(1))
                                                                                 : st.text(1));
    }
    return names;
}

} // namespace

// Works in two passes: first the lines are gathered with the ids they name, then products and
// variants are read in one statement each and the lines are summed. The query object serves only
// for progress and cancelling; its period and stores are not applied to the sales. The result
// keeps the order in which products first appear and is not sorted.
QList<StructTop> tajmiSells(const QList<qint64> &saleIds, const ReportQuery &q)
{
    // The lines of all the sales in one statement, sale by sale in the list's order (a sale named
    // twice counts twice), each sale's lines in stored order; transfers left out here.
    QList<TajmiLine> lines;
    QSet<qint64> productIds, skuIds;
    {
        // j.key is the position in the array, from 0, which is what lets a sale named twice be
        // counted twice. CROSS JOIN makes SQLite keep the list as the outer loop.
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT j.key, m.product_id, m.sku_id, m.output, m.is_sub, m.from_store_id FROM json_each(?) "
            "j CROSS JOIN in_out m ON m.buy_sell_id = j.value AND m.remove = 0 ORDER BY j.key, m.id"));
        st.bind(1, JsonText::idArray(saleIds));
        qint64 stepped = 0, n = 0;
        while (st.step()) {
            if ((++n & 1023) == 0)
                q.checkCancelled();
            // Reports each sale passed on the way to this one, including sales without lines. With
            // three sales and lines only for positions 0 and 2, the row at 2 reports two steps and
            // the loop after the statement the third. It stands before the skips so that transfers
            // and zero lines move the progress too.
            for (const qint64 at = st.int64(0); stepped < at; ++stepped)
                q.stepDone();
            if (reportcell::intOf(st, 5) >= 1)
                continue;
            TajmiLine line;
            line.productId = reportcell::intOf(st, 1);
            line.skuId = reportcell::intOf(st, 2);
            line.scaled = scaledsum::readCell(st, 3, line.scaledOutput);
            if (!line.scaled)
                line.output = stocknum::read(st, 3);
            line.isSub = reportcell::intOf(st, 4) == 1;
            // Zero lines are left out before their ids are collected, so they neither count as a
            // repetition nor cause a product to be read.
            if (line.scaled ? line.scaledOutput == 0 : line.output.isZero())
                continue;
            productIds.insert(line.productId);
            if (line.skuId > 0)
                skuIds.insert(line.skuId);
            lines.append(std::move(line));
        }
        // The check inside the loop comes only at every 1024th row, so a shorter run is checked
        // for the first time here.
        q.checkCancelled();
        for (; stepped < saleIds.size(); ++stepped)
            q.stepDone();
    }
    const QHash<qint64, LiveProduct> products = tajmiProducts(productIds);
    const QHash<qint64, QString> variants = tajmiVariantNames(skuIds);
    ActivityTopsScaledRows rows;
    for (const TajmiLine &line : std::as_const(lines)) {
        const auto product = products.constFind(line.productId);
        // A line needs a live product, but unlike in productRanking a removed variant stays in the
        // sum, and its stored name is still shown.
        if (product == products.constEnd())
            continue;
        const double divisor = line.isSub && product->zarib > 0 ? product->zarib : 0;
        // Captures by reference, which holds because the name is made, if at all, during the add
        // below.
        const auto name = [&] {
            return line.skuId > 0 ? product->name + QStringLiteral(" - ") + variants.value(line.skuId) : product->name;
        };
        if (line.scaled)
            rows.add(line.productId, line.skuId, line.scaledOutput, divisor, name);
        else
            rows.add(line.productId, line.skuId, line.output, divisor, name);
    }
    QList<StructTop> out = rows.take();
    const Formater::Style style = Formater::currentStyle();
    for (StructTop &r : out) {
        const auto product = products.constFind(r.id);
        r.amount = Formater::format(r.total.toDouble(), style) + u' '
                   + (product == products.constEnd() ? QString() : product->unit);
    }
    return out;
}

QList<ExcelRow> tajmiArray(const QList<StructTop> &rows)
{
    QList<ExcelRow> out;
    ExcelRow title;
    title.add(QStringLiteral("کالا"));
    title.add(QStringLiteral("مقدار"));
    title.add(QStringLiteral("تکرار در فروش"));
    out.append(title);
    for (const StructTop &r : rows) {
        ExcelRow row;
        // r.amount already includes the unit, so there is no unit column as in generateArray.
        row.add(r.name);
        row.add(r.amount);
        row.add(Formater::formater(double(r.count)));
        out.append(row);
    }
    return out;
}

} // namespace ActivityTops
