// The recent-changes log against bare SQLite on the same file and run, signed in as the owner:
//   (a) reading every section: the log's statements, names and captions, sorted newest first,
//       against the same thirteen statements with the names joined in SQL into plain structs,
//       captions made the same way, sorted;
//   (b) the search "فروش" over the entries against a bare loop of QString::contains over the
//       same captions.
// Each figure is the median of several repeats. --quick makes a small account.

#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/G.h"
#include "core/MyPreferences.h"
#include "db/LOAD_DB.h"
#include "settings/LastChanges.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using measure::compare;

// One entry of the bare side. The table pointer is not a copy: it points at the string literal
// passed to bareSource, which lives for the whole run. Status is 1 for new, 2 for edited and 3 for
// removed, and status - 1 is the index of the caption prefix.
struct Plain
{
    qint64 id = 0;
    QString caption;
    const char *table = nullptr;
    qint64 time = 0;
    int status = 0;
};

// A NULL column gives a null pointer and zero bytes, so the result is an empty string. Numeric
// columns are turned into text by SQLite, which lets stamps and amounts pass through here too.
QString col(sqlite3_stmt *s, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
}

// One source read plainly: id, the two times, remove, the name part; the caption is one of three
// prefixes and the name, the status from the stamps.
void bareSource(sqlite3 *db, const char *table, const char *sql, const QString (&prefixes)[3], qint64 year,
                std::vector<Plain> &out)
{
    sqlite3_stmt *s = nullptr;
    // A statement that does not fit the schema ends the run, so no timing is printed for a source
    // that was never read.
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    // The person, product, sku and fund_acc statements have no ?1 and cover every year; the year
    // is bound only where a statement asks for it.
    if (sqlite3_bind_parameter_count(s) > 0)
        sqlite3_bind_int64(s, 1, year);
    while (sqlite3_step(s) == SQLITE_ROW) {
        Plain p;
        p.id = sqlite3_column_int64(s, 0);
        p.table = table;
        // The update stamp is the sort key, so an old row edited lately rises to the top.
        p.time = sqlite3_column_int64(s, 2);
        const bool removed = sqlite3_column_int64(s, 3) == 1;
        // The stamps are compared as text, and two NULL stamps count as equal.
        const bool same = col(s, 1) == col(s, 2);
        // Removal wins over the stamps. With insert 100 and update 100 the status is 1, with
        // update 250 it is 2, and with remove = 1 it is 3 in both cases, which picks prefixes[2].
        p.status = removed ? 3 : same ? 1 : 2;
        p.caption = prefixes[p.status - 1] + col(s, 4);
        out.push_back(std::move(p));
    }
    // Every statement must be finalized, or sqlite3_close in main would refuse to close the
    // connection.
    sqlite3_finalize(s);
}

std::vector<Plain> bareRead(sqlite3 *db, qint64 year)
{
    std::vector<Plain> out;
    // Each array holds its prefixes in status order: new, edited, removed. Reordering one would
    // mislabel its captions without any error.
    const QString person[3] = {"شخص جدید: ", "ویرایش شخص: ", "حذف شخص: "};
    const QString sale[3] = {"فروش جدید: ", "ویرایش فروش: ", "حذف فروش: "};
    const QString payment[3] = {"پرداخت جدید: ", "ویرایش  پرداخت: ", "حذف پرداخت: "};
    const QString goods[3] = {"کالای جدید: ", "ویرایش کالا: ", "حذف کالا: "};
    const QString move[3] = {"ورودی جدید: ", "ویرایش ورودی: ", "حذف ورودی: "};
    // For costs, cheques and cash boxes the edited prefix equals the new one, so only the status
    // tells the two apart.
    const QString cost[3] = {"هزینه جدید: ", "هزینه جدید: ", "حذف هزینه: "};
    const QString cheque[3] = {"چک جدید: ", "چک جدید: ", "حذف چک: "};
    const QString cash[3] = {"صندوق جدید: ", "صندوق جدید: ", "حذف صندوق: "};
    const QString bank[3] = {"حساب جدید بانکی: ", "ویرایش حساب بانکی: ", "حذف حساب بانکی: "};
    const QString deposit[3] = {"واریزی جدید: ", "ویرایش واریزی: ", "حذف واریزی: "};
    const QString withdrawal[3] = {"برداشت جدید: ", "ویرایش برداشت: ", "حذف برداشت: "};
    const QString back[3] = {"برگشت کالای جدید: ", "ویرایش برگشت کالا: ", "حذف برگشت کالا: "};
    bareSource(db, "person", "SELECT person_id, insert_time_milli, update_time_milli, remove, name FROM person", person,
               year, out);
    // A seller_id of -1 means the name comes from the buyer: seller -1 and buyer 42 look up person
    // 42. Several person rows may share a person_id, so the ordering prefers one that is not
    // removed, then the lowest id. With no match, COALESCE gives an empty name.
    bareSource(db, "buy_sell",
               "SELECT b.buy_sell_id, b.insert_time_milli, b.update_time_milli, b.remove, "
               "COALESCE((SELECT name FROM person p WHERE p.person_id = CASE WHEN b.seller_id = -1 THEN b.buyer_id "
               "ELSE b.seller_id END ORDER BY p.remove, p.id LIMIT 1), '') FROM buy_sell b WHERE b.year = ?1",
               sale, year, out);
    // Here receiver_id is tested first, and the payer is looked up only when it is -1.
    bareSource(db, "pay_recive",
               "SELECT b.pay_recive_id, b.insert_time_milli, b.update_time_milli, b.remove, "
               "COALESCE((SELECT name FROM person p WHERE p.person_id = CASE WHEN b.receiver_id = -1 THEN b.payer_id "
               "ELSE b.receiver_id END ORDER BY p.remove, p.id LIMIT 1), '') FROM pay_recive b WHERE b.year = ?1",
               payment, year, out);
    bareSource(db, "product", "SELECT product_id, insert_time_milli, update_time_milli, remove, name FROM product",
               goods, year, out);
    bareSource(db, "sku", "SELECT sku_id, insert_time_milli, update_time_milli, remove, name FROM sku", goods, year,
               out);
    bareSource(db, "in_out",
               "SELECT in_out_id, insert_time_milli, update_time_milli, remove, name FROM in_out WHERE year = ?1", move,
               year, out);
    bareSource(db, "cost",
               "SELECT cost_id, insert_time_milli, update_time_milli, remove, name FROM cost WHERE year = ?1", cost,
               year, out);
    // The amount takes the place of the name, so an amount of 2500 ends the caption with "2500".
    bareSource(db, "cheque",
               "SELECT cheque_id, insert_time_milli, update_time_milli, remove, amount FROM cheque WHERE year = ?1",
               cheque, year, out);
    // Cash boxes and bank accounts share one table; the type filter splits them so each gets its
    // own prefixes.
    bareSource(db, "fund_acc",
               "SELECT fund_acc_id, insert_time_milli, update_time_milli, remove, name FROM fund_acc WHERE type = 1",
               cash, year, out);
    bareSource(db, "fund_acc",
               "SELECT fund_acc_id, insert_time_milli, update_time_milli, remove, name FROM fund_acc WHERE type = 2",
               bank, year, out);
    bareSource(db, "deposit",
               "SELECT d.deposit_id, d.insert_time_milli, d.update_time_milli, d.remove, "
               "COALESCE((SELECT name FROM fund_acc f WHERE f.fund_acc_id = d.fund_acc_id ORDER BY f.remove, f.id "
               "LIMIT 1), '') FROM deposit d WHERE d.year = ?1",
               deposit, year, out);
    bareSource(db, "withdrawal",
               "SELECT d.withdrawal_id, d.insert_time_milli, d.update_time_milli, d.remove, "
               "COALESCE((SELECT type FROM fund_acc f WHERE f.fund_acc_id = d.fund_acc_id ORDER BY f.remove, f.id "
               "LIMIT 1), '') FROM withdrawal d WHERE d.year = ?1",
               withdrawal, year, out);
    // MAX with two arguments is SQLite's scalar function, not the aggregate. It picks the side
    // that is set when the other is -1: MAX(-1, 42) gives 42.
    bareSource(db, "back_buy_sell",
               "SELECT b.back_buy_sell_id, b.insert_time_milli, b.update_time_milli, b.remove, "
               "COALESCE((SELECT name FROM person p WHERE p.person_id = MAX(b.seller_id, b.buyer_id) "
               "ORDER BY p.remove, p.id LIMIT 1), '') FROM back_buy_sell b WHERE b.year = ?1",
               back, year, out);
    // std::sort is not stable, so entries with equal times may come out in any order.
    std::sort(out.begin(), out.end(), [](const Plain &a, const Plain &b) { return a.time > b.time; });
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::Environment environment;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const QString user = QStringLiteral("lastchanges");
    MyPreferences::loadPref(false);
    bench::openAccount(user);

    // The quick sizes are a tenth of the full ones, except for cost groups and bank accounts,
    // which stay fixed.
    fixture::Options o;
    o.persons = quick ? 1000 : 10000;
    o.products = quick ? 500 : 5000;
    o.invoices = quick ? 6000 : 60000;
    o.payments = quick ? 3000 : 30000;
    o.cheques = quick ? 500 : 5000;
    o.costs = quick ? 200 : 2000;
    o.costGroups = 10;
    o.movements = quick ? 500 : 5000;
    o.bankAccounts = 3;
    o.fundMovements = quick ? 200 : 2000;
    // The rows must be written before either side reads, since both work on this account's file.
    fixture::write(o);

    sqlite3 *bare = nullptr;
    // The bare side has its own read-only connection, so it cannot alter the data being measured.
    sqlite3_open_v2(LOAD_DB::dbFilePath(user).toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
    const qint64 year = G::year();

    LastChanges log;
    log.read();
    // The two counts are printed together so that a difference shows when the sides did not read
    // the same number of entries.
    std::printf("last_changes_entries %lld count\n", qint64(log.arrayAll.size()));
    std::printf("last_changes_bare_entries %lld count\n", qint64(bareRead(bare, year).size()));

    compare(
        "last_changes_open", 7, [] {}, [&] { log.read(); }, [&] { bareRead(bare, year); });

    // The search over the entries of one read: ours filters the entries with the kinds, the bare
    // side keeps the captions that hold the word.
    const QString word = QStringLiteral("فروش");
    // The captions are gathered before the timing, so the bare search pays only for the matching.
    std::vector<QString> texts;
    for (const LastChanges::Struct &e : std::as_const(log.arrayAll))
        texts.push_back(e.caption);
    log.search = word;
    std::size_t kept = 0;
    compare(
        "last_changes_search", 15, [] {}, [&] { log.applyChk(); },
        [&] {
            // The pointers stay valid because texts does not change after it is filled.
            std::vector<const QString *> out;
            for (const QString &t : texts)
                if (t.contains(word))
                    out.push_back(&t);
            // Assigned, not added, so repeats do not pile up. Using the result outside the lambda
            // also keeps the loop from being optimized away.
            kept = out.size();
        });
    // This is the bare loop's count, not the log's.
    std::printf("last_changes_found %lld count\n", qint64(kept));
    sqlite3_close(bare);
    return 0;
}
