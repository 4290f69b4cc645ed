/*
 * Runs the cost editor against a database and checks what lands in the cost, withdrawal,
 * cost_group and fund_acc rows. The tests open a form, change some fields, hand it to save or
 * remove and then read the rows back with SQL instead of trusting the form. A form opened with 0
 * is inserted, one opened with a stored id is changed. Holder 1 is used without being created
 * here, so a new account has to come with it.
 */
#include "TestAccount.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/Test.h"
#include "records/Cost_Group.h"
#include "records/FundAcc.h"
#include "records/Withdrawal.h"
#include "treasury/CostEditing.h"
#include "treasury/MovementEditing.h"

#include <QtTest>

using namespace testdb;

// The cost editor's writes with their withdrawal, the cost view's removal and the cost groups.
class TestCostEditing : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // Counts up before use, so the first name is cost_edit_1. QtTest runs all the tests and data
    // rows on one object, so no two of them get the same user; checks that count a whole table
    // rely on this.
    QString nextUser() { return QStringLiteral("cost_edit_%1").arg(++serial); }

    // Inserts a second live holder directly and returns its id, so that a withdrawal has somewhere
    // to move to.
    static qint64 bank()
    {
        return DB::insert(FundAcc::TABLE, {{FundAcc::NAME, "ملت"}, {FundAcc::TYPE, qint64(2)}}, true);
    }
    // Starts from open(0), so fields not set here keep what the editor gives a new cost. A holder
    // of 0 means that no holder is chosen.
    static CostEditing::Form newCost(const QString &amount, qint64 holder = 1)
    {
        CostEditing::Form f = CostEditing::open(0);
        f.name = "اجاره";
        f.amount = amount;
        f.holder = holder;
        f.dateTime = "1402/05/01 - 10:00:00";
        return f;
    }
    // Joins the cost's live withdrawals as holder:price, which checks holder, amount and number of
    // rows in one comparison: a second live row would read "1:40.0,1:40.0" and fail. Without a
    // live row group_concat gives NULL, which the tests compare as an empty string.
    static QString liveWithdrawals(qint64 cost)
    {
        return column(QStringLiteral("SELECT group_concat(fund_acc_id || ':' || price) FROM withdrawal WHERE remove = "
                                     "0 AND cost_id = %1")
                          .arg(cost))
            .value(0);
    }
    // Reads the total stored with the holder, not a fresh sum over the withdrawals, so it shows
    // whether a save brought that column up to date. The way through tDecimal and toAmountText
    // gives equal numbers one spelling.
    static QString withdrawn(qint64 holder)
    {
        return Test::tDecimal(
                   row("fund_acc", QStringLiteral("fund_acc_id = %1").arg(holder)).value("withdrawal").toString())
            .toAmountText();
    }

private slots:
    // An empty message means that the form is accepted. The first row lacks both name and amount
    // and expects the name's message, which fixes the order of the checks.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        const QString noDate = QStringLiteral("تاریخ وارد نشده است.");
        QTest::newRow("no name") << ""
                                 << ""
                                 << ""
                                 << "" << QStringLiteral("عنوان هزینه وارد نشده است.");
        QTest::newRow("no amount") << "اجاره"
                                   << ""
                                   << ""
                                   << "" << QStringLiteral("مبلغ هزینه وارد نشده است.");
        // A typed 0 counts as an amount, unlike the empty field in the row above.
        QTest::newRow("zero passes") << "اجاره"
                                     << "0"
                                     << ""
                                     << ""
                                     << "";
        // One end of the date range without the other is refused, whichever of the two is missing,
        // with the same message.
        QTest::newRow("end alone") << "اجاره"
                                   << "5"
                                   << ""
                                   << "1402/05/01" << noDate;
        QTest::newRow("start alone") << "اجاره"
                                     << "5"
                                     << "1402/05/01"
                                     << "" << noDate;
        // The start is one day after the end, across a month's end. Comparing the day numbers
        // alone, 01 against 31, would wrongly let it pass.
        QTest::newRow("start after end")
            << "اجاره"
            << "5"
            << "1402/06/01"
            << "1402/05/31"
            << QStringLiteral(
                   "تاریخ شروع نمی‌تواند از تاریخ پایان برزگتر باشد.");
        // Equal dates pass: only a start strictly after the end is refused.
        QTest::newRow("equal") << "اجاره"
                               << "5"
                               << "1402/05/01"
                               << "1402/05/01"
                               << "";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        TestAccount acc(nextUser());
        // newCost gives a valid form first, so the values of the data row alone decide the
        // outcome.
        CostEditing::Form f = newCost(amount);
        f.name = name;
        f.fromDate = from;
        f.toDate = to;
        QCOMPARE(CostEditing::refusal(f), message);
    }

    void theBalanceQuestion()
    {
        TestAccount acc(nextUser());
        // Gives holder 1 a balance of exactly 100 for the comparisons below.
        FundAcc::writeMovement("deposit", 0,
                               {{"fund_acc_id", qint64(1)}, {"price", "100.0"}, {"date_time", "1402/01/01"}});
        QVERIFY(CostEditing::exceedsBalance(newCost("250")));
        // 100.01 exceeds a balance of 100 and 100 does not: the comparison is strict, so spending
        // the whole balance raises no question.
        QVERIFY(CostEditing::exceedsBalance(newCost("100.01")));
        QVERIFY(!CostEditing::exceedsBalance(newCost("100")));
        // Without a holder there is no balance to exceed, so even 250 passes.
        QVERIFY(!CostEditing::exceedsBalance(newCost("250", 0)));
        // The question is for the caller to ask; save does not enforce it. The cost of 250 is
        // booked in full and leaves 100 - 250 = -150.
        const qint64 id = CostEditing::save(newCost("250"));
        QCOMPARE(liveWithdrawals(id), QStringLiteral("1:250.0"));
        QCOMPARE(FundAcc::getCurrentBalance(1), -150.0);
        // An existing cost never asks.
        CostEditing::Form edit = CostEditing::open(id);
        // Far above the -150 that is left, so a new cost with this amount would ask.
        edit.amount = "900";
        QVERIFY(!CostEditing::exceedsBalance(edit));
    }

    void withoutAWithdrawal_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("holder");
        QTest::newRow("zero") << "0" << qint64(1);
        QTest::newRow("no holder") << "250" << qint64(0);
    }
    // A withdrawal needs both an amount above 0 and a holder, and each data row takes one of them
    // away. The cost itself is still written, with group 0 because none was chosen.
    void withoutAWithdrawal()
    {
        QFETCH(QString, amount);
        QFETCH(qint64, holder);
        TestAccount acc(nextUser());
        const qint64 id = CostEditing::save(newCost(amount, holder));
        QCOMPARE(count("cost", QStringLiteral("cost_id = %1").arg(id)), qint64(1));
        QCOMPARE(row("cost", QStringLiteral("cost_id = %1").arg(id)).value("cost_group_id").toLongLong(), qint64(0));
        // Counts without a filter on remove, so a withdrawal that was written and then marked as
        // removed would fail here too.
        QCOMPARE(count("withdrawal"), qint64(0));
    }

    // Takes one cost through a chain of edits. Each block starts from the rows the block before it
    // left, so their order matters.
    void editsKeepTheWithdrawalInStep()
    {
        TestAccount acc(nextUser());
        const qint64 other = bank();
        const qint64 id = CostEditing::save(newCost("1234.567"));
        QCOMPARE(liveWithdrawals(id), QStringLiteral("1:1234.567"));

        // Opened and saved unchanged: the rounded field keeps every stored digit.
        CostEditing::Form edit = CostEditing::open(id);
        // Proves that the field is rounded. If it showed every digit, the unchanged save that
        // follows would prove nothing.
        QVERIFY(edit.amount != "1234.567");
        CostEditing::save(edit);
        QCOMPARE(liveWithdrawals(id), QStringLiteral("1:1234.567"));

        // To 0: the withdrawal goes; back to positive: a new one.
        edit = CostEditing::open(id);
        edit.amount = "0";
        CostEditing::save(edit);
        QCOMPARE(liveWithdrawals(id), QString());
        // The holder's stored total has to fall back together with the withdrawal, not at some
        // later recomputation.
        QCOMPARE(withdrawn(1), QStringLiteral("0.0"));
        edit = CostEditing::open(id);
        edit.amount = "40";
        CostEditing::save(edit);
        QCOMPARE(liveWithdrawals(id), QStringLiteral("1:40.0"));

        // Another holder: the withdrawal moves, both holders follow.
        edit = CostEditing::open(id);
        edit.holder = other;
        CostEditing::save(edit);
        QCOMPARE(liveWithdrawals(id), QStringLiteral("%1:40.0").arg(other));
        // Both holders need their total renewed: refreshing only the new one would leave 40.0
        // standing on holder 1.
        QCOMPARE(withdrawn(1), QStringLiteral("0.0"));
        QCOMPARE(withdrawn(other), QStringLiteral("40.0"));

        // A withdrawal removed from its own view comes back at the next save.
        Withdrawal::remove(Withdrawal::getWithdrawalIdByCostId(id));
        // The form is saved untouched, so the new withdrawal can only take its holder and amount
        // from the cost.
        CostEditing::save(CostEditing::open(id));
        QCOMPARE(liveWithdrawals(id), QStringLiteral("%1:40.0").arg(other));

        // Removed from its view: the cost and its withdrawal.
        CostEditing::remove(id);
        QCOMPARE(count("cost", "remove = 0"), qint64(0));
        QCOMPARE(liveWithdrawals(id), QString());
        QCOMPARE(withdrawn(other), QStringLiteral("0.0"));
    }

    void aCostsWithdrawalTakesNoTransferTarget()
    {
        TestAccount acc(nextUser());
        const qint64 other = bank();
        const qint64 id = CostEditing::save(newCost("500"));
        const qint64 w = Withdrawal::getWithdrawalIdByCostId(id);
        MovementEditing::Form f = MovementEditing::open(MovementEditing::Side::Withdrawal, w, 1);
        QVERIFY(!MovementEditing::canTransfer(f));
        // Without a target the form is accepted, so the refusal below comes from setting the other
        // holder alone.
        QVERIFY(MovementEditing::refusal(f).isEmpty());
        f.other = other;
        QVERIFY(!MovementEditing::refusal(f).isEmpty());
        // A plain withdrawal may still be half of a transfer.
        MovementEditing::Form plain = MovementEditing::open(MovementEditing::Side::Withdrawal, 0, 1);
        plain.amount = "20";
        plain.other = other;
        QVERIFY(MovementEditing::canTransfer(plain));
        QVERIFY(MovementEditing::refusal(plain).isEmpty());
        // canTransfer and refusal only check; neither may have written a deposit.
        QCOMPARE(count("deposit", "remove = 0"), qint64(0));
    }

    // Makes the database refuse writes to withdrawal, to show that a cost and its withdrawal are
    // one unit of work: a cost row already written when the error comes has to be rolled back.
    void aRefusedWithdrawalWritesNoCost()
    {
        TestAccount acc(nextUser());
        // Saved before the triggers exist, so that there is a sound row whose edit and removal can
        // fail.
        const qint64 id = CostEditing::save(newCost("10"));
        // Two triggers are needed: a new cost inserts its withdrawal, while an edit or a removal
        // updates the one that is there.
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON withdrawal BEGIN SELECT RAISE(ABORT, 'refused'); END");
        DB::db().exec("CREATE TRIGGER refuse2 BEFORE UPDATE ON withdrawal BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, CostEditing::save(newCost("250")));
        CostEditing::Form edit = CostEditing::open(id);
        edit.amount = "20";
        edit.name = "قبض";
        QVERIFY_THROWS_EXCEPTION(DbError, CostEditing::save(edit));
        QVERIFY_THROWS_EXCEPTION(DbError, CostEditing::remove(id));
        // Still one row, so the new cost of 250 is gone. The old name and the live row below show
        // the same for the edit and the removal.
        QCOMPARE(count("cost"), qint64(1));
        QCOMPARE(row("cost", QStringLiteral("cost_id = %1").arg(id)).value("name").toString(), QStringLiteral("اجاره"));
        QCOMPARE(count("cost", "remove = 0"), qint64(1));
        // Neither the 20 of the edit nor the 0 of the removal has reached the holder's total.
        QCOMPARE(withdrawn(1), QStringLiteral("10.0"));
    }

    void groups()
    {
        TestAccount acc(nextUser());
        CostEditing::GroupForm g;
        QCOMPARE(CostEditing::groupRefusal(g), QStringLiteral("عنوان هزینه وارد نشده است."));
        g.name = "قبوض";
        // Saving the same new form twice gives two groups: a save does not turn the form into an
        // edit, and equal names are allowed.
        const qint64 a = CostEditing::saveGroup(g), b = CostEditing::saveGroup(g);
        QVERIFY(a != b);
        QCOMPARE(row("cost_group", QStringLiteral("cost_group_id = %1").arg(a)).value("info").toString(), QString());
        CostEditing::GroupForm edit = CostEditing::openGroup(a);
        QCOMPARE(edit.name, QStringLiteral("قبوض"));
        edit.info = "ماهانه";
        CostEditing::saveGroup(edit);
        QCOMPARE(CostEditing::openGroup(a).info, QStringLiteral("ماهانه"));

        CostEditing::Form cost = newCost("5");
        cost.groupId = a;
        const qint64 id = CostEditing::save(cost);
        // Removing a group leaves its costs alone. The cost keeps the group's id and getName still
        // finds the name, so an old cost can go on showing its group.
        CostEditing::removeGroup(a);
        QCOMPARE(row("cost", QStringLiteral("cost_id = %1").arg(id)).value("cost_group_id").toLongLong(), a);
        QCOMPARE(Cost_Group::getName(a), QStringLiteral("قبوض"));
    }

    // groupDenied(0) asks about adding a group, a stored id about editing that one. For the
    // marketer login, edit_cost 0 denies even one's own group, 1 allows only groups the user
    // inserted, and 2 allows those of others as well.
    void groupRights()
    {
        TestAccount acc(nextUser());
        CostEditing::GroupForm g;
        g.name = "قبوض";
        const qint64 mine = CostEditing::saveGroup(g);
        // Inserted directly so that insert_by_user can name someone else; the group saved above
        // belongs to the current user.
        const qint64 theirs = DB::insert("cost_group", {{"name", "حقوق"}, {"insert_by_user", "other"}}, false);
        QVERIFY(!CostEditing::groupDenied(0));
        Login::setLogAsMarketer(true);
        Access::setValue("add_cost", 0);
        Access::setValue("edit_cost", 1);
        QVERIFY(CostEditing::groupDenied(0));
        QVERIFY(!CostEditing::groupDenied(mine));
        QVERIFY(CostEditing::groupDenied(theirs));
        Access::setValue("edit_cost", 0);
        QVERIFY(CostEditing::groupDenied(mine));
        Access::setValue("add_cost", 1);
        Access::setValue("edit_cost", 2);
        QVERIFY(!CostEditing::groupDenied(0));
        QVERIFY(!CostEditing::groupDenied(theirs));
        // Puts the login and both rights back, so that later tests do not run as a marketer with
        // changed rights.
        Login::setLogAsMarketer(false);
        Access::setValue("add_cost", std::nullopt);
        Access::setValue("edit_cost", std::nullopt);
    }
};

// Supplies main(). The moc file has to be included here because the Q_OBJECT class is declared in
// a .cpp and not in a header.
QTEST_MAIN(TestCostEditing)
#include "tst_cost_editing.moc"
