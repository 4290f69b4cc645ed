/*
 * Checks what the person view derives for one person: cheque totals and balance, document counts
 * with the latest ones, short texts and links, removal together with the history, and the request
 * for a statement link. The database tests insert rows under a new account and compare the result
 * with figures worked out by hand. Cheque totals are loaded first and then handed to the balance,
 * which combines them with the sums cached in the person's row. The link test talks to a local
 * test server, and since replies come back through a callback, it has to wait in the event loop
 * for each of them.
 */
#include "NetTestEnv.h"
#include "PersonDocs.h"

#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "person/Person.h"
#include "person/PersonView.h"
#include "person/StatementLink.h"

#include <QUrlQuery>
#include <QtTest>

using namespace testdb;
using namespace persontest;
using Role = StandInServer::Role;

class TestPersonView : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Shared by all slots and data rows, so each call gets an unused account name and starts
    // without rows from earlier calls.
    int serial = 0;
    QString nextUser() { return QStringLiteral("view_%1").arg(++serial); }

private slots:
    void chequesAndBalance_data();
    void chequesAndBalance();
    void countsAndLastDocuments();
    void texts_data();
    void texts();
    void chatNumbers_data();
    void chatNumbers();
    void removeWithHistoryIsOneUnit();
    void statementLink();
};

// One cheque naming P (1 stands for P) beside the cached sums sell 1000, receive 400.
void TestPersonView::chequesAndBalance_data()
{
    QTest::addColumn<int>("payer");
    QTest::addColumn<int>("receiver");
    QTest::addColumn<int>("transferTo");
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("paid");
    QTest::addColumn<int>("paidCount");
    QTest::addColumn<double>("received");
    QTest::addColumn<int>("receivedCount");
    QTest::addColumn<double>("balance");

    // The cached sums alone give 1000 - 400 = 600. The endorsed cheque raises that to 750, yet
    // paidCount stays 0: the amount and the count follow different rules.
    QTest::newRow("endorsed to P: paid without a count") << 77 << -1 << 1 << 1 << 150.0 << 0 << 0.0 << 0 << 750.0;
    QTest::newRow("shop pays P") << -1 << 1 << 0 << 2 << 150.0 << 1 << 0.0 << 0 << 750.0;
    // Received from P, so it lowers the balance: 600 - 150 = 450.
    QTest::newRow("P pays the shop") << 1 << -1 << 0 << 0 << 0.0 << 0 << 150.0 << 1 << 450.0;
    QTest::newRow("not passed counts nowhere") << 1 << -1 << 0 << 3 << 0.0 << 0 << 0.0 << 0 << 600.0;
    // The shop is on neither side and the cheque is not endorsed, so it leaves the shop's balance
    // with P at 600.
    QTest::newRow("between P and another person") << 1 << 77 << 0 << 1 << 0.0 << 0 << 0.0 << 0 << 600.0;
}

void TestPersonView::chequesAndBalance()
{
    QFETCH(int, payer);
    QFETCH(int, receiver);
    QFETCH(int, transferTo);
    QFETCH(int, state);
    TestAccount acc(nextUser());
    // The sums are planted directly with no documents behind them. Running Person::update here
    // would reset them to zero.
    const qint64 p = person(QStringLiteral("P"), {{"sell", "1000"}, {"receive", "400"}});
    const auto who = [p](int v) { return v == 1 ? p : qint64(v); };
    // Only the placeholder 1 becomes P's id as the endorsee; with any other value the cheque is
    // endorsed to nobody.
    cheque(who(payer), who(receiver), QStringLiteral("150"), transferTo == 1 ? p : 0, state);
    // Removed and other-year cheques never count.
    DB::insert("cheque", {{"payer_id", qint64(-1)}, {"receiver_id", p}, {"amount", "999"}, {"remove", qint64(1)}},
               false);
    DB::insert("cheque", {{"payer_id", qint64(-1)}, {"receiver_id", p}, {"amount", "999"}, {"year", qint64(4)}}, false);

    const PersonView::ChequeTotals t = PersonView::chequeTotals(p);
    // QTEST compares with the named column of the current row, which is why these columns are not
    // fetched above.
    QTEST(t.paid, "paid");
    QTEST(t.paidCount, "paidCount");
    QTEST(t.received, "received");
    QTEST(t.receivedCount, "receivedCount");
    QTEST(PersonView::balance(Person::getInstance(p), t), "balance");
}

void TestPersonView::countsAndLastDocuments()
{
    TestAccount acc(nextUser());
    const qint64 p = person();
    const KeyValues same{{"date_time", "1402/08/20 - 10:00:00"}};
    // Its date is the latest among the sales that count, and this is the row expected as the last
    // sale.
    const qint64 firstSale = invoice(p, -1, "10", same);
    invoice(p, -1, "20", same); // the same time: the first in table order stays the last sale
    invoice(p, -1, "30", {{"date_time", "1402/08/01 - 09:00:00"}});
    invoice(p, -1, "40", {{"date_time", ""}}); // reads as 0: never the last
    invoice(-1, p, "50", {{"date_time", "1402/07/01 - 09:00:00"}});
    // Persian digits read as the rest of the program reads them: later than the one above.
    const qint64 purchase = invoice(-1, p, "55", {{"date_time", QStringLiteral("۱۴۰۲/۰۷/۰۲ - ۰۹:۰۰:۰۰")}});
    // This and the next sale are dated later than all the others, so either would become the last
    // sale if removed or other-year rows were let in.
    invoice(p, -1, "60", {{"date_time", "1402/09/01 - 09:00:00"}, {"remove", qint64(1)}});
    invoice(p, -1, "70", {{"date_time", "1402/09/01 - 09:00:00"}, {"year", qint64(3)}});
    const qint64 receipt = payment(p, -1, "5", {{"date_time", "1402/08/02 - 09:00:00"}});
    giveBack(p, -1, "1");
    giveBack(p, -1, "1");
    giveBack(-1, p, "1");

    const PersonView::Counts c = PersonView::loadCounts(p);
    // The sales of 10, 20, 30 and 40. The one without a date is counted, though it cannot be the
    // last.
    QCOMPARE(c.sell, 4);
    QCOMPARE(c.buy, 2);
    QCOMPARE(c.receive, 1);
    QCOMPARE(c.pay, 0);
    QCOMPARE(c.backFromSell, 2);
    QCOMPARE(c.backFromBuy, 1);
    QCOMPARE(c.lastSellId, firstSale);
    QCOMPARE(c.lastSellNote, QStringLiteral("آخرین فروش: 1402/08/20 - 10:00:00"));
    QCOMPARE(c.lastBuyId, purchase);
    // The date is repeated as it was stored: Persian digits are read for the comparison but not
    // rewritten in the note.
    QCOMPARE(c.lastBuyNote, QStringLiteral("آخرین خرید: ۱۴۰۲/۰۷/۰۲ - ۰۹:۰۰:۰۰"));
    QCOMPARE(c.lastReceiveId, receipt);
    QCOMPARE(c.lastReceiveNote, QStringLiteral("آخرین دریافتی: 1402/08/02 - 09:00:00"));
    // No payment goes to P, so there is no last one: the id is 0 and the note is empty.
    QCOMPARE(c.lastPayId, qint64(0));
    QVERIFY(c.lastPayNote.isEmpty());
}

void TestPersonView::texts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Zero gives no suffix at all rather than a (0), while other counts bring their own two
    // leading blanks.
    QTest::newRow("count 0") << "count"
                             << "0"
                             << "";
    QTest::newRow("count 3") << "count"
                             << "3"
                             << "  (3)";
    QTest::newRow("no birthday") << "birthday"
                                 << ""
                                 << "";
    // Month 13 and day 40 do not exist, so the text is treated like a missing birthday.
    QTest::newRow("not a date") << "birthday"
                                << "1370/13/40"
                                << "";
    // The result depends on the current day, so the row holds only a distance in days, which the
    // test turns into a date.
    QTest::newRow("birthday today") << "birthday"
                                    << "+0"
                                    << "<green><bold> (امروز) <//bold><//green>";
    QTest::newRow("birthday in five days") << "birthday"
                                           << "+5"
                                           << " (5 روز دیگه )";
    // An address without a scheme gets https, while one that has a scheme is kept as it is, even
    // plain http.
    QTest::newRow("link without scheme") << "link"
                                         << "shop.example/p"
                                         << "https://shop.example/p";
    QTest::newRow("link with scheme") << "link"
                                      << "http://shop.example"
                                      << "http://shop.example";
    QTest::newRow("web link https") << "web"
                                    << "https://a.example/x"
                                    << "yes";
    // The link request can answer with this word and still count as a link, as the last test
    // shows, so this check is what tells it from a real address.
    QTest::newRow("web link Error") << "web"
                                    << "Error"
                                    << "no";
    QTest::newRow("web link javascript") << "web"
                                         << "javascript:alert(1)"
                                         << "no";
}

void TestPersonView::texts()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    TestAccount acc(nextUser());
    QString got;
    if (kind == QLatin1String("count")) {
        got = PersonView::countSuffix(input.toInt());
    } else if (kind == QLatin1String("birthday")) {
        QString birthday = input;
        // Takes month and day from the shifted date and puts 1370 in front: 1402/08/20 gives
        // "/08/20" and so 1370/08/20. The old year shows that only month and day matter for the
        // countdown.
        if (input.startsWith(QLatin1Char('+')))
            birthday =
                QStringLiteral("1370") + MyDate::dateAddDay(MyDate::currentDate(), input.mid(1).toInt()).mid(4, 6);
        got = PersonView::birthdaySuffix(birthday);
    } else if (kind == QLatin1String("link")) {
        got = PersonView::linkAddress(input);
    } else {
        got = PersonView::isWebLink(input) ? QStringLiteral("yes") : QStringLiteral("no");
    }
    QTEST(got, "expected");
}

void TestPersonView::chatNumbers_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("number");
    // The leading 0 gives way to the country code 98. Without the 0, as in the next row, the code
    // is simply put in front.
    QTest::newRow("eleven digits with 0") << "09121234567"
                                          << "989121234567";
    QTest::newRow("ten digits") << "9121234567"
                                << "989121234567";
    // Only the 00 is dropped, since the country code follows it. In the next row 93 is therefore
    // kept and not replaced by 98.
    QTest::newRow("0098 and ten digits") << "00989121234567"
                                         << "989121234567";
    QTest::newRow("0093 and nine digits") << "0093701234567"
                                          << "93701234567";
    // Already in the final form, so it must not get a second 98.
    QTest::newRow("twelve digits with 98") << "989121234567"
                                           << "989121234567";
    QTest::newRow("typed with blanks") << "0912 123 4567"
                                       << "989121234567";
}

void TestPersonView::chatNumbers()
{
    QFETCH(QString, phone);
    // Needs no account, so it is checked first. The address below must carry the very same number
    // in its query.
    QTEST(PersonView::chatNumber(phone), "number");
    TestAccount acc(nextUser());
    const QUrl url = PersonView::chatUrl(phone);
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.host(), InstallSettings::chatHost());
    QCOMPARE(url.path(), QStringLiteral("/send"));
    QTEST(QUrlQuery(url).queryItemValue(QStringLiteral("phone")), "number");
}

void TestPersonView::removeWithHistoryIsOneUnit()
{
    TestAccount acc(nextUser());
    const qint64 p = person();
    const qint64 inv = invoice(p, -1, "100");
    const qint64 back = giveBack(p, -1, "10");
    // The trigger makes SQLite abort the step that marks the returns as removed, which stands for
    // a write failing partway through the removal.
    DB::db().exec("CREATE TRIGGER fail_returns BEFORE UPDATE OF remove ON back_buy_sell "
                  "BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
    QVERIFY_THROWS_EXCEPTION(std::exception, PersonView::removeWithHistory(p));
    // None of the three rows may be marked: a failure at the returns must also take back what was
    // done to the person and the invoice, and the exception must reach the caller.
    QCOMPARE(removed("person", p), qint64(0));
    QCOMPARE(removed("buy_sell", inv), qint64(0));
    QCOMPARE(removed("back_buy_sell", back), qint64(0));

    DB::db().exec("DROP TRIGGER fail_returns");
    // With the trigger gone the same call marks all three, so the failed attempt did not block a
    // later one.
    PersonView::removeWithHistory(p);
    QCOMPARE(removed("person", p), qint64(1));
    QCOMPARE(removed("buy_sell", inv), qint64(1));
    QCOMPARE(removed("back_buy_sell", back), qint64(1));
}

void TestPersonView::statementLink()
{
    // Created before the account, so the server is still there while the account is taken down.
    NetTestEnv net;
    QVERIFY2(net.ok(), qPrintable(net.error()));
    TestAccount acc(nextUser());
    StandInServer::AccountState a;
    a.userName = acc.user;
    a.password = QStringLiteral("pw1");
    // The server's account and Login must agree on user name and password, or the first request
    // would already be refused.
    net.server().addAccount(a);
    Login::setServer(net.server().host(Role::Account));
    Login::setLoginPassword(QStringLiteral("pw1"));

    const auto ask = [](qint64 id) {
        // Declared before ctx, so it outlives the context object given to the request. The
        // callback writes into it by reference, and the wait ends when it holds a value; after 10
        // seconds without one an empty reply is returned.
        std::optional<HttpReply> got;
        QObject ctx;
        StatementLink::request(id, &ctx, [&got](const HttpReply &r) { got = r; });
        if (!QTest::qWaitFor([&got] { return got.has_value(); }, 10000))
            return HttpReply{};
        return *got;
    };

    // There is no person row with this id, and the request still goes through: only the number is
    // sent.
    const HttpReply link = ask(42);
    QCOMPARE(StatementLink::outcomeOf(link), StatementLink::Outcome::Link);
    QCOMPARE(link.text(), QStringLiteral("https://%1/t/%2/42").arg(net.server().host(Role::Account), acc.user));
    const auto sent = net.server().requests(Role::Account, QStringLiteral("get_transaction_link"));
    // Exactly one request may have been sent, and the check also makes the calls to first() below
    // valid.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().http.path, QStringLiteral("/app/zolvani/extra/transactions/actions.php"));
    QCOMPARE(sent.first().http.field(QStringLiteral("person_id")), QStringLiteral("42"));
    QCOMPARE(sent.first().http.field(QStringLiteral("username")), acc.user);
    QCOMPARE(sent.first().http.field(QStringLiteral("password")), QStringLiteral("pw1"));
    QVERIFY(sent.first().http.hasField(QStringLiteral("shop_code")));

    // Id 0 is refused although the login is right, and the next request is refused for its
    // password although the id is right. Both give the same outcome.
    QCOMPARE(StatementLink::outcomeOf(ask(0)), StatementLink::Outcome::Refused);
    Login::setLoginPassword(QStringLiteral("wrong"));
    QCOMPARE(StatementLink::outcomeOf(ask(42)), StatementLink::Outcome::Refused);

    // A 200 "Error" is a link like any other; a time-out is a failure.
    net.server().script(Role::Account, QStringLiteral("get_transaction_link"), 0, StandInServer::Reply::text("Error"));
    // The outcome does not look into the text, so whoever uses the link has to check it before
    // opening it.
    const HttpReply odd = ask(42);
    QCOMPARE(StatementLink::outcomeOf(odd), StatementLink::Outcome::Link);
    QCOMPARE(odd.text(), QStringLiteral("Error"));
    net.server().script(Role::Account, QStringLiteral("get_transaction_link"), 0, StandInServer::Reply::stall(5000));
    const HttpReply late = ask(42);
    // The server holds its answer back, so the request has to end by itself with status 408 inside
    // the 10 seconds of ask. That counts as Failed, not as Refused.
    QCOMPARE(late.statusCode, 408);
    QCOMPARE(StatementLink::outcomeOf(late), StatementLink::Outcome::Failed);
}

// Runs with a core application only, which still provides the event loop that the network replies
// need.
QTEST_GUILESS_MAIN(TestPersonView)
#include "tst_person_view.moc"
