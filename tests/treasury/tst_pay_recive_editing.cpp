/*
 * Tests what the payment editor refuses and what a saved payment brings with it. In a form -1 is
 * the shop, 0 nobody and a positive number a person; money to the shop posts a deposit, money from
 * it a withdrawal, and a payment between two persons neither. After save the persons' sums are up
 * to date, while write leaves the persons flagged by must_update until Person::mustUpdate runs.
 * Drafts go to a table of their own and must leave everything else alone.
 */
#include "TestAccount.h"

#include "core/G.h"
#include "core/Test.h"
#include "person/Person.h"
#include "records/Buy_Sell.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/Pay_Recive.h"
#include "records/Withdrawal.h"
#include "treasury/PayReciveEditing.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace testdb;

// The payment editor's writes: checks, new records, changes, draft mode, one unit of work.
class TestPayReciveEditing : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("pay_edit_%1").arg(++serial); }

    // Returns the new row's id, which is positive and so cannot be taken for the shop (-1) or for
    // nobody (0).
    static qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }
    static qint64 bank()
    {
        return DB::insert(FundAcc::TABLE, {{FundAcc::NAME, "ملت"}, {FundAcc::TYPE, qint64(FundAcc::TYPE_BANK)}}, true);
    }
    // The payment id is 0, so the form is a new one; the false at the end asks for a real payment,
    // not a draft.
    static PayReciveEditing::Form newForm(qint64 payer, qint64 receiver, const QString &amount)
    {
        PayReciveEditing::Form f = PayReciveEditing::open(payer, receiver, 0, 0, false);
        f.amount = amount;
        f.dateTime = "1402/05/01 - 10:00:00";
        return f;
    }
    // Gives the stored deposit and withdrawal totals, in this order. A holder that nothing was
    // posted to yet gives two empty strings and not 0.0, which matters in
    // aFailedSaveWritesNothing.
    static QStringList totals(qint64 fund)
    {
        const QVariantMap r = row(FundAcc::TABLE, QStringLiteral("fund_acc_id = %1").arg(fund));
        return {r.value("deposit").toString(), r.value("withdrawal").toString()};
    }
    // Leaves out removed rows, so a movement that was removed and written again counts as one.
    static qint64 live(const QString &table, qint64 paymentId)
    {
        return count(table, QStringLiteral("pay_recive_id = %1 AND remove = 0").arg(paymentId));
    }

private slots:
    void refusals_data()
    {
        QTest::addColumn<qint64>("payer"); // 1: a person
        QTest::addColumn<qint64>("receiver");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        const QString same = QStringLiteral(
            "پرداخت کننده و دریافت کننده نمی‌تواند یکسان باشد.");
        const QString nobody = QStringLiteral("شخص انتخاب نشده است.");
        const QString noAmount = QStringLiteral("مبلغ وارد نشده است");
        // The same missing payer is reported differently two rows on: with 0 on both sides the
        // parties count as equal, and that message comes before the one about a missing person.
        QTest::newRow("new receipt without payer") << qint64(0) << qint64(-1) << "100" << nobody;
        QTest::newRow("shop on both sides") << qint64(-1) << qint64(-1) << "100" << same;
        QTest::newRow("nobody on both sides") << qint64(0) << qint64(0) << "100" << same;
        QTest::newRow("empty amount") << qint64(1) << qint64(-1) << "" << noAmount;
        QTest::newRow("zero") << qint64(1) << qint64(-1) << "0" << noAmount;
        // What the amount field refuses, with its message.
        QTest::newRow("text") << qint64(1) << qint64(-1) << "abc" << QStringLiteral("مبلغ دریافتی باید عدد باشد.");
        QTest::newRow("digits and letters")
            << qint64(1) << qint64(-1) << "120abc" << QStringLiteral("مبلغ دریافتی باید عدد باشد.");
        QTest::newRow("negative") << qint64(1) << qint64(-1) << "-50"
                                  << QStringLiteral("مبلغ دریافتی نمی‌تواند منفی باشد.");
        // Persian digits with the Persian thousands separator, read as 120000.
        QTest::newRow("fine") << qint64(1) << qint64(-1) << "۱۲۰٬۰۰۰"
                              << "";
    }
    void refusals()
    {
        QFETCH(qint64, payer);
        QFETCH(qint64, receiver);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        // The data rows are made before the person exists, so 1 is a marker that is replaced by
        // the real id here; -1 and 0 go through unchanged.
        const auto side = [p](qint64 v) { return v == 1 ? p : v; };
        QCOMPARE(PayReciveEditing::refusal(newForm(side(payer), side(receiver), amount)), message);
    }

    void newReceiptPostsItsDeposit()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        const qint64 invoice = DB::insert("buy_sell", {{"buyer_id", p}, {"seller_id", qint64(-1)}}, true);
        // The amount is 1234.567 in Persian digits, with more decimals than the field later shows.
        PayReciveEditing::Form f = newForm(p, -1, "۱۲۳۴.۵۶۷");
        f.buySellId = invoice;
        f.method = "نقدی";
        // newForm did not set a holder, so holder 1 is what the editor proposes.
        QCOMPARE(f.fundAccId, qint64(1));
        const qint64 id = PayReciveEditing::save(f);
        const QVariantMap r = row("pay_recive", QStringLiteral("pay_recive_id = %1").arg(id));
        QCOMPARE(r.value("amount").toString(), QStringLiteral("1234.567"));
        QCOMPARE(r.value("fund_acc_id").toLongLong(), 1);
        QCOMPARE(r.value("is_marketer").toLongLong(), 0);
        const QVariantMap d = row("deposit", QStringLiteral("pay_recive_id = %1").arg(id));
        QCOMPARE(d.value("price").toString(), QStringLiteral("1234.567"));
        QCOMPARE(d.value("person_id").toLongLong(), p);
        // The 0.0 shows that both totals were written by the save, as an untouched holder has
        // empty texts there.
        QCOMPARE(totals(1), (QStringList{"1234.567", "0.0"}));
        // The invoice it belongs to counts it at once.
        QCOMPARE(row("buy_sell", QStringLiteral("buy_sell_id = %1").arg(invoice)).value("pay").toString(),
                 QStringLiteral("1234.567"));
        // No call to mustUpdate is needed here: save itself has brought the person's sums up to
        // date.
        QCOMPARE(Person::getInstance(p).receive, 1234.567);

        // Opened again, the field shows the amount rounded; saved unchanged it keeps every digit.
        PayReciveEditing::Form again = PayReciveEditing::open(0, 0, id, 0, false);
        // The form was opened with 0 for both parties, so the payer has come from the stored
        // payment.
        QCOMPARE(again.payer, p);
        QVERIFY(again.amount != "1234.567");
        PayReciveEditing::save(again);
        QCOMPARE(Tables::getStringValue("pay_recive", "amount", id), QStringLiteral("1234.567"));
        QCOMPARE(totals(1), (QStringList{"1234.567", "0.0"}));
    }

    void betweenTwoPersonsNothingIsPosted()
    {
        TestAccount acc(nextUser());
        const qint64 a = person("رضا"), b = person("علی");
        const qint64 id = PayReciveEditing::save(newForm(a, b, "500"));
        // The shop takes no part, so no holder of its money is stored and no movement is written.
        QCOMPARE(Tables::getIntValue("pay_recive", "fund_acc_id", id), qint64(0));
        QCOMPARE(live("deposit", id) + live("withdrawal", id), qint64(0));

        // A movement left from before is removed; the shown holder is written.
        DB::insert("deposit", {{"fund_acc_id", qint64(1)}, {"price", "500"}, {"pay_recive_id", id}}, true);
        // The deposit was inserted directly and not by a save, so the holder's total is brought up
        // to date by hand. The 0.0 at the end then shows that the editor has taken the deposit out
        // again.
        FundAcc::update(1);
        PayReciveEditing::Form edit = PayReciveEditing::open(0, 0, id, 0, false);
        edit.fundAccId = 1;
        PayReciveEditing::save(edit);
        QCOMPARE(Tables::getIntValue("pay_recive", "fund_acc_id", id), qint64(1));
        QCOMPARE(live("deposit", id), qint64(0));
        QCOMPARE(totals(1), (QStringList{"0.0", "0.0"}));
    }

    // Every person side is flagged stale inside the unit that writes or removes the payment, so
    // a crash before their recomputation leaves them to the start-up's; the recomputation then
    // takes the payment off both balances.
    void bothPersonsFlagged_data()
    {
        QTest::addColumn<bool>("shopSide");
        QTest::newRow("between two persons") << false;
        QTest::newRow("with the shop") << true;
    }
    void bothPersonsFlagged()
    {
        QFETCH(bool, shopSide);
        TestAccount acc(nextUser());
        const qint64 a = person("رضا"), b = shopSide ? -1 : person("علی");
        // The shop has no row in person and so no flag. Answering 1 for it lets the same checks
        // serve both data rows.
        const auto flag = [](qint64 p) { return p > 0 ? Tables::getIntValue("person", "must_update", p) : qint64(1); };

        // Uses write and not save, so that the flags can be seen before the recomputation clears
        // them.
        const qint64 id = PayReciveEditing::write(newForm(a, b, "250000"));
        QCOMPARE(flag(a), qint64(1));
        QCOMPARE(flag(b), qint64(1));
        Person::mustUpdate();
        // The payer's sum is what the shop (or the other person) received of them.
        QCOMPARE(Person::getInstance(a).receive, 250000.0);
        if (b > 0)
            QCOMPARE(Person::getInstance(b).pay, 250000.0);
        // The flag has to be back at 0 here, or the checks after the next write would pass without
        // that write having set it.
        QCOMPARE(flag(a), qint64(0));

        PayReciveEditing::Form edit = PayReciveEditing::open(0, 0, id, 0, false);
        // Lowering the amount shows that a change flags the persons as well, not only a new
        // payment.
        edit.amount = "100000";
        PayReciveEditing::write(edit);
        QCOMPARE(flag(a), qint64(1));
        QCOMPARE(flag(b), qint64(1));
        Person::mustUpdate();

        // Removal goes through the record and not through the editor, and has to flag the same
        // persons.
        Pay_Recive::remove(id);
        QCOMPARE(flag(a), qint64(1));
        QCOMPARE(flag(b), qint64(1));
        Person::mustUpdate();
        // The sum is 0 and not 250000 - 100000, so the changed payment was counted once, with its
        // newest amount.
        QCOMPARE(Person::getInstance(a).receive, 0.0);
        if (b > 0)
            QCOMPARE(Person::getInstance(b).pay, 0.0);
    }

    void changes()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا"), other = bank();
        // Here the shop is the payer, so a withdrawal is posted and the deposit total stays at
        // 0.0.
        const qint64 id = PayReciveEditing::save(newForm(-1, p, "700"));
        QCOMPARE(totals(1), (QStringList{"0.0", "700.0"}));

        // Its withdrawal was removed: a change writes a new one.
        Withdrawal::remove(Withdrawal::getWithdrawalIdByPayReciveId(id));
        // Saved without a change in the form: the missing withdrawal alone is reason enough to
        // write one.
        PayReciveEditing::save(PayReciveEditing::open(0, 0, id, 0, false));
        QCOMPARE(live("withdrawal", id), qint64(1));
        QCOMPARE(totals(1), (QStringList{"0.0", "700.0"}));

        // Another holder and amount: both holders move.
        PayReciveEditing::Form f = PayReciveEditing::open(0, 0, id, 0, false);
        f.fundAccId = other;
        f.amount = "650.5";
        PayReciveEditing::save(f);
        QCOMPARE(totals(1), (QStringList{"0.0", "0.0"}));
        QCOMPARE(totals(other), (QStringList{"0.0", "650.5"}));
        QCOMPARE(Tables::getStringValue("pay_recive", "amount", id), QStringLiteral("650.5"));
        // One live withdrawal after the change of holder, so the old one was not left beside a new
        // one.
        QCOMPARE(live("withdrawal", id), qint64(1));
    }

    void aPaymentToNobodyStoresItsHolder()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        PayReciveEditing::Form f = newForm(-1, 0, "100");
        // Set when the form is opened, because the shop is the payer; replacing the payer
        // afterwards leaves it as it was.
        QVERIFY(f.pay);
        f.payer = p; // the shop replaced by a person
        QVERIFY(f.pay);
        // With the shop on neither side the holder is not shown, yet the form still carries holder
        // 1 and the save stores it.
        QVERIFY(!PayReciveEditing::showsHolder(f));
        const qint64 id = PayReciveEditing::save(f);
        QCOMPARE(Tables::getIntValue("pay_recive", "fund_acc_id", id), qint64(1));
        // The stored holder alone posts nothing; a movement needs the shop on one side.
        QCOMPARE(count("deposit") + count("withdrawal"), qint64(0));
    }

    void draftMode()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        // The true at the end opens a draft. The later open with the same flag reads its id as a
        // key of pay_recive_draft.
        PayReciveEditing::Form f = PayReciveEditing::open(p, -1, 0, 0, true);
        f.amount = "300";
        // Set to zero after the person was inserted, so that only the save itself is measured.
        acc.resetSyncStarts();
        const qint64 key = PayReciveEditing::save(f);
        // The key returned here belongs to the draft table, and the test expects it to be 1000 or
        // more.
        QVERIFY(key >= 1000);
        QCOMPARE(column(QStringLiteral("SELECT amount FROM pay_recive_draft WHERE pay_recive_draft_id = %1").arg(key)),
                 QStringList{"300.0"});
        QCOMPARE(count("pay_recive") + count("deposit"), qint64(0));
        QCOMPARE(acc.syncStarts(), 0);
        // The person must not be flagged either, since a draft does not count towards anyone's
        // sums.
        QCOMPARE(Tables::getIntValue("person", "must_update", p), qint64(0));

        PayReciveEditing::Form edit = PayReciveEditing::open(0, 0, key, 0, true);
        QCOMPARE(edit.payer, p);
        edit.amount = "350";
        PayReciveEditing::save(edit);
        QCOMPARE(column(QStringLiteral("SELECT amount FROM pay_recive_draft WHERE pay_recive_draft_id = %1").arg(key)),
                 QStringList{"350.0"});
        // Saving a draft again changes its row in place and still posts no deposit.
        QCOMPARE(count("deposit"), qint64(0));
    }

    void settleButton()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        PayReciveEditing::Form f = newForm(p, -1, "");
        // A positive balance is what the person owes the shop, so a receipt from that person can
        // settle it.
        QVERIFY(PayReciveEditing::offersSettle(f, 500));
        QCOMPARE(Test::tDouble(PayReciveEditing::settleText(f, 500)), 500.0);
        f.amount = "500";
        // The amount already equals the balance, so there is nothing left to offer.
        QVERIFY(!PayReciveEditing::offersSettle(f, 500));
        // The button writes the balance with every digit, so that the amount settles it exactly.
        f.amount = PayReciveEditing::settleText(f, 1234.567);
        QCOMPARE(Test::tDouble(f.amount), 1234.567);
        QVERIFY(!PayReciveEditing::offersSettle(f, 1234.567));
        QVERIFY(!PayReciveEditing::offersSettle(newForm(p, -1, ""), -500)); // the shop owes: not a receipt's
        // With a negative balance the shop owes the person, so only a payment from the shop can
        // settle it.
        QVERIFY(PayReciveEditing::offersSettle(newForm(-1, p, ""), -500));
        QVERIFY(PayReciveEditing::settleText(newForm(p, -1, ""), -500).isEmpty());
        // Without a person there is no one whose balance could be settled.
        QVERIFY(!PayReciveEditing::offersSettle(newForm(0, -1, ""), 500));
        // A balance of more digits than a double holds is settled by its exact text, either way.
        const QString nines(23, QLatin1Char('9'));
        // 23 nines are 1e23 - 1, while a double keeps only about 16 digits, so the number alone
        // could not give them back. The exact text is passed beside it and must come out
        // unchanged.
        QCOMPARE(PayReciveEditing::settleText(newForm(p, -1, ""), 1e23, nines), nines);
        // The minus only tells who owes; the amount to pay is written without it.
        QCOMPARE(PayReciveEditing::settleText(newForm(-1, p, ""), -1e23, QLatin1Char('-') + nines), nines);
        // The direction is still checked when an exact text is given: a payment by the shop cannot
        // settle what the person owes.
        QVERIFY(PayReciveEditing::settleText(newForm(-1, p, ""), 1e23, nines).isEmpty());
    }

    // A refused movement: no payment row, no moved picture, nothing to send.
    void aFailedSaveWritesNothing()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        // The payment is a receipt, so its save has to insert a deposit, and that insert is
        // refused.
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON deposit BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QString crop = G::imgDir() + QStringLiteral("crop_pay.jpg");
        {
            // The inner block closes the file before the save; an open file cannot be moved on
            // every platform. Its content does not matter, only where the file ends up.
            QFile file(crop);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("jpeg");
        }
        Img::TakenPicture picture{true, G::imgDir() + QStringLiteral("pay_recive_0.jpg"), crop};
        acc.resetSyncStarts();
        QVERIFY_THROWS_EXCEPTION(DbError, PayReciveEditing::save(newForm(p, -1, "100"), &picture));
        QCOMPARE(count("pay_recive"), qint64(0));
        // Looks at both ends: the cropped picture must still be in its place, and no file with the
        // payment's prefix may have appeared, which would catch a copy as well as a move.
        QVERIFY(QFile::exists(crop));
        QCOMPARE(QDir(G::imgDir()).entryList({"pay_recive_*"}).size(), 0);
        QCOMPARE(acc.syncStarts(), 0);
        // Empty texts and not 0.0: not even a recomputation of the holder's totals has stayed
        // behind.
        QCOMPARE(totals(1), (QStringList{"", ""}));
    }
};

// Runs on a QCoreApplication, without a GUI application, so nothing in these tests may need
// widgets or a screen.
QTEST_GUILESS_MAIN(TestPayReciveEditing)
#include "tst_pay_recive_editing.moc"
