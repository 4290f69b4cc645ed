/*
 * Checks that the six cached sums of a person follow the stored documents, whether one person is
 * updated, all rows, only the flagged rows, or everything through the recompute worker. The tests
 * build rows under a new TestAccount with the helpers of PersonDocs.h, run an update and compare
 * the stored text, so a lost digit or a changed format fails as well. Invoices and returns get
 * their amounts from their own lines, so they must be recomputed before the person who sums them.
 * The balance is read from those sums together with the cheques, so a test updates the person
 * before it reads a balance that depends on documents.
 */
#include "PersonDocs.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/Test.h"
#include "lists/SelectKinds.h"
#include "db/Recompute.h"
#include "person/Person.h"
#include "person/PersonList.h"
#include "person/PersonSelectKinds.h"
#include "person/PersonView.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"

#include <QtTest>

using namespace testdb;
using namespace persontest;

// Qt Test runs the private slots on one object, and a slot with a matching _data slot runs once
// per row. So env is set up once for the whole run, while each test call opens an account of its
// own.
class TestPersonSums : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Grows for as long as the object lives, across slots and data rows alike, so the names run
    // sums_1, sums_2 and so on, and no call finds the rows of an earlier one.
    int serial = 0;
    QString nextUser() { return QStringLiteral("sums_%1").arg(++serial); }

private slots:
    void sumsFollowTheRoles_data();
    void sumsFollowTheRoles();
    void shopAndNobodyWriteNothing();
    void noDocumentsChangesOnlyWhenASumWasNotZero();
    void deepUpdateUsesTheRecomputedInvoiceAndReturn();
    void idWithoutRowWritesNothing();
    void sumsAreExactAndWrittenUnstamped();
    void invoiceTotal_data();
    void invoiceTotal();
    void returnTotal();
    void shortFiguresPastTwoTo53();
    void balanceCountsCheques();
    void longSums_data();
    void longSums();
    void nameByDebit();
    void workerRecomputesInvoicesBeforePersons();
    void updateAllOverEveryKindOfDocument();
    void mustUpdateSumsTheTotalsItStores();
};

// Each row: one document naming person P in one role; exactly one of the six sums gets 100.
void TestPersonSums::sumsFollowTheRoles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("first"); // buyer or payer: 1 = P, otherwise the id itself
    QTest::addColumn<int>("second"); // seller or receiver
    QTest::addColumn<int>("removedFlag");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("expectedSum"); // index into sell, buy, pay, receive, back_from_sell, back_from_buy; -1 none

    // The sums are named from the shop's side (-1): P as buyer fills sell at index 0, and P as
    // seller fills buy at index 1.
    QTest::newRow("sale") << "invoice" << 1 << -1 << 0 << 0 << 0;
    QTest::newRow("purchase") << "invoice" << -1 << 1 << 0 << 0 << 1;
    // The other side need not be the shop: with 77 as seller the 100 still lands in P's sell.
    QTest::newRow("sale to P by another person") << "invoice" << 1 << 77 << 0 << 0 << 0;
    // Money that P pays is received by the shop, so it goes to index 3 (receive). Money paid to P
    // goes to index 2 (pay).
    QTest::newRow("P pays") << "payment" << 1 << -1 << 0 << 0 << 3;
    QTest::newRow("P is paid") << "payment" << -1 << 1 << 0 << 0 << 2;
    // A return keeps the roles of the deal it undoes: P first is the buyer giving goods back,
    // which fills back_from_sell at index 4.
    QTest::newRow("P returns a sale") << "return" << 1 << -1 << 0 << 0 << 4;
    QTest::newRow("P takes back a purchase") << "return" << -1 << 1 << 0 << 0 << 5;
    // With -1 the test expects update to answer false and all six sums to stay 0.0. The same holds
    // for a document whose year differs from the account's.
    QTest::newRow("removed invoice") << "invoice" << 1 << -1 << 1 << 0 << -1;
    QTest::newRow("invoice of another year") << "invoice" << 1 << -1 << 0 << 1 << -1;
    QTest::newRow("payment of another year") << "payment" << 1 << -1 << 0 << 1 << -1;
}

void TestPersonSums::sumsFollowTheRoles()
{
    QFETCH(QString, kind);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, removedFlag);
    QFETCH(int, year);
    QFETCH(int, expectedSum);
    TestAccount acc(nextUser());
    const qint64 p = person();
    // The rows are written before P exists, so they carry 1 as a placeholder that is swapped here
    // for the real id. Another party must therefore not be written as 1 in the table.
    const auto side = [p](int v) { return v == 1 ? p : qint64(v); };
    const KeyValues extra{{"remove", qint64(removedFlag)}, {"year", qint64(year)}};
    if (kind == "invoice")
        invoice(side(first), side(second), "100", extra);
    else if (kind == "payment")
        payment(side(first), side(second), "100", extra);
    else
        giveBack(side(first), side(second), "100", extra);

    // The false keeps the stored document amounts. These documents have no lines to make 100 from,
    // so a recompute from lines would spoil the figure under test.
    QCOMPARE(Person::update(p, false), expectedSum >= 0);
    QStringList expected(6, QStringLiteral("0.0"));
    if (expectedSum >= 0)
        expected[expectedSum] = QStringLiteral("100.0");
    // All six are compared, so an amount that reaches a second sum as well fails too.
    QCOMPARE(sums(p), expected);
}

void TestPersonSums::shopAndNobodyWriteNothing()
{
    TestAccount acc(nextUser());
    // A stray row with the id 0 (or -1) must not be touched.
    const qint64 zero = person("x", {{"person_id", qint64(0)}, {"sell", "7.0"}, {"must_update", qint64(1)}});
    const qint64 shop = person("y", {{"person_id", qint64(-1)}, {"sell", "8.0"}, {"must_update", qint64(1)}});
    // The rows must really have kept the ids 0 and -1. Had the insert given out other ids, the
    // checks below would look at the wrong rows.
    QCOMPARE(zero, qint64(0));
    QCOMPARE(shop, qint64(-1));
    // These give both ids something to sum, so an update that went ahead would replace the 7.0 and
    // the 8.0.
    invoice(0, -1, "50");
    invoice(-1, -1, "60");
    QVERIFY(!Person::update(0));
    QVERIFY(!Person::update(-1));
    QCOMPARE(row("person", "person_id = 0").value("sell").toString(), QStringLiteral("7.0"));
    QCOMPARE(row("person", "person_id = -1").value("sell").toString(), QStringLiteral("8.0"));
    // The flag also stays set, which shows that update turns back before it writes anything to the
    // row.
    QCOMPARE(row("person", "person_id = 0").value("must_update").toInt(), 1);

    // The future must be finished as soon as it is returned. The shop's id gets its answer, false,
    // without waiting for work on a thread.
    QVERIFY(Person::update_by_thread(-1).isFinished());
    QCOMPARE(Person::update_by_thread(-1).result(), false);
}

void TestPersonSums::noDocumentsChangesOnlyWhenASumWasNotZero()
{
    TestAccount acc(nextUser());
    const qint64 fresh = person("fresh");
    // No document backs the 12.0, so the recompute must bring it down to 0.0.
    const qint64 stale = person("stale", {{"back_from_buy", "12.0"}, {"must_update", qint64(1)}});
    QVERIFY(!Person::update(fresh));
    // True although no document was found: a sum that was not zero has been reset. For the fresh
    // person there is nothing to reset, so the answer is false.
    QVERIFY(Person::update(stale));
    QCOMPARE(sums(fresh), QStringList(6, "0.0"));
    QCOMPARE(sums(stale), QStringList(6, "0.0"));
    QCOMPARE(Tables::getIntValue("person", "must_update", stale), qint64(0));
    // The second run finds zeros and no documents, so it reports no change.
    QVERIFY(!Person::update(stale));
}

void TestPersonSums::deepUpdateUsesTheRecomputedInvoiceAndReturn()
{
    TestAccount acc(nextUser());
    const qint64 p = person();
    const qint64 inv = invoice(p, -1, "999"); // stale: its lines make 2 × 300
    line("buy_sell_id", inv, "2", "0", "300");
    const qint64 back = giveBack(p, -1, "555"); // stale: its line makes 1 × 40
    line("back_buy_sell_id", back, "1", "", "40");

    // The shallow form adds up the amounts as they are stored. The invoice's text stays "999"
    // without a decimal part, which shows that the document was not rewritten.
    Person::update(p, false);
    QCOMPARE(text("person", "sell", p), QStringLiteral("999.0"));
    QCOMPARE(text("person", "back_from_sell", p), QStringLiteral("555.0"));
    QCOMPARE(text("buy_sell", "amount", inv), QStringLiteral("999"));

    // The default form first recomputes each document from its lines and then sums the result: 2 ×
    // 300 gives 600.0 and 1 × 40 gives 40.0, in the documents and in the person alike.
    QVERIFY(Person::update(p));
    QCOMPARE(text("person", "sell", p), QStringLiteral("600.0"));
    QCOMPARE(text("person", "back_from_sell", p), QStringLiteral("40.0"));
    QCOMPARE(text("buy_sell", "amount", inv), QStringLiteral("600.0"));
    QCOMPARE(text("back_buy_sell", "amount", back), QStringLiteral("40.0"));
}

void TestPersonSums::idWithoutRowWritesNothing()
{
    TestAccount acc(nextUser());
    const qint64 before = count("person");
    QVERIFY(!Person::update(424242));
    invoice(424242, -1, "10");
    // True comes from the invoice found for the id, not from a row written. The count below shows
    // that no person is created to hold the sum.
    QVERIFY(Person::update(424242, false));
    QCOMPARE(count("person"), before);
}

void TestPersonSums::sumsAreExactAndWrittenUnstamped()
{
    TestAccount acc(nextUser());
    const qint64 p = person("p", {{"update_time_milli", "5"}, {"update_by_user", "someone"}});
    // Set after the insert, so the test knows the value that the update has to leave alone.
    DB::update("person", {{"send_to_server", qint64(1)}}, {{"person_id", p}}, false);
    // In doubles 0.1 + 0.2 gives 0.30000000000000004. The expected "0.3" holds only if the sum is
    // taken in decimal digits.
    invoice(p, -1, "0.1");
    invoice(p, -1, "0.2");
    payment(-1, p, "۱۲"); // Persian digits, as typed
    // The rows made above may have asked for a sync themselves, so the counter is cleared to
    // measure the update alone.
    acc.resetSyncStarts();
    QVERIFY(Person::update(p, false));
    QCOMPARE(text("person", "sell", p), QStringLiteral("0.3"));
    QCOMPARE(text("person", "pay", p), QStringLiteral("12.0"));
    const QVariantMap r = row("person", QStringLiteral("person_id = %1").arg(p));
    // A cached sum is derived data: writing it must not make the row look edited, so the time and
    // the user stay as they were and no sync starts.
    QCOMPARE(r.value("update_time_milli").toString(), QStringLiteral("5"));
    QCOMPARE(r.value("update_by_user").toString(), QStringLiteral("someone"));
    QCOMPARE(r.value("send_to_server").toInt(), 1);
    QCOMPARE(acc.syncStarts(), 0);
}

void TestPersonSums::invoiceTotal_data()
{
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("offPercent");
    QTest::addColumn<QString>("amount");
    // The lines make 2 × 1000 + 1 × 500 = 2500, and 10 percent off leaves 2250.
    QTest::newRow("percentage") << ""
                                << "10"
                                << "2250.0";
    QTest::newRow("fixed discount") << "300"
                                    << "0"
                                    << "2200.0";
    // The fixed 300 is ignored once a percentage is given. Taking both would leave 1950 or 1980,
    // depending on the order.
    QTest::newRow("both: the percentage counts") << "300"
                                                 << "10"
                                                 << "2250.0";
    QTest::newRow("none") << ""
                          << ""
                          << "2500.0";
}

void TestPersonSums::invoiceTotal()
{
    QFETCH(QString, off);
    QFETCH(QString, offPercent);
    QFETCH(QString, amount);
    TestAccount acc(nextUser());
    const qint64 inv = invoice(5, -1, "0", {{"off", off}, {"off_percent", offPercent}, {"must_update", qint64(1)}});
    // A line may hold its quantity in either of the two fields. These two lines use one each, so
    // both have to be read.
    line("buy_sell_id", inv, "", "2", "1000");
    line("buy_sell_id", inv, "1", "", "500");
    // Would add 9000 if removed lines were counted.
    line("buy_sell_id", inv, "9", "", "1000", {{"remove", qint64(1)}});
    payment(5, -1, "100", {{"buy_sell_id", inv}});
    payment(5, -1, "50", {{"buy_sell_id", inv}, {"year", qint64(1)}}); // counted: it is the invoice's
    payment(5, -1, "70", {{"buy_sell_id", inv}, {"remove", qint64(1)}});
    acc.resetSyncStarts();
    // The total is returned as a number and also stored as text, so both are checked against the
    // same expected value.
    QCOMPARE(Buy_Sell::update(inv), Test::tDouble(amount));
    QCOMPARE(text("buy_sell", "amount", inv), amount);
    // 100 + 50. The removed 70 stays out, while the payment of another year counts here although a
    // person's own sums leave such a payment out.
    QCOMPARE(text("buy_sell", "pay", inv), QStringLiteral("150.0"));
    QCOMPARE(Tables::getIntValue("buy_sell", "must_update", inv), qint64(0));
    QCOMPARE(Tables::getIntValue("buy_sell", "send_to_server", inv), qint64(1));
    QCOMPARE(acc.syncStarts(), 0);
}

void TestPersonSums::returnTotal()
{
    TestAccount acc(nextUser());
    // A return without lines is worth nothing, so the stale 300 must become 0.0 rather than be
    // kept.
    const qint64 empty = giveBack(5, -1, "300", {{"must_update", qint64(1)}});
    BackBuySell::update(empty);
    QCOMPARE(text("back_buy_sell", "amount", empty), QStringLiteral("0.0"));
    QCOMPARE(Tables::getIntValue("back_buy_sell", "must_update", empty), qint64(0));

    const qint64 back = giveBack(5, -1, "0");
    line("back_buy_sell_id", back, "2", "", "1500");
    line("back_buy_sell_id", back, "", "1", "2000");
    line("back_buy_sell_id", back, "3", "", "abc"); // a fee that does not parse counts 0
    // 2 × 1500 + 1 × 2000 + 0 = 5000: the unreadable fee drops out and the other lines still
    // count.
    BackBuySell::update(back);
    QCOMPARE(text("back_buy_sell", "amount", back), QStringLiteral("5000.0"));
}

// A line of short figures whose product passes 2^53 is stored exactly, in the invoice's and the
// return's amount alike; below it the double's text stays as it has always been written.
void TestPersonSums::shortFiguresPastTwoTo53()
{
    TestAccount acc(nextUser());
    const qint64 inv = invoice(5, -1, "0");
    // The product 99999999999999000 lies above 2^53 (9007199254740992), where a double holds only
    // multiples of 16, and this is not one of them. Both factors are short, so looking at their
    // length alone would not reveal the need for exact digits.
    line("buy_sell_id", inv, "", "1000", "99999999999999");
    Buy_Sell::update(inv);
    QCOMPARE(text("buy_sell", "amount", inv), QStringLiteral("99999999999999000.0"));
    const qint64 back = giveBack(5, -1, "0");
    line("back_buy_sell_id", back, "1000", "", "99999999999999");
    // Adds a fraction to the long whole number, so the digits after the point must survive the
    // addition too.
    line("back_buy_sell_id", back, "1", "", "0.5");
    BackBuySell::update(back);
    QCOMPARE(text("back_buy_sell", "amount", back), QStringLiteral("99999999999999000.5"));
    const qint64 small = invoice(5, -1, "0");
    // Multiplied as doubles this is 0.30000000000000004, yet the stored text must be the short
    // 0.3.
    line("buy_sell_id", small, "", "3", "0.1");
    Buy_Sell::update(small);
    QCOMPARE(text("buy_sell", "amount", small), QStringLiteral("0.3"));
}

void TestPersonSums::balanceCountsCheques()
{
    TestAccount acc(nextUser());
    const qint64 a = person("a");
    const qint64 b = person("b");
    invoice(a, -1, "1000");
    payment(a, -1, "300");
    // The invoice and the payment reach the balance through the cached sums, so the update must
    // come first: sell 1000 - receive 300 = 700.
    Person::update(a, false);
    QCOMPARE(Person::getDebitOnly(a), 700.0);

    // No update follows this or the later cheques and the balance still moves, so cheques are read
    // at the time of the call: 700 - 200 = 500.
    cheque(a, -1, "200"); // pending cheque from A: counts at once
    QCOMPARE(Person::getDebitOnly(a), 500.0);
    cheque(a, -1, "50", 0, 3); // not passed: counts nowhere
    // A cheque from the shop works the other way round and raises the balance: 500 + 80 = 580.
    cheque(-1, a, "80", 0, 2); // passed cheque the shop gave A
    QCOMPARE(Person::getDebitOnly(a), 580.0);

    // Received from A and passed on to B: lowers A, raises B.
    cheque(a, -1, "40", b);
    // 580 - 40 = 540 for A, while B, who has no documents at all, stands at 40 from the endorsed
    // cheque alone.
    QCOMPARE(Person::getDebitOnly(a), 540.0);
    QCOMPARE(Person::getDebitOnly(b), 40.0);
    QCOMPARE(Cheque::getPassedChequeSum(b), 40.0);

    // Neither nobody nor the shop has a balance, so both ids give 0.
    QCOMPARE(Person::getDebitOnly(0), 0.0);
    QCOMPARE(Person::getDebitOnly(-1), 0.0);

    // One entry for each person a cheque names, with repeats kept: the four cheques each name A,
    // the one that was not passed included, and the endorsed one adds B. A caller that wants
    // distinct persons has to remove the repeats.
    const QList<qint64> ids = Cheque::personByCheques();
    QCOMPARE(ids, (QList<qint64>{a, a, a, a, b}));
}

// Documents stored with more digits than a double holds: the cached sums keep every digit, and
// so do the balance of the person's view and of the persons list, the list's total and the
// balance line of the person picker.
void TestPersonSums::longSums_data()
{
    QTest::addColumn<QStringList>("sales");
    QTest::addColumn<QStringList>("receipts");
    QTest::addColumn<QString>("cheque"); // given by the person to the shop
    QTest::addColumn<QString>("sell"); // the stored sum
    QTest::addColumn<QString>("balance"); // as shown
    // The sum is 10^23 + 1. A double keeps about 16 digits, so the final 1 would be lost.
    QTest::newRow("23 nines and 2") << QStringList{"99999999999999999999999.0", "2.0"} << QStringList{} << ""
                                    << "100000000000000000000001.0"
                                    << "100,000,000,000,000,000,000,001";
    // 1000 - (10^23 - 1) gives a long negative balance, so the sign and the grouping are checked
    // together with the digits.
    QTest::newRow("a long receipt") << QStringList{"1000.0"} << QStringList{"99999999999999999999999.0"} << ""
                                    << "1000.0"
                                    << "-99,999,999,999,999,999,998,999";
    // The cheque is smaller than the sale by 1. As doubles the two are equal and the balance would
    // show 0.
    QTest::newRow("a long cheque") << QStringList{"99999999999999999999999.0"} << QStringList{}
                                   << "99999999999999999999998.0"
                                   << "99999999999999999999999.0"
                                   << "1";
    // Each short, their sum past 2^53: a double would hold 10999999999999988.
    QTest::newRow("short ones past 2^53") << QStringList(11, "999999999999999.0") << QStringList{} << ""
                                          << "10999999999999989.0"
                                          << "10,999,999,999,999,989";
    // Ordinary figures take the same path: 0.3 - 12 = -11.7.
    QTest::newRow("short ones") << QStringList{"0.1", "0.2"} << QStringList{"12"} << ""
                                << "0.3"
                                << "-11.7";
}

void TestPersonSums::longSums()
{
    QFETCH(QStringList, sales);
    QFETCH(QStringList, receipts);
    QFETCH(QString, cheque);
    QFETCH(QString, balance);
    TestAccount acc(nextUser());
    const qint64 p = person();
    for (const QString &a : sales)
        invoice(p, -1, a);
    for (const QString &a : receipts)
        payment(p, -1, a);
    // An empty string means that the row has no cheque. The local variable hides the helper of the
    // same name, which is why the call names its namespace.
    if (!cheque.isEmpty())
        persontest::cheque(p, -1, cheque);
    QVERIFY(Person::update(p, false));
    QTEST(text("person", "sell", p), "sell");

    const AmountTotal viewed = PersonView::balanceTotal(Person::getInstance(p), PersonView::chequeTotals(p));
    // The double alone cannot carry these digits, so the text form of the total goes to the
    // formatter with it. The same pair is passed for the list, the list's total and the debit
    // below.
    QCOMPARE(Formater::amount(viewed.value(), viewed.longText()), balance);

    const PersonList::Loaded loaded = PersonList::load(7, false);
    QList<Person_i> listed;
    for (const Person_i &one : loaded.all)
        if (one.person_id == p)
            listed << one;
    // QCOMPARE leaves the test when it fails, so listed[0] is read only if the person was found
    // exactly once.
    QCOMPARE(listed.size(), 1);
    QCOMPARE(Formater::amount(listed[0].balance, listed[0].LONG_AMOUNTS.text(Person_i::BALANCE_TEXT)), balance);
    // Over a single person the total has to equal that person's balance, so one expected text
    // serves both.
    const AmountTotal total = PersonList::exactTotal(listed);
    QCOMPARE(Formater::amount(total.value(), total.longText()), balance);

    // The kinds must be installed before the lookup, and the check on kind must pass before it is
    // dereferenced below.
    PersonSelectKinds::install();
    const std::optional<SelectKinds::Kind> kind = SelectKinds::find(QStringLiteral("person"));
    QVERIFY(kind);
    QStringList details;
    for (const SelectKinds::Row &row : PersonSelectKinds::loadPersons({{}, 0, acc.user, {}}).rows)
        if (row.id == p)
            details << SelectKinds::detailText(*kind, row);
    QCOMPARE(details.size(), 1);
    // A credit is shown without its sign, after its own word.
    const QString shown = balance.startsWith(u'-') ? balance.mid(1) : balance;
    QVERIFY2(details[0].contains(Test::bold(shown)), qPrintable(details[0]));

    // The balance of the sale form's person box, the messages and the printed invoice.
    const PersonBalance::Amount debit = Person::getDebit(p);
    QCOMPARE(Formater::amount(debit.value, debit.longText), balance);
    QCOMPARE(Person::getDebitOnly(p), debit.value);
    QCOMPARE(Formater::amount(Person::getDebitTotal(p).value(), Person::getDebitTotal(p).longText()), balance);
    // The sign picks the word: a negative balance such as -11.7 is written with طلب and the digits
    // 11.7, anything else with مانده.
    const QString word = balance.startsWith(u'-') ? QStringLiteral(" (طلب: ") : QStringLiteral(" (مانده: ");
    QCOMPARE(Person::getNameByDebit(p),
             Test::bold(Person::getName(p)) + Test::small(word + shown + u' ' + G::currency() + u')'));
}

void TestPersonSums::nameByDebit()
{
    TestAccount acc(nextUser());
    // The name is kept in Login, outside the account object, so it is emptied again at the end of
    // the test.
    Login::setStoreName(QStringLiteral("فروشگاه"));
    const qint64 even = person("زهرا");
    const qint64 owed = person("رضا");
    // The 100 paid to the person counts up and the 350 received from them counts down: 100 - 350 =
    // -250.
    payment(-1, owed, "100");
    payment(owed, -1, "350");
    Person::update(owed, false);
    QCOMPARE(Person::getDebitOnly(owed), -250.0);

    // Nobody gives an empty text, and the shop gives its bold name with no balance after it.
    QCOMPARE(Person::getNameByDebit(0), QString());
    QCOMPARE(Person::getNameByDebit(-1), Test::bold(QStringLiteral("فروشگاه")));
    const QString cur = QLatin1Char(' ') + G::currency() + QLatin1Char(')');
    // A balance of zero is still written out, with the word used for positive balances.
    QCOMPARE(Person::getNameByDebit(even), Test::bold("زهرا") + Test::small(" (مانده: " + Formater::formater(0) + cur));
    const QString owedText = Person::getNameByDebit(owed);
    QCOMPARE(owedText, Test::bold("رضا") + Test::small(" (طلب: " + Formater::formater(250) + cur));
    QVERIFY(!owedText.contains(QLatin1Char('-')));
    Login::setStoreName({});
}

void TestPersonSums::workerRecomputesInvoicesBeforePersons()
{
    TestAccount acc(nextUser());
    // The worker runs the routine installed for each table, so all three must be in place before
    // it starts. They are cleared at the end because they would otherwise outlive this test.
    Buy_Sell::installRecompute();
    BackBuySell::installRecompute();
    Person::installRecompute();
    const qint64 p = person();
    const qint64 inv = invoice(p, -1, "1", {{"must_update", qint64(1)}});
    line("buy_sell_id", inv, "3", "", "10");
    const qint64 back = giveBack(-1, p, "1", {{"must_update", qint64(1)}});
    line("back_buy_sell_id", back, "", "1", "4");
    Tables::mustUpdate("person", p);

    // Waiting is needed because the pass runs apart from the test. Had the person been summed
    // first, the stale amounts would have given 1.0 twice instead of 30.0 and 4.0.
    Recompute::start(Recompute::Mode::Flagged, acc.user, 0).waitForFinished();
    QCOMPARE(text("buy_sell", "amount", inv), QStringLiteral("30.0"));
    QCOMPARE(sums(p), (QStringList{"30.0", "0.0", "0.0", "0.0", "0.0", "4.0"}));
    QCOMPARE(Tables::getIntValue("person", "must_update", p), qint64(0));

    // All rows: a changed line reaches the person without any flag.
    line("buy_sell_id", inv, "1", "", "5");
    Recompute::start(Recompute::Mode::All, acc.user, 0).waitForFinished();
    // 3 × 10 from the first line and 1 × 5 from the new one make 35.
    QCOMPARE(text("person", "sell", p), QStringLiteral("35.0"));

    for (Recompute::Step s : {Buy_Sell::TABLE, BackBuySell::TABLE, Person::TABLE})
        Recompute::setRoutine(s, {});
}

// The whole pass over documents in every role and state: between two persons, of one person on
// both sides, removed, of another year, with a payer that is no person id, returns and cheques
// (which no sum counts). The expected sums are worked out by hand.
void TestPersonSums::updateAllOverEveryKindOfDocument()
{
    TestAccount acc(nextUser());
    const qint64 a = person("a");
    const qint64 b = person("b");
    const qint64 c = person("c");
    // Has no documents, so the pass has to reach persons whom no document names, zero the 12.0 and
    // clear the flag.
    const qint64 idle = person("idle", {{"back_from_buy", "12.0"}, {"must_update", qint64(1)}});
    const qint64 gone = person("gone", {{"sell", "77.0"}, {"remove", qint64(1)}});
    // Each invoice and return is stale: the pass recomputes it from its line.
    const auto sale = [](qint64 buyer, qint64 seller, const char *qty, const char *price, KeyValues extra = {}) {
        line("buy_sell_id", invoice(buyer, seller, "999", extra), qty, "", price);
    };
    const auto back = [](qint64 buyer, qint64 seller, const char *qty, const char *fee, KeyValues extra = {}) {
        line("back_buy_sell_id", giveBack(buyer, seller, "999", extra), qty, "", fee);
    };
    const KeyValues removedRow{{"remove", qint64(1)}}, otherYear{{"year", qint64(1)}};

    sale(a, -1, "2", "300");
    sale(-1, b, "1", "250");
    sale(a, b, "3", "10"); // between two persons: a's sale and b's purchase
    sale(c, c, "1", "7"); // one person on both sides counts once, as the buyer
    sale(a, -1, "1", "1000", removedRow);
    sale(a, -1, "1", "1000", otherYear);
    // Gives the removed person a sum of 5, so the 77.0 checked below shows that the row is
    // skipped, not that there was nothing to sum.
    sale(gone, -1, "1", "5");

    payment(a, -1, "100");
    payment(-1, b, "40");
    payment(a, b, "25"); // a pays b
    payment(-1, b, "0.1");
    payment(-1, b, "0.2");
    payment(c, c, "5");
    DB::insert("pay_recive", {{"receiver_id", c}, {"amount", "9"}}, false); // no payer at all
    payment(-1, c, "11");
    // The row is found by its amount, so no other payment in this test may be 11.
    DB::update("pay_recive", {{"payer_id", "x"}}, {{"amount", "11"}}, false); // a payer that is no id
    payment(b, -1, "1000", removedRow);
    payment(-1, a, "1000", otherYear);

    back(a, -1, "1", "40");
    back(-1, b, "2", "5");
    back(a, b, "1", "6");
    back(a, -1, "1", "1000", removedRow);

    cheque(a, -1, "200");
    cheque(a, -1, "50", 0, 3);
    cheque(-1, b, "80", 0, 2);
    cheque(a, -1, "40", b);

    Person::updateAll();
    // sell, buy, pay, receive, back_from_sell, back_from_buy
    QCOMPARE(sums(a), (QStringList{"630.0", "0.0", "0.0", "125.0", "46.0", "0.0"}));
    // Buy is 250 + 30, pay is 40 + 25 + 0.1 + 0.2 = 65.3, and back_from_buy is 2 × 5 + 6 = 16.
    QCOMPARE(sums(b), (QStringList{"0.0", "280.0", "65.3", "0.0", "0.0", "16.0"}));
    // The payment of 5 from c to c counts only for c as payer. The 9 without a payer and the 11
    // with an unreadable one still count for c as receiver and make 20.
    QCOMPARE(sums(c), (QStringList{"7.0", "0.0", "20.0", "5.0", "0.0", "0.0"}));
    QCOMPARE(sums(idle), QStringList(6, "0.0"));
    QCOMPARE(Tables::getIntValue("person", "must_update", idle), qint64(0));
    QCOMPARE(text("person", "sell", gone), QStringLiteral("77.0")); // a removed person is left alone

    // Each person alone finds the same: nothing changes.
    for (qint64 p : {a, b, c, idle})
        QVERIFY(!Person::update(p));
}

// The flagged pass recomputes each document of a flagged person and counts the total it stores:
// a long line's exact text, a document shared by two flagged persons on both sides, a return;
// a person not flagged keeps its stale sums.
void TestPersonSums::mustUpdateSumsTheTotalsItStores()
{
    TestAccount acc(nextUser());
    const KeyValues flagged{{"must_update", qint64(1)}};
    const qint64 a = person("a", flagged);
    const qint64 b = person("b", flagged);
    const qint64 idle = person("idle", {{"back_from_buy", "12.0"}});
    const qint64 longSale = invoice(a, -1, "1");
    // One unit at a price of 23 nines: the total must keep the text of the price, which a trip
    // through a double would round.
    line("buy_sell_id", longSale, "", "1", "99999999999999999999999.0");
    const qint64 shortSale = invoice(a, -1, "999");
    line("buy_sell_id", shortSale, "", "1", "2");
    line("buy_sell_id", shortSale, "", "۲", "2"); // Persian digits, as typed
    const qint64 between = invoice(a, b, "999");
    line("buy_sell_id", between, "3", "", "10");
    const qint64 back = giveBack(-1, b, "999");
    line("back_buy_sell_id", back, "۲", "", "0.1");
    const qint64 idleBack = giveBack(-1, idle, "999");
    line("back_buy_sell_id", idleBack, "1", "", "5");

    Person::mustUpdate();
    QCOMPARE(text("buy_sell", "amount", longSale), QStringLiteral("99999999999999999999999.0"));
    // 1 × 2 + 2 × 2 = 6, where the second quantity is read from the Persian digit.
    QCOMPARE(text("buy_sell", "amount", shortSale), QStringLiteral("6.0"));
    QCOMPARE(text("buy_sell", "amount", between), QStringLiteral("30.0"));
    QCOMPARE(text("back_buy_sell", "amount", back), QStringLiteral("0.2"));
    // sell, buy, pay, receive, back_from_sell, back_from_buy
    QCOMPARE(sums(a), (QStringList{"100000000000000000000035.0", "0.0", "0.0", "0.0", "0.0", "0.0"}));
    QCOMPARE(sums(b), (QStringList{"0.0", "30.0", "0.0", "0.0", "0.0", "0.2"}));
    QCOMPARE(Tables::getIntValue("person", "must_update", a), qint64(0));
    QCOMPARE(Tables::getIntValue("person", "must_update", b), qint64(0));
    QCOMPARE(text("person", "back_from_buy", idle), QStringLiteral("12.0"));
    // The document of the person without a flag is not recomputed either: it keeps 999, although
    // its line makes 5.
    QCOMPARE(text("back_buy_sell", "amount", idleBack), QStringLiteral("999"));
    // Each person alone then finds the same.
    for (qint64 p : {a, b})
        QVERIFY(!Person::update(p));
}

// The GUI-less main starts only a core application, so no display is needed. The .moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestPersonSums)
#include "tst_person_sums.moc"
