// The payment editor's save against bare SQLite on the same file (WAL, synchronous FULL), on
// 100,000 payments and receipts and 20,000 cheques over cash box 1 and five bank accounts:
//   (a) a new receipt into cash box 1 up to its commit (id, payment row, deposit, holder totals;
//       the picture and the persons' recomputation left out), against one BEGIN IMMEDIATE ...
//       COMMIT with an INSERT into pay_recive, an INSERT into deposit and an UPDATE of fund_acc;
//   (b) a change of a receipt's amount and holder, against the same rows updated bare;
//   (c) a new transfer from cash box 1 into a bank account (two rows naming each other, both
//       holders' totals), against the two INSERTs and two UPDATEs of fund_acc bare;
//   (d) a new cost paid from cash box 1 (the cost row, its withdrawal, the holder's totals),
//       against the two INSERTs and the UPDATE of fund_acc bare;
//   (e) a received cheque passed into cash box 1 through the cheque view's state change up to
//       its commit (deposit, holder totals, state), against the same rows written bare in one
//       transaction.
// Each figure is the median of several repeats. --quick writes a tenth of the data.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "records/FundAcc.h"
#include "treasury/CostEditing.h"
#include "treasury/MovementEditing.h"
#include "treasury/ChequePassing.h"
#include "treasury/PayReciveEditing.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

using Bare = bench::BareDb;

// Parameter indexes start at 1, and the length of -1 makes SQLite read up to the terminating NUL.
// SQLITE_TRANSIENT has SQLite copy the bytes before the call returns, so a caller may pass a
// temporary, as cheque_pass does with a literal; with SQLITE_STATIC the pointer would dangle by
// the time sqlite3_step reads it.
void bindText(sqlite3_stmt *s, int i, const std::string &t)
{
    sqlite3_bind_text(s, i, t.c_str(), -1, SQLITE_TRANSIENT);
}

} // namespace

// The order of setup matters: the account is opened before the fixture fills it, and the person
// and bank account that later cases refer to are inserted before the bare connection is used. The
// cases then run one after another on the same file and leave their rows behind, so a later case
// works on a slightly larger database than an earlier one.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    try {
        bench::openAccount(QStringLiteral("treasury"));
        const fixture::Options o = fixture::treasuryOptions(quick, false);
        const fixture::Counts n = fixture::write(o);
        std::printf("payments %lld count\n", n.treasuryPayments);
        const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, false);
        // This holder is the second party wherever a case needs two: payment_edit moves the
        // receipt between it and cash box 1, and transfer_save pays into it.
        const qint64 bank = DB::insert(FundAcc::TABLE, {{FundAcc::NAME, "ملت"}, {FundAcc::TYPE, qint64(2)}}, false);
        FundAcc::updateAll();

        Bare bare(LOAD_DB::dbFilePath(QStringLiteral("treasury")));
        // Shared by both sides of payment_save, transfer_save and cost_save and raised before each
        // use, so no two saves within a case write the same amount. The first call in payment_save
        // writes 1001.5 and the next, from whichever side, 1002.5.
        qint64 serial = 0;
        measure::compare(
            "payment_save", 15, [] {},
            [&] {
                // The third argument is the payment's id: 0 starts a new receipt, while
                // payment_edit passes an existing id there and leaves both persons 0. Customer and
                // -1 are the payer and receiver that the bare INSERT writes too.
                PayReciveEditing::Form f = PayReciveEditing::open(customer, -1, 0, 0, false);
                f.amount = QString::number(1000 + ++serial) + QStringLiteral(".5");
                // The same fixed text stands in the bare INSERTs, so both sides store an equal
                // date.
                f.dateTime = QStringLiteral("1402/05/01 - 10:00:00");
                PayReciveEditing::write(f);
            },
            [&] {
                const std::string amount = std::to_string(1000 + ++serial) + ".5";
                // The id comes from the program's own generator inside the measured function, but
                // before BEGIN IMMEDIATE, so the write lock is not held while it is drawn.
                const qint64 id = DB::generateRandomNumber(QStringLiteral("pay_recive"));
                // Takes the write lock at once and groups the three writes under one commit.
                // Without it each statement would commit on its own, and with synchronous FULL
                // each would wait for its own sync to disk.
                bare.exec("BEGIN IMMEDIATE");
                sqlite3_stmt *s =
                    bare.st("INSERT INTO pay_recive (pay_recive_id, payer_id, receiver_id, fund_acc_id, "
                            "amount, date_time, year) VALUES (?, ?, -1, 1, ?, '1402/05/01 - 10:00:00', 0)");
                sqlite3_bind_int64(s, 1, id);
                sqlite3_bind_int64(s, 2, customer);
                bindText(s, 3, amount);
                sqlite3_step(s);
                s = bare.st(
                    "INSERT INTO deposit (deposit_id, fund_acc_id, price, person_id, pay_recive_id, date_time, year) "
                    "VALUES (?, 1, ?, ?, ?, '1402/05/01 - 10:00:00', 0)");
                // Only one id is drawn per bare receipt; the deposit's is derived from it. The
                // link between the two rows is pay_recive_id, bound below, not this neighbouring
                // number.
                sqlite3_bind_int64(s, 1, id + 1);
                bindText(s, 2, amount);
                sqlite3_bind_int64(s, 3, customer);
                sqlite3_bind_int64(s, 4, id);
                sqlite3_step(s);
                // Writes the receipt's own amount where the holder's total is kept. The bare side
                // thus pays for the row update but not for any summing.
                s = bare.st("UPDATE fund_acc SET deposit = ? WHERE fund_acc_id = 1");
                bindText(s, 1, amount);
                sqlite3_step(s);
                bare.exec("COMMIT");
            });

        // Created once, outside the measurement, so that both sides edit the same receipt through
        // the id that write returns.
        PayReciveEditing::Form receipt = PayReciveEditing::open(customer, -1, 0, 0, false);
        receipt.amount = QStringLiteral("5000");
        const qint64 id = PayReciveEditing::write(receipt);
        // Both sides raise this one counter, so successive edits differ in amount and holder
        // whichever side runs: turn 1 writes 5001 to the bank account, turn 2 writes 5002 to cash
        // box 1, turn 3 goes back to the bank. With a counter for each side, an edit could find
        // the receipt already at its target holder.
        int turn = 0;
        measure::compare(
            "payment_edit", 15, [] {},
            [&] {
                PayReciveEditing::Form f = PayReciveEditing::open(0, 0, id, 0, false);
                f.amount = QString::number(5000 + ++turn);
                f.fundAccId = turn % 2 ? bank : 1;
                PayReciveEditing::write(f);
            },
            [&] {
                const std::string amount = std::to_string(5000 + ++turn);
                const qint64 fund = turn % 2 ? bank : 1;
                bare.exec("BEGIN IMMEDIATE");
                sqlite3_stmt *s = bare.st("UPDATE pay_recive SET amount = ?, fund_acc_id = ? WHERE pay_recive_id = ?");
                bindText(s, 1, amount);
                sqlite3_bind_int64(s, 2, fund);
                sqlite3_bind_int64(s, 3, id);
                sqlite3_step(s);
                // The deposit is found through its payment, since its own id is not known here;
                // the remove condition leaves rows marked as removed untouched.
                s = bare.st("UPDATE deposit SET price = ?, fund_acc_id = ? WHERE pay_recive_id = ? AND remove = 0");
                bindText(s, 1, amount);
                sqlite3_bind_int64(s, 2, fund);
                sqlite3_bind_int64(s, 3, id);
                sqlite3_step(s);
                // Moving a receipt changes two totals, that of the holder it leaves and that of
                // the one it enters, so both rows are written on every turn.
                for (qint64 holder : {qint64(1), bank}) {
                    s = bare.st("UPDATE fund_acc SET deposit = ? WHERE fund_acc_id = ?");
                    bindText(s, 1, amount);
                    sqlite3_bind_int64(s, 2, holder);
                    sqlite3_step(s);
                }
                bare.exec("COMMIT");
            });
        measure::compare(
            "transfer_save", 15, [] {},
            [&] {
                MovementEditing::Form f = MovementEditing::open(MovementEditing::Side::Deposit, 0, bank);
                // The form is opened from the deposit side for the bank account, which makes the
                // other holder the one that pays: cash box 1, as in the bare withdrawal row.
                f.other = 1;
                f.amount = QString::number(100 + ++serial) + QStringLiteral(".5");
                f.dateTime = QStringLiteral("1402/05/01 - 10:00:00");
                MovementEditing::write(f);
            },
            [&] {
                const std::string amount = std::to_string(100 + ++serial) + ".5";
                // Both ids must exist before the first INSERT, because the deposit row stores the
                // withdrawal's id and the withdrawal row stores the deposit's.
                const qint64 d = DB::generateRandomNumber(QStringLiteral("deposit"));
                const qint64 w = DB::generateRandomNumber(QStringLiteral("withdrawal"));
                bare.exec("BEGIN IMMEDIATE");
                sqlite3_stmt *s =
                    bare.st("INSERT INTO deposit (deposit_id, fund_acc_id, price, withdrawal_id, date_time, "
                            "year) VALUES (?, ?, ?, ?, '1402/05/01 - 10:00:00', 0)");
                sqlite3_bind_int64(s, 1, d);
                sqlite3_bind_int64(s, 2, bank);
                bindText(s, 3, amount);
                sqlite3_bind_int64(s, 4, w);
                sqlite3_step(s);
                s = bare.st("INSERT INTO withdrawal (withdrawal_id, fund_acc_id, price, deposit_id, date_time, year) "
                            "VALUES (?, 1, ?, ?, '1402/05/01 - 10:00:00', 0)");
                sqlite3_bind_int64(s, 1, w);
                bindText(s, 2, amount);
                sqlite3_bind_int64(s, 3, d);
                sqlite3_step(s);
                s = bare.st("UPDATE fund_acc SET deposit = ? WHERE fund_acc_id = ?");
                bindText(s, 1, amount);
                sqlite3_bind_int64(s, 2, bank);
                sqlite3_step(s);
                // Money in and money out are separate columns of fund_acc, so the paying holder's
                // withdrawal is updated while the receiving one had its deposit updated above.
                s = bare.st("UPDATE fund_acc SET withdrawal = ? WHERE fund_acc_id = 1");
                bindText(s, 1, amount);
                sqlite3_step(s);
                bare.exec("COMMIT");
            });
        measure::compare(
            "cost_save", 15, [] {},
            [&] {
                CostEditing::Form f = CostEditing::open(0);
                f.name = QStringLiteral("اجاره");
                f.amount = QString::number(100 + ++serial) + QStringLiteral(".5");
                // The holder is where the cost is paid from; the bare side writes the same 1 as
                // pay_from_id of the cost and as fund_acc_id of its withdrawal.
                f.holder = 1;
                f.dateTime = QStringLiteral("1402/05/01 - 10:00:00");
                CostEditing::write(f);
            },
            [&] {
                const std::string amount = std::to_string(100 + ++serial) + ".5";
                const qint64 c = DB::generateRandomNumber(QStringLiteral("cost"));
                const qint64 w = DB::generateRandomNumber(QStringLiteral("withdrawal"));
                bare.exec("BEGIN IMMEDIATE");
                sqlite3_stmt *s =
                    bare.st("INSERT INTO cost (cost_id, name, price, cost_group_id, pay_from_id, date_time, year) "
                            "VALUES (?, 'اجاره', ?, 0, 1, '1402/05/01 - 10:00:00', 0)");
                sqlite3_bind_int64(s, 1, c);
                bindText(s, 2, amount);
                sqlite3_step(s);
                s = bare.st("INSERT INTO withdrawal (withdrawal_id, fund_acc_id, price, cost_id, date_time, year) "
                            "VALUES (?, 1, ?, ?, '1402/05/01 - 10:00:00', 0)");
                sqlite3_bind_int64(s, 1, w);
                bindText(s, 2, amount);
                sqlite3_bind_int64(s, 3, c);
                sqlite3_step(s);
                s = bare.st("UPDATE fund_acc SET withdrawal = ? WHERE fund_acc_id = 1");
                bindText(s, 1, amount);
                sqlite3_step(s);
                bare.exec("COMMIT");
            });
        qint64 pending = 0;
        // Given to measure::compare as the preparation step, it inserts a cheque in state 1 and
        // leaves its id in pending, which both sides read by reference. A new row is needed
        // because passing moves a cheque to state 2, and repeating that on the same row would no
        // longer be the same change.
        const auto newCheque = [&] {
            pending = DB::insert(
                QStringLiteral("cheque"),
                {{"payer_id", customer}, {"receiver_id", qint64(-1)}, {"amount", "5000000"}, {"is_passed", qint64(1)}},
                false);
        };
        measure::compare(
            "cheque_pass", 15, newCheque, [&] { ChequePassing::pass(pending, 1); },
            [&] {
                bare.exec("BEGIN IMMEDIATE");
                sqlite3_stmt *s =
                    bare.st("INSERT INTO deposit (deposit_id, fund_acc_id, price, person_id, cheque_id, "
                            "date_time, year) VALUES (?, 1, '5000000.0', ?, ?, '1402/05/01 - 10:00:00', 0)");
                // The cheque's id doubles as the deposit's id, which spares a call to the
                // generator; it is also bound as cheque_id, the actual link between the rows.
                sqlite3_bind_int64(s, 1, pending);
                sqlite3_bind_int64(s, 2, customer);
                sqlite3_bind_int64(s, 3, pending);
                sqlite3_step(s);
                s = bare.st("UPDATE fund_acc SET deposit = ? WHERE fund_acc_id = 1");
                bindText(s, 1, "5000000.0");
                sqlite3_step(s);
                s = bare.st(
                    "UPDATE cheque SET is_passed = 2, update_time_milli = 1, send_to_server = 0 WHERE cheque_id = ?");
                sqlite3_bind_int64(s, 1, pending);
                sqlite3_step(s);
                bare.exec("COMMIT");
            });
        std::printf("balance_of_first %s\n", qPrintable(QString::number(FundAcc::getCurrentBalance(1), 'f', 2)));
    } catch (const std::exception &e) {
        // Any std::exception from the setup or from a case ends the run here, and the exit code 1
        // lets a calling script tell it from a completed one. Figures already printed stay valid
        // output.
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
