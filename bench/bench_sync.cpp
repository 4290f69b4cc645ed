// Synchronisation against the stand-in server on loopback, on a large account.
//   bench_sync --figure resend|idle|receive [--repeats N] [--persons N] [--products N] [--invoices N]
//
// resend: every synchronised row of the account (at least 500,000) at send_to_server 0, sent in
// full to the stand-in in its counting mode (it answers 1 for every row and stores nothing).
// Ours: the program's run (its send half; the receive half does nothing here). The baseline
// does the same work by hand: the same selects by bare SQLite, the same JSON text of each 200
// rows, the same POST to the same stand-in, and the bare UPDATE … SET send_to_server = 1
// statements committed once per answered batch, as the run does.
//
// idle: every row in step, and the stand-in answers one page of empty arrays. Ours: the
// program's whole run, from start to its finish callback (counts, an empty send, the page in
// its unit, the synchronisation date stored, the flagged recomputation, the default store and
// cash box). The baseline: one POST of the same request to the same stand-in, the bare
// statements an idle run needs (25 counts and 25 selects of rows not in step, the stale probes
// of the recomputation steps, the default store and cash box checks) and two atomic writes of a
// file the size of the preference file (the program keeps the file and its backup copy both
// current after every write). sync_idle_local is ours less the bare round trip: the run's own
// work besides the network.
//
// receive: a first synchronisation of a new account (the schema and its start-up rows) that
// receives every synchronised row of the fixture, in pages of 1,000 rows served by the stand-in
// (each page's JSON written before the clock starts). Ours: the program's run from its start to
// the last page committed (the status of the received count); its recomputation of every
// cached total that follows is timed apart (sync_first_recompute). The baseline: the same
// rows inserted by bare SQLite statements into the same new account, one transaction a page.

#include "common/BareDb.h"
#include "common/CountSides.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "StandInServer.h"

#include "core/CustomHttpClient.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/JsonText.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/RequestParams.h"
#include "core/ServerAddress.h"
#include "core/SyncHooks.h"
#include "core/SyncStatus.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/Recompute.h"
#include "db/TableRegistry.h"
#include "db/Year.h"
#include "person/Person.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/FundAcc.h"
#include "records/Inventory.h"
#include "schema/DBHelper.h"
#include "sync/Sync.h"
#include "sync/SyncHelper.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const QString kUser = QStringLiteral("bench");
const QString kToken = QStringLiteral("bench-token");
const QString kShop = QStringLiteral("7001");

void restore(const QString &snapshot)
{
    Sync::stopWorker();
    DB::dispose();
    const QString path = LOAD_DB::dbFilePath(kUser);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    QFile::copy(snapshot, path);
    G::onAccountChanged();
    DB::db();
}

qint64 pending()
{
    qint64 n = 0;
    for (const QString &t : TableRegistry::synchronisedTables()) {
        SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT COUNT(*) FROM ") + t
                                               + QStringLiteral(" WHERE send_to_server <> 1"));
        st.step();
        n += st.int64(0);
    }
    return n;
}

bool runOurs()
{
    bool ok = false;
    QEventLoop loop;
    Sync::start(nullptr, [&](bool) {
        ok = Sync::state().lastRunSucceeded;
        loop.quit();
    });
    loop.exec();
    return ok;
}

// The bare path: one table's columns, its selects, the JSON by hand, the post, the marks.
struct BareTable
{
    QString name;
    QByteArray select;
    QByteArray mark;
    QList<QByteArray> names; // the columns sent, quoted for JSON
    QList<int> sent;
    int idColumn = -1;
    int removeColumn = -1;
};

void appendQuoted(QByteArray &out, const unsigned char *text, int n)
{
    out += '"';
    for (int i = 0; i < n; ++i) {
        const char c = char(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (uchar(c) < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

bool runBare(const QString &path, CustomHttpClient *client, const QUrl &url, const RequestFields &common)
{
    QList<BareTable> tables;
    for (const QString &t : TableRegistry::synchronisedTables()) {
        const auto table = TableRegistry::require(t);
        BareTable b;
        b.name = t;
        QStringList cols;
        for (int i = 0; i < table->columns.size(); ++i) {
            const QString &c = table->columns[i].name;
            cols << c;
            if (c == t + QStringLiteral("_id"))
                b.idColumn = i;
            if (c == QLatin1String("remove"))
                b.removeColumn = i;
            if (c != QLatin1String("must_update") && c != QLatin1String("send_to_server") && c != QLatin1String("id")
                && c != QLatin1String("view")) {
                b.sent << i;
                b.names << '"' + c.toUtf8() + "\":";
            }
        }
        b.select = ("SELECT " + cols.join(QStringLiteral(", ")) + " FROM " + t + " WHERE send_to_server <> 1 LIMIT 200")
                       .toUtf8();
        b.mark = ("UPDATE " + t + " SET send_to_server = 1 WHERE " + t + "_id = ?").toUtf8();
        tables << b;
    }
    bench::BareDb db(path);
    db.exec("PRAGMA synchronous=FULL");
    for (;;) {
        QByteArray json = "[";
        QList<QPair<int, qint64>> batch; // table index, id
        for (int ti = 0; ti < tables.size() && batch.size() < 200; ++ti) {
            const BareTable &b = tables[ti];
            sqlite3_stmt *s = db.st(b.select.constData());
            while (batch.size() < 200 && sqlite3_step(s) == SQLITE_ROW) {
                if (!batch.isEmpty())
                    json += ',';
                json += "{\"table\":\"" + b.name.toUtf8() + '"';
                for (int k = 0; k < b.sent.size(); ++k) {
                    const int c = b.sent[k];
                    json += ',';
                    json += b.names[k];
                    const unsigned char *v = sqlite3_column_text(s, c);
                    const int n = sqlite3_column_bytes(s, c);
                    if (!v || (n == 4 && std::memcmp(v, "null", 4) == 0))
                        json += "\"\"";
                    else
                        appendQuoted(json, v, n);
                }
                json += '}';
                batch.append({ti, sqlite3_column_int64(s, b.idColumn)});
            }
            sqlite3_reset(s);
        }
        if (batch.isEmpty())
            return true;
        json += ']';
        RequestFields fields = common;
        fields.insert(QStringLiteral("action"), QStringLiteral("add_date_to_server"));
        fields.insert(QStringLiteral("token"), kToken);
        fields.insert(QStringLiteral("username"), kUser);
        fields.insert(QStringLiteral("password"), Login::getLoginPassword());
        fields.insert(QStringLiteral("data"), QString::fromUtf8(json));
        HttpReply reply;
        QEventLoop loop;
        RequestOptions options;
        options.timeoutMs = 60000;
        client->post(
            url, fields, &loop,
            [&](const HttpReply &r) {
                reply = r;
                loop.quit();
            },
            options);
        loop.exec();
        if (!reply.isOk())
            return false;
        const QJsonArray answer = QJsonDocument::fromJson(reply.body).array();
        db.exec("BEGIN IMMEDIATE");
        for (const QJsonValue &v : answer) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("result")).toInt() != 1)
                continue;
            const QString table = o.value(QStringLiteral("table")).toString();
            for (const BareTable &b : tables) {
                if (b.name != table)
                    continue;
                sqlite3_stmt *u = db.st(b.mark.constData());
                sqlite3_bind_int64(u, 1, o.value(QStringLiteral("local_id")).toString().toLongLong());
                sqlite3_step(u);
                sqlite3_reset(u);
                break;
            }
        }
        db.exec("COMMIT");
    }
}

// The page every idle request is answered with.
QByteArray idlePage()
{
    QJsonObject page;
    for (const QString &t : TableRegistry::synchronisedTables())
        page.insert(t, QJsonArray{});
    page.insert(QStringLiteral("username"), kUser);
    page.insert(QStringLiteral("may_be_more_data"), 0);
    page.insert(QStringLiteral("next_cursor"), QJsonObject{});
    page.insert(QStringLiteral("sync_start"), QStringLiteral("2024-06-01 09:00:00"));
    page.insert(QStringLiteral("current_date"), QStringLiteral("2024-06-01 09:00:01"));
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// One POST of the receive request, as the run makes it.
double postIdle(CustomHttpClient *client, const QUrl &url, const RequestFields &common)
{
    RequestFields fields = common;
    fields.insert(QStringLiteral("action"), QStringLiteral("add_date_to_device"));
    fields.insert(QStringLiteral("token"), kToken);
    fields.insert(QStringLiteral("username"), kUser);
    fields.insert(QStringLiteral("password"), Login::getLoginPassword());
    fields.insert(QStringLiteral("lastSyncDate"), QStringLiteral("2024-05-01 10:00:00"));
    fields.insert(QStringLiteral("part"), QStringLiteral("0"));
    fields.insert(QStringLiteral("cursors"), QStringLiteral("{}"));
    QEventLoop loop;
    RequestOptions options;
    options.timeoutMs = 60000;
    options.maxBodyBytes = ReplySize::file;
    bool ok = false;
    QElapsedTimer t;
    t.start();
    client->post(
        url, fields, &loop,
        [&](const HttpReply &r) {
            ok = r.isOk() && !QJsonDocument::fromJson(r.body).isNull();
            loop.quit();
        },
        options);
    loop.exec();
    return ok ? double(t.nsecsElapsed()) / 1e6 : -1;
}

// The bare statements of an idle run, on a connection of its own kept open, as the run's is.
bool bareIdleStatements(bench::BareDb &db, qint64 year)
{
    for (const QString &t : TableRegistry::synchronisedTables()) {
        sqlite3_stmt *count = db.st(("SELECT COUNT(*) FROM " + t + " WHERE send_to_server <> 1").toUtf8().constData());
        sqlite3_step(count);
        sqlite3_reset(count);
        sqlite3_stmt *rows =
            db.st(("SELECT * FROM " + t + " WHERE send_to_server <> 1 LIMIT 200").toUtf8().constData());
        while (sqlite3_step(rows) == SQLITE_ROW) { }
        sqlite3_reset(rows);
    }
    for (const Recompute::Slot &slot : Recompute::steps()) {
        QString sql = "SELECT " + slot.table + "_id FROM " + slot.table + " WHERE must_update = 1";
        if (slot.liveOnly)
            sql += QStringLiteral(" AND remove = 0");
        if (slot.yearly)
            sql += QStringLiteral(" AND year = ?");
        sqlite3_stmt *probe = db.st(sql.toUtf8().constData());
        if (slot.yearly)
            sqlite3_bind_int64(probe, 1, year);
        while (sqlite3_step(probe) == SQLITE_ROW) { }
        sqlite3_reset(probe);
    }
    for (const char *check : {"SELECT id FROM store WHERE store_id = 1 AND remove = 0",
                              "SELECT id FROM fund_acc WHERE fund_acc_id = 1 AND remove = 0 AND type = 1"}) {
        sqlite3_stmt *st = db.st(check);
        while (sqlite3_step(st) == SQLITE_ROW) { }
        sqlite3_reset(st);
    }
    return true;
}

bool writePreferenceSized(const QString &path, qint64 size)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArray(qMax<qint64>(size, 1), 'p'));
    return f.commit();
}

int runIdle(QCoreApplication &app, StandInServer &server, int repeats)
{
    server.script(StandInServer::Role::Account, QStringLiteral("add_date_to_device"), 0,
                  StandInServer::Reply::json(idlePage()));
    for (const QString &table : TableRegistry::synchronisedTables())
        DB::db().exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET send_to_server = 1"));
    Sync::install();
    Sync::setStartHandler([] {});
    const QString lastSync = kUser + QStringLiteral("LastSync");
    CustomHttpClient *client = CustomHttpClient::createCustomClient(&app);
    const QUrl url = ServerAddress::httpsUrl(Login::getServer(), QStringLiteral("/app/zolvani/sync/add_to_device.php"));
    const RequestFields common = Common::params();
    const QString prefFile = MyPreferences::originalPath();
    const QString scratch = QFileInfo(prefFile).dir().filePath(QStringLiteral("bench_pref_copy.json"));
    const QString scratchBackup = QFileInfo(prefFile).dir().filePath(QStringLiteral("bench_pref_copy_backup.json"));
    const qint64 year = DB::currentYear();
    bool ok = true;
    // Warm both paths once: the worker's thread, its connection, the TLS session.
    MyPreferences::getPrefrences().setString(lastSync, QStringLiteral("2024-05-01 10:00:00"));
    ok = runOurs() && postIdle(client, url, common) > 0;
    std::vector<double> ours, bare, trips;
    std::vector<double> parts[2];
    bench::BareDb bareDb(LOAD_DB::dbFilePath(kUser));
    bareDb.exec("PRAGMA synchronous=FULL");
    bareIdleStatements(bareDb, year);
    if (!qEnvironmentVariableIsEmpty("KESTROVA_BENCH_COUNT")) {
        // Under callgrind (--instr-atstart=no): each side's instructions, every thread's (the
        // run's worker, the stand-in's), over five calls; nothing is timed.
        const auto count = [&](const char *which, const std::function<void()> &side) {
            for (int i = 0; i < 5; ++i) {
                MyPreferences::getPrefrences().setString(lastSync, QStringLiteral("2024-05-01 10:00:00"));
                BENCH_COUNT_START();
                side();
#if __has_include(<valgrind/callgrind.h>)
                CALLGRIND_STOP_INSTRUMENTATION;
#endif
            }
            BENCH_COUNT_DUMP((std::string("sync_idle ") + which).c_str());
        };
        count("ours", [&] { ok = runOurs() && ok; });
        count("bare", [&] {
            const qint64 size = QFileInfo(prefFile).size();
            ok = ok && postIdle(client, url, common) > 0 && bareIdleStatements(bareDb, year)
                 && writePreferenceSized(scratch, size) && writePreferenceSized(scratchBackup, size);
        });
        std::printf("# sync_idle counted (5 calls a side)\n");
        Sync::stopWorker();
        DB::dispose();
        return ok ? 0 : 1;
    }
    for (int i = 0; i < repeats; ++i) {
        MyPreferences::getPrefrences().setString(lastSync, QStringLiteral("2024-05-01 10:00:00"));
        ours.push_back(measure::timeMs([&] { ok = runOurs() && ok; }));
        QElapsedTimer t;
        t.start();
        const double trip = postIdle(client, url, common);
        const double statements = measure::timeMs([&] { ok = ok && bareIdleStatements(bareDb, year); });
        const double write = measure::timeMs([&] {
            const qint64 size = QFileInfo(prefFile).size();
            ok = ok && writePreferenceSized(scratch, size) && writePreferenceSized(scratchBackup, size);
        });
        ok = ok && trip > 0;
        bare.push_back(double(t.nsecsElapsed()) / 1e6);
        parts[0].push_back(statements);
        parts[1].push_back(write);
        trips.push_back(trip);
    }
    const double a = measure::median(ours);
    const double b = measure::median(bare);
    const double trip = measure::median(trips);
    std::printf("sync_idle %.3f ms\n", a);
    std::printf("sync_idle_bare %.3f ms\n", b);
    std::printf("sync_idle_round_trip %.3f ms\n", trip);
    std::printf("sync_idle_bare_statements %.3f ms\n", measure::median(parts[0]));
    std::printf("sync_idle_bare_file_write %.3f ms\n", measure::median(parts[1]));
    std::printf("ratio sync_idle %.2f\n", a / b);
    std::printf("sync_idle_local %.3f ms\n", qMax(0.0, a - trip));
    std::fflush(stdout);
    if (Sync::getLastSync() != QStringLiteral("2024-06-01 09:00:00")) {
        std::fprintf(stderr, "the idle run did not store its date\n");
        ok = false;
    }
    Sync::stopWorker();
    DB::dispose();
    return ok ? 0 : 1;
}

// --- the first receive -----------------------------------------------------------------------

constexpr int kReceivePageRows = 1000;

// One row as the baseline inserts it: its table and the values of the inserted columns, each
// ended by a 0x1f byte (a null value is a lone 0x1e).
struct BareReceiveRow
{
    int table;
    std::string values;
};

struct ReceivePages
{
    QList<QByteArray> json; // the stand-in's answers, in order
    std::vector<std::vector<BareReceiveRow>> bare; // the same rows, page by page
    QList<QByteArray> inserts; // per table, the baseline's INSERT
    qint64 rows = 0;
};

// The columns a received row is inserted with (as the executors do).
QStringList receiveInsertColumns(const QString &table)
{
    QStringList c = SyncHelper::copiedColumns(table);
    c << (table == QLatin1String("setting") ? QStringLiteral("setting_key") : table + QStringLiteral("_id"));
    c << QStringLiteral("insert_time_milli");
    if (table == QLatin1String("setting"))
        c << QStringLiteral("setting_id");
    return c;
}

ReceivePages buildReceivePages(const QString &path)
{
    ReceivePages out;
    bench::BareDb db(path, true);
    QByteArray page;
    std::vector<BareReceiveRow> barePage;
    QHash<QString, qint64> cursors;
    int inPage = 0;
    QString openTable; // the table whose array is open in `page`
    QSet<QString> tablesInPage;
    const auto closePage = [&](bool more) {
        if (!openTable.isEmpty())
            page += ']';
        page += page.isEmpty() ? "{" : ",";
        page += "\"next_cursor\":{";
        bool first = true;
        for (auto it = cursors.constBegin(); it != cursors.constEnd(); ++it) {
            page += (first ? "\"" : ",\"") + it.key().toUtf8() + "\":" + QByteArray::number(it.value());
            first = false;
        }
        page += "},\"may_be_more_data\":" + QByteArray(more ? "1" : "0") + ",\"username\":\"" + kUser.toUtf8()
                + "\",\"current_date\":\"2024-06-01 09:00:01\"";
        if (out.json.isEmpty())
            page += ",\"sync_start\":\"2024-06-01 09:00:00\"";
        page += '}';
        out.json << page;
        out.bare.push_back(std::move(barePage));
        page.clear();
        barePage = {};
        inPage = 0;
        openTable.clear();
        tablesInPage.clear();
    };
    const QStringList tables = TableRegistry::synchronisedTables();
    for (int ti = 0; ti < tables.size(); ++ti) {
        const QString &table = tables[ti];
        const QStringList inserted = receiveInsertColumns(table);
        QByteArray insert =
            "INSERT INTO " + table.toUtf8() + " (" + inserted.join(u',').toUtf8() + ",send_to_server) VALUES (";
        for (int i = 0; i < inserted.size(); ++i)
            insert += "?,";
        insert += "1)";
        out.inserts << insert;
        // Which stored column feeds each inserted one, and the business id.
        sqlite3_stmt *st = db.st(("SELECT * FROM " + table + " ORDER BY id").toUtf8().constData());
        const int n = sqlite3_column_count(st);
        std::vector<int> feed;
        int idColumn = -1;
        const QString key =
            table == QLatin1String("setting") ? QStringLiteral("setting_key") : table + QStringLiteral("_id");
        for (const QString &c : inserted)
            for (int i = 0; i < n; ++i)
                if (QString::fromUtf8(sqlite3_column_name(st, i)) == c) {
                    feed.push_back(i);
                    break;
                }
        for (int i = 0; i < n; ++i)
            if (QString::fromUtf8(sqlite3_column_name(st, i)) == table + QStringLiteral("_id"))
                idColumn = i;
        (void)key;
        qint64 seq = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (inPage == kReceivePageRows)
                closePage(true);
            if (openTable != table) {
                if (!openTable.isEmpty())
                    page += ']';
                page += page.isEmpty() ? "{" : ",";
                page += '"' + table.toUtf8() + "\":[";
                openTable = table;
            } else {
                page += ',';
            }
            page += '{';
            for (int i = 0; i < n; ++i) {
                if (i)
                    page += ',';
                page += '"';
                page += sqlite3_column_name(st, i);
                page += "\":";
                if (sqlite3_column_type(st, i) == SQLITE_NULL)
                    page += "null";
                else
                    appendQuoted(page, sqlite3_column_text(st, i), sqlite3_column_bytes(st, i));
            }
            page += ",\"local_id\":";
            appendQuoted(page, sqlite3_column_text(st, idColumn), sqlite3_column_bytes(st, idColumn));
            page += '}';
            BareReceiveRow row{ti, {}};
            for (int f : feed) {
                if (sqlite3_column_type(st, f) == SQLITE_NULL)
                    row.values += '\x1e';
                else
                    row.values.append(reinterpret_cast<const char *>(sqlite3_column_text(st, f)),
                                      size_t(sqlite3_column_bytes(st, f)));
                row.values += '\x1f';
            }
            barePage.push_back(std::move(row));
            cursors[table] = ++seq;
            ++inPage;
            ++out.rows;
        }
        sqlite3_reset(st);
    }
    closePage(false);
    return out;
}

// The baseline: every page's rows by bare inserts, one transaction a page.
void bareReceive(const QString &path, const ReceivePages &pages)
{
    bench::BareDb db(path);
    db.exec("PRAGMA synchronous=FULL");
    db.exec("PRAGMA cache_size=-65536");
    for (const auto &page : pages.bare) {
        db.exec("BEGIN IMMEDIATE");
        for (const BareReceiveRow &row : page) {
            sqlite3_stmt *st = db.st(pages.inserts[row.table].constData());
            const char *p = row.values.data();
            const char *end = p + row.values.size();
            int k = 1;
            while (p < end) {
                const char *stop = static_cast<const char *>(std::memchr(p, '\x1f', size_t(end - p)));
                if (stop - p == 1 && *p == '\x1e')
                    sqlite3_bind_null(st, k);
                else
                    sqlite3_bind_text(st, k, p, int(stop - p), SQLITE_STATIC);
                ++k;
                p = stop + 1;
            }
            if (sqlite3_step(st) != SQLITE_DONE) {
                std::fprintf(stderr, "bare insert failed\n");
                std::exit(1);
            }
        }
        db.exec("COMMIT");
    }
}

int runReceive(StandInServer &server, const QString &pristine, const QString &fresh, int repeats)
{
    QElapsedTimer prep;
    prep.start();
    const ReceivePages pages = buildReceivePages(pristine);
    std::printf("sync_first_receive_rows %lld\n", pages.rows);
    std::printf("sync_first_receive_pages %lld\n", qint64(pages.json.size()));
    std::printf("sync_first_receive_pages_built %.1f ms\n", double(prep.nsecsElapsed()) / 1e6);
    std::fflush(stdout);
    Sync::install();
    Sync::setStartHandler([] {});
    const QString lastSync = kUser + QStringLiteral("LastSync");
    std::vector<double> ours, recompute, bare;
    bool ok = true;
    for (int r = 0; r < repeats; ++r) {
        restore(fresh);
        server.clearLog();
        server.clearScripts();
        for (int i = 0; i < pages.json.size(); ++i)
            server.script(StandInServer::Role::Account, QStringLiteral("add_date_to_device"), i + 1,
                          StandInServer::Reply::json(pages.json[i]));
        MyPreferences::getPrefrences().setString(lastSync, Sync::neverSynchronised());
        QElapsedTimer t;
        double received = -1;
        Sync::setStatusListener(&server, [&](const QString &text) {
            if (received < 0 && text.contains(QStringLiteral("ردیف دریافت شد")))
                received = double(t.nsecsElapsed()) / 1e6;
        });
        t.start();
        const bool ran = runOurs();
        const double total = double(t.nsecsElapsed()) / 1e6;
        Sync::clearStatusListener(&server);
        qint64 stored = 0;
        for (const QString &table : TableRegistry::synchronisedTables()) {
            SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT COUNT(*) FROM ") + table);
            st.step();
            stored += st.int64(0);
        }
        if (!ran || received < 0 || stored < pages.rows) {
            std::fprintf(stderr, "the first receive failed (%lld of %lld rows)\n", stored, pages.rows);
            ok = false;
        }
        ours.push_back(received);
        recompute.push_back(total - received);

        restore(fresh);
        DB::dispose();
        bare.push_back(measure::timeMs([&] { bareReceive(LOAD_DB::dbFilePath(kUser), pages); }));
    }
    std::printf("sync_first_receive %.3f ms\n", measure::median(ours));
    std::printf("sync_first_receive_bare %.3f ms\n", measure::median(bare));
    std::printf("ratio sync_first_receive %.2f\n", measure::median(ours) / measure::median(bare));
    std::printf("sync_first_recompute %.3f ms\n", measure::median(recompute));
    std::fflush(stdout);
    Sync::stopWorker();
    DB::dispose();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("kestrova.*.info=false"));
    int repeats = 3;
    QString figure = QStringLiteral("resend");
    fixture::Options o;
    o.persons = 30000;
    o.products = 10000;
    o.invoices = 110000; // one to five lines each, with payments and cheques
    o.stores = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &k = args[i];
        const int v = args[i + 1].toInt();
        if (k == QLatin1String("--figure"))
            figure = args[i + 1];
        else if (k == QLatin1String("--repeats"))
            repeats = v;
        else if (k == QLatin1String("--persons"))
            o.persons = v;
        else if (k == QLatin1String("--products"))
            o.products = v;
        else if (k == QLatin1String("--invoices"))
            o.invoices = v;
    }
    if (figure != QLatin1String("resend") && figure != QLatin1String("idle") && figure != QLatin1String("receive")) {
        std::fprintf(stderr, "unknown figure: %s\n", qPrintable(figure));
        return 2;
    }

    QTemporaryDir dir;
    for (const char *var : {"LOCALAPPDATA", "APPDATA", "USERPROFILE", "HOME"})
        qputenv(var, dir.path().toUtf8());
    const QString ini = dir.path() + QStringLiteral("/kestrova.ini");
    qputenv("KESTROVA_SETTINGS", ini.toUtf8());

    StandInServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(error));
        return 1;
    }
    server.writeInstallSettings(ini);
    InstallSettings::reload();
    MyPreferences::loadPref(false);
    if (!CustomHttpClient::initializeTrustedRoots(&error)) {
        std::fprintf(stderr, "roots: %s\n", qPrintable(error));
        return 1;
    }
    Login::setLoginUserName(kUser);
    Login::setLoginPassword(QStringLiteral("bench-pass"));
    Login::setToken(kToken);
    Login::setShopCode(kShop);
    Login::setServer(server.host(StandInServer::Role::Account));
    StandInServer::AccountState account;
    account.userName = kUser;
    account.password = Login::getLoginPassword();
    account.shopCode = kShop;
    server.addAccount(account);
    server.addSession({kUser, kToken, {}, {}, {}, {}});
    server.syncStore().setCountingOnly(true);
    DB::setUserNameSource([] { return kUser; });
    DB::setCurrentYearSource([] { return qint64(G::year()); });
    G::setLastYearIdReader([] { return int(Year::getLastYearId()); });
    Sync::setStartHandler([] {});

    QString pristine;
    const QString fresh = dir.path() + QStringLiteral("/fresh.sqlite");
    qint64 rows = 0;
    try {
        QElapsedTimer t;
        t.start();
        DBHelper::createFoldersAndDB();
        // A new account: the schema and its start-up rows.
        DB::dispose();
        QFile::copy(LOAD_DB::dbFilePath(kUser), fresh);
        DB::db();
        fixture::write(o);
        Inventory::updateAllInventory(0);
        // Every row changed here, none sent yet.
        for (const QString &table : TableRegistry::synchronisedTables())
            DB::db().exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET send_to_server = 0"));
        rows = pending();
        std::printf("synchronised_rows %lld\n", rows);
        std::printf("fixture_time %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        DB::dispose();
        pristine = dir.path() + QStringLiteral("/pristine.sqlite");
        QFile::copy(LOAD_DB::dbFilePath(kUser), pristine);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fixture failed: %s\n", e.what());
        return 1;
    }

    if (figure == QLatin1String("idle")) {
        DB::db();
        return runIdle(app, server, qMax(repeats, 20));
    }
    if (figure == QLatin1String("receive")) {
        // The recomputation of every cached total that ends a first synchronisation.
        Buy_Sell::installRecompute();
        BackBuySell::installRecompute();
        Inventory::installRecompute();
        Person::installRecompute();
        FundAcc::installRecompute();
        server.syncStore().setCountingOnly(false);
        return runReceive(server, pristine, fresh, repeats);
    }

    // The program's run, its receive half left out; not a first synchronisation.
    Sync::install();
    Sync::setStartHandler([] {});
    Sync::setReceiveStage([](auto, auto done) { done(Sync::StageResult::done()); });
    MyPreferences::getPrefrences().setString(kUser + QStringLiteral("LastSync"), QStringLiteral("2024-05-01 10:00:00"));

    CustomHttpClient *client = CustomHttpClient::createCustomClient(&app);
    const QUrl url = ServerAddress::httpsUrl(Login::getServer(), QStringLiteral("/app/zolvani/sync/add_to_server.php"));
    const RequestFields common = Common::params();
    bool ok = true;
    measure::compare(
        "sync_full_resend", repeats, [&] { restore(pristine); },
        [&] {
            if (!runOurs() || pending() != 0) {
                std::fprintf(stderr, "the run did not send everything\n");
                ok = false;
            }
        },
        [&] {
            DB::dispose();
            if (!runBare(LOAD_DB::dbFilePath(kUser), client, url, common)) {
                std::fprintf(stderr, "the bare path failed\n");
                ok = false;
            }
        });
    std::printf("stand_in_rows_counted %lld\n", server.syncStore().countedRows());
    Sync::stopWorker();
    DB::dispose();
    return ok ? 0 : 1;
}
