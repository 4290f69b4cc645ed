// The sales list against bare SQLite on the same file and run, signed in as the owner:
//   (a) the first page: the count, 2,000 rows, their entries and the cheque sums, against the
//       bare COUNT and SELECT of the same page and the SELECT of its cheques;
//   (b) the next page and the last page, against the bare SELECT of the same page by key (the
//       key written as the list writes it) and of its cheques;
//   (c) (a) with a two-digit search token.
// Each figure is the median of several repeats. --quick makes a small account.

#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "lists/ActivityListsState.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using measure::compare;

void bindAll(sqlite3_stmt *s, const QVariantList &args)
{
    int i = 1;
    for (const QVariant &v : args) {
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(s, i, v.toLongLong());
        else
            sqlite3_bind_text(s, i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        ++i;
    }
}

sqlite3_stmt *prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return s;
}

// The key where a page ends: the ordering date and the local row id of its last row.
struct Key
{
    std::string date;
    qint64 rowId = 0;
    bool set = false;
};

// One page read the plain way: every column of every row touched once.
int barePage(sqlite3 *db, const ActivityListRequest &r, Key &key)
{
    QString sql = QStringLiteral("SELECT ") + r.columns + QStringLiteral(" FROM ") + r.source
                  + QStringLiteral(" WHERE ") + r.conditions;
    // The key as the list writes it, a plain upper bound first: written as one OR, SQLite walks
    // the order index from its start and filters every page before the key.
    if (key.set)
        sql += QStringLiteral(" AND IFNULL(t.date_time, '') <= ? AND (IFNULL(t.date_time, '') < ? OR t.id < ?)");
    sql += QStringLiteral(" ORDER BY ") + r.ordering + QStringLiteral(" LIMIT 2000");
    sqlite3_stmt *s = prepare(db, sql);
    bindAll(s, r.arguments);
    if (key.set) {
        const int n = int(r.arguments.size());
        sqlite3_bind_text(s, n + 1, key.date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, n + 2, key.date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, n + 3, key.rowId);
    }
    const int columns = sqlite3_column_count(s);
    int idColumn = -1;
    for (int c = 0; c < columns; ++c)
        if (std::string_view(sqlite3_column_name(s, c)) == "buy_sell_id")
            idColumn = c;
    int rows = 0;
    std::size_t bytes = 0;
    std::vector<qint64> ids;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            bytes += std::size_t(sqlite3_column_bytes(s, c));
        if (idColumn >= 0)
            ids.push_back(sqlite3_column_int64(s, idColumn));
        key.date = reinterpret_cast<const char *>(sqlite3_column_text(s, columns - 2));
        key.rowId = sqlite3_column_int64(s, columns - 1);
        ++rows;
    }
    key.set = rows > 0;
    sqlite3_finalize(s);
    // The cheque sums the list shows beside each invoice: the page's cheques by invoice, in
    // slices of the list's size, the returned ones left out.
    std::unordered_map<qint64, double> cheques;
    for (std::size_t from = 0; from < ids.size(); from += ActivityListsState::chequeSlice) {
        const std::size_t n = std::min<std::size_t>(ActivityListsState::chequeSlice, ids.size() - from);
        std::string q = "SELECT buy_sell_id, is_passed, amount FROM cheque WHERE remove = 0 AND buy_sell_id IN (?";
        for (std::size_t i = 1; i < n; ++i)
            q += ",?";
        q += ") AND year = ?";
        sqlite3_stmt *c = prepare(db, QString::fromStdString(q));
        for (std::size_t i = 0; i < n; ++i)
            sqlite3_bind_int64(c, int(i) + 1, ids[from + i]);
        sqlite3_bind_int64(c, int(n) + 1, DB::currentYear());
        while (sqlite3_step(c) == SQLITE_ROW)
            if (sqlite3_column_int(c, 1) != 3)
                cheques[sqlite3_column_int64(c, 0)] += sqlite3_column_double(c, 2);
        sqlite3_finalize(c);
    }
    (void)bytes;
    return rows;
}

qint64 bareCount(sqlite3 *db, const ActivityListRequest &r)
{
    sqlite3_stmt *s =
        prepare(db, QStringLiteral("SELECT COUNT(*) FROM ") + r.countSource + QStringLiteral(" WHERE ") + r.conditions);
    bindAll(s, r.arguments);
    const qint64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::Environment environment;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const QString user = QStringLiteral("lists");
    MyPreferences::loadPref(false);
    bench::openAccount(user);

    fixture::Options o;
    o.products = 1000;
    o.persons = quick ? 500 : 3000;
    o.invoices = quick ? 10000 : 100000;
    const fixture::Counts counts = fixture::write(o);
    std::printf("invoices %lld count\n", counts.invoices);

    sqlite3 *bare = nullptr;
    sqlite3_open_v2(LOAD_DB::dbFilePath(user).toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
    // The page cache the program's connection has: with SQLite's default of 2 MB every scan of
    // the sales table reads its pages from the file again.
    sqlite3_exec(bare, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);

    ActivityListsState state(QStringLiteral("sells"));
    const ActivityListRequest request = *state._createPageRequest();
    std::printf("sells %lld count\n", bareCount(bare, request));

    compare(
        "lists_first_page", 9, [] {}, [&] { state.loadData(); },
        [&] {
            Key key;
            bareCount(bare, request);
            barePage(bare, request, key);
        });

    // The second page, from the key of the first.
    Key firstKey;
    barePage(bare, request, firstKey);
    compare(
        "lists_next_page", 9, [&] { state.loadData(); }, [&] { state._loadNextBatch(); },
        [&] {
            Key key = firstKey;
            barePage(bare, request, key);
        });

    // The last page: the state as it stands before it, copied back for every repeat.
    state.loadData();
    Key walk;
    barePage(bare, request, walk);
    Key lastKey = walk;
    while (state.hasMore() && qint64(state.entries.size()) + ActivityListsState::pageSize < state.total) {
        state._loadNextBatch();
        barePage(bare, request, walk);
        lastKey = walk;
    }
    const ActivityListsState beforeLast = state;
    std::printf("pages_before_last %lld count\n", qint64(state.entries.size()) / ActivityListsState::pageSize);
    std::optional<ActivityListsState> last;
    compare(
        "lists_last_page", 9,
        [&] {
            // A copy of its own: a list still shared with the saved state would be copied on the
            // page's first append, inside the time, which the screen's own list never is.
            last.emplace(beforeLast);
            last->entries.detach();
        },
        [&] { last->_loadNextBatch(); },
        [&] {
            Key key = lastKey;
            barePage(bare, request, key);
        });

    state.searchText = QStringLiteral("12");
    const ActivityListRequest searching = *state._createPageRequest();
    std::printf("sells_matching_12 %lld count\n", bareCount(bare, searching));
    compare(
        "lists_search", 9, [] {}, [&] { state.loadData(); },
        [&] {
            Key key;
            bareCount(bare, searching);
            barePage(bare, searching, key);
        });

    sqlite3_close(bare);
    DB::dispose();
    return 0;
}
