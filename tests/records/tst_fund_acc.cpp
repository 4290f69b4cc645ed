/*
 * Checks that the deposit and withdrawal totals cached on each fund_acc row agree with the
 * movements behind them. The helpers insert rows directly, which leaves the totals stale until
 * FundAcc::update() or the recomputation worker runs, while FundAcc::writeMovement() and the
 * remove() routines keep them right as they write. Further tests cover transfers, link lookups,
 * the first cash box, the removal check and costs. A TestAccount must be open before a helper is
 * called, because the helpers take no account and work on the current one.
 */
#include "TestAccount.h"

#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/Recompute.h"
#include "db/Settings.h"
#include "records/Cost.h"
#include "records/Cost_Group.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/PersonLink.h"
#include "records/Withdrawal.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace testdb;

// Cash boxes and bank accounts with their cached totals, the movements that make them, costs.
class TestFundAcc : public QObject
{
    Q_OBJECT

    TempEnv env;
    // A data-driven slot runs again for each of its rows on the same object, so a member counter
    // gives every round a new account: fund_1, fund_2 and so on.
    int serial = 0;
    QString nextUser() { return QStringLiteral("fund_%1").arg(++serial); }

    // Returns the new row's id. The type defaults to a bank account, since the account already has
    // a cash box with id 1.
    static qint64 holder(const QString &name, int type = FundAcc::TYPE_BANK)
    {
        return DB::insert(FundAcc::TABLE, {{FundAcc::NAME, name}, {FundAcc::TYPE, type}}, true);
    }
    // Bypasses FundAcc::writeMovement(), so the holder's totals do not follow. Tests use it to set
    // up stale totals, or call FundAcc::update() afterwards.
    static qint64 movement(const QString &table, qint64 fund, const QString &price, KeyValues extra = {})
    {
        KeyValues values{{QStringLiteral("fund_acc_id"), fund}, {QStringLiteral("price"), price}};
        values << extra;
        return DB::insert(table, values, true);
    }
    // Gives the stored text and not a number, so the comparisons also catch a wrong form such as
    // "7" in place of "7.0".
    static QString cached(qint64 fund, const QString &column)
    {
        return row(FundAcc::TABLE, QStringLiteral("fund_acc_id = %1").arg(fund)).value(column).toString();
    }
    // Deposit comes first, then withdrawal. The expected pairs below follow this order.
    static QStringList totals(qint64 fund) { return {cached(fund, "deposit"), cached(fund, "withdrawal")}; }
    // What a full recomputation makes of the holder, leaving its row as it was.
    static QStringList recomputed(qint64 fund)
    {
        // The update runs inside a transaction that is rolled back, so the totals must be read
        // before the rollback. Because nothing is kept, a comparison of totals() with recomputed()
        // holds its meaning whichever of the two is evaluated first.
        Transaction probe;
        FundAcc::update(fund);
        const QStringList t = totals(fund);
        probe.rollback();
        return t;
    }

private slots:
    // The stored form has Latin digits, no grouping and at least one decimal. Text that is no
    // number becomes "0.0".
    void storedAmountText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("whole") << "250"
                               << "250.0";
        QTest::newRow("persian digits") << "۲۵۰"
                                        << "250.0";
        QTest::newRow("fraction") << "0.1"
                                  << "0.1";
        QTest::newRow("grouped") << "1,500,000"
                                 << "1500000.0";
        // Has more digits than a double can hold, so the amount cannot pass through floating point
        // on its way to the text.
        QTest::newRow("every digit kept") << "12345678901234567890.5"
                                          << "12345678901234567890.5";
        QTest::newRow("not a number") << "abc"
                                      << "0.0";
    }
    void storedAmountText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(Test::amountText(typed), stored);
    }

    void totals_data()
    {
        // Each movement: "d" or "w", its price, and "y" for another year or "r" for removed.
        QTest::addColumn<QStringList>("movements");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("withdrawal");
        QTest::addColumn<double>("balance");
        QTest::newRow("none") << QStringList{} << "0.0"
                              << "0.0" << 0.0;
        // Of the three movements, 100 belongs to another year and 40 is removed, which leaves the
        // 7 alone.
        QTest::newRow("other year and removed left out") << QStringList{"d 100 y", "w 40 r", "d 7"} << "7.0"
                                                         << "0.0" << 7.0;
        // As doubles, 0.1 + 0.2 gives 0.30000000000000004, and the balance after taking 0.3 would
        // not be 0. The sums have to be made in decimal.
        QTest::newRow("exact") << QStringList{"d 0.1", "d 0.2", "w 0.3"} << "0.3"
                               << "0.3" << 0.0;
        // "d " splits into "d" and an empty price. It must count as 0 and not spoil the sum.
        QTest::newRow("empty price reads 0") << QStringList{"d ", "w 5"} << "0.0"
                                             << "5.0" << -5.0;
    }
    void totals()
    {
        QFETCH(QStringList, movements);
        QFETCH(QString, deposit);
        QFETCH(QString, withdrawal);
        QFETCH(double, balance);
        TestAccount acc(nextUser());
        const qint64 fund = holder("ملت");
        for (const QString &m : movements) {
            // value() gives an empty text for a part that is not there, so "d 7" simply has no
            // third mark.
            const QStringList p = m.split(' ');
            KeyValues extra;
            if (p.value(2) == "y")
                extra << KeyValue("year", qint64(1));
            if (p.value(2) == "r")
                extra << KeyValue("remove", qint64(1));
            movement(p[0] == "d" ? "deposit" : "withdrawal", fund, p.value(1), extra);
        }
        // Sets the flag by hand so the check below can show that update() clears it.
        Tables::mustUpdate(FundAcc::TABLE, fund);
        // The inserts above are not to be counted. From here on only the recomputation could start
        // a sync, and it must not, since the totals are derived values.
        acc.resetSyncStarts();
        FundAcc::update(fund);
        QCOMPARE(totals(fund), (QStringList{deposit, withdrawal}));
        // The balance is deposits less withdrawals and may go below zero, as in 0 - 5 = -5. The
        // direct reader and the record must agree on it.
        QCOMPARE(FundAcc::getCurrentBalance(fund), balance);
        QCOMPARE(FundAcc::getInstance(fund).BALANCE, balance);
        QCOMPARE(row(FundAcc::TABLE, QStringLiteral("fund_acc_id = %1").arg(fund)).value("must_update").toLongLong(),
                 0);
        QCOMPARE(acc.syncStarts(), 0);
    }

    // Inserts, amount and holder changes, transfers and removals through the writers' routine
    // leave every holder's totals where a full recomputation puts them.
    void writersKeepTheTotalsOfAFullRecomputation()
    {
        TestAccount acc(nextUser());
        // Id 1 is the cash box the account starts with; the other two are made here.
        const QList<qint64> funds{1, holder("ملت"), holder("صادرات")};
        // A fixed seed repeats the same steps on every run, so a failure can be reproduced.
        QRandomGenerator rng(20261216);
        const auto price = [&] {
            // Includes fractions that binary floating point cannot hold exactly, and an empty
            // price that counts as 0.
            static const QStringList prices{"0.1", "0.2", "0.3", "1500", "99999.99", "7", "250000", ""};
            return prices[rng.bounded(int(prices.size()))];
        };
        const auto anyFund = [&] { return funds[rng.bounded(int(funds.size()))]; };
        // Table and id of the movements that the later steps pick from for changes and removals.
        QList<std::pair<QString, qint64>> live;
        for (int step = 0; step < 400; ++step) {
            // 0 and 1 insert, 2 changes the amount, 3 the amount and holder, 4 makes a transfer, 5
            // removes. While nothing is live, any draw inserts, so the picks below never face an
            // empty list.
            const int op = rng.bounded(6);
            if (op <= 1 || live.isEmpty()) {
                const QString table = rng.bounded(2) ? "deposit" : "withdrawal";
                KeyValues values{{"fund_acc_id", anyFund()}, {"price", price()}};
                if (rng.bounded(8) == 0)
                    values << KeyValue("year", qint64(1)); // never counted
                // Id 0 means a new row, and its id is returned. Any other id changes just the
                // given columns of that row.
                live.append({table, FundAcc::writeMovement(table, 0, values)});
            } else if (op == 2) {
                const auto [table, id] = live[rng.bounded(int(live.size()))];
                // The holder is not passed, so the routine has to find it from the row. A change
                // from 1500 to 7 must lower that holder's total by 1493.
                FundAcc::writeMovement(table, id, {{"price", price()}});
            } else if (op == 3) {
                const auto [table, id] = live[rng.bounded(int(live.size()))];
                // The amount must leave the old holder and reach the new one. The draw may also
                // give the same holder again, where only the difference counts.
                FundAcc::writeMovement(table, id, {{"fund_acc_id", anyFund()}, {"price", price()}});
            } else if (op == 4) {
                // Drawn once, so both halves of the transfer carry the same amount.
                const QString amount = price();
                const qint64 w =
                    FundAcc::writeMovement("withdrawal", 0, {{"fund_acc_id", anyFund()}, {"price", amount}});
                const qint64 d = FundAcc::writeMovement(
                    "deposit", 0, {{"fund_acc_id", anyFund()}, {"price", amount}, {"withdrawal_id", w}});
                // The deposit's id is known only after its insert, so the link back is written
                // last. This write names neither price nor holder and must leave the totals alone.
                FundAcc::writeMovement("withdrawal", w, {{"deposit_id", d}});
                live.append({"deposit", d});
                live.append({"withdrawal", w});
            } else {
                const int at = rng.bounded(int(live.size()));
                // Removing one half of a transfer removes the other too, yet that other half stays
                // in the list. Later steps can therefore change or remove a row that is already
                // removed, and the totals must stand that as well.
                const auto [table, id] = live.takeAt(at);
                if (table == "deposit")
                    Deposit::remove(id);
                else
                    Withdrawal::remove(id);
            }
        }
        for (qint64 fund : funds)
            QCOMPARE(totals(fund), recomputed(fund));
        // Guards the test itself: without a removed deposit and a linked withdrawal, the random
        // run would have proved less than it claims.
        QVERIFY(count("deposit", "remove = 1") > 0 && count("withdrawal", "deposit_id > 0") > 0);

        // A flagged holder's cached text is not trusted: the next write recomputes it in full.
        SqlStatement st =
            DB::db().prepare("UPDATE fund_acc SET deposit = '999.0', must_update = 1 WHERE fund_acc_id = ?");
        // 999.0 matches no movements. Adding the next 0.1 to it would give 999.1, so the
        // comparison below fails if the cached text is used.
        st.bind(1, funds[1]).exec();
        FundAcc::writeMovement("deposit", 0, {{"fund_acc_id", funds[1]}, {"price", "0.1"}});
        QCOMPARE(totals(funds[1]), recomputed(funds[1]));
        QCOMPARE(Tables::getIntValue(FundAcc::TABLE, "must_update", funds[1]), qint64(0));
    }

    void recomputationWorker()
    {
        TestAccount acc(nextUser());
        // Registers the step under the table's name, which is how it is looked up further down.
        FundAcc::installRecompute();
        const qint64 flagged = holder("ملت"), stale = holder("صادرات"), late = holder("تجارت");
        // Direct inserts leave all three holders without computed totals. Only the first one is
        // flagged before the first run.
        for (qint64 fund : {flagged, stale, late})
            movement("deposit", fund, "12.5");
        Tables::mustUpdate(FundAcc::TABLE, flagged);
        acc.resetSyncStarts();

        // The work runs in the background; without the wait the totals could be read too early.
        Tables::mustUpdateAll().waitForFinished();
        QCOMPARE(totals(flagged), (QStringList{"12.5", "0.0"}));
        // Empty text, not "0.0": this holder was not flagged, so the run passed it by and its
        // totals were never computed.
        QCOMPARE(totals(stale), (QStringList{"", ""}));

        // A holder flagged while the step runs was not handed over, so it keeps its flag.
        const QList<Recompute::Slot> steps = Recompute::steps();
        // The iterator points into `steps`, so that list has to live as long as the lambda below
        // uses the slot.
        const auto slot = std::find_if(steps.cbegin(), steps.cend(),
                                       [](const Recompute::Slot &s) { return s.name == FundAcc::TABLE; });
        QVERIFY(slot != steps.cend() && slot->routine);
        Tables::mustUpdate(FundAcc::TABLE, late);
        QList<qint64> handed;
        // Stands in for the step's routine: it notes the ids handed over, flags another holder,
        // then calls the real routine. The flag is set before the real work, so a routine that
        // cleared every flag would lose it with the totals still uncomputed.
        Recompute::runStepWith(FundAcc::TABLE, {Recompute::Mode::Flagged, acc.year},
                               [&](const QList<qint64> &ids, const Recompute::Context &ctx) {
                                   handed = ids;
                                   Tables::mustUpdate(FundAcc::TABLE, stale);
                                   slot->routine(ids, ctx);
                               });
        // Only the holder flagged beforehand was handed over. The first one lost its flag in the
        // earlier run.
        QCOMPARE(handed, QList<qint64>{late});
        QCOMPARE(totals(late), (QStringList{"12.5", "0.0"}));
        QCOMPARE(Tables::getIntValue(FundAcc::TABLE, "must_update", late), qint64(0));
        QCOMPARE(Tables::getIntValue(FundAcc::TABLE, "must_update", stale), qint64(1));
        QCOMPARE(totals(stale), (QStringList{"", ""}));

        // The next run takes up the holder whose flag was left standing, so a change made during a
        // step is delayed but not lost.
        Tables::updateAll().waitForFinished();
        QCOMPARE(totals(stale), (QStringList{"12.5", "0.0"}));
        QCOMPARE(Tables::getIntValue(FundAcc::TABLE, "must_update", stale), qint64(0));
        // Counted since the reset above, so none of the three runs started a sync.
        QCOMPARE(acc.syncStarts(), 0);
    }

    void firstCashBox()
    {
        TestAccount acc(nextUser());
        // The schema made it.
        QCOMPARE(count("fund_acc", "fund_acc_id = 1 AND remove = 0"), qint64(1));
        const QVariantMap first = row("fund_acc", "fund_acc_id = 1");
        QCOMPARE(first.value("name").toString(), QStringLiteral("صندوق اولیه"));
        QCOMPARE(first.value("insert_by_user").toString(), QStringLiteral("SYSTEM"));
        // The built-in row starts as already sent, unlike a row a user writes.
        QCOMPARE(first.value("send_to_server").toLongLong(), 1);
        QCOMPARE(Settings::getString("fund_def"), QStringLiteral("1"));

        // Renamed, then removed: a new live row, and the readers take it.
        DB::update("fund_acc", {{"name", "قدیمی"}}, {{"fund_acc_id", qint64(1)}}, true);
        // Removal keeps the row and marks it, so the old name stays in the table under the same
        // id.
        FundAcc::remove(1);
        // No holder 77 is made here. After addPreFund() the default must read as 1 again.
        Settings::setString("fund_def", "77");
        FundAcc::addPreFund();
        // The removed row and the new live one share the id 1, so `fund_acc_id` alone does not
        // pick out a single row.
        QCOMPARE(count("fund_acc", "fund_acc_id = 1"), qint64(2));
        QCOMPARE(count("fund_acc", "fund_acc_id = 1 AND remove = 0"), qint64(1));
        // The removed row still carries the other name, so this shows that the readers prefer the
        // live one.
        QCOMPARE(FundAcc::getName(1), QStringLiteral("صندوق اولیه"));
        QCOMPARE(FundAcc::getInstance(1).name, QStringLiteral("صندوق اولیه"));
        QCOMPARE(FundAcc::getType(1), qint64(FundAcc::TYPE_CASH));
        QCOMPARE(FundAcc::getDefId(), qint64(1));

        // A second live copy (from another device) leaves one; a copy without a type goes.
        DB::insert("fund_acc", {{"fund_acc_id", qint64(1)}, {"type", qint64(1)}, {"name", "copy"}}, false);
        // An empty type fits neither a cash box nor a bank account.
        DB::insert("fund_acc", {{"fund_acc_id", qint64(1)}, {"type", ""}}, false);
        FundAcc::addPreFund();
        QCOMPARE(count("fund_acc", "fund_acc_id = 1 AND remove = 0 AND type = 1"), qint64(1));
        // Counted without a condition on `remove`, so it is not enough to mark this copy as
        // removed.
        QCOMPARE(count("fund_acc", "fund_acc_id = 1 AND type = ''"), qint64(0));
    }

    // `link` is the column that ties the movement to another record; empty means none. Links to a
    // receipt or payment, a cheque or a cost block the removal, while a plain movement or a
    // transfer half does not.
    void removability_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("link");
        QTest::addColumn<qint64>("year");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("manual deposit") << "deposit"
                                        << "" << qint64(0) << false << false;
        QTest::newRow("transfer half") << "deposit"
                                       << "withdrawal_id" << qint64(0) << false << false;
        // Blocks although it is of another year: the check looks at all years, while the totals
        // count only the current one.
        QTest::newRow("receipt of an earlier year") << "deposit"
                                                    << "pay_recive_id" << qint64(1) << false << true;
        QTest::newRow("passed received cheque") << "deposit"
                                                << "cheque_id" << qint64(0) << false << true;
        QTest::newRow("payment") << "withdrawal"
                                 << "pay_recive_id" << qint64(0) << false << true;
        QTest::newRow("cost") << "withdrawal"
                              << "cost_id" << qint64(0) << false << true;
        QTest::newRow("paid cheque") << "withdrawal"
                                     << "cheque_id" << qint64(0) << false << true;
        // The same link as a blocking receipt, but on a removed row, which no longer counts.
        QTest::newRow("removed receipt movement") << "deposit"
                                                  << "pay_recive_id" << qint64(0) << true << false;
    }
    void removability()
    {
        QFETCH(QString, table);
        QFETCH(QString, link);
        QFETCH(qint64, year);
        QFETCH(bool, removed);
        QFETCH(bool, blocked);
        TestAccount acc(nextUser());
        QStringList shown;
        // Catches the message in place of the popup. Title and text are added in turn, so entry 0
        // is the title and entry 1 the description.
        ScreenHooks::set("MyPopup.message", [&](const ScreenHooks::Args &args, std::function<void()>) {
            shown << args.value("title").toString() << args.value("desc").toString();
        });
        const qint64 fund = holder("ملت");
        KeyValues extra{{"year", year}, {"remove", qint64(removed ? 1 : 0)}};
        // No record with this id is made, so the check must go by the link column alone.
        if (!link.isEmpty())
            extra << KeyValue(link, qint64(4242));
        movement(table, fund, "10", extra);
        // Despite its name, the method returns true when the holder can NOT be removed, and in
        // that case it has already shown the message. Callers must stop on true.
        QCOMPARE(FundAcc::checkFundAccIsRemovable(fund), blocked);
        if (blocked) {
            QCOMPARE(shown.value(0), QStringLiteral("غیر قابل حذف"));
            QVERIFY(shown.value(1).contains(QStringLiteral("امکان حذف آن وجود ندارد.\n توجه:")));
        } else {
            QVERIFY(shown.isEmpty());
        }
    }

    void viewsByType()
    {
        TestAccount acc(nextUser());
        QStringList opened;
        // One handler serves both screens. `name` is captured by value, because the loop variable
        // changes and is gone by the time a handler is called.
        for (const char *name : {"ActivityViewFund", "ActivityViewAcc"})
            ScreenHooks::set(name, [&opened, name](const ScreenHooks::Args &args, std::function<void()>) {
                opened << QString::fromLatin1(name) + QLatin1Char(' ') + args.value("fund_acc_id").toString();
            });
        const qint64 bank = holder("ملت");
        FundAcc::view(1);
        FundAcc::view(bank);
        // An unknown id is not a cash box, so it opens the bank account screen, while its type
        // name below is empty.
        FundAcc::view(987654);
        QCOMPARE(opened, (QStringList{"ActivityViewFund 1", "ActivityViewAcc " + QString::number(bank),
                                      "ActivityViewAcc 987654"}));
        QCOMPARE(FundAcc::getTypeName(1), QStringLiteral("صندوق"));
        QCOMPARE(FundAcc::getTypeName(bank), QStringLiteral("حساب بانکی"));
        QCOMPARE(FundAcc::getTypeName(987654), QString());
    }

    void removingEitherHalfOfATransfer_data()
    {
        QTest::addColumn<bool>("depositHalf");
        QTest::newRow("deposit half") << true;
        QTest::newRow("withdrawal half") << false;
    }
    void removingEitherHalfOfATransfer()
    {
        QFETCH(bool, depositHalf);
        TestAccount acc(nextUser());
        QList<qint64> personsUpdated;
        // Replaces the person update with a recorder, so the test can see which persons a removal
        // would recompute.
        PersonLink::setUpdate([&](qint64 id) { personsUpdated << id; });
        const qint64 from = holder("ملت"), to = holder("صادرات");
        // Inserted directly, so the 1000 is missing from the cached total until the full update
        // further down.
        movement("deposit", from, "1000");
        const qint64 w = FundAcc::writeMovement("withdrawal", 0, {{"fund_acc_id", from}, {"price", "300"}});
        const qint64 d =
            FundAcc::writeMovement("deposit", 0, {{"fund_acc_id", to}, {"price", "300"}, {"withdrawal_id", w}});
        // Each half now holds the other's id, so a removal can start from either side.
        FundAcc::writeMovement("withdrawal", w, {{"deposit_id", d}});
        FundAcc::update(from);
        QCOMPARE(totals(from), (QStringList{"1000.0", "300.0"}));
        QCOMPARE(totals(to), (QStringList{"300.0", "0.0"}));

        // Cash box 1 takes no part in the transfer, so its totals must not change.
        const QStringList untouched = totals(1);
        if (depositHalf)
            Deposit::remove(d);
        else
            Withdrawal::remove(w);
        QCOMPARE(count("deposit", QStringLiteral("deposit_id = %1 AND remove = 1").arg(d)), qint64(1));
        QCOMPARE(count("withdrawal", QStringLiteral("withdrawal_id = %1 AND remove = 1").arg(w)), qint64(1));
        // Only the 300 of the transfer goes. The 1000 put in before is a separate deposit and
        // stays.
        QCOMPARE(totals(from), (QStringList{"1000.0", "0.0"}));
        QCOMPARE(totals(to), (QStringList{"0.0", "0.0"}));
        QCOMPARE(totals(1), untouched);
        QVERIFY(personsUpdated.isEmpty()); // a transfer has no person

        // Movements of the shop (-1) or of a person: only the person is recomputed.
        const qint64 own = movement("withdrawal", 0, "5", {{"person_id", qint64(-1)}});
        const qint64 persons = movement("deposit", to, "5", {{"person_id", qint64(31)}});
        Withdrawal::remove(own);
        Deposit::remove(persons);
        // The list must hold 31 alone: removing the shop's movement asked for no person update,
        // neither for -1 nor for another id.
        QCOMPARE(personsUpdated, QList<qint64>{31});
    }

    void lookupsByLinkSkipRemovedMovements()
    {
        TestAccount acc(nextUser());
        const qint64 fund = holder("ملت");
        const qint64 byCheque = movement("deposit", fund, "1", {{"cheque_id", qint64(11)}});
        const qint64 byPayment = movement("deposit", fund, "1", {{"pay_recive_id", qint64(12)}});
        // Cheque 11 and payment 12 are used in both tables, so each class has to search its own.
        const qint64 paid = movement("withdrawal", fund, "1", {{"cheque_id", qint64(11)}});
        const qint64 payment = movement("withdrawal", fund, "1", {{"pay_recive_id", qint64(12)}});
        const qint64 cost = movement("withdrawal", fund, "1", {{"cost_id", qint64(13)}});
        QCOMPARE(Deposit::getDepositIdByChequeId(11), byCheque);
        QCOMPARE(Deposit::getDepositIdFromPayId(12), byPayment);
        QCOMPARE(Withdrawal::getWithdrawalIdByChequeId(11), paid);
        QCOMPARE(Withdrawal::getWithdrawalIdByPayReciveId(12), payment);
        QCOMPARE(Withdrawal::getWithdrawalIdByCostId(13), cost);
        for (qint64 id : {byCheque, byPayment})
            Deposit::remove(id);
        for (qint64 id : {paid, payment, cost})
            Withdrawal::remove(id);
        // 0 stands for "no live movement", the same answer for each of the five lookups.
        QCOMPARE(Deposit::getDepositIdByChequeId(11), qint64(0));
        QCOMPARE(Deposit::getDepositIdFromPayId(12), qint64(0));
        QCOMPARE(Withdrawal::getWithdrawalIdByChequeId(11), qint64(0));
        QCOMPARE(Withdrawal::getWithdrawalIdByPayReciveId(12), qint64(0));
        QCOMPARE(Withdrawal::getWithdrawalIdByCostId(13), qint64(0));
        // The readers still read a removed row.
        QCOMPARE(Deposit::getInstance(byCheque).fund_acc_id, fund);
        QCOMPARE(Withdrawal::getFundAccId(cost), fund);
    }

    // The pair's soft delete fails: neither half is removed and no total moves.
    void aFailedRemovalLeavesTheTransferWhole()
    {
        TestAccount acc(nextUser());
        const qint64 from = holder("ملت"), to = holder("صادرات");
        const qint64 w = FundAcc::writeMovement("withdrawal", 0, {{"fund_acc_id", from}, {"price", "300"}});
        const qint64 d =
            FundAcc::writeMovement("deposit", 0, {{"fund_acc_id", to}, {"price", "300"}, {"withdrawal_id", w}});
        FundAcc::writeMovement("withdrawal", w, {{"deposit_id", d}});
        // The trigger refuses any update that sets `remove` on a withdrawal. The call below starts
        // from the deposit, so the failure comes from the other half of the pair.
        DB::db().exec(
            "CREATE TRIGGER refuse BEFORE UPDATE OF remove ON withdrawal BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, Deposit::remove(d));
        // The error must also end the transaction; if it stayed open, later writes would become
        // part of it.
        QVERIFY(!DB::inTransaction());
        QCOMPARE(count("deposit", "remove = 1") + count("withdrawal", "remove = 1"), qint64(0));
        // No money was put in first here, so the source holder shows 300 taken out against 0
        // deposits.
        QCOMPARE(totals(from), (QStringList{"0.0", "300.0"}));
        QCOMPARE(totals(to), (QStringList{"300.0", "0.0"}));
    }

    void costs()
    {
        TestAccount acc(nextUser());
        const qint64 group = DB::insert(Cost_Group::TABLE, {{Cost_Group::NAME, "اجاره"}}, true);
        const qint64 fund = holder("ملت");
        const qint64 loose = DB::insert(Cost::TABLE, {{Cost::NAME, "برق"}, {Cost::PRICE, "120000.0"}}, true);
        // The group and the paying holder are stored as text and must be read back as numbers.
        const qint64 grouped = DB::insert(Cost::TABLE,
                                          {{Cost::NAME, "اجاره دی"},
                                           {Cost::COST_GROUP_ID, QString::number(group)},
                                           {Cost::PAY_FROM_ID, QString::number(fund)}},
                                          true);
        const Cost_i c = Cost::getInstance(loose);
        // A cost without a group reads group id 0, and looking up the name of 0 gives an empty
        // text, so callers need no check of their own.
        QCOMPARE(c.cost_group_id, qint64(0));
        QCOMPARE(c.price, 120000.0);
        QCOMPARE(Cost_Group::getName(c.cost_group_id), QString());
        QCOMPARE(Cost::getInstance(grouped).pay_from_id, fund);

        Cost_Group::remove(group);
        // The group is removed but its name can still be read, so older costs keep showing it.
        QCOMPARE(Cost_Group::getName(Cost::getInstance(grouped).cost_group_id), QStringLiteral("اجاره"));

        const qint64 w =
            FundAcc::writeMovement("withdrawal", 0, {{"fund_acc_id", fund}, {"price", "50"}, {"cost_id", grouped}});
        Cost::remove(grouped);
        // The lookup skips removed movements, so finding `w` proves that removing the cost left
        // its withdrawal live.
        QCOMPARE(Withdrawal::getWithdrawalIdByCostId(grouped), w);
        QCOMPARE(Cost::getName(grouped), QStringLiteral("اجاره دی"));
        // An empty name is the answer for an id that does not exist, while the removed cost above
        // still gives its own.
        QCOMPARE(Cost::getName(987654), QString());
    }
};

// Runs with a core application only, without a GUI. Popups and screens are seen through
// ScreenHooks alone.
QTEST_GUILESS_MAIN(TestFundAcc)
#include "tst_fund_acc.moc"
