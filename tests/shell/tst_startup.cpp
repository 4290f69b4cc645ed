#include "TempEnv.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/Settings.h"
#include "shell/AccountSwitch.h"
#include "shell/AppWiring.h"
#include "shell/StartupSequence.h"
#include "shell/StartupState.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include <memory>

using StartupSequence::NextScreen;
using StartupSequence::Outcome;

class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshInstallShowsWelcomeAndCreatesNothing();
    void defaultServerIsStoredBeforeTheDatabaseOpens();
    void signedInAccountReachesTheNextScreen();
    void nextScreen_data();
    void nextScreen();
    void neverSynchronisedWaitsForTheRunsEnd();
    void dailyChoresOncePerDay();
    void failedCheckOffersRetry_data();
    void failedCheckOffersRetry();
    void failingStepIsLoggedAndTheRunGoesOn();
    void legacyCurrencyMovesIntoSettings();
    void variantKeysStepRewritesOldAttributeKeys();
    void switchingIsRefusedWhileSyncing();
    void switchingMakesTheAccountCurrent();

private:
    void seedAccount(const QString &user, const QString &server = QStringLiteral("https://acc.example"),
                     bool synchronised = true);
    // Runs the sequence and waits for its end.
    void runLoad();

    std::unique_ptr<TempEnv> m_env;
    int m_welcome = 0;
    int m_next = 0;
};

void tst_Startup::init()
{
    m_env = std::make_unique<TempEnv>();
    QSettings ini(qEnvironmentVariable("KESTROVA_SETTINGS"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("account/default_server"), QStringLiteral("https://default.example"));
    ini.sync();
    InstallSettings::reload();
    MyPreferences::loadPref(true);
    AppWiring::installLogic();
    StartupSequence::resetStepRoutines();
    StartupState::setLastDbCheckOk(true);
    m_welcome = m_next = 0;
    StartupSequence::setScreens({.showWelcome = [this] { ++m_welcome; },
                                 .startNextActivity = [this] { ++m_next; }});
    Sync::setRunning(false);
    Sync::setStartWithFinishHandler(nullptr);
}

void tst_Startup::cleanup()
{
    DB::dispose();
    Sync::setRunning(false);
    Sync::setStartWithFinishHandler(nullptr);
    StartupSequence::resetStepRoutines();
    for (const QString &key : MyPreferences::getPrefrences().getKeys())
        MyPreferences::getPrefrences().remove(key);
    G::onAccountChanged();
    m_env.reset();
}

void tst_Startup::seedAccount(const QString &user, const QString &server, bool synchronised)
{
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("secret"));
    Login::setStoreName(QStringLiteral("فروشگاه ") + user);
    Login::setServer(server);
    Login::addAccountToArray(user, Login::getLoginStoreName(), QStringLiteral("secret"), QString(), QString(),
                             server, false);
    if (synchronised)
        MyPreferences::getPrefrences().setString(user + QStringLiteral("LastSync"),
                                                 QStringLiteral("2024-05-01 10:00:00"));
    G::onAccountChanged();
}

void tst_Startup::runLoad()
{
    bool finished = false;
    StartupSequence::load([&finished] { finished = true; });
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
}

void tst_Startup::freshInstallShowsWelcomeAndCreatesNothing()
{
    runLoad();
    QCOMPARE(m_welcome, 1);
    QCOMPARE(m_next, 0);
    QVERIFY(!DB::isOpen());
    QVERIFY(!StartupSequence::lastRunSteps().contains(QStringLiteral("open database")));
    // No account folder, no database file: the program folder holds nothing yet.
    QVERIFY(!QDir(G::dir()).exists() || QDir(G::dir()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

void tst_Startup::defaultServerIsStoredBeforeTheDatabaseOpens()
{
    seedAccount(QStringLiteral("shop1"), QStringLiteral("   "));
    QString serverWhenOpened;
    StartupSequence::setStepRoutine(QStringLiteral("open database"), [&](StartupSequence::Done done) {
        serverWhenOpened = Login::getServer();
        LOAD_DB::db(Login::getLoginUserName());
        done(Outcome::Continue);
    });
    runLoad();
    QCOMPARE(serverWhenOpened, QStringLiteral("https://default.example"));
    QCOMPARE(m_next, 1);
}

void tst_Startup::signedInAccountReachesTheNextScreen()
{
    seedAccount(QStringLiteral("shop1"));
    runLoad();
    QCOMPARE(m_welcome, 0);
    QCOMPARE(m_next, 1);
    QVERIFY(StartupState::lastDbCheckOk());
    QVERIFY(DB::isOpen());
    QCOMPARE(DB::openedForUserName(), QStringLiteral("shop1"));
    QVERIFY(QFile::exists(LOAD_DB::dbFilePath(QStringLiteral("shop1"))));
    QVERIFY(StartupSequence::failedSteps().isEmpty());
    QCOMPARE(StartupSequence::lastRunSteps(), StartupSequence::stepNames());
}

void tst_Startup::nextScreen_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("expected");
    QTest::newRow("asked and set") << true << "1" << "1234" << int(NextScreen::Password);
    QTest::newRow("set, not asked") << true << "0" << "1234" << int(NextScreen::Main);
    QTest::newRow("asked, none set") << true << "1" << "" << int(NextScreen::Main);
    QTest::newRow("nothing") << true << "" << "" << int(NextScreen::Main);
    QTest::newRow("signed out meanwhile") << false << "1" << "1234" << int(NextScreen::Login);
}

void tst_Startup::nextScreen()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, request);
    QFETCH(QString, password);
    QFETCH(int, expected);
    if (signedIn)
        seedAccount(QStringLiteral("shop1"));
    MyPreferences::setString(QStringLiteral("request_intro_pass"), request);
    MyPreferences::setString(QStringLiteral("intro_pass"), password);
    QCOMPARE(int(StartupSequence::chooseNextScreen()), expected);
}

void tst_Startup::neverSynchronisedWaitsForTheRunsEnd()
{
    seedAccount(QStringLiteral("shop1"), QStringLiteral("https://acc.example"), false);
    std::function<void()> pendingFinish;
    int starts = 0;
    Sync::setStartWithFinishHandler([&](std::function<void()> finish) {
        ++starts;
        pendingFinish = std::move(finish);
    });
    runLoad();
    QCOMPARE(starts, 1);
    QCOMPARE(m_next, 0);
    QVERIFY(pendingFinish);
    pendingFinish(); // the run ended (failed or not)
    QCOMPARE(m_next, 1);

    // Synchronised once: no run, straight on.
    MyPreferences::getPrefrences().setString(QStringLiteral("shop1LastSync"), QStringLiteral("2024-05-01 10:00:00"));
    DB::dispose();
    runLoad();
    QCOMPARE(starts, 1);
    QCOMPARE(m_next, 2);
}

void tst_Startup::dailyChoresOncePerDay()
{
    seedAccount(QStringLiteral("shop1"));
    const QString key = StartupSequence::optimiseDateKey(QStringLiteral("shop1"));
    MyPreferences::getPrefrences().setString(key, QStringLiteral("1400/01/01"));
    runLoad();
    QCOMPARE(MyPreferences::getPrefrences().getString(key).value_or(QString()), MyDate::currentDate());
    // Same day: nothing runs again.
    QVERIFY(!StartupSequence::runDailyOptimisation());
    // Another date text (the calendar switched): they run once more.
    MyPreferences::getPrefrences().setString(key, QStringLiteral("2024/01/01"));
    QVERIFY(StartupSequence::runDailyOptimisation());
    QVERIFY(!StartupSequence::runDailyOptimisation());
}

void tst_Startup::failedCheckOffersRetry_data()
{
    QTest::addColumn<bool>("pagesOnly");
    QTest::newRow("not a database") << false;
    QTest::newRow("damaged pages") << true;
}

void tst_Startup::failedCheckOffersRetry()
{
    QFETCH(bool, pagesOnly);
    seedAccount(QStringLiteral("shop1"));
    // A healthy database first, then damage it.
    runLoad();
    QCOMPARE(m_next, 1);
    DB::dispose();
    const QString path = LOAD_DB::dbFilePath(QStringLiteral("shop1"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    QVERIFY(size > 8 * 4096);
    if (pagesOnly) {
        // Leave the header and the schema page; scribble over the table pages.
        file.seek(3 * 4096);
        file.write(QByteArray(size - 3 * 4096, '\x5a'));
    } else {
        file.seek(0);
        file.write(QByteArray(int(size), '\x11'));
    }
    file.close();

    runLoad();
    QCOMPARE(m_next, 1);
    QVERIFY(!StartupState::lastDbCheckOk());
    QVERIFY(!StartupSequence::lastRunSteps().contains(QStringLiteral("schema")));
    QVERIFY(!DB::isOpen());

    // After a repair the retry runs the whole sequence again from the preferences.
    QFile::remove(path);
    runLoad();
    QCOMPARE(StartupSequence::lastRunSteps().first(), QStringLiteral("preferences"));
    QVERIFY(StartupState::lastDbCheckOk());
    QCOMPARE(m_next, 2);
}

void tst_Startup::failingStepIsLoggedAndTheRunGoesOn()
{
    seedAccount(QStringLiteral("shop1"));
    QVERIFY(StartupSequence::setStepRoutine(QStringLiteral("automatic backup"), [](StartupSequence::Done) {
        throw std::runtime_error("backup folder is busy");
    }));
    QVERIFY(!StartupSequence::setStepRoutine(QStringLiteral("no such step"), {}));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("automatic backup.*busy")));
    runLoad();
    QCOMPARE(StartupSequence::failedSteps(), QStringList{QStringLiteral("automatic backup")});
    QCOMPARE(m_next, 1);
}

void tst_Startup::legacyCurrencyMovesIntoSettings()
{
    seedAccount(QStringLiteral("shop1"));
    MyPreferences::getPrefrences().setString(QStringLiteral("shop1currency"), QStringLiteral("ریال"));
    runLoad();
    QCOMPARE(Settings::getString(QStringLiteral("currency")), QStringLiteral("ریال"));
    QCOMPARE(MyPreferences::getPrefrences().getString(QStringLiteral("shop1currency")).value_or(QStringLiteral("x")),
             QString());
    QCOMPARE(G::currency(), QStringLiteral("ریال"));
}

void tst_Startup::variantKeysStepRewritesOldAttributeKeys()
{
    seedAccount(QStringLiteral("shop1"));
    runLoad();
    DB::insert(QStringLiteral("sku"),
               {{QStringLiteral("sku_id"), 5}, {QStringLiteral("product_id"), 50},
                {QStringLiteral("attributes"), QStringLiteral("[{\"attribute_id\":1,\"value_id\":12}]")}},
               false, false);
    AppWiring::installLogic(); // the program's own step routines
    runLoad();
    QVERIFY(StartupSequence::lastRunSteps().contains(QStringLiteral("variant keys")));
    QVERIFY(!StartupSequence::failedSteps().contains(QStringLiteral("variant keys")));
    QCOMPARE(DB::db().queryColumn(QStringLiteral("SELECT attributes || '|' || send_to_server FROM sku")),
             QStringList{QStringLiteral("[{\"a\":1,\"b\":12}]|0")});
}

void tst_Startup::switchingIsRefusedWhileSyncing()
{
    seedAccount(QStringLiteral("other"));
    seedAccount(QStringLiteral("shop1"));
    runLoad();
    const Account other = Login::getAccountsArray().last();
    QCOMPARE(other.userName, QStringLiteral("other"));

    Sync::setRunning(true);
    QCOMPARE(AccountSwitch::startLogin(other), AccountSwitch::Result::RefusedWhileSyncing);
    QVERIFY(!AccountSwitch::mayAddAccount());
    QCOMPARE(Login::logOut(), Login::LogOutResult::RefusedWhileSyncing);
    QCOMPARE(Login::getLoginUserName(), QStringLiteral("shop1"));
    QCOMPARE(DB::openedForUserName(), QStringLiteral("shop1"));
    QCOMPARE(Login::howManyLogin(), 2);
}

void tst_Startup::switchingMakesTheAccountCurrent()
{
    seedAccount(QStringLiteral("other"), QString());
    seedAccount(QStringLiteral("shop1"));
    runLoad();
    G::setYear(3);
    Account other;
    for (const Account &a : Login::getAccountsArray())
        if (a.userName == QLatin1String("other"))
            other = a;
    other.isMarketer = true;

    QCOMPARE(AccountSwitch::startLogin(other), AccountSwitch::Result::Switched);
    QCOMPARE(Login::getLoginUserName(), QStringLiteral("other"));
    QCOMPARE(Login::getServer(), QStringLiteral("https://default.example"));
    QVERIFY(Login::isLogAsMarketer());
    QCOMPARE(DB::openedForUserName(), QStringLiteral("other"));
    QVERIFY(QFile::exists(LOAD_DB::dbFilePath(QStringLiteral("other"))));

    // Back to the first account: its chosen year was forgotten, so it starts on its latest.
    Account first;
    for (const Account &a : Login::getAccountsArray())
        if (a.userName == QLatin1String("shop1"))
            first = a;
    QCOMPARE(AccountSwitch::startLogin(first), AccountSwitch::Result::Switched);
    QCOMPARE(G::year(), 0);
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
