// The synchronisation status screen driven headless: its rows under a fixed clock and a scripted
// failure, the countdown, the latency against the stand-in, the status slot and the button.
#include "NetTestEnv.h"
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/Connectivity.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "core/SyncStatus.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "db/DB.h"
#include "sync/Sync.h"
#include "sync/screens/ActivitySync.h"
#include "sync/screens/SyncScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/Waiting.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <atomic>

using Role = StandInServer::Role;

namespace {
// The value of the screen's row with that label; none when the row is absent.
std::optional<QString> rowValue(ActivitySync *screen, const QString &label)
{
    // A null screen or one without a table counts as "no such row", so a comparison fails instead
    // of crashing.
    if (!screen || !screen->table())
        return std::nullopt;
    // Titles are matched with the bold tags around the label. A row that exists without a value
    // gives "", which differs from the none of a missing row: the latency row while measuring is
    // the first kind, the reason row without a failure the second.
    for (MyTableLine *line : screen->table()->findChildren<MyTableLine *>())
        if (line->row().title == "<b>" + label + "</b>")
            return line->row().value.value_or(QString());
    return std::nullopt;
}

// The progress circle has no meta-object of its own: look for it by its C++ type.
bool hasSpinner(QWidget *w)
{
    const auto all = w->findChildren<QWidget *>();
    return std::any_of(all.begin(), all.end(), [](QWidget *c) { return dynamic_cast<WaitSpinner *>(c); });
}

// The labels rowValue() looks for. They are compared whole, so they have to equal the screen's own
// text letter for letter.
const QString kLastSync = QStringLiteral("آخرین همگام سازی");
const QString kWaiting = QStringLiteral("ردیف‌های در انتظار همگام سازی");
const QString kStatus = QStringLiteral("وضعیت همگام سازی");
const QString kReason = QStringLiteral("علت آخرین خطا");
const QString kRetry = QStringLiteral("زمان همگام سازی مجدد");
const QString kLatency = QStringLiteral("تاخیر اتصال به سرور");
const QString kNowPossible = QStringLiteral("اکنون امکان همگام سازی مجدد وجود دارد");
} // namespace

// A test sets up preferences, server scripts or a send stage, opens the screen with openScreen()
// and reads it back through rowValue(). The server lives for the whole run, while account, window
// and clock start again before each test and each data row. Time moves only when a test changes
// the member the clocks read, so countdown texts can be compared exactly.
class TestSyncScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    // Members are destroyed in reverse order, which gives the same order as cleanup(): the window
    // first, then the account, and the server last.
    std::unique_ptr<TestAccount> account;
    std::unique_ptr<ScreenHost> host;
    // Counts up in init() and ends the user name, so each test and data row has an account of its
    // own: syncscreen1, syncscreen2 and so on.
    int users = 0;
    // 2024-03-20 12:00:00 local time, moved by the tests.
    qint64 now = 0;

    StandInServer &server() { return net->server(); }
    PrefStore &prefs() { return MyPreferences::getPrefrences(); }

    // Writes the two preferences the screen reads a failure from, without making a run fail. The
    // time is counted back from the fixed clock: with the back-off of 30 seconds, a failure 10
    // seconds ago leaves 20 to wait and one 30 seconds ago leaves none.
    void recordFailure(qint64 secondsAgo, const QString &reason)
    {
        prefs().setDouble(Sync::_lastSendDataErrorKey(), double(now - secondsAgo));
        prefs().setString(Sync::_lastSendDataErrorReasonKey(), reason);
    }

    // Opens the screen by its name through the program's hook and settles the posted steps. The
    // result is null when some other page is on top, so callers verify it before use.
    ActivitySync *openScreen()
    {
        ScreenHooks::open(QStringLiteral("ActivitySync"));
        ScreenHost::settle();
        return host->top<ActivitySync>();
    }

    // Waits while the event loop keeps turning, which lets replies and queued steps of the run
    // arrive. It returns true at once when no run has begun, so tests that count runs retry the
    // count afterwards.
    bool waitIdle()
    {
        return QTest::qWaitFor([] { return !Sync::isRunning(); }, 20000);
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.05);
        // When this fails, Qt Test runs none of the test functions, so they may take the server
        // for granted.
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }
    void cleanupTestCase() { net.reset(); }

    void init()
    {
        account = std::make_unique<TestAccount>(QStringLiteral("syncscreen%1").arg(++users));
        Sync::install();
        SyncScreens::install();
        // A presenter that shows nothing, so that no wait box or message opens over the screen
        // under test.
        Sync::Presenter p;
        p.showWait = [](QObject *, const QString &) {};
        p.dismissWait = [] {};
        p.message = [](const QString &, const QString &) {};
        Sync::setPresenter(p);
        Login::setToken(QStringLiteral("tok"));
        Login::setShopCode(QStringLiteral("1001"));
        Login::setServer(server().host(Role::Account));
        now = QDateTime(QDate(2024, 3, 20), QTime(12, 0)).toSecsSinceEpoch();
        // Both clocks read the same member, so one change to it moves the back-off and the date
        // texts together.
        Sync::setClock([this] { return now; });
        MyDate::setClock([this] { return QDateTime::fromSecsSinceEpoch(now); });
        // The default send stage reports success at once without a request. Tests that count runs
        // or need a real request put their own in its place.
        Sync::setSendStage([](auto, auto done) { done(Sync::StageResult::done()); });
        // The server is shared by the whole run, so requests and scripted replies left by the test
        // before are dropped here.
        server().clearLog();
        server().clearScripts();
        host = std::make_unique<ScreenHost>(QSize(800, 600));
    }

    void cleanup()
    {
        // A run still going could use the account and the screen, so it has to end before they are
        // taken down.
        QVERIFY(waitIdle());
        // Drops the count planted by rows(); buttonDuringAndAfterTheBackOff() depends on the count
        // of real rows.
        ActivitySync::setWaitingRowsSource({});
        // The window goes while the account still exists, since the screen may read preferences as
        // it closes. The worker is stopped next, and the account goes last.
        host.reset();
        Sync::stopWorker();
        MyDate::setClock({});
        account.reset();
    }

    void retryTimeText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "۰ ثانیه";
        QTest::newRow("59") << 59 << "۵۹ ثانیه";
        // A whole minute drops the seconds part: 60 reads as 1 minute, 61 as 1 minute and 1
        // second.
        QTest::newRow("60") << 60 << "۱ دقیقه";
        QTest::newRow("61") << 61 << "۱ دقیقه و ۱ ثانیه";
        QTest::newRow("125") << 125 << "۲ دقیقه و ۵ ثانیه";
        // There is no unit above the minute, so an hour reads as 60 minutes.
        QTest::newRow("3600") << 3600 << "۶۰ دقیقه";
    }
    void retryTimeText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(ActivitySync::_retryTimeText(seconds), text);
    }

    void waitingRowsNeverBelowZero()
    {
        // The second number is taken off the first: 12 - 5 leaves 7, while 3 - 7 would be -4 and
        // is held at 0.
        QCOMPARE(ActivitySync::waitingRows(12, 0), 12);
        QCOMPARE(ActivitySync::waitingRows(12, 5), 7);
        QCOMPARE(ActivitySync::waitingRows(3, 7), 0);
    }

    void rows_data()
    {
        QTest::addColumn<qint64>("errorAgo"); // -1: no failure recorded
        QTest::addColumn<QString>("reason");
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<QString>("waitingText");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reasonText"); // "": the row is absent
        QTest::addColumn<QString>("retryText");
        const QString done = QStringLiteral("همگام سازی انجام شد.");
        // The space after the word for rows belongs to the expected text, and so do the Persian
        // digits. An empty retry text, like an empty reason text, means that the row is absent.
        QTest::newRow("no failure") << qint64(-1) << "" << qint64(0) << "۰ ردیف " << done << ""
                                    << "";
        // 30 seconds of back-off less the 10 that have passed leave 20.
        QTest::newRow("failure 10 s ago") << qint64(10) << "مشکل ارتباط شبکه" << qint64(0) << "۰ ردیف " << done
                                          << Test::red("مشکل ارتباط شبکه") << "تا تلاش بعدی: ۲۰ ثانیه";
        // A failure stored without a reason still gets its row, filled with the generic text, so
        // it cannot be mistaken for no failure.
        QTest::newRow("empty reason") << qint64(10) << "" << qint64(0) << "۰ ردیف " << done
                                      << Test::red(Sync::genericReason()) << "تا تلاش بعدی: ۲۰ ثانیه";
        // The edge of the back-off: at exactly 30 seconds the wait is over and a zero countdown is
        // not shown. The reason of the failure stays on the screen.
        QTest::newRow("back-off over") << qint64(30) << "x" << qint64(0) << "۰ ردیف " << done << Test::red("x")
                                       << Test::green(kNowPossible);
        // A count above zero changes the status from done to waiting. The escape is a zero-width
        // non-joiner, part of the word's spelling; without it the texts differ though they look
        // much alike.
        QTest::newRow("12 rows waiting") << qint64(-1) << "" << qint64(12) << "۱۲ ردیف "
                                         << "در انتظار همگام\u200cسازی"
                                         << ""
                                         << "";
        // Large counts are grouped by threes with the Arabic thousands separator, not a comma.
        QTest::newRow("thousands") << qint64(-1) << "" << qint64(1234567) << "۱٬۲۳۴٬۵۶۷ ردیف "
                                   << "در انتظار همگام\u200cسازی"
                                   << ""
                                   << "";
    }
    void rows()
    {
        QFETCH(qint64, errorAgo);
        QFETCH(QString, reason);
        QFETCH(qint64, waiting);
        QFETCH(QString, waitingText);
        QFETCH(QString, status);
        QFETCH(QString, reasonText);
        QFETCH(QString, retryText);
        // Stored before the screen opens, so its first build already shows the failure; -1 stores
        // nothing.
        if (errorAgo >= 0)
            recordFailure(errorAgo, reason);
        ActivitySync::setWaitingRowsSource([waiting] { return waiting; });
        // The key is the user name followed by "LastSync", so the value belongs to this test's
        // account. It is stored with slashes, while the check below converts the form with dashes.
        prefs().setString(account->user + "LastSync", QStringLiteral("2024/03/20 10:00:00"));

        ActivitySync *s = openScreen();
        QVERIFY(s);
        QCOMPARE(s->window()->findChild<QWidget *>(QStringLiteral("viewTitle")) != nullptr, true);
        // The stored date read with "-", in the Jalali calendar, then its age as local time.
        const QString last = rowValue(s, kLastSync).value_or("?");
        QVERIFY2(last.startsWith(MyDate::convertToShamsi(QStringLiteral("2024-03-20 10:00:00"), true)),
                 qPrintable(last));
        // 20 March 2024 is the first day of the Jalali year 1403, so a date left in the Gregorian
        // calendar fails here.
        QVERIFY2(last.contains(QStringLiteral("1403")), qPrintable(last));
        QVERIFY2(last.contains(Common::timeDifferent(QDateTime(QDate(2024, 3, 20), QTime(10, 0)).toMSecsSinceEpoch())),
                 qPrintable(last));
        QCOMPARE(rowValue(s, kWaiting), waitingText);
        QCOMPARE(rowValue(s, kStatus), status);
        // An expected "" becomes none, which asks for the row to be missing; a row shown with an
        // empty value would not pass.
        QCOMPARE(rowValue(s, kReason), reasonText.isEmpty() ? std::nullopt : std::optional<QString>(reasonText));
        QCOMPARE(rowValue(s, kRetry), retryText.isEmpty() ? std::nullopt : std::optional<QString>(retryText));
    }

    void countdownTicksAndKeepsTheScreen()
    {
        recordFailure(10, QStringLiteral("مشکل ارتباط شبکه"));
        ActivitySync *s = openScreen();
        QVERIFY(s);
        QCOMPARE(rowValue(s, kRetry), QStringLiteral("تا تلاش بعدی: ۲۰ ثانیه"));
        s->button()->setFocus();
        s->section()->toggle();
        ScreenHost::settle();
        // The state after the toggle is remembered, not assumed, so the check at the end holds
        // whichever way the section started.
        const bool open = s->section()->isOpen();
        // The failure is now 11 seconds old, so 19 remain. Only the screen's own timer can notice
        // this, hence the wait for its next tick.
        ++now;
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(s, kRetry), QStringLiteral("تا تلاش بعدی: ۱۹ ثانیه"), 10000);
        // 1 + 19 seconds have been added to the first 10, which lands exactly on the end of the
        // 30.
        now += 19;
        QTRY_COMPARE_WITH_TIMEOUT(rowValue(s, kRetry), Test::green(kNowPossible), 10000);
        // The ticks redraw the values only: the button keeps the focus and the section its state.
        QCOMPARE(s->section()->isOpen(), open);
        QVERIFY(s->button()->hasFocus());
    }

    void latency_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("answered") << true;
        QTest::newRow("no connection") << false;
    }
    void latency()
    {
        QFETCH(bool, reachable);
        // Set before the screen opens, because opening it starts the measurement. Nothing listens
        // on that port, so the connection fails.
        if (!reachable)
            Login::setServer(QStringLiteral("127.0.0.1:%1").arg(NetTestEnv::closedPort()));
        ActivitySync *s = openScreen();
        QVERIFY(s);
        // While the check runs: the progress circle.
        if (s->ping() == 0) {
            // ping() is 0 while measuring, -1 after a failure and the milliseconds otherwise. A
            // fast answer may already be in by now, so this part is checked only if the
            // measurement is still going; latencyShowsTheCircleWhileMeasuring() makes sure of that
            // case.
            QVERIFY(hasSpinner(s->table()));
            QCOMPARE(rowValue(s, kLatency), QString());
        }
        QTRY_VERIFY_WITH_TIMEOUT(s->ping() != 0, 20000);
        if (!reachable) {
            QCOMPARE(s->ping(), -1);
            QCOMPARE(rowValue(s, kLatency), Test::red(QStringLiteral("عدم اتصال به سرور")));
        } else {
            QVERIFY(s->ping() > 0);
            const QString v = rowValue(s, kLatency).value_or(QString());
            // The measured time differs from run to run, so the expected text is built from the
            // screen's own number.
            QCOMPARE(v, Test::bold(QString::number(s->ping())) + Test::small(QStringLiteral(" میلی ثانیه ")) + " "
                            + Common::serverPingAsString(s->ping()));
            QVERIFY(!v.contains(QStringLiteral("قطع")));
        }
        QVERIFY(!hasSpinner(s->table()));
    }

    void latencyShowsTheCircleWhileMeasuring()
    {
        // The stand-in holds its answer, so the check is still running when the screen shows.
        StandInServer::Reply slow = StandInServer::Reply::json("{}");
        // One and a half seconds is far longer than the few event loop passes of openScreen(), so
        // the check below needs no condition.
        slow.delayMs = 1500;
        server().script(Role::Account, QStringLiteral("/"), 0, slow);
        ActivitySync *s = openScreen();
        QVERIFY(s);
        QCOMPARE(s->ping(), 0);
        QVERIFY(hasSpinner(s->table()));
        // The held answer is waited out, so the measurement is over before cleanup() closes the
        // screen.
        QTRY_VERIFY_WITH_TIMEOUT(s->ping() != 0, 20000);
    }

    void statusSlot()
    {
        ActivitySync *s = openScreen();
        QVERIFY(s);
        QCOMPARE(rowValue(s, kStatus), QStringLiteral("همگام سازی انجام شد."));
        Sync::reportStatus(QStringLiteral("ارسال اطلاعات..."));
        // Compared without waiting: the report reaches the screen within the call itself.
        QCOMPARE(rowValue(s, kStatus), QStringLiteral("ارسال اطلاعات..."));
        // Sync clears its line with an empty text: the last one stays.
        Sync::reportStatus(QString());
        QCOMPARE(rowValue(s, kStatus), QStringLiteral("ارسال اطلاعات..."));
        QCOMPARE(s->statusText(), QStringLiteral("ارسال اطلاعات..."));

        // Another screen registers meanwhile (after this one's last build, the latency's) and
        // keeps its registration when this one closes.
        QTRY_VERIFY_WITH_TIMEOUT(s->ping() != 0, 20000);
        QStringList other;
        int ownerTag = 0;
        // The address of the tag tells the owners apart, so the closing screen can clear only a
        // registration of its own. The listener holds references to locals, which is why it is
        // cleared before the function ends.
        Sync::setStatusListener(&ownerTag, [&other](const QString &t) { other << t; });
        QPointer<QTimer> timer = s->timer();
        QVERIFY(timer && timer->isActive());
        QPointer<ActivitySync> gone(s);
        Common::closePage(s);
        // A closed page deletes itself through a posted event, so its end is waited for.
        QTRY_VERIFY(!gone);
        QVERIFY(!timer); // the timer ended with the screen
        Sync::reportStatus(QStringLiteral("دریافت اطلاعات"));
        // Exactly one text is expected: closing the screen neither removed this listener nor sent
        // it anything.
        QCOMPARE(other, QStringList{QStringLiteral("دریافت اطلاعات")});
        Sync::clearStatusListener(&ownerTag);
    }

    void closingClearsItsOwnRegistration()
    {
        ActivitySync *s = openScreen();
        QVERIFY(s);
        QPointer<ActivitySync> gone(s);
        // Esc closes it, as its close button does.
        s->button()->setFocus();
        QTest::keyClick(s->button(), Qt::Key_Escape);
        QTRY_VERIFY(!gone);
        Sync::reportStatus(QStringLiteral("x")); // nobody listens: no call into the closed screen
    }

    void buttonDuringAndAfterTheBackOff()
    {
        // Atomic, so the count holds whichever thread calls the stage. The stage refers to this
        // local, so the run has to end before the test returns.
        std::atomic_int runs{0};
        // Unlike the stage of init(), this one posts a real request with an empty list and reports
        // only when the reply is in, so the run spans the network.
        Sync::setSendStage([&runs](std::shared_ptr<Sync::RunWork> work, auto done) {
            ++runs;
            RequestFields extra;
            extra.insert(QStringLiteral("data"), QStringLiteral("[]"));
            work->post(QStringLiteral("/app/zolvani/sync/add_to_server.php"), QStringLiteral("add_date_to_server"),
                       extra, [done](const HttpReply &r) {
                           done(r.isOk() ? Sync::StageResult::done()
                                         : Sync::StageResult::failed(Sync::Failure::fromReply(r)));
                       });
        });
        StandInServer::Reply empty = StandInServer::Reply::json("[]");
        server().script(Role::Account, QStringLiteral("add_date_to_server"), 0, empty);
        // Rows not in step, so the run's count shows on the screen once it has ended.
        DB::db().exec("UPDATE person SET send_to_server = 1");
        // Every person was marked as in step just before, so these three, 91000 to 91002, are the
        // only ones waiting and the final count is 3.
        for (int i = 0; i < 3; ++i)
            DB::db().exec(QStringLiteral("INSERT INTO person (person_id, send_to_server, remove) VALUES (%1, 0, 0)")
                              .arg(91000 + i));
        recordFailure(10, QStringLiteral("مشکل ارتباط شبکه"));
        ActivitySync *s = openScreen();
        QVERIFY(s);
        // The opening measurement has to finish first: a ping() still other than 0 after the click
        // then proves that no new one began, and the cleared log starts without its request.
        QTRY_VERIFY_WITH_TIMEOUT(s->ping() != 0, 20000);
        server().clearLog();

        // During the back-off the button does nothing, and still looks enabled.
        QVERIFY(s->button()->isEnabled());
        s->button()->click();
        ScreenHost::settle();
        QVERIFY(!Sync::isRunning());
        QCOMPARE(runs.load(), 0);
        QCOMPARE(s->ping() != 0, true); // no new measurement either

        // After it, the button measures again and starts a run against the stand-in.
        now += 20;
        s->timer()->stop(); // what follows is redrawn by the run's end, not by a tick
        // The screen still shows the count from before the run; the three new rows appear only
        // once it has ended.
        QCOMPARE(rowValue(s, kWaiting), QStringLiteral("۰ ردیف "));
        s->button()->setFocus();
        QTest::keyClick(s->button(), Qt::Key_Return);
        // The key acts at once: ping() is already back to 0, so a new measurement has begun.
        QCOMPARE(s->ping(), 0);
        QVERIFY(waitIdle());
        QTRY_COMPARE(runs.load(), 1);
        bool posted = false;
        // The whole log is searched, because the latency check may have left requests of its own
        // on the same server.
        for (const auto &r : server().requests())
            posted |= r.action == QStringLiteral("add_date_to_server");
        QVERIFY(posted);
        QTRY_COMPARE(rowValue(s, kWaiting), QStringLiteral("۳ ردیف "));
    }

    void refreshGestureStartsARun()
    {
        std::atomic_int runs{0};
        Sync::setSendStage([&runs](auto, auto done) {
            ++runs;
            done(Sync::StageResult::done());
        });
        ActivitySync *s = openScreen();
        QVERIFY(s);
        auto *frame = s->findChild<ScaffoldFrame *>();
        QVERIFY(frame);
        QCOMPARE(frame->window()->findChild<QLabel *>(QStringLiteral("viewTitle"))->text(),
                 QStringLiteral("همگام سازی"));
        // Calls the frame's refresh directly, so no touch events have to be imitated.
        frame->pullToRefresh();
        QVERIFY(waitIdle());
        QTRY_COMPARE(runs.load(), 1);
        // The frame has to leave its refreshing state after the run, or the indicator would stay;
        // that may come a little later than the run's end.
        QTRY_VERIFY(!frame->refreshing());
    }

    void keysPressTheButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        // Key_Enter is the key of the number pad; the main one, Key_Return, is pressed in
        // buttonDuringAndAfterTheBackOff().
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("F5") << int(Qt::Key_F5);
    }
    void keysPressTheButton()
    {
        QFETCH(int, key);
        std::atomic_int runs{0};
        Sync::setSendStage([&runs](auto, auto done) {
            ++runs;
            done(Sync::StageResult::done());
        });
        // No failure is recorded here, so there is no back-off and the first key press can start a
        // run.
        ActivitySync *s = openScreen();
        QVERIFY(s);
        // Tab reaches the button.
        bool reached = false;
        // Limited to 20 steps, so a button outside the tab order fails the test instead of looping
        // for ever.
        for (int i = 0; i < 20 && !reached; ++i) {
            // With no focused widget yet, the screen itself gets the first Tab; after that the key
            // goes to whichever widget holds the focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : s, Qt::Key_Tab);
            reached = s->button()->hasFocus();
        }
        QVERIFY(reached);
        QTest::keyClick(s->button(), Qt::Key(key));
        QVERIFY(waitIdle());
        QTRY_COMPARE(runs.load(), 1);
    }
};

// Makes the QApplication and runs the private slots as tests. The moc file is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestSyncScreen)
#include "tst_sync_screen.moc"
