/*
 * Runs the start-up sequence on accounts in a temporary environment and checks which steps ran,
 * which screen came next and what happened to the database file. init() installs the program's
 * logic, then takes out the synchronisation handlers and replaces the screens with counters;
 * seedAccount() writes an account and runLoad() runs the sequence to its end. Later tests damage
 * the closed file, or start this same program a second time to hold the lock, and follow the whole
 * check that runs behind the next screen. Much of the state is static, so cleanup() has to undo it
 * before the next test.
 */
#include "DamagedFile.h"
#include "TempEnv.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/ProgramLock.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/FullCheck.h"
#include "db/LOAD_DB.h"
#include "db/Settings.h"
#include "schema/DBHelper.h"
#include "shell/AccountSwitch.h"
#include "shell/AppWiring.h"
#include "shell/StartupSequence.h"
#include "shell/StartupState.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <thread>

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
    void damagedFileThroughTheStart_data();
    void damagedFileThroughTheStart();
    void fullCheckSchedule_data();
    void fullCheckSchedule();
    void writeWhileTheFullCheckRuns();

private:
    // The defaults describe an account with its own server that has synchronised before, so a
    // start goes straight to the next screen.
    void seedAccount(const QString &user, const QString &server = QStringLiteral("https://acc.example"),
                     bool synchronised = true);
    // Runs the sequence and waits for its end.
    void runLoad();

    // Rows enough for several pages in the person table and its index, a unique index, and a
    // dropped table whose pages make up the free list; then the file closed.
    void fillAndClose(int persons);

    std::unique_ptr<TempEnv> m_env;
    // These count how often a screen was asked for during one test, over all its runs. A run that
    // stops early is recognised by m_next keeping the value it had before.
    int m_welcome = 0;
    int m_next = 0;
    int m_repairs = 0;
};

void tst_Startup::init()
{
    m_env = std::make_unique<TempEnv>();
    // The settings are written and synced to the file before reload(), since QSettings may hold
    // changes in memory until then.
    QSettings ini(qEnvironmentVariable("KESTROVA_SETTINGS"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("account/default_server"), QStringLiteral("https://default.example"));
    ini.sync();
    InstallSettings::reload();
    MyPreferences::loadPref(true);
    // This comes before the lines that clear handlers and step routines. Called after them it
    // would put the program's own ones back.
    AppWiring::installLogic();
    // The start-up's own steps are tested here: its runs are stand-ins, not the real ones, and a
    // new database file keeps the synchronisation date the test gave the account.
    Sync::setResetSyncDatesHandler(nullptr);
    Sync::setStartHandler(nullptr);
    Sync::setStartReportingHandler(nullptr);
    Sync::setStartWithContextHandler(nullptr);
    StartupSequence::resetStepRoutines();
    // The result of the last check is static and would otherwise carry over from a test that
    // damaged its file.
    StartupState::setLastDbCheckOk(true);
    m_welcome = m_next = 0;
    StartupSequence::setScreens({.showWelcome = [this] { ++m_welcome; }, .startNextActivity = [this] { ++m_next; }});
    Sync::setRunning(false);
    Sync::setStartWithFinishHandler(nullptr);
    m_repairs = 0;
    LOAD_DB::setRepairScreenOpener([this] { ++m_repairs; });
}

void tst_Startup::cleanup()
{
    // The database is closed first, while its folder still exists; the environment goes last.
    DB::dispose();
    LOAD_DB::clearDamage(QStringLiteral("shop1"));
    // The tests give these setters lambdas that refer to their local variables. Those are gone
    // once the test has returned, so the handlers must not stay installed.
    LOAD_DB::setRepairScreenOpener({});
    FullCheck::setFinishedHandler({});
    MyDate::setClock({});
    Sync::setRunning(false);
    Sync::setStartWithFinishHandler(nullptr);
    StartupSequence::resetStepRoutines();
    for (const QString &key : MyPreferences::getPrefrences().getKeys())
        MyPreferences::getPrefrences().remove(key);
    G::onAccountChanged();
    m_env.reset();
}

// Makes the user the current login and also adds it to the list of accounts. After seeding "other"
// and then "shop1" the list holds two accounts and "shop1" is the current one.
void tst_Startup::seedAccount(const QString &user, const QString &server, bool synchronised)
{
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("secret"));
    Login::setStoreName(QStringLiteral("فروشگاه ") + user);
    Login::setServer(server);
    Login::addAccountToArray(user, Login::getLoginStoreName(), QStringLiteral("secret"), QString(), QString(), server,
                             false);
    // The key is the user name followed by LastSync, as in "shop1LastSync". Without it the start
    // waits for a synchronisation run before the next screen.
    if (synchronised)
        MyPreferences::getPrefrences().setString(user + QStringLiteral("LastSync"),
                                                 QStringLiteral("2024-05-01 10:00:00"));
    G::onAccountChanged();
}

// The sequence may end after load() has returned, so the event loop is run until the callback sets
// the flag, for at most 20 seconds. The flag is a local variable, which is why the wait has to be
// in the same method.
void tst_Startup::runLoad()
{
    bool finished = false;
    StartupSequence::load([&finished] { finished = true; });
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
}

// No account is seeded, so the sequence has to branch off to the welcome screen before it opens a
// database.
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
    // A server of three spaces counts as none and has to be replaced by the default one from the
    // settings file.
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
    // The two lists are equal, so no step was left out and the order was kept.
    QCOMPARE(StartupSequence::lastRunSteps(), StartupSequence::stepNames());
}

// The password screen needs three things together: a signed-in account, a request of "1" and a
// password that is not empty. Each of the other rows lacks at least one of them; without an
// account the login screen comes first, even with a password set.
void tst_Startup::nextScreen_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("expected");
    QTest::newRow("asked and set") << true << "1"
                                   << "1234" << int(NextScreen::Password);
    QTest::newRow("set, not asked") << true << "0"
                                    << "1234" << int(NextScreen::Main);
    QTest::newRow("asked, none set") << true << "1"
                                     << "" << int(NextScreen::Main);
    QTest::newRow("nothing") << true << ""
                             << "" << int(NextScreen::Main);
    QTest::newRow("signed out meanwhile") << false << "1"
                                          << "1234" << int(NextScreen::Login);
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
    // The handler keeps the callback and does not call it, which holds the synchronisation run
    // open for as long as the test likes.
    std::function<void()> pendingFinish;
    int starts = 0;
    Sync::setStartWithFinishHandler([&](std::function<void()> finish) {
        ++starts;
        pendingFinish = std::move(finish);
    });
    runLoad();
    QCOMPARE(starts, 1);
    // The sequence itself has ended, yet the next screen is held back until the synchronisation
    // run reports its end.
    QCOMPARE(m_next, 0);
    QVERIFY(pendingFinish);
    pendingFinish(); // the run ended (failed or not)
    QCOMPARE(m_next, 1);

    // Synchronised once: no run, straight on.
    MyPreferences::getPrefrences().setString(QStringLiteral("shop1LastSync"), QStringLiteral("2024-05-01 10:00:00"));
    // The database is closed so that the second run opens it afresh, as a new start would.
    DB::dispose();
    runLoad();
    QCOMPARE(starts, 1);
    QCOMPARE(m_next, 2);
}

// The key holds the text of the day on which the chores last ran. runDailyOptimisation() compares
// it with today's text, returns false when they are equal, and otherwise runs and stores today's
// text. That is why the second of two calls in a row returns false.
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
    // The file is damaged only after it is closed and its side files are gone. Pages left in the
    // log could otherwise be read in place of the damaged ones and hide the damage.
    DB::dispose();
    const QString path = LOAD_DB::dbFilePath(QStringLiteral("shop1"));
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // More than 32768 bytes are needed so that there are enough pages behind the first three to
    // overwrite.
    QVERIFY(size > 8 * 4096);
    if (pagesOnly) {
        // Leave the header and the schema page; scribble over the table pages.
        file.seek(3 * 4096);
        // Writing starts at byte 12288 and runs exactly to the old end, so the file keeps its
        // size. With 40960 bytes, 28672 are overwritten.
        file.write(QByteArray(size - 3 * 4096, '\x5a'));
    } else {
        file.seek(0);
        file.write(QByteArray(int(size), '\x11'));
    }
    file.close();

    runLoad();
    // Still 1 from the healthy run: the damaged one stopped at the check, before the schema step,
    // and left no database open.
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
    // The routine throws without ever calling done(), so the sequence has to catch the exception
    // and move on by itself. setStepRoutine() returns false for a name that is not a step, which
    // guards against a misspelt one.
    QVERIFY(StartupSequence::setStepRoutine(QStringLiteral("automatic backup"), [](StartupSequence::Done) {
        throw std::runtime_error("backup folder is busy");
    }));
    QVERIFY(!StartupSequence::setStepRoutine(QStringLiteral("no such step"), {}));
    // The expected warning is announced before the run. It is kept out of the output, and the test
    // fails if it does not come.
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
    // The old preference has to stay as an empty text. Were the key removed, value_or() would give
    // "x" and the comparison would fail.
    QCOMPARE(MyPreferences::getPrefrences().getString(QStringLiteral("shop1currency")).value_or(QStringLiteral("x")),
             QString());
    QCOMPARE(G::currency(), QStringLiteral("ریال"));
}

void tst_Startup::variantKeysStepRewritesOldAttributeKeys()
{
    seedAccount(QStringLiteral("shop1"));
    runLoad();
    DB::insert(QStringLiteral("sku"),
               {{QStringLiteral("sku_id"), 5},
                {QStringLiteral("product_id"), 50},
                {QStringLiteral("attributes"), QStringLiteral("[{\"attribute_id\":1,\"value_id\":12}]")}},
               false, false);
    // init() reset the step routines after installing them, so they are installed again for the
    // second run, which then meets the old row inserted above.
    AppWiring::installLogic(); // the program's own step routines
    runLoad();
    QVERIFY(StartupSequence::lastRunSteps().contains(QStringLiteral("variant keys")));
    QVERIFY(!StartupSequence::failedSteps().contains(QStringLiteral("variant keys")));
    // Both columns are joined into one text so that one comparison covers them. The long key names
    // become "a" and "b" with their values kept, and send_to_server has to be 0 afterwards.
    QCOMPARE(DB::db().queryColumn(QStringLiteral("SELECT attributes || '|' || send_to_server FROM sku")),
             QStringList{QStringLiteral("[{\"a\":1,\"b\":12}]|0")});
}

void tst_Startup::switchingIsRefusedWhileSyncing()
{
    seedAccount(QStringLiteral("other"));
    seedAccount(QStringLiteral("shop1"));
    runLoad();
    // The account seeded last stands first in the list, so the one seeded first is found at the
    // end.
    const Account other = Login::getAccountsArray().last();
    QCOMPARE(other.userName, QStringLiteral("other"));

    // While a synchronisation runs, switching, adding an account and logging out are all refused.
    // The checks after them show that the login, the open database and the number of accounts are
    // as before.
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
    // The account has no server of its own, so switching to it has to fill in the default one.
    seedAccount(QStringLiteral("other"), QString());
    seedAccount(QStringLiteral("shop1"));
    runLoad();
    // A year is chosen for "shop1" before leaving it, so that the return at the end can show it
    // was dropped.
    G::setYear(3);
    Account other;
    for (const Account &a : Login::getAccountsArray())
        if (a.userName == QLatin1String("other"))
            other = a;
    // Only this copy is changed, not the stored list, so the role checked after the switch comes
    // from the account handed to startLogin().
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

void tst_Startup::fillAndClose(int persons)
{
    SqlConnection &c = DB::db();
    // The recursive query counts from 1 to the bound number, so one statement inserts all the
    // rows, with ids from 100001 on. Each info text is 100 letters long; 3000 persons make more
    // than 300000 bytes, enough to spread the table over many pages.
    SqlStatement st = c.prepare(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
        "INSERT INTO person (person_id, name, info) SELECT 100000 + i, 'شخص ' || i, printf('%.*c', 100, 'x') FROM n"));
    st.bind(1, persons).exec();
    c.exec(QStringLiteral("CREATE UNIQUE INDEX person_unique_id ON person (person_id)"));
    // The 400 rows of 300 letters take at least 120000 bytes. Dropping the table hands their pages
    // to the free list, which then is long enough to be damaged too.
    c.exec(QStringLiteral("CREATE TABLE scratch (x TEXT)"));
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                          "INSERT INTO scratch SELECT printf('%.*c', 300, 'y') FROM n"));
    c.exec(QStringLiteral("DROP TABLE scratch"));
    // The caller changes the file's bytes next, so no connection may be open on it.
    DB::dispose();
}

namespace {

// Gives one hash over the database file and its write-ahead log. New writes can stand in the log
// before they reach the main file, so the main file alone could look unchanged. A file that cannot
// be opened adds nothing. The "-shm" file is left out because mere reading can change it.
QByteArray fileHash(const QString &path)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString &p : QStringList{path, path + QStringLiteral("-wal")}) {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly))
            h.addData(f.readAll());
    }
    return h.result();
}

} // namespace

// Each damage through the start: what the quick check sees stops before the main screen; what
// only the whole check sees reaches the main screen, and then the account is closed and the
// repair screen opens, with nothing more written to the file.
void tst_Startup::damagedFileThroughTheStart_data()
{
    QTest::addColumn<QString>("kind");
    // The rows come from the list of kinds, so a kind added there is run through the start without
    // a change here.
    for (const QString &kind : DamagedFile::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

void tst_Startup::damagedFileThroughTheStart()
{
    QFETCH(QString, kind);
    const QString user = QStringLiteral("shop1");
    int checks = 0;
    IntegrityCheck::Result last;
    FullCheck::setFinishedHandler([&](const IntegrityCheck::Result &r, double) {
        ++checks;
        last = r;
    });
    seedAccount(user);
    runLoad();
    // The whole check of the healthy file has to end before the file is closed and damaged, and
    // its success is what stores today's date.
    QTRY_COMPARE_WITH_TIMEOUT(checks, 1, 20000);
    QVERIFY(last.ok);
    // The day's whole check has passed; a later start today would be a quick one.
    QCOMPARE(Settings::getString(FullCheck::dayKey()), FullCheck::today());
    // With an old day stored the next start counts as the first of its day and runs the whole
    // check again. Otherwise damage that only this check sees would go unnoticed, and the sound
    // file would not reach a second check.
    Settings::setString(FullCheck::dayKey(), QStringLiteral("2000-01-01"), false);
    fillAndClose(3000);
    const QString path = LOAD_DB::dbFilePath(user);
    DamagedFile::Target target;
    target.table = QStringLiteral("person");
    target.index = QStringLiteral("person_id");
    target.column = QStringLiteral("name");
    target.uniqueIndex = QStringLiteral("person_unique_id");
    target.uniqueColumn = QStringLiteral("person_id");
    DamagedFile::damage(path, kind, target);
    // A failed check inside the helper returns from the helper alone, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;

    QByteArray whenFound;
    // The hash is taken at the moment the damage is reported. Comparing with it later shows
    // whether anything was written after that.
    LOAD_DB::setRepairScreenOpener([&] {
        ++m_repairs;
        whenFound = fileHash(path);
    });
    runLoad();
    // The undamaged file is the control: the same preparation has to reach the next screen, pass
    // the second check and open no repair screen.
    if (kind == QLatin1String("sound")) {
        QCOMPARE(m_next, 2);
        QTRY_COMPARE_WITH_TIMEOUT(checks, 2, 20000);
        QVERIFY(last.ok);
        QCOMPARE(m_repairs, 0);
        QVERIFY(DB::isOpen());
        QCOMPARE(Settings::getString(FullCheck::dayKey()), FullCheck::today());
        return;
    }
    // m_next keeps its 1 from the healthy run. The quick check stops the sequence before the
    // schema step could write to the file.
    if (DamagedFile::quickCheckSees(kind)) {
        QCOMPARE(m_next, 1);
        QVERIFY(!StartupState::lastDbCheckOk());
        QVERIFY(!StartupSequence::lastRunSteps().contains(QStringLiteral("schema")));
        QVERIFY(!DB::isOpen());
        QTRY_COMPARE(m_repairs, 1);
        QVERIFY(!LOAD_DB::lastProblem().isEmpty());
        return;
    }

    // The main screen first, the repair screen behind it.
    QCOMPARE(m_next, 2);
    QVERIFY(StartupState::lastDbCheckOk());
    // The whole check is still at work when runLoad() returns, so its outcome is awaited.
    QTRY_COMPARE_WITH_TIMEOUT(m_repairs, 1, 20000);
    QVERIFY(!last.ok);
    QVERIFY(!DB::isOpen());
    QVERIFY(LOAD_DB::isClosedAsDamaged(user));
    QCOMPARE(LOAD_DB::lastProblem(), last.problems.join('\n'));

    // Writes from the UI thread and from a worker are refused.
    QVERIFY_THROWS_EXCEPTION(
        DbError, DB::insert(QStringLiteral("person"), {{QStringLiteral("name"), QStringLiteral("تازه")}}, true));
    bool workerRefused = false;
    // An exception that leaves a thread's function ends the program, so it is caught inside and
    // its code kept in a flag. join() makes sure that the worker is done before the flag is read,
    // and the checks themselves stay in the test's own thread.
    std::thread([&] {
        try {
            DB::loadIsolateStufs(user);
            DB::insert(QStringLiteral("person"), {{QStringLiteral("name"), QStringLiteral("تازه")}}, false);
        } catch (const DbError &e) {
            workerRefused = e.code() == DbError::Damaged;
        }
        // The worker closes its own connection before it ends, whether the insert was refused or
        // not.
        DB::closeConnection();
    }).join();
    QVERIFY(workerRefused);
    QCOMPARE(fileHash(path), whenFound);

    // Started again in this run, and in a later run (which finds the note left in the machine's
    // preferences): the repair screen each time, the file untouched.
    runLoad();
    QVERIFY(!StartupState::lastDbCheckOk());
    QTRY_COMPARE(m_repairs, 2);
    // Clearing the damage and then writing the preference by hand gives the state a later run
    // would find: nothing known in memory, a note in the preferences. The note's text has to come
    // back as the last problem.
    LOAD_DB::clearDamage(user);
    MyPreferences::getPrefrences().setString(user + QStringLiteral("_db_damage"),
                                             QStringLiteral("as an earlier run left it"));
    runLoad();
    QVERIFY(!StartupState::lastDbCheckOk());
    QTRY_COMPARE(m_repairs, 3);
    QCOMPARE(LOAD_DB::lastProblem(), QStringLiteral("as an earlier run left it"));
    QVERIFY(LOAD_DB::isClosedAsDamaged(user));
    QCOMPARE(m_next, 2);
    QCOMPARE(fileHash(path), whenFound);
}

// When the whole check runs behind the main screen. The previous run of the program either
// ended cleanly, or was killed while holding the program's lock.
void tst_Startup::fullCheckSchedule_data()
{
    QTest::addColumn<QString>("previous"); // "", "clean" or "killed"
    QTest::addColumn<int>("lastPassed"); // days from today; 99: never
    QTest::addColumn<int>("expected");
    QTest::newRow("first start ever") << "" << 99 << int(FullCheck::Reason::FirstStartOfDay);
    QTest::newRow("first start of a day") << "clean" << -1 << int(FullCheck::Reason::FirstStartOfDay);
    QTest::newRow("second start the same day") << "clean" << 0 << int(FullCheck::Reason::NotDue);
    QTest::newRow("after a killed process") << "killed" << 0 << int(FullCheck::Reason::AfterUncleanExit);
    // The last pass lies in the future, 2026-03-11 against a today of 2026-03-10. The check is due
    // for a stored day that differs from today, not just for an earlier one.
    QTest::newRow("clock set back a day") << "clean" << 1 << int(FullCheck::Reason::FirstStartOfDay);
}

void tst_Startup::fullCheckSchedule()
{
    QFETCH(QString, previous);
    QFETCH(int, lastPassed);
    QFETCH(int, expected);
    // The clock stands still at one moment, so the test cannot cross midnight and a last pass of 0
    // days is exactly 2026-03-10.
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 30));
    MyDate::setClock([now] { return now; });
    if (!previous.isEmpty()) {
        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable sends the second process into the branch at the top of main(), where it
        // takes the lock and runs no tests.
        env.insert(QStringLiteral("PROGRAM_COPY"), QStringLiteral("hold"));
        copy.setProcessEnvironment(env);
        copy.start(QCoreApplication::applicationFilePath(), {});
        // The line "held" tells that the copy has the lock. Ending it sooner could leave no trace
        // of a previous run at all.
        QVERIFY(copy.waitForReadyRead(30000));
        QCOMPARE(copy.readLine().trimmed(), QByteArray("held"));
        // Closing the channel instead gives the copy the end of its input, so it returns from
        // main() in the normal way.
        if (previous == QLatin1String("killed"))
            copy.kill(); // SIGKILL: the lock stays behind
        else
            copy.closeWriteChannel();
        QVERIFY(copy.waitForFinished(30000));
    }
    QCOMPARE(ProgramLock::acquire(), ProgramLock::Result::Acquired);
    // Asked after acquire(), which is where the lock left by the copy is met.
    QCOMPARE(ProgramLock::previousRunEndedUncleanly(), previous == QLatin1String("killed"));

    const QString user = QStringLiteral("shop1");
    seedAccount(user);
    // The day of the last pass is kept in the account's settings, so the database has to exist
    // before the start that is tested.
    DBHelper::createFoldersAndDB();
    // With 99 nothing is stored, as for an account whose check has never passed. -1 stores
    // 2026-03-09.
    if (lastPassed != 99)
        Settings::setString(FullCheck::dayKey(), now.date().addDays(lastPassed).toString(Qt::ISODate), false);
    // The reason is read before the run, because a passed check changes the answer to NotDue.
    QCOMPARE(int(FullCheck::dueFor(user)), expected);

    // The start follows it: the check runs behind the next screen only when due.
    bool checked = false;
    FullCheck::setFinishedHandler([&](const IntegrityCheck::Result &r, double) { checked = r.ok; });
    runLoad();
    QCOMPARE(m_next, 1);
    if (expected == int(FullCheck::Reason::NotDue)) {
        // There is no event to wait for when nothing should happen, so a wrongly started check
        // gets 100 ms to show itself.
        QTest::qWait(100);
        QVERIFY(!FullCheck::isRunning());
        QVERIFY(!checked);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(checked, 20000);
    QCOMPARE(Settings::getString(FullCheck::dayKey()), QStringLiteral("2026-03-10"));
    // Once passed, neither the day nor the unclean exit asks again in this run.
    QCOMPARE(FullCheck::dueFor(user), FullCheck::Reason::NotDue);
}

// The program reads and writes while the whole check runs beside it.
void tst_Startup::writeWhileTheFullCheckRuns()
{
    const QString user = QStringLiteral("shop1");
    bool finished = false;
    IntegrityCheck::Result result;
    FullCheck::setFinishedHandler([&](const IntegrityCheck::Result &r, double) {
        finished = true;
        result = r;
    });
    seedAccount(user);
    runLoad();
    // The start's own check has to be over first: one still running would make start() below
    // refuse, and its end could be taken for that of the second.
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000); // the day's first
    finished = false;
    {
        Transaction unit;
        // The 300000 rows make the check last long enough for the write to fall inside it. They
        // are inserted in one transaction, so they are committed together before the check starts.
        DB::db().exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                           "INSERT INTO person (person_id, name, info) SELECT 100000 + i, 'شخص ' || i, 'x' FROM n"));
        unit.commit();
    }
    QVERIFY(FullCheck::start(user));
    QVERIFY(!FullCheck::start(user)); // one at a time
    // A short wait lets the check get under way before the row is written.
    QTest::qWait(20);
    qint64 id = 0;
    {
        Transaction unit;
        id = DB::insert(QStringLiteral("person"), {{QStringLiteral("name"), QStringLiteral("تازه")}}, true, false);
        unit.commit();
    }
    // This tests the test: if the check had already ended, the write would not have been made
    // beside it and the results below would prove nothing.
    QVERIFY2(FullCheck::isRunning(), "the check ended before the write: too little data to show anything");
    QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
    QVERIFY2(result.ok, qPrintable(result.problems.join('\n')));
    // The row written during the check is there exactly once, and the check did not take the
    // change for damage.
    QCOMPARE(DB::db().queryColumn(QStringLiteral("SELECT count(*) FROM person WHERE name = 'تازه'")), QStringList{"1"});
    QVERIFY(id > 0);
    QVERIFY(!LOAD_DB::isClosedAsDamaged(user));
}

// Written out instead of using a QtTest macro because fullCheckSchedule() starts this same program
// as the holder of the lock. The variable is looked at first, so that copy leaves before any test
// could run.
int main(int argc, char *argv[])
{
    // A copy of the program that holds its lock until told to end (or is killed).
    if (qgetenv("PROGRAM_COPY") == "hold") {
        QCoreApplication app(argc, argv);
        // Without the lock the copy ends before it prints "held", and the waiting test fails at
        // its read.
        if (ProgramLock::acquire() != ProgramLock::Result::Acquired)
            return 1;
        QFile in;
        in.open(stdin, QIODevice::ReadOnly);
        // Output to a pipe is held back in a buffer, so it has to be flushed, or the test would
        // wait for the line while the copy waits for its input.
        fputs("held\n", stdout);
        fflush(stdout);
        // Blocks until a line or the end of the input arrives. The test sends no line: it closes
        // the channel for a clean end or kills the process while it waits here.
        in.readLine();
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_Startup tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_startup.moc"
