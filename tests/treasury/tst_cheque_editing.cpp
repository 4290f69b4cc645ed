/*
 * Follows a cheque from the editor's form to its stored row, and from there to the money movement
 * made when it is passed. The editing tests open a ChequeEditing form, fill it, run check() and
 * then save(); the passing tests insert a cheque row directly and hand its id to ChequePassing.
 * Each test, and each data row of one, creates a TestAccount under a new user name, so counts and
 * totals are not mixed between runs. A side of -1 is the shop and 0 is nobody.
 */
#include "TestAccount.h"

#include "core/Formater.h"
#include "records/Cheque.h"
#include "records/Cheque_Draft.h"
#include "records/FundAcc.h"
#include "treasury/ChequeEditing.h"
#include "treasury/ChequePassing.h"

#include <QtTest>

using namespace testdb;

// The cheque editor's checks and writes, and the state moves of the cheque view, each one unit
// of work.
class TestChequeEditing : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counts across tests and data rows alike. It grows before use, so the first user is
    // cheque_edit_1 and no name comes twice.
    int serial = 0;
    QString nextUser() { return QStringLiteral("cheque_edit_%1").arg(++serial); }

    static qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }
    // A second account beside cash box 1, so that a test can tell a booking on the chosen account
    // from one on the cash box.
    static qint64 bank()
    {
        return DB::insert(FundAcc::TABLE, {{FundAcc::NAME, "ملت"}, {FundAcc::TYPE, qint64(FundAcc::TYPE_BANK)}}, true);
    }
    // Both leading ids are 0, which makes it a new cheque without an invoice. The amount is set as
    // raw text, so check() and save() have to parse it.
    static ChequeEditing::Form newForm(qint64 payer, qint64 receiver, const QString &amount)
    {
        ChequeEditing::Form f = ChequeEditing::open(0, 0, payer, receiver, false);
        f.amount = amount;
        return f;
    }
    // Writes the row without going through the form and its checks, so a test gets exactly the
    // cheque it needs, such as one of amount 0 or a paid one without an account.
    static qint64 cheque(qint64 payer, qint64 receiver, const QString &amount, qint64 account = 0, qint64 endorsee = 0)
    {
        return DB::insert(Cheque::TABLE,
                          {{Cheque::PAYER_ID, payer},
                           {Cheque::RECEIVER_ID, receiver},
                           {Cheque::AMOUNT, amount},
                           {Cheque::FUND_ACC_ID, account},
                           {Cheque::TRANSFER_TO_ID, endorsee},
                           {Cheque::IS_PASSED, qint64(Cheque::PENDING)}},
                          true);
    }
    static QVariantMap chequeRow(qint64 id) { return row("cheque", QStringLiteral("cheque_id = %1").arg(id)); }
    // Reads the totals kept on the account row itself, deposits first, then withdrawals. They are
    // compared as text, so 5000000 has to be expected as "5000000.0".
    static QStringList totals(qint64 fund)
    {
        const QVariantMap r = row(FundAcc::TABLE, QStringLiteral("fund_acc_id = %1").arg(fund));
        return {r.value("deposit").toString(), r.value("withdrawal").toString()};
    }

private slots:
    // The data function runs before checks() has created an account, so persons can only be given
    // as codes here; checks() turns 1 and 2 into real ids.
    void checks_data()
    {
        QTest::addColumn<qint64>("payer"); // 1: a person, 2: another one
        QTest::addColumn<qint64>("receiver");
        QTest::addColumn<qint64>("endorsee");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("asks");
        const QString nobody = QStringLiteral("شخص انتخاب نشده است.");
        const QString self = QStringLiteral("شخص واگذار شده نمی‌تواند خود شخص باشد.");
        const QString noAmount = QStringLiteral("مبلغ چک وارد نشده است.");
        QTest::newRow("received without payer") << qint64(0) << qint64(-1) << qint64(0) << "100" << nobody << false;
        QTest::newRow("paid to nobody") << qint64(-1) << qint64(0) << qint64(0) << "100" << nobody << false;
        QTest::newRow("endorsed to its payer") << qint64(1) << qint64(-1) << qint64(1) << "100" << self << false;
        // The endorsee is also the receiver, yet nothing is refused: on a cheque paid by the shop,
        // check() empties the endorsement, which checks() verifies at its end.
        QTest::newRow("paid keeps no endorsee") << qint64(-1) << qint64(1) << qint64(1) << "100"
                                                << "" << false;
        // Payer 0 is refused when the shop receives, but towards a person it only raises the
        // question askPayer.
        QTest::newRow("nobody to a person asks") << qint64(0) << qint64(1) << qint64(0) << "100"
                                                 << "" << true;
        // The whole part of 0.5 is 0, and the amount counts as not entered. 1.5 further down has a
        // whole part of 1 and passes.
        QTest::newRow("half a unit") << qint64(1) << qint64(-1) << qint64(0) << "0.5" << noAmount << false;
        // What the amount field refuses, with its message.
        QTest::newRow("negative") << qint64(1) << qint64(-1) << qint64(0) << "-20"
                                  << QStringLiteral("مبلغ چک نمی‌تواند منفی باشد.") << false;
        QTest::newRow("text") << qint64(1) << qint64(-1) << qint64(0) << "abc"
                              << QStringLiteral("مبلغ چک باید عدد باشد.") << false;
        QTest::newRow("one and a half") << qint64(1) << qint64(-1) << qint64(2) << "1.5"
                                        << "" << false;
        // Far above 9223372036854775807, the largest qint64. It has to pass, so the amount must
        // not be judged through an integer that would overflow.
        QTest::newRow("past the 64-bit range") << qint64(1) << qint64(-1) << qint64(0) << "99999999999999999999999"
                                               << "" << false;
    }
    void checks()
    {
        QFETCH(qint64, payer);
        QFETCH(qint64, receiver);
        QFETCH(qint64, endorsee);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        QFETCH(bool, asks);
        TestAccount acc(nextUser());
        const qint64 p1 = person("رضا");
        const qint64 p2 = person("مینا");
        // Only 1 and 2 are replaced by the new ids; -1 and 0 keep their meaning as shop and
        // nobody.
        const auto side = [&](qint64 v) { return v == 1 ? p1 : v == 2 ? p2 : v; };
        ChequeEditing::Form f = newForm(side(payer), side(receiver), amount);
        f.transferToId = side(endorsee);
        // Set for all rows, so that the last check has a date whose removal it can see.
        f.transferDate = "1403/01/01 - 10:00:00";
        const ChequeEditing::Check c = ChequeEditing::check(f);
        QCOMPARE(c.refusal, refusal);
        QCOMPARE(c.askPayer, asks);
        // check() works on the caller's form and not just on a copy. When the shop pays and
        // nothing is refused, the endorsee and its date must both be gone afterwards.
        if (f.payer == -1 && refusal.isEmpty())
            QVERIFY(f.transferToId == 0 && f.transferDate.isEmpty());
    }

    void newChequesAreStoredPending()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        const qint64 e = person("مینا");
        // Nobody pays a person: asked once, then saved with payer 0.
        ChequeEditing::Form between = newForm(0, p, "1.5");
        QVERIFY(ChequeEditing::check(between).askPayer);
        // Clearing the flag stands for the user's consent. The next check() must neither refuse
        // nor ask again, although the payer is still 0.
        between.askPayer = false;
        QVERIFY(ChequeEditing::check(between).refusal.isEmpty() && !ChequeEditing::check(between).askPayer);
        const qint64 b = ChequeEditing::save(between);
        QVariantMap r = chequeRow(b);
        QCOMPARE(r.value("payer_id").toLongLong(), 0);
        QCOMPARE(r.value("amount").toString(), QStringLiteral("1.5"));
        // There is no payer, so the cheque carries the name of its receiver.
        QCOMPARE(r.value("name").toString(), QStringLiteral("رضا"));
        QCOMPARE(r.value("is_passed").toLongLong(), 1);
        QCOMPARE(r.value("insert_by_user").toString(), acc.user);

        // The amount is typed in Persian digits. It has to be read as 5000 and stored as "5000.0".
        ChequeEditing::Form received = newForm(p, -1, "۵۰۰۰");
        received.transferToId = e;
        received.transferDate = "1403/02/01 - 09:00:00";
        received.dueDate = "1403/03/01";
        received.chequeNumber = "12345";
        QVERIFY(ChequeEditing::check(received).refusal.isEmpty());
        r = chequeRow(ChequeEditing::save(received));
        QCOMPARE(r.value("transfer_to_id").toLongLong(), e);
        QCOMPARE(r.value("transfer_date_time").toString(), QStringLiteral("1403/02/01 - 09:00:00"));
        QCOMPARE(r.value("amount").toString(), QStringLiteral("5000.0"));
        QCOMPARE(r.value("due_date").toString(), QStringLiteral("1403/03/01"));
        // Pending cheques book no money, whether between two persons or received and endorsed. The
        // sum is 0 only if both tables are empty.
        QCOMPARE(count("deposit") + count("withdrawal"), qint64(0));
    }

    void draftMode()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        // The last argument makes it a draft. Invoice 77 has no row in this database; the draft
        // only keeps the number.
        ChequeEditing::Form f = ChequeEditing::open(0, 77, p, -1, true);
        QVERIFY(!ChequeEditing::canPickPerson(f, true));
        f.amount = "300";
        // Creating the account and the person may have started a sync already, so the counter is
        // reset to measure the save alone.
        acc.resetSyncStarts();
        const qint64 key = ChequeEditing::save(f);
        // The draft must not touch the real table. The key returned by save() belongs to
        // cheque_draft, where the row has the same form as a real cheque: amount '300.0', state 1
        // and the user.
        QCOMPARE(count("cheque"), qint64(0));
        QCOMPARE(count("cheque_draft", QStringLiteral("cheque_draft_id = %1 AND buy_sell_id = 77 AND amount = '300.0' "
                                                      "AND is_passed = 1 AND insert_by_user = '%2'")
                                           .arg(key)
                                           .arg(acc.user)),
                 qint64(1));
        QCOMPARE(acc.syncStarts(), 0);
        // The working copy opens again by its key.
        const ChequeEditing::Form again = ChequeEditing::open(key, 0, -1, -1, true);
        // open() was given -1 for both sides, so payer p can only have come from the stored draft.
        QCOMPARE(again.payer, p);
        QCOMPARE(again.receiver, qint64(-1));
    }

    void changes()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        const qint64 invoice = DB::insert("buy_sell", {{"buyer_id", p}, {"seller_id", qint64(-1)}}, true);
        // must_update serves as a probe: it stays 1 as long as nobody recomputes the invoice and
        // reads 0 once that has happened.
        DB::db().exec(QStringLiteral("UPDATE buy_sell SET must_update = 1 WHERE buy_sell_id = %1").arg(invoice));
        // A new cheque of an invoice leaves the invoice alone.
        ChequeEditing::Form f = newForm(p, -1, "100");
        f.buySellId = invoice;
        const qint64 id = ChequeEditing::save(f);
        QCOMPARE(row("buy_sell", QStringLiteral("buy_sell_id = %1").arg(invoice)).value("must_update").toLongLong(), 1);

        // Changing the amount by SQL leaves the invoice alone and gives the cheque decimals to be
        // kept through the next save.
        DB::db().exec(QStringLiteral("UPDATE cheque SET amount = '1234.567' WHERE cheque_id = %1").arg(id));
        ChequeEditing::Form opened = ChequeEditing::open(id, 0, -1, -1, false);
        QCOMPARE(opened.payer, p);
        // The form holds the formatted text of the amount, not the stored one, so the save below
        // must not simply write back what the form shows.
        QCOMPARE(opened.amount, Formater::formater(1234.567));
        QVERIFY(!ChequeEditing::canPickPerson(opened, true) && !ChequeEditing::canPickPerson(opened, false));
        opened.info = "یادداشت";
        // Only the note was edited, so 1234.567 has to survive. Unlike the first save of a new
        // cheque, saving an existing one brings the invoice's must_update to 0.
        ChequeEditing::save(opened);
        QCOMPARE(chequeRow(id).value("amount").toString(), QStringLiteral("1234.567"));
        QCOMPARE(chequeRow(id).value("info").toString(), QStringLiteral("یادداشت"));
        // Its amount changed: the invoice is recomputed.
        QCOMPARE(row("buy_sell", QStringLiteral("buy_sell_id = %1").arg(invoice)).value("must_update").toLongLong(), 0);

        // The same form is used again after a save. A real change of amount is written in the
        // stored format, 2000 as "2000.0", and the cheque stays pending.
        opened.amount = "2000";
        ChequeEditing::save(opened);
        QCOMPARE(chequeRow(id).value("amount").toString(), QStringLiteral("2000.0"));
        QCOMPARE(chequeRow(id).value("is_passed").toLongLong(), 1);

        // Passed meanwhile (in another window): the open form is refused and writes nothing.
        ChequePassing::setState(id, Cheque::PASSED);
        opened.amount = "3000";
        // The form was opened while the cheque was pending, so the refusal has to come from the
        // state now stored and not from the form.
        QCOMPARE(ChequeEditing::check(opened).refusal, ChequeEditing::passedNoEdit());
        // save() refuses by itself, so a caller that skipped check() cannot overwrite a passed
        // cheque either.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ChequeEditing::save(opened));
        QCOMPARE(chequeRow(id).value("amount").toString(), QStringLiteral("2000.0"));
    }

    void passing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("movement"); // "" none
        QTest::addColumn<bool>("onBank"); // else cash box 1
        QTest::newRow("received") << "received" << int(ChequePassing::Route::Deposit) << "deposit" << false;
        QTest::newRow("endorsed") << "endorsed" << int(ChequePassing::Route::StateOnly) << "" << false;
        QTest::newRow("between persons") << "between" << int(ChequePassing::Route::StateOnly) << "" << false;
        QTest::newRow("paid") << "paid" << int(ChequePassing::Route::Withdrawal) << "withdrawal" << true;
        // The cheque names no account, so the caller has to supply one; passing() hands over the
        // bank as holder.
        QTest::newRow("paid without account")
            << "paidNoAccount" << int(ChequePassing::Route::AskAccount) << "withdrawal" << true;
        // The route follows from the sides and not from the amount, so a cheque of 0 still goes
        // the deposit way but books no movement.
        QTest::newRow("received of 0") << "zero" << int(ChequePassing::Route::Deposit) << "" << false;
    }
    void passing()
    {
        QFETCH(QString, kind);
        QFETCH(int, route);
        QFETCH(QString, movement);
        QFETCH(bool, onBank);
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        const qint64 other = person("مینا");
        const qint64 b = bank();
        qint64 id = 0;
        // The account handed to pass(). For "paid" it stays 1 while the cheque names the bank, and
        // the booking is expected on the bank: the cheque's own account wins over the one handed
        // in.
        qint64 holder = 1;
        // The person booked on the movement is p in both directions, as payer of a received cheque
        // and as receiver of a paid one.
        qint64 side = p;
        if (kind == "received" || kind == "zero")
            id = cheque(p, -1, kind == "zero" ? "0" : "5000000");
        else if (kind == "endorsed")
            id = cheque(p, -1, "5000000", 0, other);
        else if (kind == "between")
            id = cheque(p, other, "5000000");
        else if (kind == "paid")
            id = cheque(-1, p, "5000000", b);
        else
            id = cheque(-1, p, "5000000"), holder = b;
        // The route is taken from the cheque as it was before pass() changes its state.
        const Cheque_i c = Cheque::getInstance(id);
        QCOMPARE(int(ChequePassing::route(c)), route);

        const qint64 made = ChequePassing::pass(id, holder);
        QCOMPARE(Cheque::pass_state(id), qint64(Cheque::PASSED));
        // Each kind ends as passed, but only a booked one adds a single row. Without a movement
        // pass() returns 0.
        QCOMPARE(count("deposit") + count("withdrawal"), qint64(movement.isEmpty() ? 0 : 1));
        if (movement.isEmpty()) {
            QCOMPARE(made, qint64(0));
            return;
        }
        // movement names both the table and its key column, "deposit" giving deposit_id. The new
        // row takes the cheque's own id while that is free; aMovementIdAlreadyTakenIsNotReused()
        // covers the other case.
        const QVariantMap m = row(movement, QStringLiteral("cheque_id = %1").arg(id));
        QCOMPARE(m.value(movement + "_id").toLongLong(), id);
        QCOMPARE(made, id);
        QCOMPARE(m.value("person_id").toLongLong(), side);
        QCOMPARE(m.value("price").toString(), QStringLiteral("5000000.0"));
        const qint64 fund = onBank ? b : 1;
        QCOMPARE(m.value("fund_acc_id").toLongLong(), fund);
        // Only one of the two totals may move: deposits for a received cheque, withdrawals for a
        // paid one.
        const QStringList expected =
            movement == "deposit" ? QStringList{"5000000.0", "0.0"} : QStringList{"0.0", "5000000.0"};
        QCOMPARE(totals(fund), expected);
        // The account picked for a paid cheque stays on it.
        QCOMPARE(chequeRow(id).value("fund_acc_id").toLongLong(), movement == "withdrawal" ? b : 0);
    }

    void aMovementIdAlreadyTakenIsNotReused()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        const qint64 id = cheque(p, -1, "700");
        // Occupies the id that the new deposit would take. The row is inserted directly, so its 5
        // is not in the account's totals, which is why 700.0 and not 705.0 is expected below.
        DB::insert("deposit", {{"deposit_id", id}, {"fund_acc_id", qint64(1)}, {"price", "5"}}, true);
        const qint64 made = ChequePassing::pass(id, 1);
        // Another id is chosen, so the link back to the cheque rests on the cheque_id column
        // alone.
        QVERIFY(made > 0 && made != id);
        QCOMPARE(count("deposit", QStringLiteral("deposit_id = %1").arg(id)), qint64(1));
        QCOMPARE(row("deposit", QStringLiteral("deposit_id = %1").arg(made)).value("cheque_id").toLongLong(), id);
        QCOMPARE(totals(1).first(), QStringLiteral("700.0")); // the totals move by the new deposit only
        // A passed cheque keeps its state (a view opened before it was passed may still offer the
        // change), and passing it again makes no second deposit.
        QVERIFY(!ChequePassing::setState(id, Cheque::NOT_PASSED));
        QCOMPARE(Cheque::pass_state(id), qint64(Cheque::PASSED));
        QCOMPARE(ChequePassing::pass(id, 1), qint64(0));
        // The planted deposit and the one from the first pass; the second pass added none.
        QCOMPARE(count("deposit"), qint64(2));
    }

    void aRefusedMovementLeavesTheChequeAsItWas()
    {
        TestAccount acc(nextUser());
        const qint64 p = person("رضا");
        const qint64 id = cheque(p, -1, "900");
        // Moves the cheque away from pending first. If a failed pass reset it to pending instead
        // of restoring it, the check below would notice.
        ChequePassing::setState(id, Cheque::NOT_PASSED);
        // Brings the account's totals up to date before they are noted, so a later difference
        // could only come from the failed pass.
        FundAcc::update(1);
        const QStringList before = totals(1);
        DB::db().exec("CREATE TRIGGER refuse BEFORE INSERT ON deposit BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The database error reaches the caller, and state, totals and deposits are all as before:
        // the whole pass is undone, not just the refused insert.
        QVERIFY_THROWS_EXCEPTION(DbError, ChequePassing::pass(id, 1));
        QCOMPARE(Cheque::pass_state(id), qint64(Cheque::NOT_PASSED));
        QCOMPARE(totals(1), before);
        QCOMPARE(count("deposit"), qint64(0));
    }
};

// No widget is used, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestChequeEditing)
#include "tst_cheque_editing.moc"
