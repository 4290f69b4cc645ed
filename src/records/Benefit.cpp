#include "records/Benefit.h"

#include "core/Decimal.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbNumbers.h"
#include "db/DbWorker.h"
#include "records/StockNumbers.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

Decimal exact(double v) { return Decimal::fromDouble(v).value_or(Decimal()); }
Decimal atLeastZero(const Decimal &v) { return v.sign() < 0 ? Decimal() : v; }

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
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT zarib FROM product WHERE product_id = ? ORDER BY id LIMIT 1"));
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
    // A row as read; once among the layers, its quantities netted in counting units and its
    // price per main unit.
    struct Row
    {
        qint64 localId = 0, inOutId = 0, dateKey = 0;
        bool isSub = false;
        bool line = false; // a line of the year valued in these layers, when the read took lines
        Decimal in, out, price;
    };
    std::vector<Return> returns;
    std::vector<Row> rows;
};

// The layers of one product or variant with their prefix sums. Quantities are kept in counting
// units, `unit` of them to a main unit: sub units for a product with a zarib, so that sub-unit
// rows add up as finite decimals (in main units every such row would make the running sums
// fractions like 1/12); prices are per main unit, so a cost comes out `unit` times too large
// and is divided once, when it leaves.
struct Layers
{
    std::vector<KeyRows::Row> rows; // in FIFO order
    std::vector<Decimal> cumIn; // Σ net input up to and including each layer
    std::vector<Decimal> startOut; // Σ net output before each layer
    Decimal totalOut;
    QHash<qint64, int> indexOf;
    Decimal zarib; // 0 for a variant: its rows count in the stored unit, as in the stock cache
    Decimal unit = Decimal::fromInt(1);
    bool unitIsOne = true;

    Decimal inMainUnits(const Decimal &counted) const { return unitIsOne ? counted : counted / unit; }
};

// Which rows count. The year is parameter ?1 wherever these stand.
const QString returnCondition = QStringLiteral("remove = 0 AND COALESCE(back_attach_id, 0) > 0");
const QString layerCondition =
    QStringLiteral("remove = 0 AND year = ?1 AND COALESCE(from_store_id, 0) = 0 "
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
    r.inOutId = st.int64(c + 1);
    r.isSub = st.int64(c + 6) == 1;
    r.dateKey = dateKey(st.text(c + 5));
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

using Line = BenefitLine;

// How a line's profit is made.
enum class Valued {
    Not, // profit 0: a return line, one without profit, an empty, a transfer or a material
    Service, // its price less its fixed cost
    Layers, // its revenue less the FIFO cost of what it takes from its own layers
    Produced, // its revenue less what its materials take from theirs
};

Valued valuedAs(const Line &line)
{
    if (line.back >= 1 || line.noBenefit || line.output.isZero() || (line.product == 0 && line.service == 0))
        return Valued::Not;
    if (line.service >= 1)
        return Valued::Service;
    if (line.fromStore >= 1 || line.production > 0)
        return Valued::Not; // a transfer, or a material whose cost its produced line carries
    return line.production == -1 ? Valued::Produced : Valued::Layers;
}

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
            // Nearly every line is a row of the key valued in the key's own layers: such a line
            // is only flagged on its row, and its layers value it.
            const KeyRows *own = nullptr;
            if (line) {
                Line l = readLine(st, lineAt, &r);
                const Valued how = valuedAs(l);
                if (how == Valued::Layers)
                    own = l.sku >= 1 ? s : p;
                if (how != Valued::Not && !own)
                    lines->push_back(std::move(l));
            }
            if (p && s) {
                s->rows.push_back(r);
                s->rows.back().line = own == s;
            }
            KeyRows *to = p ? p : s;
            r.line = own == to;
            to->rows.push_back(std::move(r));
        } else if (line) {
            lines->push_back(readLine(st, lineAt));
        }
    }
}

// One read of both kinds of row: the returns (of every year) and the year's layer rows, each
// row flagged with what it is, so that a row is fetched once for both.
QString rowsSelect(const QString &from, const QString &condition, bool lines = false)
{
    QString sql = QStringLiteral("SELECT product_id, sku_id, (") + returnCondition + QStringLiteral("), (")
                  + layerCondition + QStringLiteral("), ") + returnColumns + QStringLiteral(", ") + rowColumns;
    if (lines)
        sql += QStringLiteral(", (") + lineCondition + QStringLiteral("), ") + lineColumns;
    sql += QStringLiteral(" FROM ") + from + QStringLiteral(" WHERE ") + condition + QStringLiteral("((")
           + returnCondition + QStringLiteral(") OR (") + layerCondition + QStringLiteral(")");
    if (lines)
        sql += QStringLiteral(" OR (") + lineCondition + QStringLiteral(")");
    return sql + QStringLiteral(")");
}

// The statement reading one key's rows: through the key's index, named, because without
// statistics SQLite takes the one on `remove` and walks every live row of the account once per
// key.
QString keyRowsSelect(bool sku, bool lines)
{
    return rowsSelect(sku ? QStringLiteral("in_out INDEXED BY sku_id_a")
                          : QStringLiteral("in_out INDEXED BY product_id_a"),
                      keyColumn(sku) + QStringLiteral(" = ?2 AND "), lines);
}

// The rows of one key, their room taken at once: grown row by row, a large key's rows would be
// copied into fresh memory again and again. The key's index counts them (every row of the key,
// an upper bound; room never written costs nothing).
KeyRowsById oneKey(bool sku, qint64 id)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT count(*) FROM ")
        + (sku ? QStringLiteral("in_out INDEXED BY sku_id_a") : QStringLiteral("in_out INDEXED BY product_id_a"))
        + QStringLiteral(" WHERE ") + keyColumn(sku) + QStringLiteral(" = ?"));
    st.bind(1, id);
    const size_t count = st.step() ? size_t(std::max<qint64>(0, st.int64(0))) : 0;
    KeyRows k;
    k.rows.reserve(count);
    return {{id, std::move(k)}};
}

KeyRows readKeyRows(bool sku, qint64 id, qint64 year)
{
    KeyRowsById one = oneKey(sku, id), none;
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
        const bool sub = r.isSub && l->zarib.sign() > 0;
        r.in = atLeastZero(countUnits(r.in, sub, l->zarib) - sentBack.value(r.inOutId));
        r.out = atLeastZero(countUnits(r.out, sub, l->zarib) - broughtBack.value(r.inOutId));
        if (sub)
            r.price = r.price * l->zarib;
    }
    // Sorted through a small index, then each row moved once to its place.
    const size_t n = rows.size();
    struct Order
    {
        qint64 dateKey, localId;
        size_t at;
    };
    std::vector<Order> order;
    order.reserve(n);
    for (size_t i = 0; i < n; ++i)
        order.push_back({rows[i].dateKey, rows[i].localId, i});
    std::sort(order.begin(), order.end(), [](const Order &a, const Order &b) {
        return a.dateKey != b.dateKey ? a.dateKey < b.dateKey : a.localId < b.localId;
    });
    for (size_t i = 0; i < n; ++i) {
        if (order[i].at == i)
            continue;
        // The cycle through place i: each place takes the row its order names.
        KeyRows::Row first = std::move(rows[i]);
        size_t to = i;
        while (order[to].at != i) {
            const size_t from = order[to].at;
            rows[to] = std::move(rows[from]);
            order[to].at = to;
            to = from;
        }
        rows[to] = std::move(first);
        order[to].at = to;
    }

    l->cumIn.reserve(n);
    l->startOut.reserve(n);
    l->indexOf.reserve(qsizetype(n));
    Decimal in, out;
    for (size_t i = 0; i < n; ++i) {
        const KeyRows::Row &r = rows[i];
        l->startOut.push_back(out);
        in += r.in;
        out += r.out;
        l->cumIn.push_back(in);
        l->indexOf.insert(r.inOutId, int(i));
    }
    l->totalOut = out;
    l->rows = std::move(rows);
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
        return qty * l.rows[i].price;
    Decimal cost = (l.cumIn[i] - start) * l.rows[i].price;
    for (++i; i < l.cumIn.size(); ++i) {
        if (end < l.cumIn[i])
            return cost + (end - l.cumIn[i - 1]) * l.rows[i].price;
        cost += l.rows[i].in * l.rows[i].price;
    }
    return cost;
}

} // namespace

struct Benefit::Data
{
    qint64 year = 0;
    QHash<qint64, std::shared_ptr<const Layers>> layers; // key: id × 2, + 1 for a variant

    static qint64 cacheKey(bool sku, qint64 id) { return id * 2 + (sku ? 1 : 0); }

    // The value of each stock key's layers (Value() for a key without id); the layers missing
    // for them all are read at once.
    template <typename Value, typename ValueOf>
    QList<Value> valuesOf(const QStringList &keys, ValueOf valueOf);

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
                if (st.columnType(0) == SQLITE_INTEGER && products.contains(st.int64(0))
                    && !zaribs.contains(st.int64(0)))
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
            return {l.startOut[size_t(*found)], l.rows[size_t(*found)].out};
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT input, COALESCE(is_sub, 0) FROM in_out WHERE back_attach_id = ? AND ")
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
        const Valued how = valuedAs(line);
        if (how == Valued::Not)
            return {};
        if (how == Valued::Service)
            return {line.price * line.output - line.output * line.fixPrice};
        const auto [start, qty] = position(line);
        if (qty.sign() <= 0)
            return {};
        const Layers &own = layersOfLine(line);
        const Decimal revenue = mainUnitPrice(own, line.price, line.sub) * qty; // per main unit × counting units
        if (how == Valued::Layers)
            return {revenue - fifoCost(own, start, qty), &own};
        // A produced line costs what its materials took from their own layers.
        std::vector<Line> materials;
        {
            SqlStatement st = DB::db().prepare(
                QStringLiteral("SELECT ") + lineColumns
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

    // The same for the line flagged on the layer at `at`, its price already per main unit: it
    // stands where its id is found, as any line of these layers.
    static Counted countedProfit(const Layers &own, size_t at)
    {
        const auto found = own.indexOf.constFind(own.rows[at].inOutId);
        Q_ASSERT(found != own.indexOf.constEnd());
        const Decimal &qty = own.rows[size_t(*found)].out;
        if (qty.sign() <= 0)
            return {};
        return {own.rows[at].price * qty - fifoCost(own, own.startOut[size_t(*found)], qty), &own};
    }

    static Decimal mainUnitPrice(const Layers &own, const Decimal &price, bool sub)
    {
        return sub && own.zarib.sign() > 0 ? price * own.zarib : price;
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

    // A sum of profits, added per counting unit and each sum divided once at the end.
    class Sum
    {
    public:
        void add(Counted c)
        {
            if (!c.layers || c.layers->unitIsOne) {
                m_total += c.value;
                return;
            }
            auto it = std::find_if(m_counted.begin(), m_counted.end(),
                                   [&](const auto &e) { return e.first->unit == c.layers->unit; });
            if (it == m_counted.end())
                m_counted.emplace_back(c.layers, std::move(c.value));
            else
                it->second += c.value;
        }
        Decimal value() const
        {
            Decimal total = m_total;
            for (const auto &[layers, value] : m_counted)
                total += layers->inMainUnits(value);
            return total;
        }

    private:
        Decimal m_total;
        std::vector<std::pair<const Layers *, Decimal>> m_counted;
    };

    // The profit of the lines a statement selects (its first parameters already bound).
    Decimal sumOfLines(SqlStatement &st)
    {
        std::vector<Line> lines;
        while (st.step())
            lines.push_back(readLine(st));
        Sum sum;
        for (const Line &l : lines)
            sum.add(countedProfit(l));
        return sum.value();
    }

    // The profit of a key's lines of the year, read in the same pass as the key's layers.
    Decimal sumOfKey(bool sku, qint64 id)
    {
        KeyRowsById one = oneKey(sku, id), none;
        std::vector<Line> lines;
        {
            SqlStatement st = DB::db().prepare(keyRowsSelect(sku, true));
            st.bind(1, year);
            st.bind(2, id);
            gather(st, sku ? none : one, sku ? one : none, &lines);
        }
        KeyRows &rows = *one.begin();
        // The key's layers, unless its lines are all of other keys (an advanced product's lines
        // are valued in their variants' layers).
        const qint64 key = cacheKey(sku, id);
        const bool flagged =
            std::any_of(rows.rows.begin(), rows.rows.end(), [](const KeyRows::Row &r) { return r.line; });
        const bool used = flagged || std::any_of(lines.begin(), lines.end(), [&](const Line &l) {
                              return l.sku >= 1 ? sku && l.sku == id : !sku && l.product == id;
                          });
        // Built from these rows even if held already: only these carry the flags.
        if (used)
            layers.insert(key, buildLayers(sku ? Decimal() : zaribOf(id), std::move(rows)));
        Sum sum;
        if (flagged) {
            const Layers &own = **layers.constFind(key);
            for (size_t i = 0; i < own.rows.size(); ++i)
                if (own.rows[i].line)
                    sum.add(countedProfit(own, i));
        }
        for (const Line &l : lines)
            sum.add(countedProfit(l));
        return sum.value();
    }
};

Benefit::Benefit() : Benefit(DB::currentYear()) { }
Benefit::Benefit(qint64 year) : d(std::make_unique<Data>()) { d->year = year; }
Benefit::~Benefit() = default;
Benefit::Benefit(const Benefit &other) : d(std::make_unique<Data>(*other.d)) { }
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

Decimal Benefit::getOutputBenefitExact(qint64 inOutId)
{
    const std::optional<Line> line = Data::lineOf(inOutId);
    return line ? d->profit(*line) : Decimal();
}

QString Benefit::lineColumnList() { return lineColumns; }

BenefitLine Benefit::readLineAt(const SqlStatement &st, int column) { return readLine(st, column); }

QList<Decimal> Benefit::getOutputBenefitExact(const std::vector<BenefitLine> &lines, const std::function<void()> &every)
{
    // A line is valued by the first row of its id: an id that more than one row carries is
    // read again as the one-line form reads it. The index of ids gives them in one pass.
    QSet<qint64> shared;
    {
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT in_out_id FROM in_out GROUP BY in_out_id HAVING COUNT(*) > 1"));
        while (st.step())
            shared.insert(st.int64(0));
    }
    // The layers of every key the lines take from, those not held yet, from one pass.
    QSet<qint64> wanted;
    QList<std::pair<bool, qint64>> missing;
    for (const Line &l : lines) {
        const Valued how = valuedAs(l);
        if (how != Valued::Layers && how != Valued::Produced)
            continue;
        const bool sku = l.sku >= 1;
        const qint64 key = Data::cacheKey(sku, sku ? l.sku : l.product);
        if (!d->layers.contains(key) && !wanted.contains(key)) {
            wanted.insert(key);
            missing.append({sku, sku ? l.sku : l.product});
        }
    }
    if (missing.size() > 1)
        d->readAll(missing);
    QList<Decimal> profits;
    profits.reserve(qsizetype(lines.size()));
    size_t n = 0;
    for (const Line &l : lines) {
        if (every && (++n & 1023) == 0)
            every();
        profits.append(shared.contains(l.id) ? getOutputBenefitExact(l.id) : d->profit(l));
    }
    return profits;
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
    QList<BenefitStruct> list;
    list.reserve(qsizetype(l.rows.size()));
    for (const KeyRows::Row &r : l.rows)
        list.append({r.inOutId, r.dateKey, r.price.toDouble(), l.inMainUnits(r.in).toDouble(),
                     l.inMainUnits(r.out).toDouble(), r.isSub});
    return list;
}

Decimal Benefit::linesAmount(qint64 buySellId)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT input, output, price FROM in_out WHERE buy_sell_id = ? AND remove = 0"));
    st.bind(1, buySellId);
    Decimal sum;
    while (st.step())
        sum += std::max(stocknum::read(st, 0), stocknum::read(st, 1)) * stocknum::read(st, 2);
    return sum;
}

namespace {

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
            + QStringLiteral(
                " FROM in_out WHERE remove = 0 AND buy_sell_id = ? AND year = ? AND (COALESCE(product_id, 0) < 1 "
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
    return DbWorker::run(Login::getLoginUserName(),
                         [personId, year] { return Benefit(year).getPersonBenefit(personId); });
}

double Benefit::getPersonBuyBenefit(qint64 buySellId)
{
    Benefit b;
    return getPersonBuyBenefit(buySellId, b);
}

double Benefit::getPersonBuyBenefit(qint64 buySellId, Benefit &benefit)
{
    return getPersonBuyBenefitExact(buySellId, benefit).toDouble();
}

Decimal Benefit::getPersonBuyBenefitExact(qint64 buySellId, Benefit &benefit)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT ") + lineColumns
        + QStringLiteral(" FROM in_out WHERE buy_sell_id = ? AND remove = 0 AND year = ? ORDER BY product_id, id"));
    st.bind(1, buySellId);
    st.bind(2, benefit.d->year);
    const Decimal total = benefit.d->sumOfLines(st);
    Decimal percent, off;
    {
        SqlStatement inv = DB::db().prepare(
            QStringLiteral("SELECT off_percent, off FROM buy_sell WHERE buy_sell_id = ? ORDER BY id LIMIT 1"));
        inv.bind(1, buySellId);
        if (inv.step()) {
            percent = stocknum::read(inv, 0);
            off = stocknum::read(inv, 1);
        }
    }
    const Decimal discount = percent.sign() > 0 ? linesAmount(buySellId) * (percent / hundred) : off;
    return total - discount;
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

QFuture<Decimal> Benefit::getPersonBuyBenefitExactByThread(const QList<qint64> &buySellIds)
{
    const qint64 year = DB::currentYear();
    return DbWorker::run(Login::getLoginUserName(), [buySellIds, year] {
        Benefit b(year);
        Decimal total;
        for (qint64 id : buySellIds)
            total += getPersonBuyBenefitExact(id, b);
        return total;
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
Decimal stockValueExact(const Layers &l)
{
    const Decimal &out = l.totalOut;
    Decimal value, before;
    for (size_t i = 0; i < l.cumIn.size(); ++i) {
        const Decimal &after = l.cumIn[i];
        if (after >= out)
            value += (before >= out ? l.rows[i].in : after - out) * l.rows[i].price;
        before = after;
    }
    return l.inMainUnits(value);
}

double stockValue(const Layers &l) { return stockValueExact(l).toDouble(); }

} // namespace

template <typename Value, typename ValueOf>
QList<Value> Benefit::Data::valuesOf(const QStringList &keys, ValueOf valueOf)
{
    QList<std::optional<std::pair<bool, qint64>>> parsed;
    parsed.reserve(keys.size());
    QList<std::pair<bool, qint64>> missing;
    for (const QString &key : keys) {
        parsed.append(keyOf(key));
        if (parsed.last() && !layers.contains(cacheKey(parsed.last()->first, parsed.last()->second)))
            missing.append(*parsed.last());
    }
    readAll(missing);
    QList<Value> values;
    values.reserve(keys.size());
    for (const auto &k : parsed)
        values.append(k ? valueOf(of(k->first, k->second)) : Value());
    return values;
}

Decimal Benefit::getProductFundInventoryExact(const QString &key)
{
    const auto k = keyOf(key);
    return k ? stockValueExact(d->of(k->first, k->second)) : Decimal();
}

QList<Decimal> Benefit::getProductFundInventoryExact(const QStringList &keys)
{
    return d->valuesOf<Decimal>(keys, stockValueExact);
}

double Benefit::getProductFundInventory(const QString &key)
{
    const auto k = keyOf(key);
    return k ? stockValue(d->of(k->first, k->second)) : 0.0;
}

QList<double> Benefit::getProductFundInventory(const QStringList &keys)
{
    return d->valuesOf<double>(keys, stockValue);
}
