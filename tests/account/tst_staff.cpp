// Employees, server messages and the referral programme: the requests and replies against the
// stand-in, and the checks that decide what the screens send.
#include "SignInFixture.h"

#include "account/AccountHooks.h"
#include "account/Marketers.h"
#include "account/SalesCooperation.h"
#include "account/ServerMessages.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "schema/DBHelper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace signintest;

// One server environment serves the whole class: initTestCase() builds it and cleanupTestCase()
// drops it. The helpers at the top turn callback requests into blocking calls, so a slot can send,
// wait and assert in sequence. Slots that only parse text or check input never touch the server.
class TestStaff : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    // Dereferences net, so it may be called only between initTestCase() and the reset in
    // cleanupTestCase().
    StandInServer &server() { return net->server(); }

    // Writes the Login values directly instead of running SignInFlow, so a test can act as any
    // user name, even one it never registers. Calling it again in mid-test switches the account
    // that later requests are made for.
    void signInOwner(const QString &user = QStringLiteral("demo"), const QString &pass = QStringLiteral("demo1234"))
    {
        Login::setLoginUserName(user);
        Login::setLoginPassword(pass);
        Login::setServer(server().host(Role::Account));
        // Set explicitly because createdEmployeeSignsInWithItsRights() signs in as an employee,
        // and the other requests must go out as the owner.
        Login::setLogAsMarketer(false);
    }

    // Hands send a callback that stores the reply, then spins the event loop until it arrives.
    // After 8 seconds without one, the test is marked failed and the caller gets a default
    // HttpReply, so the assertions that follow still run.
    HttpReply await(const std::function<void(std::function<void(const HttpReply &)>)> &send)
    {
        std::optional<HttpReply> got;
        send([&](const HttpReply &r) { got = r; });
        // The QTRY macro leaves with a bare return on failure, which a function returning a value
        // can't contain. The lambda takes that return, so await() carries on to its own.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 8000); }();
        return got.value_or(HttpReply{});
    }

    // Returns once the check has called back. Tests read unreadCount() only after this, since the
    // count depends on the reply.
    void check()
    {
        bool done = false;
        ServerMessages::checkNewMessage(this, [&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 8000);
    }

    // Gives back what the reader delivered: nullopt for a reply that is no list, as opposed to an
    // empty list. A timeout also yields nullopt, but it records a failure as well.
    std::optional<QList<ServerMessages::Message>> list()
    {
        bool done = false;
        std::optional<QList<ServerMessages::Message>> out;
        ServerMessages::readMessages(this, [&](const ApiResponse &, std::optional<QList<ServerMessages::Message>> l) {
            out = l;
            done = true;
        });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 8000); }();
        return out;
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.25);
        // Must come before the first use of server(). When it fails, Qt Test runs none of the test
        // functions.
        QVERIFY2(net->ok(), qPrintable(net->error()));
        seedStandIn(server());
        // This hook and the next are set once, before any slot runs a sign-in flow. Neither lambda
        // captures anything, so both remain valid after this function returns.
        DB::setCurrentYearSource([] { return qint64(0); });
        LOAD_DB::setAccountPreparer([] { DBHelper::createFoldersAndDB(); });
        AccountHooks::install();
    }
    void cleanupTestCase()
    {
        forgetAccounts();
        TableRegistry::clear();
        net.reset();
    }
    // Qt Test calls this before each test function and again before each data row, so rows can't
    // lean on one another's session or scripts.
    void init()
    {
        forgetAccounts();
        // Keeps the replies scripted by replyThatIsNoListChangesNothing() from answering a later
        // row or test.
        server().clearScripts();
        // Tests that take last() or count the logged requests rely on the log holding nothing from
        // earlier tests.
        server().clearLog();
        // Comes last so that forgetting the accounts can't undo the owner's values.
        signInOwner();
    }

    // ---- the employee form ----

    void formChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("refusal");
        // An empty refusal means the form passes.
        const QString ok;
        QTest::newRow("empty name") << ""
                                    << "staff1"
                                    << "secret"
                                    << "نام کارمند وارد نشده است.";
        // Only a truly empty name is refused. Three blanks count as a name because the text isn't
        // trimmed.
        QTest::newRow("blank-only name passes") << "   "
                                                << "staff1"
                                                << "secret" << ok;
        // The user name's length comes before the password is looked at.
        QTest::newRow("4-character user, short password") << "Ali"
                                                          << "abcd"
                                                          << "x"
                                                          << "نام کاربری باید حداقل ۵ کاراکتر باشد.";
        // A short password comes before the blank and letters checks.
        QTest::newRow("short password before blank") << "Ali"
                                                     << "ab cd"
                                                     << "1234"
                                                     << "کلمه عبور باید حداقل ۵ کاراکتر باشد.";
        // The user name has six letters, enough for the length rule, but they aren't Latin. The
        // four-character password is still the one reported.
        QTest::newRow("short password before letters") << "Ali"
                                                       << "علیرضا"
                                                       << "1234"
                                                       << "کلمه عبور باید حداقل ۵ کاراکتر باشد.";
        QTest::newRow("blank in user") << "Ali"
                                       << "ab cd"
                                       << "secret"
                                       << "نام کاربری باید بدون فاصله باشد.";
        // Six characters and no blank, so the earlier checks pass and the single Persian letter
        // decides.
        QTest::newRow("Persian letter in user") << "Ali"
                                                << "staffی"
                                                << "secret"
                                                << "نام کاربری باید شامل حروف انگلیسی یا اعداد انگلیسی باشد.";
        // With its trailing blank the name is five characters long and meets the minimum, so the
        // blank check refuses it. Trimmed, it would be four long and give the length message
        // instead.
        QTest::newRow("lengths as typed, not trimmed") << "Ali"
                                                       << "abcd "
                                                       << "secret"
                                                       << "نام کاربری باید بدون فاصله باشد.";
        // Sits on the limit with a password of exactly five characters, and shows that an
        // underscore is accepted although the refusal text speaks only of letters and digits.
        QTest::newRow("valid") << "Ali"
                               << "staff_01"
                               << "12345" << ok;
    }
    // Fills just the three text fields, so the rights keep their defaults and play no part in the
    // expected verdict.
    void formChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, refusal);
        Marketers::Form f;
        f.name = name;
        f.userName = user;
        f.pass = pass;
        QCOMPARE(Marketers::checkForm(f), refusal);
    }

    // The text itself is compared because QJsonObject sorts its keys: parsing first would hide a
    // change in the order.
    void permissionsTextKeepsItsOrder()
    {
        // A right's value sits at the same index as its name in rightNames(), so the list needs
        // one entry per name.
        QList<int> rights(Access::rightNames().size(), 0);
        const QString zeros = Marketers::generatePermitionJson(rights);
        QVERIFY(zeros.startsWith(QStringLiteral("{\"admin\":0,\"add_person\":0,")));
        QVERIFY(zeros.endsWith(QStringLiteral(",\"api\":0,\"catalog\":0}")));
        // Each pair contributes one colon, so 65 colons mean 65 rights were written.
        QCOMPARE(zeros.count(u':'), 65);
        QVERIFY(!zeros.contains(u' '));
        rights[Access::rightNames().indexOf(QStringLiteral("view_sell"))] = 2;
        rights[Access::rightNames().indexOf(QStringLiteral("add_sell"))] = 7; // kept as it stands
        const QString text = Marketers::generatePermitionJson(rights);
        QVERIFY(text.contains(QStringLiteral("\"add_sell\":7,")));
        // The tolerant reader gives back what was written.
        QCOMPARE(Marketers::rightsFromPermissions(QJsonDocument::fromJson(text.toUtf8()).object()), rights);
    }

    void recordReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("viewSell");
        // The permitions value is a string that holds JSON text, hence the double escaping. Inside
        // it, view_sell is the text "2" and is read as 2, while add_sell is true, which is no
        // number and is read as 0.
        const QByteArray full =
            "{\"marketer_username\":\"ali_1\",\"marketer_name\":\"علی\",\"marketer_phone\":\"0912\","
            "\"info\":\"\",\"pass\":\"p@ss word\","
            "\"permitions\":\"{\\\"view_sell\\\":\\\"2\\\",\\\"add_sell\\\":true}\"}";
        QTest::newRow("values of any type read leniently") << full << true << 2;
        // The name is null and the phone and info keys are absent, yet the record is read. The
        // empty permissions object leaves view_sell at 0.
        QTest::newRow("null phone and note")
            << QByteArray(R"({"marketer_username":"a","marketer_name":null,"pass":"x","permitions":"{}"})") << true
            << 0;
        QTest::newRow("not an object") << QByteArray("[]") << false << 0;
        // The outer reply is valid here, but permissions text that can't be parsed as an object
        // refuses the whole record instead of giving an employee with no rights.
        QTest::newRow("permissions text no object")
            << QByteArray(R"({"marketer_username":"a","pass":"x","permitions":"oops"})") << false << 0;
        // Unlike the phone or the note, the password is required.
        QTest::newRow("password missing") << QByteArray(R"({"marketer_username":"a","permitions":"{}"})") << false << 0;
    }
    void recordReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, read);
        QFETCH(int, viewSell);
        const auto r = Marketers::parseRecord(body);
        QCOMPARE(r.has_value(), read);
        // The comparison above has already confirmed that a refusal was expected, so rows without
        // a record end here and their viewSell value goes unused.
        if (!r)
            return;
        // The list has full length even when the reply names two rights or none, so indexing by
        // rightNames() stays within range.
        QCOMPARE(r->rights.size(), 65);
        QCOMPARE(r->rights[Access::rightNames().indexOf(QStringLiteral("view_sell"))], viewSell);
        QCOMPARE(r->rights[Access::rightNames().indexOf(QStringLiteral("add_sell"))], 0);
    }
    // Index 0 is the admin right, the first name in the order that permissionsTextKeepsItsOrder()
    // pins down.
    void recordReadsFullRecord()
    {
        const auto r = Marketers::parseRecord(
            "{\"marketer_username\":\"ali_1\",\"marketer_name\":\"علی\",\"marketer_phone\":\"0912\",\"info\":\"note\","
            "\"pass\":\"p@ss\",\"permitions\":\"{\\\"admin\\\":1.9}\"}");
        QVERIFY(r);
        QCOMPARE(r->userName, QStringLiteral("ali_1"));
        QCOMPARE(r->pass, QStringLiteral("p@ss"));
        QCOMPARE(r->info, QStringLiteral("note"));
        QCOMPARE(r->rights[0], 1); // 1.9 read as an integer
    }

    void listReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("rows"); // "id|name|user|last seen"
        // A JSON object with a missing or null array counts as an empty list. Only text that isn't
        // JSON, checked at the end of listReplies(), gives no list at all.
        QTest::newRow("no array") << QByteArray("{}") << QStringList{};
        QTest::newRow("null array") << QByteArray(R"({"array":null})") << QStringList{};
        // Ids may be text or numbers: "9" gives 9, 3 gives 3, and "x7" can't be converted and
        // gives 0. The first date becomes 1405/09/24 in the Persian calendar with its time kept,
        // while the year 99 and the empty date both show as " - ". The rows keep the order they
        // were sent in.
        QTest::newRow("server order, odd ids and dates")
            << QByteArray(
                   R"({"array":[{"id":"9","name":"ب","marketer_username":"b_user","last_seen":"2026-12-15 08:05:09"},)"
                   R"({"id":"x7","name":"الف","marketer_username":"a_user","last_seen":"0099-01-01 00:00:00"},)"
                   R"({"id":3,"name":"ج","marketer_username":"c_user","last_seen":""}]})")
            << QStringList{QStringLiteral("9|ب|b_user|1405/09/24 08:05:09"), QStringLiteral("0|الف|a_user| - "),
                           QStringLiteral("3|ج|c_user| - ")};
    }
    void listReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, rows);
        const auto list = Marketers::parseList(body);
        QVERIFY(list);
        // Each entry is flattened to one string so that a mismatch shows the whole row. The id
        // fills %1 first, and the three texts then fill %2 to %4 in a single pass, so a percent
        // sign in a name can't be taken for a placeholder.
        QStringList got;
        for (const auto &e : *list)
            got << QStringLiteral("%1|%2|%3|%4").arg(e.id).arg(e.name, e.userName, e.lastSeen);
        QCOMPARE(got, rows);
        QVERIFY(!Marketers::parseList("not json"));
    }

    // This parser returns a plain value, not an optional. A reply that isn't JSON shows up as an
    // empty result, so callers have to compare with "ok".
    void removeReplies()
    {
        const auto ok = Marketers::parseRemoveReply(R"({"result":"ok"})");
        QCOMPARE(ok.result, QStringLiteral("ok"));
        // QString() equals any empty string, so a null and an empty message both satisfy this.
        QCOMPARE(ok.message, QString());
        const auto none = Marketers::parseRemoveReply("<html>");
        QCOMPARE(none.result, QString());
    }

    // An employee created through the owner's request signs in at once with the rights saved.
    void createdEmployeeSignsInWithItsRights()
    {
        Marketers::Form f;
        f.name = QStringLiteral("رضا");
        f.userName = QStringLiteral("reza_shop");
        f.pass = QStringLiteral("reza12345");
        // The list must have its full size before the indexed assignments below, since operator[]
        // doesn't grow a QList.
        f.rights = QList<int>(65, 0);
        f.rights[Access::rightNames().indexOf(QStringLiteral("view_person"))] = 2;
        f.rights[Access::rightNames().indexOf(QStringLiteral("add_sell"))] = 1;
        const HttpReply saved = await([&](auto done) { Marketers::updateMarketer(f, this, done); });
        QCOMPARE(saved.text(), QStringLiteral("ok"));
        // The second attempt below would add another request to the log, so the first one is
        // picked out here.
        const auto req = server().requests(Role::Account, QStringLiteral("updateMarketer")).last().http;
        // The form was given no id, and 0 goes out for a new employee.
        QCOMPARE(req.field(QStringLiteral("marketer_id")), QStringLiteral("0"));
        // The userName field carries the signed-in owner, not the new employee's user name.
        QCOMPARE(req.field(QStringLiteral("userName")), QStringLiteral("demo"));
        // The same user name again is refused.
        QCOMPARE(await([&](auto done) { Marketers::updateMarketer(f, this, done); }).text(),
                 QStringLiteral("userNameExist"));

        forgetAccounts();
        // Every right starts at 2, so the 1 and the zeros expected below can come only from the
        // rights saved with the employee.
        for (const QString &r : Access::rightNames())
            Access::setValue(r, 2);
        Recorder rec;
        // The flow takes its credentials from the recorder's ui, so these must be set before
        // login() runs.
        rec.user = f.userName;
        rec.pass = f.pass;
        SignInFlow flow(rec.ui());
        flow.login();
        QTRY_VERIFY_WITH_TIMEOUT(rec.events.contains(QStringLiteral("main")), 8000);
        // init() set this flag to false, so the flow itself recognised the account as an employee.
        QVERIFY(Login::isLogAsMarketer());
        QTRY_COMPARE(Access::getValue(QStringLiteral("view_person")), 2);
        QCOMPARE(Access::getValue(QStringLiteral("add_sell")), 1);
        QCOMPARE(Access::getValue(QStringLiteral("view_sell")), 0);
        QCOMPARE(Access::getValue(QStringLiteral("edit_person")), 0);
        DB::dispose();
    }

    // ---- messages ----

    void messageCountAndReadMarks()
    {
        server().addMessage(QStringLiteral("demo"), {QStringLiteral("11"), QStringLiteral("t"), QStringLiteral("m"),
                                                     QStringLiteral("2026-12-01 10:00:00")});
        server().addMessage(QStringLiteral("demo"), {QStringLiteral("12"), QStringLiteral("t2"), QStringLiteral("m2"),
                                                     QStringLiteral("2026-12-02 10:00:00")});
        check();
        QCOMPARE(ServerMessages::unreadCount(QStringLiteral("demo")), 2);
        // The check goes to the sign-in service's primary host, with the lower-case field.
        const auto asked = server().requests(Role::SignInPrimary, QStringLiteral("checkMessages"));
        // Exactly one check has run since init() cleared the log.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().http.field(QStringLiteral("username")), QStringLiteral("demo"));

        const auto listed = list();
        QVERIFY(listed);
        QCOMPARE(listed->size(), 2);
        // The id was added as the text "11" and comes back as a number.
        QCOMPARE(listed->first().id, 11);
        // Fetching the list is what marks the messages as read; no separate call is made.
        QCOMPARE(ServerMessages::unreadCount(QStringLiteral("demo")), 0);
        // Messages 11 and 12 are still on the server, so this check shows that their read marks
        // outlast a new count.
        check();
        QCOMPARE(ServerMessages::unreadCount(QStringLiteral("demo")), 0);
        server().addMessage(QStringLiteral("demo"),
                            {QStringLiteral("13"), QStringLiteral("t3"), QStringLiteral("m3"), QString()});
        // Three messages now exist, but only 13 has no read mark, so the count is 1 and not 3.
        check();
        QCOMPARE(ServerMessages::unreadCount(QStringLiteral("demo")), 1);

        // Read marks are per user name: another account counts the same ids anew.
        StandInServer::AccountState other;
        other.userName = QStringLiteral("other_shop");
        other.password = QStringLiteral("other1234");
        server().addAccount(other);
        server().addMessage(QStringLiteral("other_shop"),
                            {QStringLiteral("11"), QStringLiteral("t"), QStringLiteral("m"), QString()});
        // The check is made for whoever Login names, so the session has to switch before
        // other_shop can be counted.
        signInOwner(QStringLiteral("other_shop"), QStringLiteral("other1234"));
        check();
        QCOMPARE(ServerMessages::unreadCount(QStringLiteral("other_shop")), 1);
        // Still the 1 left by message 13: checking one account leaves another's stored count
        // alone.
        QCOMPARE(ServerMessages::unreadCount(QStringLiteral("demo")), 1);
    }

    void replyThatIsNoListChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("200 object") << QByteArray(R"({"error":"db"})") << 200;
        QTest::newRow("200 text") << QByteArray("error") << 200;
        // The body is a valid empty list, so the status alone has to make the reply unusable.
        QTest::newRow("500") << QByteArray("[]") << 500;
    }
    void replyThatIsNoListChangesNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // A user name of its own keeps the counts and read marks of the other message tests out of
        // this one.
        signInOwner(QStringLiteral("demo_nolist"), QStringLiteral("x"));
        // A count other than zero is needed here: if a bad reply were taken for an empty list, the
        // 4 would drop to 0.
        MyPreferences::getPrefrences().setInt(ServerMessages::countKey(QStringLiteral("demo_nolist")), 4);
        // Checking and reading go to different services, so the same bad reply is scripted for
        // both.
        server().script(Role::SignInPrimary, QStringLiteral("checkMessages"), 0, Reply::json(body, status));
        server().script(Role::Account, QStringLiteral("readMessages"), 0, Reply::json(body, status));
        check();
        QCOMPARE(ServerMessages::unreadCount(QStringLiteral("demo_nolist")), 4);
        // No value, as opposed to an empty list. The count is compared again afterwards because a
        // successful read would have cleared it.
        QVERIFY(!list());
        QCOMPARE(ServerMessages::unreadCount(QStringLiteral("demo_nolist")), 4);
    }

    void messageTextShownPlain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // Tags and ampersands are escaped, so they appear as typed.
        QTest::newRow("markup literal") << "<b>مهم</b> & <script>"
                                        << "&lt;b&gt;مهم&lt;/b&gt; &amp; &lt;script&gt;";
        // The one tag that keeps its meaning is <br>, and a newline is turned into the same tag.
        QTest::newRow("line breaks") << "یک<br>دو\nسه"
                                     << "یک<br>دو<br>سه";
        // The final full stop ends the sentence and stays outside the link. The ampersand is
        // escaped in both the href and the visible text.
        QTest::newRow("web address, sentence stop outside")
            << "see https://example.com/a?b=1&c=2."
            << "see <a href=\"https://example.com/a?b=1&amp;c=2\">https://example.com/a?b=1&amp;c=2</a>.";
        QTest::newRow("www and e-mail") << "www.example.com or help@example.com"
                                        << "<a href=\"https://www.example.com\">www.example.com</a> or "
                                           "<a href=\"mailto:help@example.com\">help@example.com</a>";
        // The quote ends the address and is escaped after the closing tag, so the rest of the text
        // can't become an attribute of the link.
        QTest::newRow("quote cannot leave the link") << "https://x.com/\"onclick="
                                                     << "<a href=\"https://x.com/\">https://x.com/</a>&quot;onclick=";
    }
    void messageTextShownPlain()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(ServerMessages::messageHtml(text), html);
    }

    // ---- referral ----

    void referralReplies()
    {
        // Without transactions and card_info the reply is still read, as no entries and card state
        // 0. The subUsers text "4" becomes a number.
        const auto bare =
            SalesCooperation::parseInfo(R"({"allCash":5000,"min_withdraw_money":0,"inventCode":"L","subUsers":"4"})");
        QVERIFY(bare);
        QVERIFY(bare->entries.isEmpty());
        QCOMPARE(bare->cardState, 0);
        QCOMPARE(bare->cardNumber, QString());
        QCOMPARE(bare->invitedUsers, 4);
        // Flags arrive as a number or as text: 1 marks a payout and "0" doesn't, and is_accept "2"
        // becomes card state 2. The second entry has no tracking code or date and is kept all the
        // same.
        const auto full = SalesCooperation::parseInfo(
            R"({"transactions":[{"id":"1","amount":"1500","is_payout":1,"tracking_code":"T9","date":"2026-12-15 10:00:00"},)"
            R"({"id":"2","amount":"700","is_payout":"0"}],"allCash":2200,"card_info":{"card_num":"6037","owner_name":"ع","is_accept":"2"}})");
        QVERIFY(full);
        QCOMPARE(full->entries.size(), 2);
        QVERIFY(full->entries[0].payout);
        QVERIFY(!full->entries[1].payout);
        QCOMPARE(full->cardState, 2);
        QVERIFY(!SalesCooperation::parseInfo("error"));
    }

    void cardNumbers_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << false;
        // The digit sum is 0, which passes Luhn, so only the length rule can refuse this one.
        QTest::newRow("short but Luhn-valid") << "0000" << false;
        QTest::newRow("15 digits") << "603799000000000" << false;
        // Doubling every other digit from the first gives 3 + 6 + 9 = 18 once two-digit results
        // are reduced, and the untouched digits add 0 + 7 + 9 + 6 = 22. The total of 40 is a
        // multiple of ten. Blanks are skipped.
        QTest::newRow("16 digits, Luhn ok, grouped") << "6037 9900 0000 0006" << true;
        QTest::newRow("dashes") << "6037-9900-0000-0006" << true;
        // One more than the accepted number in the last digit makes the sum 41.
        QTest::newRow("16 digits, Luhn fails") << "6037 9900 0000 0007" << false;
        // Sixteen characters without the blanks, but one is a letter. Only blanks and dashes may
        // stand between the digits.
        QTest::newRow("letters") << "6037 9900 0000 00a6" << false;
        QTest::newRow("17 digits") << "60379900000000060" << false;
    }
    void cardNumbers()
    {
        QFETCH(QString, card);
        QFETCH(bool, accepted);
        QCOMPARE(SalesCooperation::isCardAcceptable(card), accepted);
    }

    void payoutChecks_data()
    {
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("refusal");
        using S = SalesCooperation::PayoutStep;
        // A minimum of 0 stops the payout silently, even with a large balance, a confirmed card
        // and a signed-in user.
        QTest::newRow("minimum 0: nothing") << qint64(900000) << qint64(0) << 2 << true << int(S::Nothing) << "";
        // The card is confirmed, so the amount alone causes the refusal. The message shows the
        // minimum with its thousands grouped.
        QTest::newRow("below minimum") << qint64(10) << qint64(50000) << 2 << true << int(S::Refuse)
                                       << "حداقل مبلغ برداشتی 50,000 تومان می‌باشد";
        // Balance and card would both do, yet being signed out gives no message, only no action.
        QTest::newRow("signed out") << qint64(60000) << qint64(50000) << 2 << false << int(S::Nothing) << "";
        QTest::newRow("no card") << qint64(60000) << qint64(50000) << 0 << true << int(S::Refuse)
                                 << "شماره کارت ثبت نشده است.";
        // A balance equal to the minimum is enough: 50000 against 50000 gets past the amount check
        // and is stopped by card state 1.
        QTest::newRow("not reviewed") << qint64(50000) << qint64(50000) << 1 << true << int(S::Refuse)
                                      << "شماره کارت شما بررسی نشده است.";
        QTest::newRow("rejected") << qint64(60000) << qint64(50000) << 3 << true << int(S::Refuse)
                                  << "شماره کارت شما تایید نشده است.";
        // State 2 is the only card state in these rows that lets the request be sent; 0, 1 and 3
        // each have their own refusal.
        QTest::newRow("confirmed") << qint64(60000) << qint64(50000) << 2 << true << int(S::Send) << "";
    }
    void payoutChecks()
    {
        QFETCH(qint64, balance);
        QFETCH(qint64, minimum);
        QFETCH(int, state);
        QFETCH(bool, signedIn);
        QFETCH(int, step);
        QFETCH(QString, refusal);
        SalesCooperation::Info info;
        info.balance = balance;
        info.minimumPayout = minimum;
        info.cardState = state;
        // The sign-in state is passed in as an argument, so the signed-out row needs no change to
        // the session that init() set up.
        const auto c = SalesCooperation::checkPayout(info, signedIn);
        QCOMPARE(int(c.step), step);
        QCOMPARE(c.refusal, refusal);
    }
};

// Provides main() and the application object whose event loop the waiting helpers spin. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestStaff)
#include "tst_staff.moc"
