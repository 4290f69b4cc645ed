// Database layer costs against bare SQLite on the same machine and run:
//   (a) 10,000 inserts through DB::insert in one unit of work vs one bare prepared statement;
//   (b) one user write committed alone vs the same bare (timed in runs of 20);
//   (c) search-as-you-type over 50,000 product names per keystroke vs a bare scan for any typed word.
// Each figure is the median of several repeats. Further parts add a function and a line in main.

#include "common/FixtureData.h"
#include "core/SyncHooks.h"
#include "db/SearchEngin.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "db/Tables.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

// Under callgrind (--collect-atstart=no), KESTROVA_BENCH_COUNT=ours or bare counts the
// instructions of that side of the search keystrokes alone, in the last typed sequence (the
// ones before paid for caches once).
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_TOGGLE_COUNT() CALLGRIND_TOGGLE_COLLECT
#else
#define BENCH_TOGGLE_COUNT() ((void)0)
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void figure(const char *name, double value, const char *unit) { std::printf("%s %.3f %s\n", name, value, unit); }
void ratio(const char *name, double ours, double base) { std::printf("ratio %s %.2f\n", name, ours / base); }

QList<Colume> personColumns()
{
    QList<Colume> c = {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT "},
                       {"person_id", "INTEGER"},
                       {"name", "TEXT DEFAULT ''"},
                       {"mobile", "TEXT DEFAULT ''"},
                       {"group_id", "INTEGER DEFAULT 0"},
                       {"balance", "TEXT DEFAULT ''"},
                       {"send_to_server", "INTEGER DEFAULT 0"},
                       {"update_time_milli", "TEXT DEFAULT ''"},
                       {"insert_time_milli", "TEXT DEFAULT ''"},
                       {"update_by_user", "TEXT DEFAULT ''"},
                       {"insert_by_user", "TEXT DEFAULT ''"},
                       {"remove", "INTEGER DEFAULT 0"},
                       {"must_update", "INTEGER DEFAULT 0"}};
    return c;
}

void freshTables()
{
    DB::db().exec("DROP TABLE IF EXISTS person");
    DB::db().exec("DROP TABLE IF EXISTS bare_person");
    Tables::createOrUpdate("person", personColumns());
    Tables::createOrUpdate("bare_person", [] {
        QList<Colume> c = personColumns();
        c[1].name = "bare_person_id";
        return c;
    }());
    DB::db().exec("CREATE INDEX person_id ON person (person_id)");
    DB::db().exec("CREATE INDEX bare_person_id ON bare_person (bare_person_id)");
}

// The bare baseline writes the same columns and values, and checks the drawn id like ours.
const char *kBareInsert = "INSERT INTO bare_person (name,mobile,group_id,balance,bare_person_id,"
                          "update_time_milli,insert_time_milli,insert_by_user,update_by_user) "
                          "VALUES (?,?,?,?,?,?,?,?,?)";

void bareInsert(sqlite3 *db, sqlite3_stmt *ins, sqlite3_stmt *probe, int i)
{
    qint64 id;
    do {
        id = qint64(QRandomGenerator::global()->bounded(DB::idRange)) + DB::idOffset;
        sqlite3_bind_int64(probe, 1, id);
        const bool taken = sqlite3_step(probe) == SQLITE_ROW;
        sqlite3_reset(probe);
        if (!taken)
            break;
    } while (true);
    const QByteArray name = QStringLiteral("شخص %1").arg(i).toUtf8();
    const QByteArray ms = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    sqlite3_bind_text(ins, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, "09120000000", -1, SQLITE_STATIC);
    sqlite3_bind_int64(ins, 3, 1);
    sqlite3_bind_text(ins, 4, "12000.0", -1, SQLITE_STATIC);
    sqlite3_bind_int64(ins, 5, id);
    sqlite3_bind_text(ins, 6, ms.constData(), int(ms.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 7, ms.constData(), int(ms.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 8, "bench", -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 9, "bench", -1, SQLITE_STATIC);
    if (sqlite3_step(ins) != SQLITE_DONE)
        std::fprintf(stderr, "bare insert failed: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(ins);
}

void oursInsert(int i)
{
    KeyValues v{
        {"name", QStringLiteral("شخص %1").arg(i)}, {"mobile", "09120000000"}, {"group_id", 1}, {"balance", 12000.0}};
    DB::insert("person", v, true);
}

void partA(int repeats)
{
    const int n = 10000;
    std::vector<double> ours, bare;
    for (int r = 0; r < repeats; ++r) {
        freshTables();
        QElapsedTimer t;
        t.start();
        {
            Transaction unit;
            for (int i = 0; i < n; ++i)
                oursInsert(i);
            unit.commit();
        }
        ours.push_back(t.nsecsElapsed() / 1e6);

        sqlite3 *db = DB::db().handle();
        sqlite3_stmt *ins = nullptr, *probe = nullptr;
        sqlite3_prepare_v2(db, kBareInsert, -1, &ins, nullptr);
        sqlite3_prepare_v2(db, "SELECT 1 FROM bare_person WHERE bare_person_id = ? LIMIT 1", -1, &probe, nullptr);
        t.restart();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < n; ++i)
            bareInsert(db, ins, probe, i);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        bare.push_back(t.nsecsElapsed() / 1e6);
        sqlite3_finalize(ins);
        sqlite3_finalize(probe);
    }
    figure("insert_10000_in_unit_ours", median(ours), "ms");
    figure("insert_10000_in_unit_bare", median(bare), "ms");
    ratio("insert_10000_in_unit", median(ours), median(bare));
}

void partB(int repeats)
{
    std::vector<double> ours, bare;
    freshTables();
    sqlite3 *db = DB::db().handle();
    sqlite3_stmt *ins = nullptr, *probe = nullptr;
    sqlite3_prepare_v2(db, kBareInsert, -1, &ins, nullptr);
    sqlite3_prepare_v2(db, "SELECT 1 FROM bare_person WHERE bare_person_id = ? LIMIT 1", -1, &probe, nullptr);
    // One write commits in a fraction of a millisecond: each sample times a run of them, each
    // committed alone, and gives the time per write.
    constexpr int kWritesPerSample = 20;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kWritesPerSample; ++i)
            oursInsert(r * kWritesPerSample + i);
        ours.push_back(t.nsecsElapsed() / 1e6 / kWritesPerSample);
        t.restart();
        for (int i = 0; i < kWritesPerSample; ++i)
            bareInsert(db, ins, probe, r * kWritesPerSample + i);
        bare.push_back(t.nsecsElapsed() / 1e6 / kWritesPerSample);
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(probe);
    figure("user_write_alone_ours", median(ours), "ms");
    figure("user_write_alone_bare", median(bare), "ms");
    ratio("user_write_alone", median(ours), median(bare));
}

// (c) The names are prepared once when the list loads; each keystroke of typing the text goes
// through the list's search index (its filter and its cache of the previous keystroke's hits).
// Beside it: the same filter without the cache, scoring every item as before, and the baseline,
// which only tests whether the raw name contains any of the typed words (a name scores for any
// of its words).
void partC(int repeats)
{
    QRandomGenerator rng(7);
    const int count = 50000;
    std::vector<QString> names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.push_back(fixture::productName(rng));
    QList<SearchEngin::Item> items;
    items.reserve(count);
    QElapsedTimer prep;
    prep.start();
    for (const QString &n : names)
        items.push_back(SearchEngin::prepareItem(QString(), n, QStringLiteral("6261234567890")));
    SearchEngin::Index index(items);
    figure("search_prepare_50000", double(prep.nsecsElapsed()) / 1e6, "ms");

    const QString typed = QStringLiteral("شیر کم چرب کاله");
    // A keystroke narrowing the one before cannot be repeated alone, and most take far less than
    // a millisecond: the ratios compare the whole typed sequence of each side (the figures give
    // its time per keystroke), the longest single keystroke is printed beside.
    std::vector<double> ours, filtered, every, bare;
    std::vector<double> oursTyped, filteredTyped, everyTyped, bareTyped;
    long long sink = 0;
    int mismatches = 0;
    const QByteArray counted = qgetenv("KESTROVA_BENCH_COUNT");
    for (int r = 0; r < repeats; ++r) {
        const bool countOurs = counted == "ours" && r == repeats - 1;
        const bool countBare = counted == "bare" && r == repeats - 1;
        const auto sumFrom = [](const std::vector<double> &v, std::size_t from) {
            double sum = 0;
            for (std::size_t i = from; i < v.size(); ++i)
                sum += v[i];
            return sum;
        };
        const std::size_t from = ours.size();
        for (int len = 1; len <= typed.size(); ++len) {
            const QString text = typed.left(len);
            QElapsedTimer t;
            t.start();
            if (countOurs)
                BENCH_TOGGLE_COUNT();
            const QList<SearchEngin::Hit> hits = index.search(text);
            if (countOurs)
                BENCH_TOGGLE_COUNT();
            ours.push_back(double(t.nsecsElapsed()) / 1e6);

            t.restart();
            const SearchEngin::Query fq = SearchEngin::prepareQuery(text);
            int found = 0;
            for (const SearchEngin::Item &it : std::as_const(items))
                if (SearchEngin::mayScore(it, fq) && SearchEngin::scoreItem(it, fq) > 0)
                    ++found;
            filtered.push_back(double(t.nsecsElapsed()) / 1e6);

            t.restart();
            const SearchEngin::Query q = SearchEngin::prepareQuery(text);
            int scored = 0;
            for (const SearchEngin::Item &it : std::as_const(items))
                scored += SearchEngin::scoreItem(it, q) > 0 ? 1 : 0;
            every.push_back(double(t.nsecsElapsed()) / 1e6);

            t.restart();
            if (countBare)
                BENCH_TOGGLE_COUNT();
            // Any typed word in the name, as ours scores a name for any of its words.
            const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
            for (const QString &n : names)
                sink +=
                    std::any_of(words.cbegin(), words.cend(), [&n](const QString &w) { return n.contains(w); }) ? 1 : 0;
            if (countBare)
                BENCH_TOGGLE_COUNT();
            bare.push_back(double(t.nsecsElapsed()) / 1e6);
            if (hits.size() != scored || found != scored)
                ++mismatches;
        }
        oursTyped.push_back(sumFrom(ours, from));
        filteredTyped.push_back(sumFrom(filtered, from));
        everyTyped.push_back(sumFrom(every, from));
        bareTyped.push_back(sumFrom(bare, from));
    }
    const double keys = double(typed.size());
    const double o = median(oursTyped), b = median(bareTyped);
    figure("search_keystroke_50000", o / keys, "ms");
    figure("search_keystroke_50000_max", *std::max_element(ours.begin(), ours.end()), "ms");
    figure("search_keystroke_50000_uncached", median(filteredTyped) / keys, "ms");
    figure("search_keystroke_50000_uncached_max", *std::max_element(filtered.begin(), filtered.end()), "ms");
    figure("search_score_every_item_50000", median(everyTyped) / keys, "ms");
    figure("search_score_every_item_50000_max", *std::max_element(every.begin(), every.end()), "ms");
    figure("bare_substring_50000", b / keys, "ms");
    figure("search_typed_50000", o, "ms");
    figure("search_typed_50000_bare", b, "ms");
    ratio("search_keystroke_50000", o, b);
    ratio("search_keystroke_50000_uncached", median(filteredTyped), b);
    if (mismatches)
        std::fprintf(stderr, "search: %d keystrokes found other items than scoring every item\n", mismatches);
    if (sink == 42)
        std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("LOCALAPPDATA", dir.path().toUtf8());
    DB::setUserNameSource([] { return QStringLiteral("bench"); });
    Sync::setStartHandler([] {});
    LOAD_DB::db(QStringLiteral("bench"));
    partA(5);
    partB(41);
    partC(7);
    DB::dispose();
    return 0;
}
