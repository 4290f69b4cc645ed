#include "stock/Benefit.h"

#include "core/Decimal.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbNumbers.h"
#include "db/DbWorker.h"
#include "stock/StockNumbers.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

Decimal exact(double v) { return Decimal::fromDouble(v).value_or(Decimal()); }
Decimal atLeastZero(const Decimal &v) { return v.sign() < 0 ? Decimal() : v; }

// The layers of one product or variant with their prefix sums. Quantities are kept in counting
// units, `unit` of them to a main unit: sub units for a product with a zarib, so that sub-unit
// rows add up as finite decimals (in main units every such row would make the running sums
// fractions like 1/12); prices are per main unit, so a cost comes out `unit` times too large
// and is divided once, when it leaves.
struct Layers
{
    QList<BenefitStruct> list; // ids, dates and unit flags; the figures are filled by layersOf
    std::vector<Decimal> netIn, netOut, price;
    std::vector<Decimal> cumIn;    // Σ netIn up to and including each layer
    std::vector<Decimal> startOut; // Σ netOut before each layer
    Decimal totalOut;
    QHash<qint64, int> indexOf;
    Decimal zarib; // 0 for a variant: its rows count in the stored unit, as in the stock cache
    Decimal unit = Decimal::fromInt(1);
    bool unitIsOne = true;

    Decimal inMainUnits(const Decimal &counted) const { return unitIsOne ? counted : counted / unit; }
};

// A date-time read as fourteen digits; a bare date (eight) or a date with hours and minutes
// is padded, so a day's bare date sorts at the start of that day.
qint64 dateKey(const QString &dateTime)
{
    qint64 key = MyDate::convertDateToLongDate(dateTime);
    while (key > 0 && key < 10000000000000LL)
        key *= 10;
    return key;
}

// A quantity in counting units: with a zarib, main units times the zarib and sub units as
// they stand; without one, as stored.
Decimal countUnits(const Decimal &q, bool sub, const Decimal &zarib)
{
    if (zarib.sign() <= 0 || sub)
        return q;
    return q * zarib;
}

QString keyColumn(bool sku) { return sku ? QStringLiteral("sku_id") : QStringLiteral("product_id"); }

Decimal zaribOf(qint64 productId)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT zarib FROM product WHERE product_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, productId);
    return st.step() ? stocknum::read(st, 0) : Decimal();
}

// The rows of one key as read, before any netting: the live returns against its rows (of every
// year) and the rows that become its layers. Read one key at a time or for many keys in one
// pass; the same rows give the same layers either way.
struct KeyRows
{
    struct Return
    {
        qint64 against;
        Decimal input, output;
        bool sub;
    };
    struct Row
    {
        qint64 localId;
        BenefitStruct layer;
        Decimal in, out, price;
    };
    std::vector<Return> returns;
    std::vector<Row> rows;
};

// Which rows count. The year is parameter ?1 wherever these stand.
const QString returnCondition = QStringLiteral("remove = 0 AND COALESCE(back_attach_id, 0) > 0");
const QString layerCondition = QStringLiteral("remove = 0 AND year = ?1 AND COALESCE(from_store_id, 0) = 0 "
                                              "AND COALESCE(production_inout_id, 0) != -1 AND COALESCE(back_buy_sell_id, 0) < 1");
// The columns read of them, each list starting at the given column.
const QString returnColumns = QStringLiteral("back_attach_id, input, output, COALESCE(is_sub, 0)");
const QString rowColumns = QStringLiteral("id, in_out_id, input, output, price, date_time, COALESCE(is_sub, 0)");

KeyRows::Return readReturn(const SqlStatement &st, int c)
{
    return {st.int64(c), stocknum::read(st, c + 1), stocknum::read(st, c + 2), st.int64(c + 3) == 1};
}

KeyRows::Row readRow(const SqlStatement &st, int c)
{
    KeyRows::Row r;
    r.localId = st.int64(c);
    r.layer.inOutId = st.int64(c + 1);
    r.layer.isSub = st.int64(c + 6) == 1;
    r.layer.dateKey = dateKey(st.text(c + 5));
    r.in = stocknum::read(st, c + 2);
    r.out = stocknum::read(st, c + 3);
    r.price = stocknum::read(st, c + 4);
    return r;
}

// The columns of a line that its profit needs, in this order.
const QString lineColumns = QStringLiteral(
    "in_out_id, COALESCE(product_id, 0), COALESCE(sku_id, 0), COALESCE(service_id, 0), COALESCE(back_buy_sell_id, 0), "
    "output, price, COALESCE(is_sub, 0), COALESCE(no_benefit, 0), COALESCE(from_store_id, 0), service_fix_price, "
    "COALESCE(production_inout_id, 0)");

struct Line
{
    qint64 id = 0, product = 0, sku = 0, service = 0, back = 0;
    Decimal output, price;
    bool sub = false, noBenefit = false;
    qint64 fromStore = 0, production = 0;
    Decimal fixPrice;
};

// `row`: the same row as readRow read it, whose output and price need no second reading.
Line readLine(const SqlStatement &st, int c = 0, const KeyRows::Row *row = nullptr)
{
    Line l;
    l.id = st.int64(c);
    l.product = st.int64(c + 1);
    l.sku = st.int64(c + 2);
    l.service = st.int64(c + 3);
    l.back = st.int64(c + 4);
    l.output = row ? row->out : stocknum::read(st, c + 5);
    l.price = row ? row->price : stocknum::read(st, c + 6);
    l.sub = st.int64(c + 7) == 1;
    l.noBenefit = st.int64(c + 8) == 1;
    l.fromStore = st.int64(c + 9);
    l.fixPrice = stocknum::read(st, c + 10);
    l.production = st.int64(c + 11);
    return l;
}

using KeyRowsById = QHash<qint64, KeyRows>;

// The lines a sum values: the live rows of the year.
const QString lineCondition = QStringLiteral("remove = 0 AND year = ?1");

// Gathers the rows of the keys in `products` and `skus` from the statement `rowsSelect` makes
// (its year bound): a row of a product's variant counts for both when both are asked for. With
// `lines`, the statement also reads the lines of the year, gathered there.
void gather(SqlStatement &st, KeyRowsById &products, KeyRowsById &skus, std::vector<Line> *lines = nullptr)
{
    // Only stored integers, as `product_id = ?` with an integer compares.
    const auto rowsOf = [&st](KeyRowsById &byId, int column) -> KeyRows * {
        if (byId.isEmpty() || st.columnType(column) != SQLITE_INTEGER)
            return nullptr;
        const auto it = byId.find(st.int64(column));
        return it == byId.end() ? nullptr : &*it;
    };
    constexpr int returnAt = 4, rowAt = 8, lineAt = 16;
    while (st.step()) {
        const bool line = lines && st.int64(15) == 1;
        KeyRows *p = rowsOf(products, 0);
        KeyRows *s = rowsOf(skus, 1);
        if (!p && !s) {
            if (line)
                lines->push_back(readLine(st, lineAt));
            continue;
        }
        if (st.int64(2) == 1) {
            const KeyRows::Return r = readReturn(st, returnAt);
            if (p)
                p->returns.push_back(r);
            if (s)
                s->returns.push_back(r);
        }
        if (st.int64(3) == 1) {
            KeyRows::Row r = readRow(st, rowAt);
            if (line)
                lines->push_back(readLine(st, lineAt, &r));
            if (p && s)
                s->rows.push_back(r);
            (p ? p : s)->rows.push_back(std::move(r));
        } else if (line) {
            lines->push_back(readLine(st, lineAt));
        }
    }
}

// One read of both kinds of row: the returns (of every year) and the year's layer rows, each
// row flagged with what it is, so that a row is fetched once for both.
QString rowsSelect(const QString &from, const QString &condition, bool lines = false)
{
    QString sql = QStringLiteral("SELECT product_id, sku_id, (") + returnCondition + QStringLiteral("), (") + layerCondition
                  + QStringLiteral("), ") + returnColumns + QStringLiteral(", ") + rowColumns;
    if (lines)
        sql += QStringLiteral(", (") + lineCondition + QStringLiteral("), ") + lineColumns;
    sql += QStringLiteral(" FROM ") + from + QStringLiteral(" WHERE ") + condition + QStringLiteral("((") + returnCondition
           + QStringLiteral(") OR (") + layerCondition + QStringLiteral(")");
    if (lines)
        sql += QStringLiteral(" OR (") + lineCondition + QStringLiteral(")");
    return sql + QStringLiteral(")");
}

// The statement reading one key's rows: through the key's index, named, because without
// statistics SQLite takes the one on `remove` and walks every live row of the account once per
// key.
QString keyRowsSelect(bool sku, bool lines)
{
    return rowsSelect(sku ? QStringLiteral("in_out INDEXED BY sku_id_a") : QStringLiteral("in_out INDEXED BY product_id_a"),
                      keyColumn(sku) + QStringLiteral(" = ?2 AND "), lines);
}

KeyRows readKeyRows(bool sku, qint64 id, qint64 year)
{
    KeyRowsById one{{id, {}}}, none;
    SqlStatement st = DB::db().prepare(keyRowsSelect(sku, false));
    st.bind(1, year);
    st.bind(2, id);
    gather(st, sku ? none : one, sku ? one : none);
    return std::move(*one.begin());
}

std::shared_ptr<const Layers> buildLayers(const Decimal &zarib, KeyRows &&k)
{
    auto l = std::make_shared<Layers>();
    l->zarib = zarib;
    if (l->zarib.sign() > 0) {
        l->unit = l->zarib;
        l->unitIsOne = l->zarib == Decimal::fromInt(1);
    }

    // Goods sent back to the supplier reduce an input row, goods a customer brought back reduce
    // an output row.
    QHash<qint64, Decimal> sentBack, broughtBack;
    for (const KeyRows::Return &r : k.returns) {
        broughtBack[r.against] += countUnits(r.input, r.sub, l->zarib);
        sentBack[r.against] += countUnits(r.output, r.sub, l->zarib);
    }

    std::vector<KeyRows::Row> &rows = k.rows;
    for (KeyRows::Row &r : rows) {
        const bool sub = r.layer.isSub && l->zarib.sign() > 0;
        r.in = atLeastZero(countUnits(r.in, sub, l->zarib) - sentBack.value(r.layer.inOutId));
        r.out = atLeastZero(countUnits(r.out, sub, l->zarib) - broughtBack.value(r.layer.inOutId));
        if (sub)
            r.price = r.price * l->zarib;
    }
    // Sorted through a small index rather than moving the rows about.
    const size_t n = rows.size();
    struct Order
    {
        qint64 dateKey, localId;
        size_t at;
    };
    std::vector<Order> order;
    order.reserve(n);
    for (size_t i = 0; i < n; ++i)
        order.push_back({rows[i].layer.dateKey, rows[i].localId, i});
    std::sort(order.begin(), order.end(), [](const Order &a, const Order &b) {
        return a.dateKey != b.dateKey ? a.dateKey < b.dateKey : a.localId < b.localId;
    });

    l->netIn.reserve(n);
    l->netOut.reserve(n);
    l->price.reserve(n);
    l->cumIn.reserve(n);
    l->startOut.reserve(n);
    l->list.reserve(qsizetype(n));
    Decimal in, out;
    for (size_t i = 0; i < n; ++i) {
        KeyRows::Row &r = rows[order[i].at];
        l->startOut.push_back(out);
        in += r.in;
        out += r.out;
        l->cumIn.push_back(in);
        l->indexOf.insert(r.layer.inOutId, int(i));
        l->list.append(r.layer);
        l->netIn.push_back(std::move(r.in));
        l->netOut.push_back(std::move(r.out));
        l->price.push_back(std::move(r.price));
    }
    l->totalOut = out;
    return l;
}

std::shared_ptr<const Layers> buildLayers(bool sku, qint64 id, qint64 year)
{
    return buildLayers(sku ? Decimal() : zaribOf(id), readKeyRows(sku, id, year));
}

// The FIFO cost of taking qty units after the first `start` units of the cumulative input
// (counting units; the cost is `unit` times the real one). Units beyond every input cost nothing.
Decimal fifoCost(const Layers &l, const Decimal &start, const Decimal &qty)
{
    if (qty.sign() <= 0)
        return {};
    const Decimal end = start + qty;
    const auto first = std::lower_bound(l.cumIn.begin(), l.cumIn.end(), start);
    if (first == l.cumIn.end())
        return {};
    size_t i = size_t(first - l.cumIn.begin());
    if (end <= l.cumIn[i])
        return qty * l.price[i];
    Decimal cost = (l.cumIn[i] - start) * l.price[i];
    for (++i; i < l.cumIn.size(); ++i) {
        if (end < l.cumIn[i])
            return cost + (end - l.cumIn[i - 1]) * l.price[i];
        cost += l.netIn[i] * l.price[i];
    }
    return cost;
}

} // namespace

struct Benefit::Data
{
    qint64 year = 0;
    QHash<qint64, std::shared_ptr<const Layers>> layers; // key: id × 2, + 1 for a variant

    static qint64 cacheKey(bool sku, qint64 id) { return id * 2 + (sku ? 1 : 0); }

    const Layers &of(bool sku, qint64 id)
    {
        const qint64 key = cacheKey(sku, id);
        auto it = layers.find(key);
        if (it == layers.end())
            it = layers.insert(key, buildLayers(sku, id, year));
        return **it;
    }

    // Builds the layers of many keys from one pass over the movement rows (and one over the
    // products' zaribs) in place of an index read per key.
    void readAll(const QList<std::pair<bool, qint64>> &keys)
    {
        if (keys.isEmpty())
            return;
        KeyRowsById products, skus;
        for (const auto &[sku, id] : keys)
            (sku ? skus : products).insert(id, {});
        {
            // Through the table in its stored order: through an index every row would be a seek
            // of its own.
            SqlStatement st = DB::db().prepare(rowsSelect(QStringLiteral("in_out NOT INDEXED"), QString()));
            st.bind(1, year);
            gather(st, products, skus);
        }
        QHash<qint64, Decimal> zaribs;
        if (!products.isEmpty()) {
            // The first row of each product, as one product's read takes it.
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id, zarib FROM product ORDER BY id"));
            while (st.step())
                if (st.columnType(0) == SQLITE_INTEGER && products.contains(st.int64(0)) && !zaribs.contains(st.int64(0)))
                    zaribs.insert(st.int64(0), stocknum::read(st, 1));
        }
        for (auto it = products.begin(); it != products.end(); ++it)
            layers.insert(cacheKey(false, it.key()), buildLayers(zaribs.value(it.key()), std::move(it.value())));
        for (auto it = skus.begin(); it != skus.end(); ++it)
            layers.insert(cacheKey(true, it.key()), buildLayers(Decimal(), std::move(it.value())));
    }

    // Where a row stands in its layers: what the outputs before it took, and its own net
    // output, in counting units. A row outside the layers (another year, removed) starts after
    // every output.
    std::pair<Decimal, Decimal> position(const Line &line)
    {
        const bool sku = line.sku >= 1;
        const Layers &l = layersOfLine(line);
        const auto found = l.indexOf.constFind(line.id);
        if (found != l.indexOf.constEnd())
            return {l.startOut[size_t(*found)], l.netOut[size_t(*found)]};
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT input, COALESCE(is_sub, 0) FROM in_out WHERE back_attach_id = ? AND ")
                                           + keyColumn(sku) + QStringLiteral(" = ? AND remove = 0"));
        st.bind(1, line.id);
        st.bind(2, sku ? line.sku : line.product);
        Decimal back;
        while (st.step())
            back += countUnits(stocknum::read(st, 0), st.int64(1) == 1, l.zarib);
        return {l.totalOut, atLeastZero(countUnits(line.output, line.sub, l.zarib) - back)};
    }

    // A profit `unit` times too large: what a line's counting units give before the one division.
    struct Counted
    {
        Decimal value;
        const Layers *layers = nullptr; // whose unit divides it; none: the value is the profit
    };

    Decimal profit(const Line &line)
    {
        const Counted c = countedProfit(line);
        return c.layers ? c.layers->inMainUnits(c.value) : c.value;
    }

    Counted countedProfit(const Line &line)
    {
        if (line.back >= 1 || line.noBenefit || line.output.isZero() || (line.product == 0 && line.service == 0))
            return {};
        if (line.service >= 1)
            return {line.price * line.output - line.output * line.fixPrice};
        if (line.fromStore >= 1 || line.production > 0)
            return {}; // a transfer, or a material whose cost its produced line carries
        const auto [start, qty] = position(line);
        if (qty.sign() <= 0)
            return {};
        const Layers &own = layersOfLine(line);
        const Decimal price = line.sub && own.zarib.sign() > 0 ? line.price * own.zarib : line.price;
        const Decimal revenue = price * qty; // per main unit × counting units
        if (line.production != -1)
            return {revenue - fifoCost(own, start, qty), &own};
        // A produced line costs what its materials took from their own layers.
        std::vector<Line> materials;
        {
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + lineColumns
                                               + QStringLiteral(" FROM in_out WHERE production_inout_id = ? AND remove = 0 ORDER BY id"));
            st.bind(1, line.id);
            while (st.step())
                materials.push_back(readLine(st));
        }
        Decimal cost;
        for (const Line &m : materials) {
            const auto [mStart, mQty] = position(m);
            const Layers &theirs = layersOfLine(m);
            cost += theirs.inMainUnits(fifoCost(theirs, mStart, mQty));
        }
        return {own.inMainUnits(revenue) - cost};
    }

    // The row with this business id, removed or not.
    static std::optional<Line> lineOf(qint64 inOutId)
    {
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + lineColumns
                                           + QStringLiteral(" FROM in_out WHERE in_out_id = ? ORDER BY id LIMIT 1"));
        st.bind(1, inOutId);
        if (!st.step())
            return std::nullopt;
        return readLine(st);
    }

    const Layers &layersOfLine(const Line &line)
    {
        const bool sku = line.sku >= 1;
        return of(sku, sku ? line.sku : line.product);
    }

    // The profit of the lines a statement selects (its first parameters already bound).
    Decimal sumOfLines(SqlStatement &st)
    {
        std::vector<Line> lines;
        while (st.step())
            lines.push_back(readLine(st));
        return sumOf(lines);
    }

    // The profit of a key's lines of the year, read in the same pass as the key's layers.
    Decimal sumOfKey(bool sku, qint64 id)
    {
        KeyRowsById one{{id, {}}}, none;
        std::vector<Line> lines;
        {
            SqlStatement st = DB::db().prepare(keyRowsSelect(sku, true));
            st.bind(1, year);
            st.bind(2, id);
            gather(st, sku ? none : one, sku ? one : none, &lines);
        }
        // The key's layers, unless its lines are all of other keys (an advanced product's lines
        // are valued in their variants' layers).
        const qint64 key = cacheKey(sku, id);
        const bool used = std::any_of(lines.begin(), lines.end(), [&](const Line &l) {
            return l.sku >= 1 ? sku && l.sku == id : !sku && l.product == id;
        });
        if (used && !layers.contains(key))
            layers.insert(key, buildLayers(sku ? Decimal() : zaribOf(id), std::move(*one.begin())));
        return sumOf(lines);
    }

    Decimal sumOf(const std::vector<Line> &lines)
    {
        // Added per counting unit, each sum divided once at the end.
        Decimal total;
        std::vector<std::pair<const Layers *, Decimal>> counted;
        for (const Line &l : lines) {
            Counted c = countedProfit(l);
            if (!c.layers || c.layers->unitIsOne) {
                total += c.value;
                continue;
            }
            auto it = std::find_if(counted.begin(), counted.end(), [&](const auto &e) { return e.first->unit == c.layers->unit; });
            if (it == counted.end())
                counted.emplace_back(c.layers, std::move(c.value));
            else
                it->second += c.value;
        }
        for (const auto &[layers, value] : counted)
            total += layers->inMainUnits(value);
        return total;
    }
};

Benefit::Benefit() : Benefit(DB::currentYear()) {}
Benefit::Benefit(qint64 year) : d(std::make_unique<Data>()) { d->year = year; }
Benefit::~Benefit() = default;
Benefit::Benefit(const Benefit &other) : d(std::make_unique<Data>(*other.d)) {}
Benefit &Benefit::operator=(const Benefit &other)
{
    *d = *other.d;
    return *this;
}

qint64 Benefit::year() const { return d->year; }

double Benefit::getOutputBenefit(qint64 inOutId)
{
    const std::optional<Line> line = Data::lineOf(inOutId);
    return line ? d->profit(*line).toDouble() : 0.0;
}

double Benefit::getUntilOutputStart(qint64 inOutId)
{
    const std::optional<Line> line = Data::lineOf(inOutId);
    if (!line)
        return 0;
    const Layers &l = d->layersOfLine(*line);
    const auto found = l.indexOf.constFind(line->id);
    return l.inMainUnits(found != l.indexOf.constEnd() ? l.startOut[size_t(*found)] : l.totalOut).toDouble();
}

QList<BenefitStruct> Benefit::layersOf(qint64 inOutId)
{
    const std::optional<Line> line = Data::lineOf(inOutId);
    if (!line)
        return {};
    const Layers &l = d->layersOfLine(*line);
    QList<BenefitStruct> list = l.list;
    for (qsizetype i = 0; i < list.size(); ++i) {
        list[i].input = l.inMainUnits(l.netIn[size_t(i)]).toDouble();
        list[i].output = l.inMainUnits(l.netOut[size_t(i)]).toDouble();
        list[i].price = l.price[size_t(i)].toDouble();
    }
    return list;
}

namespace {

// Σ max(input, output) × price of an invoice's live lines, of every year.
Decimal linesAmount(qint64 buySellId)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT input, output, price FROM in_out WHERE buy_sell_id = ? AND remove = 0"));
    st.bind(1, buySellId);
    Decimal sum;
    while (st.step())
        sum += std::max(stocknum::read(st, 0), stocknum::read(st, 1)) * stocknum::read(st, 2);
    return sum;
}

const Decimal hundred = Decimal::fromInt(100);

} // namespace

double Benefit::getPersonBenefit(qint64 personId)
{
    struct Invoice
    {
        qint64 id;
        Decimal percent, amount, off;
    };
    std::vector<Invoice> invoices;
    {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT buy_sell_id, off_percent, amount, off FROM buy_sell WHERE remove = 0 AND buyer_id = ? AND year = ? ORDER BY id"));
        st.bind(1, personId);
        st.bind(2, d->year);
        while (st.step())
            invoices.push_back({st.int64(0), stocknum::read(st, 1), stocknum::read(st, 2), stocknum::read(st, 3)});
    }
    Decimal discounts, total;
    for (const Invoice &inv : invoices) {
        if (inv.percent >= hundred)
            discounts += linesAmount(inv.id) * inv.percent / hundred; // nothing left to divide by
        else if (inv.percent.sign() > 0)
            discounts += inv.amount / (Decimal::fromInt(1) - inv.percent / hundred) - inv.amount;
        else
            discounts += inv.off;
    }
    for (const Invoice &inv : invoices) {
        // Lines of removed products are left out; service and cost lines stay.
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT ") + lineColumns
            + QStringLiteral(" FROM in_out WHERE remove = 0 AND buy_sell_id = ? AND year = ? AND (COALESCE(product_id, 0) < 1 "
                             "OR EXISTS (SELECT 1 FROM product p WHERE p.product_id = in_out.product_id AND p.remove = 0)) "
                             "ORDER BY product_id, id"));
        st.bind(1, inv.id);
        st.bind(2, d->year);
        total += d->sumOfLines(st);
    }
    return (total - discounts).toDouble();
}

QFuture<double> Benefit::getPersonBenefitByThread(qint64 personId) const
{
    const qint64 year = d->year;
    return DbWorker::run(Login::getLoginUserName(), [personId, year] { return Benefit(year).getPersonBenefit(personId); });
}

double Benefit::getPersonBuyBenefit(qint64 buySellId)
{
    Benefit b;
    return getPersonBuyBenefit(buySellId, b);
}

double Benefit::getPersonBuyBenefit(qint64 buySellId, Benefit &benefit)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + lineColumns
                                       + QStringLiteral(" FROM in_out WHERE buy_sell_id = ? AND remove = 0 AND year = ? ORDER BY product_id, id"));
    st.bind(1, buySellId);
    st.bind(2, benefit.d->year);
    const Decimal total = benefit.d->sumOfLines(st);
    Decimal percent, off;
    {
        SqlStatement inv = DB::db().prepare(QStringLiteral("SELECT off_percent, off FROM buy_sell WHERE buy_sell_id = ? ORDER BY id LIMIT 1"));
        inv.bind(1, buySellId);
        if (inv.step()) {
            percent = stocknum::read(inv, 0);
            off = stocknum::read(inv, 1);
        }
    }
    const Decimal discount = percent.sign() > 0 ? linesAmount(buySellId) * (percent / hundred) : off;
    return (total - discount).toDouble();
}

QFuture<double> Benefit::getPersonBuyBenefitByThread(const QList<qint64> &buySellIds)
{
    const qint64 year = DB::currentYear();
    return DbWorker::run(Login::getLoginUserName(), [buySellIds, year] {
        Benefit b(year);
        Decimal total;
        for (qint64 id : buySellIds)
            total += exact(getPersonBuyBenefit(id, b));
        return total.toDouble();
    });
}

double Benefit::getProductBenefit(qint64 id, const QString &kind)
{
    return productBenefit(id, kind, DB::currentYear());
}

double Benefit::productBenefit(qint64 id, const QString &kind, qint64 year)
{
    Benefit b(year);
    const bool sku = kind == QStringLiteral("sku");
    return b.d->sumOfKey(sku, id).toDouble();
}

QFuture<double> Benefit::getProductBenefitByThread(qint64 id, const QString &kind)
{
    const qint64 year = DB::currentYear();
    return DbWorker::run(Login::getLoginUserName(), [id, kind, year] { return productBenefit(id, kind, year); });
}

namespace {

// The product or variant a stock key names: "product<id>" or "sku<id>"; nothing for a key
// without id.
std::optional<std::pair<bool, qint64>> keyOf(const QString &key)
{
    qint64 productId = 0, skuId = 0;
    if (key.contains(QStringLiteral("product")))
        productId = Test::tInt(QString(key).remove(QStringLiteral("product")));
    if (key.contains(QStringLiteral("sku")))
        skuId = Test::tInt(QString(key).remove(QStringLiteral("sku")));
    if (productId == 0 && skuId == 0)
        return std::nullopt;
    return productId < 1 ? std::pair{true, skuId} : std::pair{false, productId};
}

// The outputs take the oldest inputs; what they leave is on hand at its own price.
double stockValue(const Layers &l)
{
    const Decimal &out = l.totalOut;
    Decimal value, before;
    for (size_t i = 0; i < l.cumIn.size(); ++i) {
        const Decimal &after = l.cumIn[i];
        if (after >= out)
            value += (before >= out ? l.netIn[i] : after - out) * l.price[i];
        before = after;
    }
    return l.inMainUnits(value).toDouble();
}

} // namespace

double Benefit::getProductFundInventory(const QString &key)
{
    const auto k = keyOf(key);
    return k ? stockValue(d->of(k->first, k->second)) : 0.0;
}

QList<double> Benefit::getProductFundInventory(const QStringList &keys)
{
    QList<std::optional<std::pair<bool, qint64>>> parsed;
    parsed.reserve(keys.size());
    QList<std::pair<bool, qint64>> missing;
    for (const QString &key : keys) {
        parsed.append(keyOf(key));
        if (parsed.last() && !d->layers.contains(Data::cacheKey(parsed.last()->first, parsed.last()->second)))
            missing.append(*parsed.last());
    }
    d->readAll(missing);
    QList<double> values;
    values.reserve(keys.size());
    for (const auto &k : parsed)
        values.append(k ? stockValue(d->of(k->first, k->second)) : 0.0);
    return values;
}
