#include "NetTestEnv.h"

#include "account/Access.h"
#include "account/AccountHooks.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

class TestLoginAccounts : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    StandInServer &server() { return net->server(); }
    QStringList steps;

    // Encodes a real picture in memory, so the download test has a body that decodes as an image.
    // The buffer writes straight into bytes and must be open before save().
    static QByteArray jpeg()
    {
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPG");
        return bytes;
    }
    // Makes an account the current one, field by field. The log-out tests set the saved list
    // separately, because log-out works on both.
    static void signIn(const Account &a)
    {
        Login::setLoginUserName(a.userName);
        Login::setLoginPassword(a.pass);
        Login::setToken(a.token);
        Login::setServer(a.server);
        Login::setStoreName(a.storeName);
        Login::setShopCode(a.shop_code);
        Login::setLogAsMarketer(a.isMarketer);
    }
    // Builds an account whose texts all differ, so a mixed-up field shows in a comparison:
    // acc("solo", "h") has store "store solo", password "pw-solo", shop code "sc-solo" and token
    // "tk-solo". The values follow the member order of Account.
    static Account acc(const QString &name, const QString &server, bool marketer = false)
    {
        return Account{name, "store " + name, "pw-" + name, "sc-" + name, "tk-" + name, server, marketer};
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.25);
        QVERIFY2(net->ok(), qPrintable(net->error()));
        AccountHooks::install();
        // The hooks are told apart by position alone. "prepare" also records the login name at the
        // moment it runs, which shows whether the next account is already current by then.
        Login::setLogOutHooks({[this] { steps << "dispose"; }, [this] { steps << "currency"; },
                               [this] { steps << "prepare:" + Login::getLoginUserName(); },
                               [this] { steps << "welcome"; }, [this] { steps << "main"; }});
        Sync::setClearRowsForSendHandler([this] { steps << "clearRows"; });
        Sync::setResetSyncDatesHandler([this] { steps << "resetDates"; });
    }
    void cleanupTestCase() { net.reset(); }
    void init()
    {
        steps.clear();
        server().clearScripts();
        server().clearLog();
        Login::setAccountsArray({});
        // A failed check in logOutRefusedWhileSyncing() returns before that test clears the flag;
        // without this line a later log-out would be refused as well.
        Sync::setRunning(false);
    }

    // Pins the stored text character by character. Quotes, backslashes and newlines are escaped,
    // while the Persian letters and the slash in "t/k" stay as they are. Keys keep the order of
    // the members, so a writer that sorted them would fail here.
    void storedFormIsExact()
    {
        const QList<Account> list{
            Account{"ali", "فروشگاه \"نمونه\"", "p\\w\n", "1001", "t/k", "s1.example.com:8443", true},
            Account{"Quest", "", "", "", "", "", false}};
        const QString text = Account::encode(list);
        QCOMPARE(
            text,
            QStringLiteral(
                "[{\"userName\":\"ali\",\"storeName\":\"فروشگاه \\\"نمونه\\\"\",\"pass\":\"p\\\\w\\n\",\"shop_code\":\"1001\","
                "\"token\":\"t/k\",\"server\":\"s1.example.com:8443\",\"isMarketer\":true},"
                "{\"userName\":\"Quest\",\"storeName\":\"\",\"pass\":\"\",\"shop_code\":\"\",\"token\":\"\",\"server\":\"\","
                "\"isMarketer\":false}]"));
        QCOMPARE(Account::decode(text), list);
        QCOMPARE(Account::encode(Account::decode(text)), text);
        // An empty list is stored as "[]", not as an empty text; logOutOnlyAccount() expects the
        // same.
        QCOMPARE(Account::encode({}), QStringLiteral("[]"));
    }

    void storedListRoundTripsThroughThePreference()
    {
        const QString text = QStringLiteral(
            "[{\"userName\":\"رضا\",\"storeName\":\"\\u0001 tab\\t\",\"pass\":\"a+b\",\"shop_code\":\"7\","
            "\"token\":\"x\",\"server\":\"h\",\"isMarketer\":false}]");
        MyPreferences::setString(QStringLiteral("LogedAccounts"), text);
        Login::setAccountsArray(Login::getAccountsArray());
        QCOMPARE(MyPreferences::getString(QStringLiteral("LogedAccounts")), text);
    }

    void readingTolerates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("marketer");
        // Missing keys are no error: isMarketer becomes false and storeName empty.
        QTest::newRow("no isMarketer") << R"([{"userName":"a","pass":"p"}])" << 1 << false;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("not JSON") << "[{\"userName\":" << 0 << false;
        QTest::newRow("an object") << R"({"userName":"a"})" << 0 << false;
        // One element of the wrong type discards the whole list, so the count is 0 and not 1.
        QTest::newRow("a non-object inside") << R"([{"userName":"a"},3])" << 0 << false;
    }
    void readingTolerates()
    {
        QFETCH(QString, stored);
        MyPreferences::setString(QStringLiteral("LogedAccounts"), stored);
        const auto list = Login::getAccountsArray();
        QTEST(int(list.size()), "count");
        // Four of the five rows give an empty list, on which first() must not be called.
        if (!list.isEmpty()) {
            QTEST(list.first().isMarketer, "marketer");
            QCOMPARE(list.first().storeName, QString());
        }
    }

    void savedAccounts()
    {
        Login::addAccountToArray("a", "sa", "pa", "1", "ta", "ha", false);
        Login::addAccountToArray("b", "sb", "pb", "2", "tb", "hb", true);
        QCOMPARE(Login::howManyLogin(), 2);
        const auto list = Login::getAccountsArray();
        QCOMPARE(list.first().userName, QStringLiteral("b")); // newest first
        QVERIFY(list.first().isMarketer);
        QVERIFY(Login::isLogedBy("a"));
        // Names are matched with their case: "a" is saved, "A" is not found.
        QVERIFY(!Login::isLogedBy("A"));
        QVERIFY(!Login::isLogedBy("c"));
    }

    // Three inputs, then three expected answers. Being logged in takes both a name and a password,
    // being a guest depends on the exact name "Quest", and being a marketer on the flag "1". A
    // guest with a password therefore counts as logged in too.
    void signedInState_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("marketerFlag");
        QTest::addColumn<bool>("logIn");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("marketer");
        QTest::newRow("owner") << "ali"
                               << "pw"
                               << "0" << true << false << false;
        QTest::newRow("password missing") << "ali"
                                          << ""
                                          << "0" << false << false << false;
        QTest::newRow("user missing") << ""
                                      << "pw"
                                      << "0" << false << false << false;
        QTest::newRow("guest") << "Quest"
                               << "pw"
                               << "0" << true << true << false;
        QTest::newRow("guest is case-exact") << "quest"
                                             << "pw"
                                             << "0" << true << false << false;
        QTest::newRow("employee") << "ali"
                                  << "pw"
                                  << "1" << true << false << true;
        QTest::newRow("flag other than 1") << "ali"
                                           << "pw"
                                           << "true" << true << false << false;
    }
    void signedInState()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, marketerFlag);
        Login::setLoginUserName(user);
        Login::setLoginPassword(pass);
        // Written straight to the preference so that a text other than "0" or "1" can be tried.
        MyPreferences::setString(QStringLiteral("log_as_marketer"), marketerFlag);
        QTEST(Login::isLogIn(), "logIn");
        QTEST(Login::isLogAsQuest(), "guest");
        QTEST(Login::isLogAsMarketer(), "marketer");
    }

    void logOutOnlyAccount()
    {
        const Account a = acc("solo", "s1.example.com");
        Login::setAccountsArray({a});
        signIn(a);
        Access::setAllPermitonsDeny();
        // Raised after the denial above, so the 0 read at the end has to come from logOut().
        MyPreferences::getPrefrences().setInt("view_sell", 2);

        QCOMPARE(Login::logOut(), Login::LogOutResult::NoAccountLeft);
        // With no account left, neither "prepare" nor "main" may run. Rows and sync dates are
        // reset before anything is disposed.
        QCOMPARE(steps, QStringList({"clearRows", "resetDates", "dispose", "currency", "welcome"}));
        QCOMPARE(Login::howManyLogin(), 0);
        QCOMPARE(MyPreferences::getString("LogedAccounts"), QStringLiteral("[]"));
        // The server is emptied as well here; the default server is filled in just when another
        // account takes over.
        for (const auto &v : {Login::getLoginUserName(), Login::getLoginPassword(), Login::getToken(),
                              Login::getLoginShopCode(), Login::getLoginStoreName(), Login::getServer()})
            QCOMPARE(v, QString());
        QCOMPARE(MyPreferences::getString("log_as_marketer"), QStringLiteral("0"));
        // The optional tells a stored 0 from a missing value: the permission must be written as 0,
        // not removed.
        QCOMPARE(MyPreferences::getPrefrences().getInt("view_sell"), std::optional<int>(0));
        QVERIFY(!Login::isLogIn());
    }

    void logOutOneOfThree_data()
    {
        QTest::addColumn<QString>("nextServer");
        QTest::addColumn<bool>("nextMarketer");
        QTest::addColumn<QString>("expectedServer"); // "default": the installation's default server
        QTest::newRow("owner with a server") << "s2.example.com" << false << "s2.example.com";
        QTest::newRow("employee without a server") << "" << true << "default";
    }
    void logOutOneOfThree()
    {
        QFETCH(QString, nextServer);
        QFETCH(bool, nextMarketer);
        QFETCH(QString, expectedServer);
        const Account first = acc("first", "s1.example.com");
        const Account second = acc("second", nextServer, nextMarketer);
        const Account third = acc("third", "s3.example.com");
        // The current account heads the list. Log-out removes it, and the new head, "second",
        // becomes current.
        Login::setAccountsArray({first, second, third});
        signIn(first);
        MyPreferences::getPrefrences().setInt("admin", 1);

        QCOMPARE(Login::logOut(), Login::LogOutResult::NextAccountCurrent);
        // "prepare:second" shows that the next account's name was already in place when the hook
        // ran. "main" takes the place of "welcome".
        QCOMPARE(steps, QStringList({"clearRows", "resetDates", "dispose", "currency", "prepare:second", "main"}));
        QCOMPARE(Login::getAccountsArray(), QList<Account>({second, third}));
        QCOMPARE(Login::getLoginUserName(), QStringLiteral("second"));
        QCOMPARE(Login::getLoginPassword(), second.pass);
        QCOMPARE(Login::getToken(), second.token);
        QCOMPARE(Login::getLoginShopCode(), second.shop_code);
        QCOMPARE(Login::getLoginStoreName(), second.storeName);
        // "default" is just a marker in the table. An account saved without a server gets the
        // installation's default one.
        QCOMPARE(Login::getServer(), expectedServer == "default" ? InstallSettings::defaultServer() : expectedServer);
        // If the default server were empty, the comparison above would still pass with two empty
        // texts.
        QVERIFY(!Login::getServer().isEmpty());
        QCOMPARE(Login::isLogAsMarketer(), nextMarketer);
        QCOMPARE(MyPreferences::getPrefrences().getInt("admin"), std::optional<int>(0));
    }

    void logOutRefusedWhileSyncing()
    {
        const Account a = acc("busy", "s1.example.com");
        Login::setAccountsArray({a});
        signIn(a);
        Sync::setRunning(true);
        QCOMPARE(Login::logOut(), Login::LogOutResult::RefusedWhileSyncing);
        Sync::setRunning(false);
        // The refusal comes before any hook runs, so the account and the list stay as they were.
        QVERIFY(steps.isEmpty());
        QCOMPARE(Login::getLoginUserName(), QStringLiteral("busy"));
        QCOMPARE(Login::howManyLogin(), 1);
    }

    // The file is replaced only if the status is 200 and the body is a picture; each of the other
    // rows breaks at least one of these conditions.
    void profilePicture_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("written");
        QTest::newRow("200 picture") << 200 << true << true;
        QTest::newRow("200 error page") << 200 << false << false;
        QTest::newRow("404 with a picture") << 404 << true << false;
        QTest::newRow("500 page") << 500 << false << false;
    }
    void profilePicture()
    {
        QFETCH(int, status);
        QFETCH(bool, picture);
        QFETCH(bool, written);
        // Persian letters, a space and a plus sign stay as they are in the folder name but need
        // percent-encoding in the request.
        const QString user = QStringLiteral("علی x+y");
        Login::setLoginUserName(user);
        Login::setServer(server().host(Role::Account));
        const QString path = Login::profilePicturePath();
        QVERIFY(path.endsWith(QStringLiteral("/Kestrova/app/user/علی x+y/profile.jpg")));
        // Opening a file for writing does not create missing folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            // The inner block closes this file, and so flushes it, before the download may replace
            // it.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old picture");
        }
        // 6 + 600 + 7 = 613 bytes, so the page passes the size check below just as the picture
        // must, and has to be refused for its content rather than its length.
        const QByteArray page = QByteArray("<html>") + QByteArray(600, 'x') + "</html>";
        const QByteArray body = picture ? jpeg() : page;
        QVERIFY(body.size() > 400);
        const QString imagePath = QStringLiteral("/app/zolvani/login/userImages/") + user + QStringLiteral(".jpg");
        server().script(Role::Account, imagePath, 0, Reply::text(body, status));

        // Stays empty until the callback runs, which tells "not finished" from "finished, nothing
        // written".
        std::optional<bool> done;
        Login::save_img(nullptr, [&](bool w) { done = w; });
        QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 20000);
        QCOMPARE(*done, written);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A refused download must leave the earlier picture untouched, not truncated or deleted.
        QCOMPARE(f.readAll(), written ? body : QByteArray("old picture"));

        const auto log = server().requests(Role::Account, imagePath);
        // A failure status is not tried again: one request in every row.
        QCOMPARE(log.size(), 1);
        // Compares the raw target, while the script and log lookups use the readable path. Each
        // Persian letter becomes two UTF-8 bytes, the space %20 and the plus %2B, since a bare
        // plus may be read as a space.
        QCOMPARE(log.first().http.target, QByteArray("/app/zolvani/login/userImages/%D8%B9%D9%84%DB%8C%20x%2By.jpg"));
    }

    void profilePictureNeedsAFolderName()
    {
        // Used as a folder name, this would lead out of the user folder, so the path comes back
        // empty. save_img() must still call back, with false.
        Login::setLoginUserName(QStringLiteral("../evil"));
        QCOMPARE(Login::profilePicturePath(), QString());
        std::optional<bool> done;
        Login::save_img(nullptr, [&](bool w) { done = w; });
        QTRY_VERIFY(done.has_value());
        QVERIFY(!*done);
        // Asked without a role or path, so a request of any kind would show.
        QVERIFY(server().requests().isEmpty());
    }
};

// QImage works without a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(TestLoginAccounts)
#include "tst_login_accounts.moc"
