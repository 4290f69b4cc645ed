/*
 * Tests saving deposits and withdrawals through the movement editor, alone and as the two halves
 * of a transfer between holders. The same bodies run from both sides: the form edits a row in the
 * table named by mine, and the other half lies in the one named by theirs. The halves point at
 * each other through deposit_id and withdrawal_id, where 0 stands for a single movement. After
 * edits that touch several holders, the totals stored in fund_acc are compared with a full
 * recomputation, so a holder that a save forgot is noticed.
 */
#include "TestAccount.h"

#include "core/Test.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/Withdrawal.h"
#include "treasury/MovementEditing.h"

#include <QtTest>

using namespace testdb;
using MovementEditing::Side;

// Makes Side known to Qt's meta-type system so that it can be a data column for addColumn and
// QFETCH. It has to stand at global scope and before the first such use.
Q_DECLARE_METATYPE(MovementEditing::Side)

// The deposit and withdrawal editors' writes: single movements and transfers, from both sides.
class TestMovementEditing : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("movement_edit_%1").arg(++serial); }

    static qint64 bank(const QString &name)
    {
        return DB::insert(FundAcc::TABLE, {{FundAcc::NAME, name}, {FundAcc::TYPE, qint64(FundAcc::TYPE_BANK)}}, true);
    }
    // The names returned here serve three ways: as the table, with "_id" added as its key and as
    // the link column in the other table, and as the total's column in fund_acc. From the deposit
    // side, theirs + "_id" is deposit.withdrawal_id.
    static QString mine(Side s) { return s == Side::Deposit ? "deposit" : "withdrawal"; }
    static QString theirs(Side s) { return s == Side::Deposit ? "withdrawal" : "deposit"; }
    // Derives the key from the table's name, for example deposit_id = 5 for the table deposit.
    static QVariantMap movement(const QString &table, qint64 id)
    {
        return row(table, QStringLiteral("%1_id = %2").arg(table).arg(id));
    }
    // Returns the total as the stored text, so the tests that use it also fix the spelling, such
    // as 250.0.
    static QString total(qint64 holder, const QString &column)
    {
        return row("fund_acc", QStringLiteral("fund_acc_id = %1").arg(holder)).value(column).toString();
    }
    // The cached totals equal a full recomputation's.
    static bool totalsAreExact()
    {
        // Removed holders are skipped; only the totals of live ones have to be right.
        for (const QString &h : column("SELECT fund_acc_id FROM fund_acc WHERE remove = 0")) {
            // Has to be read before the recomputation, which writes to the same two columns.
            const QString cached =
                column("SELECT deposit || '|' || withdrawal FROM fund_acc WHERE fund_acc_id = " + h).value(0);
            // The recomputation changes the database, so it runs in a transaction of its own that
            // is undone after the result has been read.
            Transaction probe;
            FundAcc::update(h.toLongLong());
            const QString full =
                column("SELECT deposit || '|' || withdrawal FROM fund_acc WHERE fund_acc_id = " + h).value(0);
            // Undone before the comparison, so whatever the result, the totals stay as the tested
            // save left them.
            probe.rollback();
            // Compares as decimals, so 0 and 0.0 are equal though their texts differ. A text
            // without exactly two parts, as when no row was found, counts as a difference.
            const auto same = [](const QString &a, const QString &b) {
                const QStringList x = a.split('|'), y = b.split('|');
                return x.size() == 2 && y.size() == 2 && Test::tDecimal(x[0]) == Test::tDecimal(y[0])
                       && Test::tDecimal(x[1]) == Test::tDecimal(y[1]);
            };
            if (!same(cached, full))
                return false;
        }
        return true;
    }
    // The holder is the fixed one the editor was opened for; other is the far end of a transfer,
    // or 0 for a single movement. The remark is set so that the transfer test can see which half
    // receives it.
    static MovementEditing::Form newForm(Side side, qint64 holder, qint64 other, const QString &amount)
    {
        MovementEditing::Form f = MovementEditing::open(side, 0, holder);
        f.other = other;
        f.amount = amount;
        f.dateTime = "1402/05/01 - 10:00:00";
        f.info = "یادداشت";
        return f;
    }

private slots:
    void refusals_data()
    {
        QTest::addColumn<Side>("side");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("refused");
        for (Side s : {Side::Deposit, Side::Withdrawal}) {
            const QByteArray n = s == Side::Deposit ? "deposit " : "withdrawal ";
            // The tag is put together at run time. newRow keeps its own copy, so the temporary
            // byte array may end with the statement.
            QTest::newRow(QByteArray(n + "empty").constData()) << s << "" << true;
            QTest::newRow(QByteArray(n + "zero").constData()) << s << "0" << true;
            QTest::newRow(QByteArray(n + "negative").constData()) << s << "-3" << true;
            // The amount is 10 in Persian digits, which must be read as a positive number.
            QTest::newRow(QByteArray(n + "fine").constData()) << s << "۱۰" << false;
        }
    }
    void refusals()
    {
        QFETCH(Side, side);
        QFETCH(QString, amount);
        QFETCH(bool, refused);
        TestAccount acc(nextUser());
        // There is no other holder here, so only the amount can be the reason for a refusal.
        const QString message = MovementEditing::refusal(newForm(side, 1, 0, amount));
        // A minus is refused as the amount field refuses it; nothing, or 0, as no amount.
        const QString name = side == Side::Deposit ? QStringLiteral("مبلغ واریزی") : QStringLiteral("مبلغ برداشت");
        QCOMPARE(message, !refused                  ? QString()
                          : amount.startsWith(u'-') ? name + QStringLiteral(" نمی‌تواند منفی باشد.")
                                                    : name + QStringLiteral(" نمی‌تواند صفر باشد."));
    }

    // Data shared by the tests below. QtTest finds a test's data by the name with _data added, so
    // each of them has a small function that calls this one; the ending also keeps this function
    // from being run as a test.
    void sides_data()
    {
        QTest::addColumn<Side>("side");
        QTest::newRow("from the deposit") << Side::Deposit;
        QTest::newRow("from the withdrawal") << Side::Withdrawal;
    }

    void withoutTheOtherHolder_data() { sides_data(); }
    void withoutTheOtherHolder()
    {
        QFETCH(Side, side);
        TestAccount acc(nextUser());
        const qint64 id = MovementEditing::save(newForm(side, 1, 0, "250"));
        const QVariantMap m = movement(mine(side), id);
        QCOMPARE(m.value("price").toString(), QStringLiteral("250.0"));
        QCOMPARE(m.value(theirs(side) + "_id").toLongLong(), qint64(0));
        // The other table must have no row at all, not even one marked as removed.
        QCOMPARE(count(theirs(side)), qint64(0));
        // Nothing stands behind this movement, neither a transfer nor another record, so the text
        // is empty.
        QCOMPARE(side == Side::Deposit ? Deposit::getResion(id) : Withdrawal::getResion(id), QString());
        QCOMPARE(total(1, mine(side)), QStringLiteral("250.0"));
    }

    void aTransferAndItsEdits_data() { sides_data(); }
    void aTransferAndItsEdits()
    {
        QFETCH(Side, side);
        TestAccount acc(nextUser());
        const qint64 s = bank("ملت"), t = bank("صادرات"), u = bank("تجارت");
        // The fixed holder is the target of a deposit, the source of a withdrawal.
        const qint64 own = side == Side::Deposit ? t : s, other = side == Side::Deposit ? s : t;
        const qint64 id = MovementEditing::save(newForm(side, own, other, "250"));
        const QVariantMap m = movement(mine(side), id);
        // Follows the link from the saved row to the other half; the check of p further down
        // follows it back. Both have to be set, or one half could not find the other.
        const qint64 pair = m.value(theirs(side) + "_id").toLongLong();
        QVERIFY(pair > 0);
        const QVariantMap p = movement(theirs(side), pair);
        QCOMPARE(p.value(mine(side) + "_id").toLongLong(), id);
        QCOMPARE(m.value("fund_acc_id").toLongLong(), own);
        QCOMPARE(p.value("fund_acc_id").toLongLong(), other);
        QCOMPARE(p.value("price").toString(), QStringLiteral("250.0"));
        // Amount and date are the same on both halves. The remark is not: it stays on the half it
        // was typed for.
        QCOMPARE(p.value("date_time").toString(), m.value("date_time").toString());
        QCOMPARE(m.value("info").toString(), QStringLiteral("یادداشت"));
        QCOMPARE(p.value("info").toString(), QString());
        QCOMPARE(total(t, "deposit"), QStringLiteral("250.0"));
        QCOMPARE(total(s, "withdrawal"), QStringLiteral("250.0"));

        // An amount edit changes both; the other half's own remark stays.
        DB::update(theirs(side), {{"info", "آن طرف"}}, {{theirs(side) + "_id", pair}}, true);
        // The holder is passed as 0 because an existing movement brings its own, as the next check
        // shows.
        MovementEditing::Form edit = MovementEditing::open(side, id, 0);
        QCOMPARE(edit.holder, own);
        QCOMPARE(edit.other, other);
        edit.amount = "300";
        edit.dateTime = "1402/05/02 - 11:00:00";
        MovementEditing::save(edit);
        QCOMPARE(movement(theirs(side), pair).value("price").toString(), QStringLiteral("300.0"));
        QCOMPARE(movement(theirs(side), pair).value("date_time").toString(), edit.dateTime);
        QCOMPARE(movement(theirs(side), pair).value("info").toString(), QStringLiteral("آن طرف"));

        // A new other holder moves the other half; both holders follow.
        edit = MovementEditing::open(side, id, 0);
        edit.other = u;
        MovementEditing::save(edit);
        QCOMPARE(movement(theirs(side), pair).value("fund_acc_id").toLongLong(), u);
        // other is the holder that has just lost its half. Only the value is checked, by its sign,
        // so any spelling of zero will do.
        QCOMPARE(Test::tDecimal(total(other, theirs(side))).sign(), 0);
        QCOMPARE(total(u, theirs(side)), QStringLiteral("300.0"));
        // Still a single row in that table: the half was moved to the new holder, not removed and
        // written again.
        QCOMPARE(count(theirs(side)), qint64(1));
        QVERIFY(totalsAreExact());

        // Removing either half removes both.
        if (side == Side::Deposit)
            Withdrawal::remove(pair);
        else
            Deposit::remove(pair);
        // Adds up both tables, so one check fits whichever side the removal started from.
        QCOMPARE(count("deposit", "remove = 0") + count("withdrawal", "remove = 0"), qint64(0));
        // Covers s, t and u together, so a total that the removal of the paired half left standing
        // would be found.
        QVERIFY(totalsAreExact());
    }

    void aPaymentsMovementBecomesATransferHalf_data() { sides_data(); }
    void aPaymentsMovementBecomesATransferHalf()
    {
        QFETCH(Side, side);
        TestAccount acc(nextUser());
        const qint64 other = bank("ملت");
        // Written directly, with a pay_recive_id, to get a movement that belongs to a payment and
        // carries more decimals than the field shows.
        const qint64 id = FundAcc::writeMovement(mine(side), 0,
                                                 {{"fund_acc_id", qint64(1)},
                                                  {"price", "1234.567"},
                                                  {"pay_recive_id", qint64(77)},
                                                  {"date_time", "1402/01/01"}});
        MovementEditing::Form edit = MovementEditing::open(side, id, 0);
        QCOMPARE(edit.other, qint64(0));
        // Makes sure the field really shows fewer digits than are stored; otherwise the checks on
        // kept digits below would pass without meaning anything.
        QVERIFY(edit.amount != "1234.567");
        edit.other = other;
        MovementEditing::save(edit);
        // The amount shown rounded was left as opened: every stored digit stays, on both halves.
        const QVariantMap m = movement(mine(side), id);
        QCOMPARE(m.value("price").toString(), QStringLiteral("1234.567"));
        // The movement still belongs to its payment: becoming half of a transfer adds a link and
        // does not replace this one.
        QCOMPARE(m.value("pay_recive_id").toLongLong(), qint64(77));
        const qint64 pair = m.value(theirs(side) + "_id").toLongLong();
        QVERIFY(pair > 0);
        QCOMPARE(count(theirs(side), QStringLiteral("%1_id = %2").arg(theirs(side)).arg(pair)), qint64(1));
        QCOMPARE(movement(theirs(side), pair).value(mine(side) + "_id").toLongLong(), id);
        QCOMPARE(movement(theirs(side), pair).value("price").toString(), QStringLiteral("1234.567"));
        QVERIFY(totalsAreExact());
    }

    void aRefusedHalfWritesNothing_data() { sides_data(); }
    void aRefusedHalfWritesNothing()
    {
        QFETCH(Side, side);
        TestAccount acc(nextUser());
        const qint64 other = bank("ملت");
        const qint64 id = MovementEditing::save(newForm(side, 1, 0, "100"));
        // One text with the totals of all the holders, so a change to a single one of them shows
        // in the last comparison.
        const QString totals = column("SELECT group_concat(deposit || '|' || withdrawal) FROM fund_acc").value(0);
        // Both inserts are refused so that the test works from either side. Updates still go
        // through, so an edit that changed its own row first would have to take that change back
        // when the other half fails.
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON withdrawal BEGIN SELECT RAISE(ABORT, 'refused'); END");
        DB::db().exec("CREATE TRIGGER refuse2 BEFORE INSERT ON deposit BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, MovementEditing::save(newForm(side, 1, other, "250")));
        // The edit would turn a single movement into a transfer and needs a new row for that,
        // which is refused. The new price of 500 and the link must then not be stored either.
        MovementEditing::Form edit = MovementEditing::open(side, id, 0);
        edit.other = other;
        edit.amount = "500";
        QVERIFY_THROWS_EXCEPTION(DbError, MovementEditing::save(edit));
        // One row over both tables, the one saved before the triggers were made: the refused
        // transfer has left no half behind.
        QCOMPARE(count("deposit") + count("withdrawal"), qint64(1));
        QCOMPARE(movement(mine(side), id).value("price").toString(), QStringLiteral("100.0"));
        QCOMPARE(movement(mine(side), id).value(theirs(side) + "_id").toLongLong(), qint64(0));
        QCOMPARE(column("SELECT group_concat(deposit || '|' || withdrawal) FROM fund_acc").value(0), totals);
    }
};

QTEST_MAIN(TestMovementEditing)
#include "tst_movement_editing.moc"
