// Closing a fiscal year and deleting the latest one, on an account of 20,000 persons, about
// 200,000 invoice lines with their payments and cheques, 5,000 products in three stores (the
// stock cache filled by the real recomputation) and bank accounts with deposits and
// withdrawals. Ours: FiscalYearClosingService (the year id from the stand-in server on
// loopback); the baseline: the same openings computed by plain walks (the persons' balances)
// and grouped SELECTs (the stock, the funds) and written by prepared INSERTs in one
// transaction, and the deletion as bare UPDATEs.
//   bench_year_close [--repeats N] [--persons N] [--invoices N] [--products N]

#include "common/FixtureData.h"
#include "common/Measure.h"

#include "StandInServer.h"

#include "core/CustomHttpClient.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/Year.h"
#include "fiscal/FiscalYearClosingService.h"
#include "records/Inventory.h"
#include "schema/DBHelper.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kUser = QStringLiteral("bench");

// Puts the account file back to a snapshot and opens it. The connection goes first, and the
// write-ahead log and its index are removed along with the main file, since a log left from the
// last round does not belong to the copied file.
void restore(const QString &snapshot)
{
    DB::dispose();
    const QString path = LOAD_DB::dbFilePath(kUser);
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
    // QFile::copy refuses to overwrite, so the copy depends on the removal above.
    QFile::copy(snapshot, path);
    G::onAccountChanged();
    DB::db();
}

// Reads the first column of the first row without checking that there is one. The callers pass
// COUNT and MAX queries, which give a row even over an empty table.
qint64 scalar(const QString &sql)
{
    SqlStatement st = DB::db().prepareOnce(sql);
    st.step();
    return st.int64(0);
}

// Runs one closing or deletion to its answer.
template <typename Start>
bool runToAnswer(const char *what, Start start)
{
    bool ok = false;
    QEventLoop loop;
    // The callback writes into locals of this function, which stay alive because exec() holds it
    // here until quit(). quit() ends only a loop that is already running, so the answer has to
    // arrive from the event loop and not from inside start().
    start([&](const auto &o) {
        ok = o.ok();
        if (!ok)
            std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(o.failure.describe()));
        loop.quit();
    });
    loop.exec();
    return ok;
}

bool runClose()
{
    return runToAnswer("close", [](auto done) {
        FiscalYearClosingService::close(QString(), QStringLiteral("دوره دوم"), nullptr, done);
    });
}

bool runDelete()
{
    return runToAnswer("delete", [](auto done) { FiscalYearClosingService::deleteLatestYear(nullptr, done); });
}

// The same openings, the plain way. Money is summed by SQLite in doubles here.
void bareClose()
{
    SqlConnection &c = DB::db();
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // The fixed seed gives the same ids in every round.
    QRandomGenerator rng(7);
    const QString when = MyDate::currentDateTime();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With year 0 as the highest id the new year is 1, the value that the counts in main and the
    // UPDATEs of bareDelete name literally.
    const qint64 newYear = scalar(QStringLiteral("SELECT MAX(year_id) FROM year")) + 1;
    SqlStatement year = c.prepareOnce(QStringLiteral(
        "INSERT INTO year (year_id, name, info, date_time, insert_by_user, update_by_user, insert_time_milli, "
        "update_time_milli) VALUES (?, 'دوره دوم', '', ?, ?, ?, ?, ?)"));
    year.bind(1, newYear).bind(2, when).bind(3, kUser).bind(4, kUser).bind(5, now).bind(6, now);
    year.exec();

    // The persons' balances read plainly, as the program reads them: one walk of each table's
    // rows of the year with double sums in a hash (a UNION of them joined to the persons and
    // grouped sorts what a walk only adds up), then the live persons in their order.
    QHash<qint64, double> sums;
    // Adds each amount to the first id and takes it off the second, times the sign. A sale of 100
    // from -1 to person 7 gives sums[7] = 100; a payment of 60 by person 7, walked with sign -1,
    // leaves 40. A row with the same id on both sides is added once and not taken off.
    const auto walk = [&](const char *sql, double sign) {
        SqlStatement st = c.prepare(QString::fromLatin1(sql));
        st.bind(1, qint64(0));
        while (st.step()) {
            const qint64 first = st.int64(0), second = st.int64(1);
            const double a = st.real(2);
            sums[first] += sign * a;
            if (second != first)
                sums[second] -= sign * a;
        }
    };
    walk("SELECT buyer_id, seller_id, amount FROM buy_sell WHERE remove = 0 AND year = ?", 1);
    walk("SELECT payer_id, receiver_id, amount FROM pay_recive WHERE remove = 0 AND year = ?", -1);
    walk("SELECT buyer_id, seller_id, amount FROM back_buy_sell WHERE remove = 0 AND year = ?", -1);
    {
        // Only cheques with is_passed 2 change a balance; those with 1 are carried over as rows by
        // the copy at the end. Ids of 0 and below are skipped, and the amount goes to the person
        // the cheque was transferred to: 100 from payer 7 passed on to 9 gives -100 for 7 and +100
        // for 9.
        SqlStatement st = c.prepare(QStringLiteral(
            "SELECT payer_id, receiver_id, transfer_to_id, amount FROM cheque WHERE remove = 0 AND year = ? "
            "AND is_passed = 2"));
        st.bind(1, qint64(0));
        while (st.step()) {
            const qint64 payer = st.int64(0), receiver = st.int64(1), to = st.int64(2);
            const double a = st.real(3);
            if (payer > 0 && payer != to)
                sums[payer] -= a;
            if (receiver > 0 && receiver != to)
                sums[receiver] += a;
            if (to > 0)
                sums[to] += a;
        }
    }
    SqlStatement persons = c.prepare(QStringLiteral("SELECT person_id FROM person WHERE remove = 0 ORDER BY id"));
    SqlStatement pay = c.prepareOnce(QStringLiteral(
        "INSERT INTO pay_recive (pay_recive_id, date_time, year, amount, info, payer_id, receiver_id, insert_by_user, "
        "update_by_user, insert_time_milli, update_time_milli) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    while (persons.step()) {
        const qint64 person = persons.int64(0);
        // value() gives 0 for a person without rows and adds no entry, so such persons get no
        // opening.
        const double b = sums.value(person);
        if (b == 0)
            continue;
        pay.bind(1, qint64(rng.bounded(quint64(4000000000ULL))) + 1000).bind(2, when).bind(3, newYear);
        // Seventeen significant digits let the text read back as exactly the same double.
        pay.bind(4, QString::number(std::abs(b), 'g', 17));
        pay.bind(5, b > 0 ? QStringLiteral("بدهی اول دوره") : QStringLiteral("طلب اول دوره"));
        // The direction makes the new year's walk reach the same balance: for +40 the payer is -1
        // and the receiver the person, and the payment walk with sign -1 turns that into +40
        // again.
        pay.bind(6, b > 0 ? qint64(-1) : person).bind(7, b > 0 ? person : qint64(-1));
        pay.bind(8, kUser).bind(9, kUser).bind(10, now).bind(11, now);
        pay.exec();
        pay.reset();
    }

    SqlStatement move = c.prepareOnce(QStringLiteral(
        "INSERT INTO in_out (in_out_id, date_time, year, product_id, sku_id, store_id, fee, price, is_sub, input, output, "
        "no_benefit, info, insert_by_user, update_by_user, insert_time_milli, update_time_milli) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Writes one opening movement. A quantity of 5 becomes input 5 at the buying price; -3 becomes
    // output 3 at the selling price with no_benefit set. Zero writes nothing, a missing variant is
    // stored as NULL, and a store below 1 becomes store 1.
    auto put = [&](qint64 product, qint64 sku, qint64 store, double q, double buy, double sell, bool sub) {
        if (q == 0)
            return;
        const double u = q < 0 ? sell : buy;
        move.bind(1, qint64(rng.bounded(quint64(4000000000ULL))) + 1000).bind(2, when).bind(3, newYear);
        move.bind(4, product);
        if (sku > 0)
            move.bind(5, sku);
        else
            move.bindNull(5);
        move.bind(6, store < 1 ? qint64(1) : store).bind(7, u).bind(8, u);
        if (sub)
            move.bind(9, qint64(1));
        else
            move.bindNull(9);
        if (q < 0)
            move.bindNull(10).bind(11, -q).bind(12, qint64(1));
        else
            move.bind(10, q).bindNull(11).bindNull(12);
        move.bind(13, q < 0 ? QStringLiteral("کسری اول دوره") : QStringLiteral("موجودی اول دوره"));
        move.bind(14, kUser).bind(15, kUser).bind(16, now).bind(17, now);
        move.exec();
        move.reset();
    };
    // Reads the stock cache, so Inventory::updateAllInventory must have run before. One row
    // carries both the main and the sub-unit sums, hence the two calls of put for each.
    SqlStatement normal = c.prepareOnce(QStringLiteral(
        "SELECT i.product_id, i.store_id, SUM(i.input - i.output), SUM(i.sub_input - i.sub_output), p.buy_price, "
        "p.sell_price, p.buy_price_sub, p.sell_price_sub FROM inventory i JOIN product p ON p.product_id = i.product_id "
        "WHERE i.sku_id = 0 AND p.remove = 0 AND p.is_advanced_product = 0 GROUP BY i.product_id, i.store_id"));
    while (normal.step()) {
        put(normal.int64(0), 0, normal.int64(1), normal.real(2), normal.real(4), normal.real(5), false);
        put(normal.int64(0), 0, normal.int64(1), normal.real(3), normal.real(6), normal.real(7), true);
    }
    // Variants take their prices from their own row and have no sub-unit movement.
    SqlStatement variants = c.prepareOnce(
        QStringLiteral("SELECT i.product_id, i.sku_id, i.store_id, SUM(i.input - i.output), s.buy_price, s.sell_price "
                       "FROM inventory i JOIN sku s ON s.sku_id = i.sku_id WHERE i.sku_id > 0 AND s.remove = 0 "
                       "GROUP BY i.product_id, i.sku_id, i.store_id"));
    while (variants.step())
        put(variants.int64(0), variants.int64(1), variants.int64(2), variants.real(3), variants.real(4),
            variants.real(5), false);

    // Deposits count as plus and withdrawals as minus; ?1 appears twice and needs one bind. An
    // account with 500 in and 800 out has -300 and opens the new year with a withdrawal of 300.
    // HAVING drops the accounts that come out even.
    SqlStatement funds = c.prepareOnce(QStringLiteral(
        "WITH m(fund, price) AS (SELECT fund_acc_id, CAST(price AS REAL) FROM deposit WHERE remove = 0 AND year = ?1"
        " UNION ALL SELECT fund_acc_id, -CAST(price AS REAL) FROM withdrawal WHERE remove = 0 AND year = ?1)"
        " SELECT f.fund_acc_id, SUM(m.price) AS b FROM fund_acc f JOIN m ON m.fund = f.fund_acc_id"
        " WHERE f.remove = 0 GROUP BY f.fund_acc_id HAVING b != 0"));
    funds.bind(1, qint64(0));
    while (funds.step()) {
        const double b = funds.real(1);
        SqlStatement ins = c.prepare(
            QStringLiteral("INSERT INTO ") + (b < 0 ? QStringLiteral("withdrawal") : QStringLiteral("deposit"))
            + QStringLiteral(" (") + (b < 0 ? QStringLiteral("withdrawal_id") : QStringLiteral("deposit_id"))
            + QStringLiteral(", date_time, year, fund_acc_id, price, info, insert_by_user, "
                             "update_by_user, insert_time_milli, update_time_milli) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        ins.bind(1, qint64(rng.bounded(quint64(4000000000ULL))) + 1000).bind(2, when).bind(3, newYear);
        ins.bind(4, funds.int64(0)).bind(5, std::abs(b));
        ins.bind(6, b < 0 ? QStringLiteral("کسری اول دوره") : QStringLiteral("موجودی اول دوره"));
        ins.bind(7, kUser).bind(8, kUser).bind(9, now).bind(10, now);
        ins.exec();
    }

    // Open cheques get a new row with a new id in the new year, and their text gains a note of the
    // transfer. The remainder is taken before abs(), because SQLite's abs() raises an error for
    // the smallest 64-bit integer; the ids run from 1000 to 4000000999.
    SqlStatement copy = c.prepareOnce(QStringLiteral(
        "INSERT INTO cheque (cheque_id, fund_acc_id, buy_sell_id, cheque_number, name, bank_name, payer_id, receiver_id, "
        "transfer_to_id, pay_for, amount, transfer_date_time, due_date, is_passed, year, date_time, info, insert_by_user, "
        "update_by_user, insert_time_milli, update_time_milli) "
        "SELECT abs(random() % 4000000000) + 1000, IFNULL(fund_acc_id, 0), IFNULL(buy_sell_id, 0), "
        "IFNULL(cheque_number, ''), IFNULL(name, ''), IFNULL(bank_name, ''), IFNULL(payer_id, 0), IFNULL(receiver_id, 0), "
        "IFNULL(transfer_to_id, 0), IFNULL(pay_for, ''), IFNULL(amount, 0), IFNULL(transfer_date_time, ''), "
        "IFNULL(due_date, ''), 1, ?1, ?2, CASE WHEN trim(IFNULL(info, '')) = '' THEN 'انتقال از دوره مالی دوره اول' "
        "ELSE trim(info) || ' - انتقال از دوره مالی دوره اول' END, ?3, ?3, ?4, ?4 "
        "FROM cheque WHERE remove = 0 AND year = 0 AND is_passed = 1 ORDER BY id"));
    copy.bind(1, newYear).bind(2, when).bind(3, kUser).bind(4, now);
    copy.exec();
    c.exec(QStringLiteral("COMMIT"));
}

// Marks the rows of year 1 as removed and leaves them in the file; the queries above skip them
// through remove = 0. It counts on the snapshot in which year 1 is the latest.
void bareDelete()
{
    SqlConnection &c = DB::db();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // A table name cannot be bound as a parameter, so each table has its own statement text.
    for (const QString &t : Year::tabelsByYear()) {
        SqlStatement st = c.prepareOnce(QStringLiteral("UPDATE ") + t
                                        + QStringLiteral(" SET remove = 1, send_to_server = 0, update_time_milli = ?, "
                                                         "update_by_user = ? WHERE year = 1"));
        st.bind(1, now).bind(2, kUser);
        st.exec();
    }
    SqlStatement st = c.prepareOnce(QStringLiteral(
        "UPDATE year SET remove = 1, send_to_server = 0, update_time_milli = ?, update_by_user = ? WHERE year_id = 1"));
    st.bind(1, now).bind(2, kUser);
    st.exec();
    c.exec(QStringLiteral("COMMIT"));
}

} // namespace

// Builds one account, keeps two copies of its file, before and after a closing by the service, and
// starts the measured rounds from these copies. The environment is set first, so that the folders
// and settings looked up afterwards lie in the temporary folder.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int repeats = 5;
    fixture::Options o;
    o.persons = 20000;
    o.products = 5000;
    o.invoices = 66667; // one to five lines each: about 200,000 lines
    o.stores = 3;
    o.bankAccounts = 20;
    o.fundMovements = 20000;
    o.mixedChequeStates = true;
    // An invoice can have a cheque only when it is not fully paid: 3 in 10 have no payment and
    // half of the other 7 pay half, 65 in 100 together. 66,667 x 0.65 / 21 is about 2,060.
    o.chequeEvery = 21; // about 2,000 cheques
    const QStringList args = app.arguments();
    // Options come in pairs. A last name without a value is ignored, an unknown name is skipped
    // with its value, and text that is not a number counts as 0.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const int v = args[i + 1].toInt();
        if (args[i] == QLatin1String("--repeats"))
            repeats = v;
        else if (args[i] == QLatin1String("--persons"))
            o.persons = v;
        else if (args[i] == QLatin1String("--invoices"))
            o.invoices = v;
        else if (args[i] == QLatin1String("--products"))
            o.products = v;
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
    Login::setServer(server.host(StandInServer::Role::Account));
    // The server's account has the same name and password as the login set above.
    StandInServer::AccountState account;
    account.userName = kUser;
    account.password = Login::getLoginPassword();
    server.addAccount(account);
    DB::setUserNameSource([] { return kUser; });
    DB::setCurrentYearSource([] { return qint64(G::year()); });
    G::setLastYearIdReader([] { return int(Year::getLastYearId()); });
    Sync::setStartHandler([] {});

    QString pristine, closed;
    try {
        QElapsedTimer t;
        t.start();
        DBHelper::createFoldersAndDB();
        const fixture::Counts n = fixture::write(o);
        // Fills the inventory table that bareClose reads its stock from.
        Inventory::updateAllInventory(0);
        std::printf("persons %lld\ninvoices %lld\nlines %lld\npayments %lld\ncheques %lld\nfund_movements %lld\n",
                    n.persons, n.invoices, n.lines, n.payments, n.cheques, n.fundMovements);
        std::printf("stock_cache_rows %lld\n", scalar(QStringLiteral("SELECT COUNT(*) FROM inventory")));
        std::printf("fixture_time %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        // Only the main file is copied, so the connection has to be closed first: SQLite moves the
        // write-ahead log into the main file when the last connection closes.
        DB::dispose();
        pristine = dir.path() + QStringLiteral("/pristine.sqlite");
        QFile::copy(LOAD_DB::dbFilePath(kUser), pristine);

        restore(pristine);
        G::year_dispose();
        if (!runClose())
            return 1;
        std::printf(
            "openings_written %lld\n",
            scalar(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM pay_recive WHERE year = 1) + (SELECT COUNT(*) FROM in_out WHERE year = 1) + "
                "(SELECT COUNT(*) FROM cheque WHERE year = 1) + (SELECT COUNT(*) FROM deposit WHERE year = 1) + "
                "(SELECT COUNT(*) FROM withdrawal WHERE year = 1)")));
        // The closed snapshot comes from the service's own closing, so both deletions start from
        // the same rows.
        DB::dispose();
        closed = dir.path() + QStringLiteral("/closed.sqlite");
        QFile::copy(LOAD_DB::dbFilePath(kUser), closed);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fixture failed: %s\n", e.what());
        return 1;
    }

    bool ok = true;
    measure::compare(
        "year_close", repeats,
        [&] {
            restore(pristine);
            // Year 0 is current while it is being closed; the deletion below runs with year 1
            // current.
            G::setYear(0);
        },
        [&] { ok = runClose() && ok; }, [] { bareClose(); });
    measure::compare(
        "year_delete", repeats,
        [&] {
            restore(closed);
            G::setYear(1);
        },
        [&] { ok = runDelete() && ok; }, [] { bareDelete(); });
    // The file has to be closed before the temporary folder is deleted at the end of main.
    DB::dispose();
    return ok ? 0 : 1;
}
