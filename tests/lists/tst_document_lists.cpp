/*
 * Tests the lists of sales, purchases, payments, receipts and returns by loading them through
 * ActivityListsState and comparing the entries with rows stored beforehand. Small cases share
 * fixture(), while the ones on remaining amounts and paging store rows of their own. A case sets
 * up login and rights, creates the state object, sets its range and filters, and then calls
 * filter() or loadData(); _loadNextBatch() adds further pages to the same entries. Results are
 * read from the object's public fields, and the callbacks onError and onChanged record what
 * happened on the way. init() and cleanup() surround each data row with a new account and a fixed
 * clock.
 */
#include "TestAccount.h"
#include "account/Access.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "core/TimeRange.h"
#include "db/DB.h"
#include "lists/ActivityListsState.h"

#include <QtTest>

#include <memory>

// The document lists on one fixture: every kind, two users, removed rows, two years, sales in
// every shipping state, dates around 1404/01/03 (the injected today).
class TestDocumentLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_env = std::make_unique<TempEnv>(); }
    void init();
    void cleanup();

    void requests_data();
    void requests();
    void levelZeroReadsNothing();
    void titles();
    void remaining_data();
    void remaining();
    void longAmounts_data();
    void longAmounts();
    void chequeSlices();
    void paging();
    void pagingOverChanges();
    void failedFetchKeepsRows();

private:
    void fixture();
    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<TestAccount> m_account;
    // Ids of the two persons, set by fixture(). QtTest uses one object for the whole run, so in a
    // case that does not call fixture() they are 0 or left over from an earlier account.
    qint64 m_ali = 0, m_reza = 0;
};

namespace {

// The fiscal year of the test account. Rows with year + 1 must stay out of the lists.
constexpr qint64 year = 5;

// Stores one row in the account's year, entered by "boss", unless the caller names another year or
// user. The rows marked "clerk" are the ones an employee limited to own rows may see.
qint64 doc(const QString &table, KeyValues values)
{
    if (!KeyValue::find(values, QStringLiteral("year")))
        values << KeyValue(QStringLiteral("year"), year);
    if (!KeyValue::find(values, QStringLiteral("insert_by_user")))
        values << KeyValue(QStringLiteral("insert_by_user"), QStringLiteral("boss")); // "clerk": the employee's
    return DB::insert(table, values, false, false);
}

// Turns the entries into short names in list order, so one comparison covers the choice of rows
// and their sorting. An id without a name appears as its number, which shows an unexpected row in
// the failure message.
QStringList labels(const ActivityListsState &s)
{
    static const QHash<qint64, QString> names{{100001, "s1"}, {100002, "s2"}, {100573, "s3"}, {100004, "s4"},
                                              {100005, "s5"}, {100006, "s6"}, {100007, "s7"}, {200001, "b1"},
                                              {200002, "b2"}, {300001, "r1"}, {300002, "r2"}, {300003, "p1"},
                                              {400001, "k1"}, {400002, "k2"}, {400003, "k3"}};
    QStringList out;
    for (const DocumentListEntry &e : s.entries)
        out << names.value(e.id, QString::number(e.id));
    return out;
}

} // namespace

void TestDocumentLists::init()
{
    static int serial = 0;
    m_account =
        std::make_unique<TestAccount>(QStringLiteral("boss%1").arg(++serial), TestAccount::Create::Schema, year);
    MyPreferences::setString(QStringLiteral("selected_lang"), QString());
    // Unlike the data of a case, today is the same for all of them: 1404/01/03 at 18:00, later
    // than the fixture's rows of that day.
    const QDateTime today(MyDate::jalali().dateFromParts(1404, 1, 3), QTime(18, 0));
    MyDate::setClock([today] { return today; });
}

void TestDocumentLists::cleanup()
{
    Login::setLogAsMarketer(false);
    // The rights are taken from the kinds themselves, so a kind that is added there is reset here
    // without a change to this loop.
    for (const QString &kind : ActivityListsState::kinds())
        Access::setValue(ActivityListsState::kindInfo(kind)->right, std::nullopt);
    MyDate::setClock({});
    m_account.reset();
}

// Stores the rows that the expectations refer to by short name. Amounts, ids, dates and notes are
// chosen so that a search or filter has near misses as well as hits, so changing a single value
// can alter the result of several cases.
void TestDocumentLists::fixture()
{
    m_ali = DB::insert(QStringLiteral("person"), {{"name", "علی"}}, false, false);
    m_reza = DB::insert(QStringLiteral("person"), {{"name", "رضا"}}, false, false);
    const QString bs = QStringLiteral("buy_sell");
    doc(bs, {{"buy_sell_id", 100001},
             {"seller_id", -1},
             {"buyer_id", m_ali},
             {"amount", "1570"},
             {"date_time", "1404/01/03 - 10:00:00"},
             {"send_status", 0}});
    // The one sale with an invoice number, and the one in shipping state 3. It is dated on the
    // last day of 1403, so a range has to cross the new year to reach it.
    doc(bs, {{"buy_sell_id", 100002},
             {"seller_id", -1},
             {"buyer_id", m_reza},
             {"amount", "3000"},
             {"invoice_number", 57},
             {"date_time", "1403/12/30 - 09:00:00"},
             {"send_status", 3},
             {"insert_by_user", "clerk"}});
    // Has no buyer (id 0). Its id contains 57 and its note a real percent sign, which the search
    // cases depend on.
    doc(bs, {{"buy_sell_id", 100573},
             {"seller_id", -1},
             {"buyer_id", 0},
             {"amount", "999"},
             {"date_time", "1403/11/01 - 08:00:00"},
             {"send_status", 7},
             {"info", "50% off"}});
    // Removed, and the next one belongs to another year. Apart from that both look like ordinary
    // sales of today, so they would show up in nearly every sales case if either condition were
    // lost.
    doc(bs, {{"buy_sell_id", 100004},
             {"seller_id", -1},
             {"buyer_id", m_ali},
             {"amount", "1200"},
             {"date_time", "1404/01/03 - 11:00:00"},
             {"remove", 1}});
    doc(bs, {{"buy_sell_id", 100005},
             {"seller_id", -1},
             {"buyer_id", m_ali},
             {"amount", "1200"},
             {"date_time", "1404/01/03 - 11:00:00"},
             {"year", year + 1}});
    // Has no date and must sort last. Its note contains 50 without a percent sign, so it would
    // wrongly match the search "50%" if the sign acted as a wildcard.
    doc(bs, {{"buy_sell_id", 100006},
             {"seller_id", -1},
             {"buyer_id", m_ali},
             {"amount", "500"},
             {"send_status", 7},
             {"info", "خرید 50 عدد"},
             {"insert_by_user", "clerk"}});
    // Shipping state 9 belongs to none of the three boxes. The sale is listed when all three are
    // ticked, and left out when just one is.
    doc(bs, {{"buy_sell_id", 100007},
             {"seller_id", -1},
             {"buyer_id", m_reza},
             {"amount", "800"},
             {"date_time", "1404/01/01 - 12:00:00"},
             {"send_status", 9}});
    // A purchase has the account, -1, as buyer and the supplier as seller. Purchases share a table
    // with sales, so only these two columns keep the lists apart.
    doc(bs, {{"buy_sell_id", 200001},
             {"buyer_id", -1},
             {"seller_id", m_ali},
             {"amount", "700"},
             {"date_time", "1404/01/03 - 09:00:00"}});
    doc(bs, {{"buy_sell_id", 200002},
             {"buyer_id", -1},
             {"seller_id", m_reza},
             {"amount", "650"},
             {"date_time", "1403/12/29 - 09:00:00"},
             {"insert_by_user", "clerk"}});
    const QString pr = QStringLiteral("pay_recive");
    doc(pr, {{"pay_recive_id", 300001},
             {"payer_id", m_ali},
             {"receiver_id", -1},
             {"amount", "400"},
             {"date_time", "1404/01/03 - 08:00:00"}});
    doc(pr, {{"pay_recive_id", 300002},
             {"payer_id", m_reza},
             {"receiver_id", -1},
             {"amount", "450"},
             {"date_time", "1404/01/02 - 08:00:00"},
             {"insert_by_user", "clerk"}});
    doc(pr, {{"pay_recive_id", 300003},
             {"payer_id", -1},
             {"receiver_id", m_ali},
             {"amount", "300"},
             {"date_time", "1404/01/02 - 08:00:00"}});
    const QString bb = QStringLiteral("back_buy_sell");
    // In the table of returns the same columns decide: -1 as buyer makes a return to a supplier
    // (back_buy), -1 as seller a return from a customer (back_sell).
    doc(bb, {{"back_buy_sell_id", 400001},
             {"buyer_id", -1},
             {"seller_id", m_ali},
             {"amount", "120"},
             {"date_time", "1404/01/01 - 08:00:00"}});
    doc(bb, {{"back_buy_sell_id", 400002},
             {"seller_id", -1},
             {"buyer_id", m_reza},
             {"amount", "130"},
             {"date_time", "1404/01/02 - 08:00:00"}});
    doc(bb, {{"back_buy_sell_id", 400003},
             {"seller_id", -1},
             {"buyer_id", m_reza},
             {"amount", "140"},
             {"date_time", "1404/01/02 - 09:00:00"},
             {"remove", 1}});
}

void TestDocumentLists::requests_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("shipping");
    QTest::addColumn<QStringList>("expected");

    // The order is by date, newest first, with the undated s6 at the end. s4 and s5 are missing as
    // removed and as a row of another year.
    const QStringList allSells{"s1", "s7", "s2", "s3", "s6"};
    QTest::newRow("sells, newest first, undated last") << "sells" << 2 << 0 << ""
                                                       << ""
                                                       << ""
                                                       << "all" << allSells;
    QTest::newRow("sells, blanks only") << "sells" << 2 << 0 << ""
                                        << ""
                                        << "   \t "
                                        << "all" << allSells;
    // Level 1 limits the list to the user's own rows, and requests() logs in as "clerk" for it,
    // who entered s2 and s6.
    QTest::newRow("sells, own rows") << "sells" << 1 << 0 << ""
                                     << ""
                                     << ""
                                     << "all" << QStringList{"s2", "s6"};
    QTest::newRow("sells, today") << "sells" << 2 << 1 << ""
                                  << ""
                                  << ""
                                  << "all" << QStringList{"s1"};
    // Choice 2 reaches back over the year's end: 1403 has a 30th of Esfand, so 1403/12/30 is four
    // days before 1404/01/03. s3 is two months old, and s6 has no date to fall into the range.
    QTest::newRow("sells, last week across the new year") << "sells" << 2 << 2 << ""
                                                          << ""
                                                          << ""
                                                          << "all" << QStringList{"s1", "s7", "s2"};
    QTest::newRow("sells, two dates") << "sells" << 2 << 4 << "1403/11/01"
                                      << "1403/11/30"
                                      << ""
                                      << "all" << QStringList{"s3"};
    // With both dates empty choice 4 sets no limit at all, so even the undated s6 stays in the
    // list.
    QTest::newRow("sells, range without dates") << "sells" << 2 << 4 << ""
                                                << ""
                                                << ""
                                                << "all" << allSells;
    // Each word must be found, but they may be in different columns: the name and the amount of
    // s2. s7 has the same buyer with an amount of 800 and does not match.
    QTest::newRow("sells, two words in two columns") << "sells" << 2 << 0 << ""
                                                     << ""
                                                     << "رضا 3000"
                                                     << "all" << QStringList{"s2"};
    // 57 is part of the amount 1570 in s1, the invoice number of s2 and part of the id 100573 of
    // s3.
    QTest::newRow("sells, two digits: amount, invoice number, id") << "sells" << 2 << 0 << ""
                                                                   << ""
                                                                   << "57"
                                                                   << "all" << QStringList{"s1", "s2", "s3"};
    QTest::newRow("sells, percent taken literally") << "sells" << 2 << 0 << ""
                                                    << ""
                                                    << "50%"
                                                    << "all" << QStringList{"s3"};
    // As an SQL wildcard the underscore would stand for any character, and 5_0 would then find the
    // 570 in the amount 1570 of s1.
    QTest::newRow("sells, underscore taken literally") << "sells" << 2 << 0 << ""
                                                       << ""
                                                       << "5_0"
                                                       << "all" << QStringList{};
    // With no box ticked the list is empty, rather than the filter being dropped.
    QTest::newRow("sells, no shipping state") << "sells" << 2 << 0 << ""
                                              << ""
                                              << ""
                                              << "none" << QStringList{};
    QTest::newRow("sells, preparing only") << "sells" << 2 << 0 << ""
                                           << ""
                                           << ""
                                           << "prep" << QStringList{"s2"};
    QTest::newRow("sells, sent only (other codes left out)") << "sells" << 2 << 0 << ""
                                                             << ""
                                                             << ""
                                                             << "sent" << QStringList{"s3", "s6"};
    // Three conditions at once: s6 is also the clerk's but has no date and another state, so s2
    // alone remains.
    QTest::newRow("sells, own rows this week, preparing") << "sells" << 1 << 2 << ""
                                                          << ""
                                                          << ""
                                                          << "prep" << QStringList{"s2"};
    QTest::newRow("buyes") << "buyes" << 2 << 0 << ""
                           << ""
                           << ""
                           << "all" << QStringList{"b1", "b2"};
    // Shipping states belong to sales, so the setting that empties the list of sales changes
    // nothing here.
    QTest::newRow("buyes, shipping boxes ignored") << "buyes" << 2 << 0 << ""
                                                   << ""
                                                   << ""
                                                   << "none" << QStringList{"b1", "b2"};
    QTest::newRow("buyes, own rows") << "buyes" << 1 << 0 << ""
                                     << ""
                                     << ""
                                     << "all" << QStringList{"b2"};
    QTest::newRow("recives") << "recives" << 2 << 0 << ""
                             << ""
                             << ""
                             << "all" << QStringList{"r1", "r2"};
    QTest::newRow("recives, by name") << "recives" << 2 << 0 << ""
                                      << ""
                                      << "علی"
                                      << "all" << QStringList{"r1"};
    QTest::newRow("payes") << "payes" << 2 << 0 << ""
                           << ""
                           << ""
                           << "all" << QStringList{"p1"};
    // The one payment is dated 1404/01/02, a day before today. An empty result is not an error.
    QTest::newRow("payes, today") << "payes" << 2 << 1 << ""
                                  << ""
                                  << ""
                                  << "all" << QStringList{};
    QTest::newRow("back_buy") << "back_buy" << 2 << 0 << ""
                              << ""
                              << ""
                              << "all" << QStringList{"k1"};
    QTest::newRow("back_sell") << "back_sell" << 2 << 0 << ""
                               << ""
                               << ""
                               << "all" << QStringList{"k2"};
    QTest::newRow("back_sell, by id") << "back_sell" << 2 << 0 << ""
                                      << ""
                                      << "400002"
                                      << "all" << QStringList{"k2"};
}

void TestDocumentLists::requests()
{
    QFETCH(QString, kind);
    QFETCH(int, level);
    QFETCH(int, choice);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, search);
    QFETCH(QString, shipping);
    QFETCH(QStringList, expected);
    fixture();
    // Level 2 is what the owner has without any setting. The lower levels need the marketer login,
    // and the user name has to be "clerk" because own rows are found by comparing it with
    // insert_by_user.
    if (level < 2) {
        Login::setLoginUserName(QStringLiteral("clerk"));
        Login::setLogAsMarketer(true);
        Access::setValue(ActivityListsState::kindInfo(kind)->right, level);
    }
    ActivityListsState s(kind);
    s.range = TimeRange::calculate(choice, from, to);
    // "all" ticks the three boxes, "sent" and "prep" one each, and any other word none. The last
    // box is never ticked alone.
    s.shipSent = shipping == QLatin1String("all") || shipping == QLatin1String("sent");
    s.shipPreparing = shipping == QLatin1String("all") || shipping == QLatin1String("prep");
    s.shipNotSent = shipping == QLatin1String("all");
    QString error;
    // An error is reported through the callback and not thrown, so it has to be collected here, or
    // a failed statement would look like an empty list.
    s.onError = [&](const QString &e) { error = e; };
    s.filter(search);
    QCOMPARE(error, QString());
    QCOMPARE(s.accessLevel, level);
    QCOMPARE(labels(s), expected);
    // The total is counted apart from the page of entries. With so few rows everything fits on the
    // first page and the two must agree.
    QCOMPARE(s.total, qint64(expected.size()));
    QVERIFY(!s.busy);
}

void TestDocumentLists::levelZeroReadsNothing()
{
    fixture();
    Login::setLogAsMarketer(true);
    // One kind at a time is closed while the others are fully open. A list that looked up the
    // wrong right would get level 2 and run a statement.
    for (const QString &kind : ActivityListsState::kinds()) {
        for (const QString &k : ActivityListsState::kinds())
            Access::setValue(ActivityListsState::kindInfo(k)->right, k == kind ? 0 : 2);
        ActivityListsState s(kind);
        // With the tables gone any statement would fail: none runs.
        int changes = 0;
        QString error;
        s.onChanged = [&] { ++changes; };
        s.onError = [&](const QString &e) { error = e; };
        DB::db().exec(QStringLiteral("ALTER TABLE person RENAME TO person_gone"));
        s.loadData();
        // Renamed back before the checks, since a failing QCOMPARE returns at once and would leave
        // the table missing.
        DB::db().exec(QStringLiteral("ALTER TABLE person_gone RENAME TO person"));
        QCOMPARE(error, QString());
        QCOMPARE(s.accessLevel, 0);
        QVERIFY(s.entries.isEmpty());
        // One notification is still sent, so a view can show the emptied list although nothing was
        // read.
        QCOMPARE(changes, 1);
        QVERIFY(!s._createPageRequest());
    }
    // A return from a customer follows view_back_sell, one to a supplier view_back_buy.
    Access::setValue(QStringLiteral("view_back_sell"), 0);
    Access::setValue(QStringLiteral("view_back_buy"), 2);
    // Had this list followed view_back_sell, its level would be 0 and k1 would be missing.
    ActivityListsState toSupplier(QStringLiteral("back_buy"));
    toSupplier.loadData();
    QCOMPARE(labels(toSupplier), QStringList{"k1"});
}

void TestDocumentLists::titles()
{
    fixture();
    ActivityListsState s(QStringLiteral("sells"));
    s.loadData();
    QCOMPARE(s.entries.size(), 5);
    // Without a buyer the name is empty and the title starts directly with the separator. There is
    // no invoice number either, so the title has no second line.
    const DocumentListEntry &noBuyer = s.entries.at(3); // s3
    QCOMPARE(noBuyer.id, qint64(100573));
    QVERIFY2(noBuyer.title.startsWith(QStringLiteral("  |  ")), qPrintable(noBuyer.title));
    QCOMPARE(noBuyer.personId, qint64(0));
    QCOMPARE(noBuyer.shippingState, qint64(7));
    QVERIFY(!noBuyer.title.contains(QLatin1Char('\n')));
    // The invoice number adds a second line after a line break, and the title has to end with it.
    // The person's name stands in front of the separator.
    const DocumentListEntry &numbered = s.entries.at(2); // s2
    QVERIFY(numbered.title.startsWith(QStringLiteral("رضا  |  ")));
    QVERIFY(numbered.title.endsWith(QStringLiteral("\n<small>شماره فاکتور:<//small><small>57<//small>")));
    QVERIFY(numbered.title.contains(s.currency));
    QCOMPARE(numbered.personId, m_reza);
    QCOMPARE(numbered.dateTime, QStringLiteral("1403/12/30 - 09:00:00"));

    // For a payment the person shown is the receiver, since the account itself is the payer. The
    // remaining amount is an invoice's figure and stays 0 here.
    ActivityListsState pays(QStringLiteral("payes"));
    pays.loadData();
    QCOMPARE(pays.entries.size(), 1);
    QCOMPARE(pays.entries.at(0).personId, m_ali);
    QCOMPARE(pays.entries.at(0).remaining, 0.0);
    QVERIFY(pays.entries.at(0).title.startsWith(QStringLiteral("علی  |  ")));
}

void TestDocumentLists::remaining_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QList<int>>("chequeStates"); // each cheque of 40; negative: removed; 10 more: of a later year
    QTest::addColumn<double>("remaining");

    // What remains is the amount less the payment and less the cheques that count: 100 - 60 - 40 =
    // 0. A cheque still pending counts as much as one already passed.
    QTest::newRow("pending cheque settles") << "100"
                                            << "60" << QList<int>{1} << 0.0;
    QTest::newRow("passed cheque settles") << "100"
                                           << "60" << QList<int>{2} << 0.0;
    QTest::newRow("state 0 counts") << "100"
                                    << "60" << QList<int>{0} << 0.0;
    // A cheque in state 3 pays nothing, so the 40 it was meant to cover is still open.
    QTest::newRow("not passed cheque leaves the rest") << "100"
                                                       << "60" << QList<int>{3} << 40.0;
    QTest::newRow("removed cheque never counts") << "100"
                                                 << "60" << QList<int>{-1} << 40.0;
    // Two cheques of 40 on top of 60 make 140, and the surplus is shown as a negative amount
    // instead of being cut off at 0.
    QTest::newRow("overpaid") << "100"
                              << "60" << QList<int>{1, 2} << -40.0;
    // A closing copies a pending cheque into the next year with its invoice link.
    QTest::newRow("copy in a later year never counts") << "100"
                                                       << "60" << QList<int>{1, 11} << 0.0;
    QTest::newRow("exact decimals") << "0.3"
                                    << "0.1" << QList<int>{} << 0.2;
    QTest::newRow("unparsable amounts are 0") << "abc"
                                              << "" << QList<int>{} << 0.0;
}

void TestDocumentLists::remaining()
{
    QFETCH(QString, amount);
    QFETCH(QString, pay);
    QFETCH(QList<int>, chequeStates);
    QFETCH(double, remaining);
    doc(QStringLiteral("buy_sell"), {{"buy_sell_id", 777},
                                     {"seller_id", -1},
                                     {"buyer_id", 0},
                                     {"amount", amount},
                                     {"pay", pay},
                                     {"date_time", "1404/01/01 - 10:00:00"}});
    // Another invoice's cheque never counts here.
    doc(QStringLiteral("cheque"), {{"buy_sell_id", 778}, {"is_passed", 1}, {"amount", "40"}});
    // Decodes the numbers from the data: 11 gives state 1 in the next year, and -1 gives -1 % 10 =
    // -1, which qMax lifts to 1, with the row marked as removed. A 0 is lifted to 1 as well, which
    // is why the statement below sets that state afterwards.
    for (int state : chequeStates)
        doc(QStringLiteral("cheque"), {{"buy_sell_id", 777},
                                       {"is_passed", qMax(state % 10, 1)},
                                       {"amount", "40"},
                                       {"remove", state < 0 ? 1 : 0},
                                       {"year", year + (state >= 10 ? 1 : 0)}});
    if (chequeStates == QList<int>{0})
        DB::db().exec(QStringLiteral("UPDATE cheque SET is_passed = 0 WHERE buy_sell_id = 777"));
    ActivityListsState s(QStringLiteral("sells"));
    s.loadData();
    QCOMPARE(s.entries.size(), 1);
    // QCOMPARE allows a tiny relative difference between doubles. longAmounts() compares the shown
    // text and is the stricter check of the digits.
    QCOMPARE(s.entries.at(0).remaining, remaining);
}

// An invoice stored with more digits than a double holds, a payment sum or a cheque of that kind:
// the row's amount and what remains of it keep every digit.
void TestDocumentLists::longAmounts_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("cheque");
    QTest::addColumn<QString>("shownAmount");
    QTest::addColumn<QString>("shownRemaining");
    // 99999999999999999999999 - 1000 ends in 998999. A double keeps about 17 significant digits
    // and could not show that ending.
    QTest::newRow("long amount") << "99999999999999999999999.0"
                                 << "1000.0"
                                 << ""
                                 << "99,999,999,999,999,999,999,999"
                                 << "99,999,999,999,999,999,998,999";
    // Invoice and cheque differ by 1 in the 23rd digit. Both round to the same double, so a
    // subtraction in doubles would give 0 and the invoice would look paid.
    QTest::newRow("long cheque") << "99999999999999999999999.0"
                                 << "0.0"
                                 << "99999999999999999999998.0"
                                 << "99,999,999,999,999,999,999,999"
                                 << "1";
    // The invoice itself is short and just the payment is long, so the precise way must be taken
    // when either side needs it, and the sign has to be kept.
    QTest::newRow("long payment sum") << "1000.0"
                                      << "99999999999999999999999.0"
                                      << ""
                                      << "1,000"
                                      << "-99,999,999,999,999,999,998,999";
    QTest::newRow("short ones") << "1000.0"
                                << "250.5"
                                << "40"
                                << "1,000"
                                << "709.5";
}

void TestDocumentLists::longAmounts()
{
    QFETCH(QString, amount);
    QFETCH(QString, pay);
    QFETCH(QString, cheque);
    QFETCH(QString, shownAmount);
    QFETCH(QString, shownRemaining);
    doc(QStringLiteral("buy_sell"), {{"buy_sell_id", 777},
                                     {"seller_id", -1},
                                     {"buyer_id", 0},
                                     {"amount", amount},
                                     {"pay", pay},
                                     {"date_time", "1404/01/01 - 10:00:00"}});
    // An empty text stands for no cheque at all, not for one with an empty amount.
    if (!cheque.isEmpty())
        doc(QStringLiteral("cheque"), {{"buy_sell_id", 777}, {"is_passed", 1}, {"amount", cheque}});
    ActivityListsState s(QStringLiteral("sells"));
    s.loadData();
    QCOMPARE(s.entries.size(), 1);
    const DocumentListEntry &e = s.entries.at(0);
    // The space after the amount belongs to the comparison, as the title goes on after it.
    QVERIFY2(e.title.contains(Test::bold(shownAmount) + u' '), qPrintable(e.title));
    QCOMPARE(Formater::amount(e.remaining, e.remainingLong), shownRemaining);
}

void TestDocumentLists::chequeSlices()
{
    // 1,200 invoices with one cheque each: three slices of ids, every cheque found.
    DB::begin();
    for (int i = 1; i <= 1200; ++i) {
        doc(QStringLiteral("buy_sell"), {{"buy_sell_id", 10000 + i},
                                         {"seller_id", -1},
                                         {"buyer_id", 0},
                                         {"amount", "10"},
                                         {"date_time", "1404/01/01 - 10:00:00"}});
        // The states go round with the number: i = 1 gives state 2, i = 2 gives 3 and i = 3 gives
        // 1. One cheque in three therefore pays nothing.
        doc(QStringLiteral("cheque"), {{"buy_sell_id", 10000 + i}, {"is_passed", 1 + i % 3}, {"amount", "4"}});
    }
    DB::commit();
    ActivityListsState s(QStringLiteral("sells"));
    s.loadData();
    QCOMPARE(s.entries.size(), 1200);
    // The state is worked out again from the id. Where i % 3 is 2 the cheque is in state 3 and the
    // full 10 remains, otherwise 10 - 4 = 6. A cheque lost between two slices would show as 10
    // instead of 6.
    for (const DocumentListEntry &e : s.entries)
        QCOMPARE(e.remaining, (e.id - 10000) % 3 == 2 ? 10.0 : 6.0);
}

void TestDocumentLists::paging()
{
    DB::begin();
    // The rows spread over 20 days in a mixed order. The day is padded to two digits because dates
    // are compared as text, where "1404/01/9" would come after "1404/01/10".
    for (int i = 1; i <= 4500; ++i)
        doc(QStringLiteral("pay_recive"),
            {{"pay_recive_id", 50000 + i},
             {"payer_id", 1 + i % 7},
             {"receiver_id", -1},
             {"amount", "1"},
             {"date_time", QStringLiteral("1404/01/%1 - 10:00:00").arg(1 + i % 20, 2, 10, QLatin1Char('0'))}});
    DB::commit();
    ActivityListsState s(QStringLiteral("recives"));
    int changes = 0;
    s.onChanged = [&] { ++changes; };
    // loadData() counts all matching rows but reads one page of 2,000. Two more calls bring 4,000
    // and then 4,500.
    s.loadData();
    QCOMPARE(s.total, qint64(4500));
    QCOMPARE(s.entries.size(), 2000);
    QVERIFY(s.hasMore());
    s._loadNextBatch();
    QCOMPARE(s.entries.size(), 4000);
    s._loadNextBatch();
    QCOMPARE(s.entries.size(), 4500);
    QVERIFY(!s.hasMore());
    // With nothing left to read a further call must do nothing, not even send a notification.
    const int before = changes;
    s._loadNextBatch();
    QCOMPARE(s.entries.size(), 4500);
    QCOMPARE(changes, before);
    // A set drops repeated ids, so 4,500 different ones show that no row was read twice or skipped
    // at a page border. Rows of the same day span such borders.
    QSet<qint64> ids;
    for (int i = 0; i < s.entries.size(); ++i) {
        ids.insert(s.entries.at(i).id);
        if (i > 0)
            QVERIFY(s.entries.at(i - 1).dateTime >= s.entries.at(i).dateTime);
    }
    QCOMPARE(ids.size(), 4500);

    // The busy mark stops a second fetch.
    s.loadData();
    s.busy = true;
    s._loadNextBatch();
    QCOMPARE(s.entries.size(), 2000);
}

void TestDocumentLists::pagingOverChanges()
{
    // Many rows share one date-time, so the order rests on the local id too.
    DB::begin();
    // Two of three rows carry the later date, 3,000 in all, so the first page of 2,000 ends in the
    // middle of rows with an equal date-time. 60003 is divisible by 3 and has the older date, so
    // it cannot be on that page.
    for (int i = 1; i <= 4500; ++i)
        doc(QStringLiteral("buy_sell"), {{"buy_sell_id", 60000 + i},
                                         {"seller_id", -1},
                                         {"buyer_id", 0},
                                         {"amount", "1"},
                                         {"date_time", i % 3 ? "1404/01/02 - 10:00:00" : "1404/01/01 - 10:00:00"}});
    DB::commit();
    ActivityListsState s(QStringLiteral("sells"));
    s.loadData();
    QCOMPARE(s.entries.size(), 2000);
    // Taken from the first page, to be removed in the database while the list is already showing
    // it.
    const qint64 loaded = s.entries.at(10).id;
    // A synchronisation brings a newer sale and removes a loaded one and one not yet loaded.
    doc(QStringLiteral("buy_sell"), {{"buy_sell_id", 99999},
                                     {"seller_id", -1},
                                     {"buyer_id", 0},
                                     {"amount", "1"},
                                     {"date_time", "1404/01/03 - 10:00:00"}});
    DB::db().exec(QStringLiteral("UPDATE buy_sell SET remove = 1 WHERE buy_sell_id IN (%1, 60003)").arg(loaded));
    // Two calls read the rest, 2,000 and 499 rows. The third must find the paging finished and add
    // nothing.
    s._loadNextBatch();
    s._loadNextBatch();
    s._loadNextBatch();
    QHash<qint64, int> seen;
    for (const DocumentListEntry &e : s.entries)
        ++seen[e.id];
    QCOMPARE(s.entries.size(), 4499); // every first-count row but the one removed before its page
    // No id may appear twice. The row removed after it was loaded stays in the list, the one
    // removed before its page was read is missing, and the sale that arrived later does not slip
    // in.
    for (auto it = seen.constBegin(); it != seen.constEnd(); ++it)
        QCOMPARE(it.value(), 1);
    QVERIFY(seen.contains(loaded));
    QVERIFY(!seen.contains(60003));
    QVERIFY(!seen.contains(99999));
    QCOMPARE(s.total, qint64(s.entries.size())); // the short last page ended the paging
    QVERIFY(!s.hasMore());
}

void TestDocumentLists::failedFetchKeepsRows()
{
    DB::begin();
    for (int i = 1; i <= 2500; ++i)
        doc(QStringLiteral("buy_sell"), {{"buy_sell_id", 70000 + i},
                                         {"seller_id", -1},
                                         {"buyer_id", 0},
                                         {"amount", "1"},
                                         {"date_time", "1404/01/02 - 10:00:00"}});
    DB::commit();
    ActivityListsState s(QStringLiteral("sells"));
    QStringList errors;
    s.onError = [&](const QString &e) { errors << e; };
    s.loadData();
    QCOMPARE(s.entries.size(), 2000);
    // Sales need the cheques to work out what remains, so without this table the next page fails
    // after the first one has been loaded properly.
    DB::db().exec(QStringLiteral("ALTER TABLE cheque RENAME TO cheque_gone"));
    s._loadNextBatch();
    QCOMPARE(errors.size(), 1);
    // The failure is reported once, the rows already shown stay, and the busy mark is taken back.
    // If it stayed set, the retry below would be ignored as a second fetch.
    QCOMPARE(s.entries.size(), 2000);
    QVERIFY(!s.busy);
    DB::db().exec(QStringLiteral("ALTER TABLE cheque_gone RENAME TO cheque"));
    // The same page is asked for again and brings the missing 500 rows, so the failed attempt did
    // not move the position. The number of errors stays at 1.
    s._loadNextBatch();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(s.entries.size(), 2500);
}

// Runs the tests with an application object that fits the Qt modules linked in. The moc file has
// to follow the class because Q_OBJECT is used in this source file and not in a header.
QTEST_MAIN(TestDocumentLists)
#include "tst_document_lists.moc"
