/*
 * Checks that a grid draft goes from a builder through GridDraftKeeper into the preferences and
 * back, and that a refused or interrupted write leaves a whole draft behind. The executable plays
 * two parts: main runs the tests or, when started with --draft-writer, stores drafts without end
 * so that a test can kill it. The tests share one TempEnv, and the preferences are loaded again
 * before each of them. Drafts are not cleared between tests, so a test that needs a certain
 * earlier draft saves it first.
 */
#include "TempEnv.h"
#include "core/MyPreferences.h"
#include "core/grid/GridDraftKeeper.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

namespace {

const QString kPrefix = QStringLiteral("bulk_add_draft_");
const QString kShop = QStringLiteral("shop7");

// A draft of about 2 MB whose every character follows from its number, so a half-written or
// mixed value is told from a whole one.
QString bigDraft(int n)
{
    // isWholeDraft reads the number back from in front of the colon. For n = 100 the draft starts
    // with "100:" and each unit carries 100 % 97 = 3.
    const QString head = QString::number(n) + QLatin1Char(':');
    QString s = head;
    s.reserve(1999000);
    const QString unit = QStringLiteral("ردیف") + QString::number(n % 97) + QLatin1Char(';');
    // The length is tested before the append, so the last unit is whole and the text stays below
    // the reserved 1999000 characters.
    while (s.size() + unit.size() < 1999000)
        s += unit;
    return s;
}

bool isWholeDraft(const QString &s)
{
    // Without a colon indexOf gives -1 and left(-1) the whole string, so an empty preference fails
    // in toInt and counts as not whole.
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int n = s.left(colon).toInt(&ok);
    return ok && s == bigDraft(n);
}

// The child side: stores one draft after another until it is killed.
int runDraftWriter()
{
    MyPreferences::loadPref(false);
    GridDraftKeeper keeper(kPrefix);
    keeper.setShopCodeSource([] { return kShop; });
    for (int n = 1;; ++n) {
        const bool ok = keeper.save(bigDraft(n));
        // Only the first save is reported: it tells the parent that one whole draft is stored
        // before the kill can come. The flush is needed because output to a pipe is buffered and
        // this loop never ends.
        if (n == 1) {
            std::puts(ok ? "ready" : "failed");
            std::fflush(stdout);
        }
    }
}

} // namespace

class TestGridDrafts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void aRunOfChangesWritesOnce();
    void leavingActiveWritesUnlessOff();
    void nothingToKeepDeletes();
    void tooLargeKeepsTheEarlierDraft();
    void aFailingStoreAnswersFalse();
    void aFailingWriteOnDiskAnswersFalse();
    void disabledKeeperWritesNothing();
    void killedWriterLeavesOldOrNew();

private:
    std::unique_ptr<TempEnv> m_env;
};

// One folder for the whole run: the installation's preference key is read once per process,
// and the child writer must seal with the same key.
void TestGridDrafts::initTestCase() { m_env = std::make_unique<TempEnv>(); }

void TestGridDrafts::cleanupTestCase()
{
    // The order matters: the preferences move into memory while the folder behind m_env still
    // exists.
    MyPreferences::loadInMemory();
    m_env.reset();
}

void TestGridDrafts::init() { MyPreferences::loadPref(); }

void TestGridDrafts::aRunOfChangesWritesOnce()
{
    GridDraftKeeper keeper(kPrefix);
    int writes = 0;
    // The comma operator counts the call and then answers true, so this store succeeds every time.
    keeper.setStore([&](const QString &, const QString &) { return ++writes, true; },
                    [](const QString &) { return QString(); });
    keeper.setBuilder([] { return std::optional<QString>(QStringLiteral("{\"r\":[1]}")); });
    QSignalSpy saved(&keeper, &GridDraftKeeper::saved);
    // The three calls run without a return to the event loop, so they have to end up in one
    // pending write.
    keeper.scheduleDraft();
    keeper.scheduleDraft();
    keeper.scheduleDraft();
    QVERIFY(keeper.pending());
    QTRY_COMPARE_WITH_TIMEOUT(writes, 1, 10000);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved[0].at(0).value<GridDraftKeeper::Result>(), GridDraftKeeper::Result::Stored);
    QCOMPARE(saved[0].at(1).toBool(), true);
    QVERIFY(!keeper.pending());
    // A second, late write would come during this wait and raise the count.
    QTest::qWait(200);
    QCOMPARE(writes, 1);
}

void TestGridDrafts::leavingActiveWritesUnlessOff()
{
    GridDraftKeeper keeper(kPrefix);
    keeper.setShopCodeSource([] { return kShop; });
    keeper.setBuilder([] { return std::optional<QString>(QStringLiteral("draft-1")); });
    // The signal is emitted by hand in place of the platform. The value is compared with no event
    // loop in between, so the write has to happen inside the emit.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(MyPreferences::getString(kPrefix + kShop), QStringLiteral("draft-1"));
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    keeper.setAutoDraft(false);
    keeper.setBuilder([] { return std::optional<QString>(QStringLiteral("draft-2")); });
    emit qApp->applicationStateChanged(Qt::ApplicationHidden);
    QCOMPARE(MyPreferences::getString(kPrefix + kShop), QStringLiteral("draft-1"));
    keeper.scheduleDraft();
    QVERIFY(!keeper.pending());
    // The menu's save writes whatever the switch says.
    QCOMPARE(keeper.saveNow(), GridDraftKeeper::Result::Stored);
    QCOMPARE(keeper.load(), QStringLiteral("draft-2"));
}

void TestGridDrafts::nothingToKeepDeletes()
{
    GridDraftKeeper keeper(kPrefix);
    keeper.setShopCodeSource([] { return kShop; });
    QVERIFY(keeper.save(QStringLiteral("earlier")));
    // An empty optional means that there is nothing to keep, which removes the stored draft.
    keeper.setBuilder([] { return std::nullopt; });
    QCOMPARE(keeper.saveNow(), GridDraftKeeper::Result::Deleted);
    QCOMPARE(keeper.load(), QString());
    // An encoding that failed stores nothing and says so.
    QVERIFY(keeper.save(QStringLiteral("earlier")));
    // An optional that holds a null string is not std::nullopt: it stands for the failed encoding,
    // and the earlier draft has to survive it.
    keeper.setBuilder([] { return std::optional<QString>(QString()); });
    QCOMPARE(keeper.saveNow(), GridDraftKeeper::Result::Failed);
    QCOMPARE(keeper.load(), QStringLiteral("earlier"));
}

void TestGridDrafts::tooLargeKeepsTheEarlierDraft()
{
    GridDraftKeeper keeper(kPrefix);
    keeper.setShopCodeSource([] { return kShop; });
    // Exactly kMaxChars characters must still be stored; one more is refused.
    const QString limit(GridDraftKeeper::kMaxChars, QLatin1Char('x'));
    keeper.setBuilder([&] { return std::optional<QString>(limit); });
    QCOMPARE(keeper.saveNow(), GridDraftKeeper::Result::Stored);
    keeper.setBuilder([&] { return std::optional<QString>(limit + QLatin1Char('y')); });
    // Created after the first save, so saved[0] is the refused one.
    QSignalSpy saved(&keeper, &GridDraftKeeper::saved);
    QCOMPARE(keeper.saveNow(), GridDraftKeeper::Result::TooLarge);
    QVERIFY(!GridDraftKeeper::stored(saved[0].at(0).value<GridDraftKeeper::Result>()));
    QVERIFY(!keeper.save(limit + QLatin1Char('y')));
    MyPreferences::loadPref();
    QCOMPARE(keeper.load().size(), GridDraftKeeper::kMaxChars);
}

void TestGridDrafts::aFailingStoreAnswersFalse()
{
    GridDraftKeeper keeper(kPrefix);
    keeper.setStore([](const QString &, const QString &) { return false; }, [](const QString &) { return QString(); });
    keeper.setBuilder([] { return std::optional<QString>(QStringLiteral("rows")); });
    QCOMPARE(keeper.saveNow(), GridDraftKeeper::Result::Failed);
    QVERIFY(!keeper.save(QStringLiteral("rows")));
    // Removing a draft goes through the same store, so its failure is reported as Failed and not
    // as Deleted.
    keeper.setBuilder([] { return std::nullopt; });
    QCOMPARE(keeper.saveNow(), GridDraftKeeper::Result::Failed);
}

void TestGridDrafts::aFailingWriteOnDiskAnswersFalse()
{
    GridDraftKeeper keeper(kPrefix);
    keeper.setShopCodeSource([] { return kShop; });
    QVERIFY(keeper.save(QStringLiteral("first")));
    // The backup copy cannot be replaced (a folder stands where it goes).
    const QString backup = MyPreferences::backupPath();
    // The file has to go first, since mkpath cannot make a folder where a file stands. The inner
    // folder keeps the outer one from being empty, so a plain folder removal cannot clear it away.
    QFile::remove(backup);
    QVERIFY(QDir().mkpath(backup + QStringLiteral("/blocked")));
    keeper.setBuilder([] { return std::optional<QString>(QStringLiteral("second")); });
    QCOMPARE(keeper.saveNow(), GridDraftKeeper::Result::Failed);
    // With the obstacle gone the same builder and call succeed, so one failure does not block
    // later saves.
    QVERIFY(QDir(backup).removeRecursively());
    QCOMPARE(keeper.saveNow(), GridDraftKeeper::Result::Stored);
}

void TestGridDrafts::disabledKeeperWritesNothing()
{
    GridDraftKeeper keeper(QStringLiteral("bulk_person_draft_"));
    keeper.setShopCodeSource([] { return kShop; });
    int builds = 0;
    // Counts the calls: a disabled keeper must not even build the text, let alone store it.
    keeper.setBuilder([&] { return ++builds, std::optional<QString>(QStringLiteral("x")); });
    keeper.setEnabled(false);
    keeper.scheduleDraft();
    QVERIFY(!keeper.pending());
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(builds, 0);
    QCOMPARE(keeper.key(), QStringLiteral("bulk_person_draft_shop7"));
}

void TestGridDrafts::killedWriterLeavesOldOrNew()
{
    // Two values beside the draft, a number and a text, which must come through every kill
    // unchanged.
    MyPreferences::getPrefrences().setInt(QStringLiteral("app_font_size"), 7);
    MyPreferences::setString(QStringLiteral("LogedUserName"), QStringLiteral("مدیر"));
    for (int round = 0; round < 5; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--draft-writer")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(60000));
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("ready"));
        // The wait is 20 to 399 ms, so the rounds stop the child at different points of its
        // writes.
        QTest::qWait(int(QRandomGenerator::global()->bounded(20, 400)));
        child.kill(); // mid-write most of the time
        QVERIFY(child.waitForFinished());

        // The child wrote from another process, so the parent has to load the preferences again
        // before it looks.
        MyPreferences::loadPref();
        const QString draft = MyPreferences::getString(kPrefix + kShop);
        // Any number is accepted, since the parent cannot know how far the child came; only a torn
        // or mixed text fails.
        QVERIFY2(isWholeDraft(draft),
                 qPrintable(QStringLiteral("round %1: %2 characters").arg(round).arg(draft.size())));
        QCOMPARE(MyPreferences::getPrefrences().getInt(QStringLiteral("app_font_size")), std::optional<int>(7));
        QCOMPARE(MyPreferences::getString(QStringLiteral("LogedUserName")), QStringLiteral("مدیر"));
    }
}

int main(int argc, char **argv)
{
    // Decided before qExec, which would take the switch for one of its own arguments.
    if (argc >= 2 && qstrcmp(argv[1], "--draft-writer") == 0) {
        QCoreApplication app(argc, argv);
        return runDraftWriter();
    }
    // The tests emit applicationStateChanged, a signal of QGuiApplication, so a QCoreApplication
    // would not do here.
    QGuiApplication app(argc, argv);
    TestGridDrafts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_grid_drafts.moc"
