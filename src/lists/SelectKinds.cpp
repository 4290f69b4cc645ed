/*
 * Keeps one process-wide table of picker kinds under string keys and supplies the steps that turn
 * a kind's SQL into listed rows. A loader goes through loadRows, which asks the right, runs the
 * statement and drops hidden or foreign rows before they reach the caller. The result can then be
 * sorted, narrowed and searched; sorting reorders the caller's list, and searching writes scores
 * and prepared items into it. The chosen order of each kind is kept in the preferences, apart from
 * the table.
 */
#include "lists/SelectKinds.h"

#include "account/Access.h"
#include "core/FarsiUtils.h"
#include "core/Hook.h"
#include "core/LongAmounts.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/SearchEngin.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace SelectKinds {
namespace {

QHash<QString, Kind> &kinds()
{
    static QHash<QString, Kind> k;
    // The static initialiser enrols the hook once, at the first use of the table; the comma
    // expression yields true whatever onReset returns.
    static const bool enrolled = (Hooks::onReset([] { reset(); }), true);
    Q_UNUSED(enrolled);
    return k;
}

} // namespace

// A kind already set under the same name is replaced.
void set(const QString &kind, Kind k) { kinds().insert(kind, std::move(k)); }

std::optional<Kind> find(const QString &kind)
{
    const auto it = kinds().constFind(kind);
    if (it == kinds().constEnd())
        return std::nullopt;
    // The caller gets its own copy, so a later set() or reset() does not pull the kind away from
    // it.
    return it.value();
}

void reset() { kinds().clear(); }

QString detailText(const Kind &kind, const Row &row)
{
    if (!row.detail.isEmpty() || !kind.detailOf)
        return row.detail;
    return kind.detailOf(row);
}

QString sortKey(const QString &kind) { return kind + QStringLiteral("_activity_select_list_sort"); }
QString sortValue(const QString &kind) { return MyPreferences::getString(sortKey(kind)); }
void setSortValue(const QString &kind, const QString &value) { MyPreferences::setString(sortKey(kind), value); }

void sortRows(QList<Row> &rows, const QString &value)
{
    // The positions are sorted, not the rows: a row is large, and each is moved once.
    std::vector<qsizetype> order(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        order[size_t(i)] = i;
    // The sort is stable, so rows that compare equal, such as two with the same name, keep the
    // order they were loaded in.
    const auto by = [&](auto less) {
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return less(rows.at(a), rows.at(b)); });
    };
    if (value == QLatin1String("1"))
        by([](const Row &a, const Row &b) { return FarsiUtils::comparePersianSmart(a.name, b.name) < 0; });
    else if (value == QLatin1String("2"))
        by([](const Row &a, const Row &b) { return a.storageOrder < b.storageOrder; });
    else if (value == QLatin1String("4"))
        by([](const Row &a, const Row &b) {
            // The arguments are swapped, b before a, to put the largest balance first.
            return LongAmounts::less(b.balance, b.balanceText, a.balance, a.balanceText);
        });
    else
        by([](const Row &a, const Row &b) { return a.storageOrder > b.storageOrder; });
    if (std::is_sorted(order.begin(), order.end()))
        return; // already in this order (a loader that reads in it)
    QList<Row> sorted;
    sorted.reserve(rows.size());
    // Each position occurs once in the order, so no row is moved from twice. Storage orders 5, 9,
    // 7 sorted newest first give the positions 1, 2, 0.
    for (const qsizetype i : order)
        sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

QList<Row> search(QList<Row> &rows, const QString &text)
{
    if (text.isEmpty())
        return rows;
    const SearchEngin::Query query = SearchEngin::prepareQuery(text);
    QList<Row> shown;
    for (Row &row : rows) {
        // The item is stored in the caller's row before the row is copied, which is what lets the
        // next search reuse it. It is built from name and searchExtra, so a change to either
        // afterwards needs prepared cleared.
        if (!row.prepared)
            row.prepared =
                std::make_shared<const SearchEngin::Item>(SearchEngin::prepareItem(row.searchExtra, row.name));
        // A row ruled out by mayScore is given 0, so no score of an earlier search stays behind.
        row.score = SearchEngin::mayScore(*row.prepared, query) ? SearchEngin::scoreItem(*row.prepared, query) : 0;
        if (row.score > 0)
            shown << row;
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Row &a, const Row &b) { return a.score > b.score; });
    return shown;
}

void toggle(QList<qint64> &selected, qint64 id)
{
    if (!selected.removeOne(id))
        selected << id;
}

void selectAll(QList<qint64> &selected, const QList<Row> &shown)
{
    selected.clear();
    for (const Row &row : shown)
        selected << row.id;
}

bool allowedByRight(int right, const QString &insertedBy, const QString &userName)
{
    if (right <= 0)
        return false;
    return right >= 2 || insertedBy == userName;
}

QList<Row> narrowByShipping(const QList<Row> &rows, bool notSent, bool preparing, bool sent)
{
    if (notSent && preparing && sent)
        return rows;
    QList<Row> out;
    for (const Row &row : rows) {
        const int s = row.shippingState;
        // A state other than 0, 3 and 7 passes only while all three boxes are ticked: a row in
        // state 5 disappears as soon as one is cleared.
        if ((s == 7 && sent) || (s == 3 && preparing) || (s == 0 && notSent))
            out << row;
    }
    return out;
}

Loaded loadRows(const RowQuery &query, const Request &request)
{
    Loaded out;
    // Starting at 2 makes a kind without a right list every row.
    int value = 2;
    if (!query.right.isEmpty()) {
        value = Access::getValue(query.right);
        if (value <= 0) {
            out.noAccess = true;
            return out;
        }
        if (query.anyLevelListsAll)
            value = 2;
    }
    SqlStatement st = DB::db().prepare(query.sql);
    // Bound values are numbered from 1, while the columns read below are numbered from 0.
    for (int i = 0; i < query.binds.size(); ++i)
        st.bindValue(i + 1, query.binds.at(i), SqlStatement::Form::Sql);
    while (st.step()) {
        const qint64 id = st.int64(1);
        if ((query.honoursHidden && request.hideIds.contains(id)) || (value < 2 && st.text(3) != request.userName))
            continue;
        Row row;
        row.storageOrder = st.int64(0);
        row.id = id;
        row.name = st.text(2);
        // Runs after the common fields are set, so a kind can also overwrite them from its own
        // columns.
        if (query.fill)
            query.fill(row, st);
        out.rows.append(std::move(row));
    }
    return out;
}

qint64 largestLocalId(const QString &table)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ") + table);
    return st.step() ? st.int64(0) : 0;
}

qint64 liveIdAfter(const QString &table, const QString &idColumn, qint64 localId)
{
    // With 40 as the largest local id before an editor opened and live rows 41 and 42 stored
    // since, the business id of row 42 is returned.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + idColumn + QStringLiteral(" FROM ") + table
                                       + QStringLiteral(" WHERE remove = 0 AND id > ? ORDER BY id DESC LIMIT 1"));
    st.bind(1, localId);
    return st.step() ? st.int64(0) : 0;
}

Loaded loadNames(const QString &right, const QString &sql, const Request &request, bool honoursHidden,
                 std::optional<qint64> bound)
{
    RowQuery q;
    q.sql = sql;
    q.right = right;
    q.honoursHidden = honoursHidden;
    // An optional rather than a plain number, so that 0 can be bound as a value too.
    if (bound)
        q.binds << *bound;
    return loadRows(q, request);
}

} // namespace SelectKinds
