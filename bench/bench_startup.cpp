// Start-up time: from starting the program's process to the main screen shown (headless), on
// account databases of about 20 MB and 200 MB written by the fixture generator, beside the
// bare cost of opening the same file and running the same PRAGMAs and the quick check from
// plain SQLite. The program's start runs the quick check before the main screen and, on the
// day's first start (as here), the whole check behind it: its time there and the longest gap
// of a 16 ms timer on the UI thread meanwhile are printed too. Beside it, the start that ran
// the whole check before the main screen. The checks are measured on their own as well, the
// quick one also reading through a memory map as the program's does.
//
//   bench_startup [--reps N] [--fixtures DIR]
// The fixtures are kept in DIR (default: the system's temporary folder) and reused.

#include "common/FixtureData.h"

#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/FullCheck.h"
#include "db/IntegrityCheck.h"
#include "db/LOAD_DB.h"
#include "schema/DBHelper.h"
#include "shell/StartupSequence.h"
#include "shell/StartupState.h"
#include "shell/screens/ActivityMain.h"
#include "shell/screens/MainWindow.h"
#include "ui/MyNavi.h"
#include "shell/screens/ShellScreens.h"
#include "ui/MyApplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kUser = QStringLiteral("benchshop");

void pointEnvAt(const QString &root)
{
    for (const char *var : {"LOCALAPPDATA", "APPDATA", "USERPROFILE", "HOME"})
        qputenv(var, root.toUtf8());
    qputenv("KESTROVA_DOCUMENTS", (root + QStringLiteral("/Documents")).toUtf8());
    qputenv("KESTROVA_SETTINGS", (root + QStringLiteral("/kestrova.ini")).toUtf8());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// --- child: the program's start, up to the main screen -------------------------------------

int childSeed(const QString &root)
{
    pointEnvAt(root);
    InstallSettings::reload();
    MyPreferences::loadPref(true);
    Login::setLoginUserName(kUser);
    Login::setLoginPassword(QStringLiteral("bench"));
    Login::setStoreName(QStringLiteral("فروشگاه"));
    Login::setServer(QStringLiteral("https://bench.invalid"));
    Login::addAccountToArray(kUser, QStringLiteral("فروشگاه"), QStringLiteral("bench"), QString(), QString(),
                             QStringLiteral("https://bench.invalid"), false);
    PrefStore &p = MyPreferences::getPrefrences();
    p.setString(kUser + QStringLiteral("LastSync"), QStringLiteral("2024-05-01 10:00:00"));
    // A normal start: the day's VACUUM has already run (its cost is measured apart).
    p.setString(StartupSequence::optimiseDateKey(kUser), MyDate::currentDate());
    return 0;
}

// "full": the whole check before the main screen, as the program did before it ran behind it.
int childRun(int argc, char **argv, const QString &root, bool fullFirst)
{
    pointEnvAt(root);
    MyApplication app(argc, argv);
    MainWindow window;
    ShellScreens::install(&window);
    if (fullFirst)
        StartupSequence::setStepRoutine(QStringLiteral("check database"), [](StartupSequence::Done done) {
            const bool ok = IntegrityCheck::run(DB::db()).ok;
            StartupState::setLastDbCheckOk(ok);
            done(ok ? StartupSequence::Outcome::Continue : StartupSequence::Outcome::End);
        });
    // The UI thread's longest gap between two ticks while the check runs behind the screen.
    QElapsedTimer sinceTick;
    double longestGap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(16);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    FullCheck::setFinishedHandler([&](const IntegrityCheck::Result &r, double ms) {
        longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
        std::printf("checked %s %.1f %.1f\n", r.ok ? "ok" : "failed", ms, longestGap);
        std::fflush(stdout);
        DB::dispose();
        app.exit(r.ok ? 0 : 4);
    });
    window.showAndFocus();
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!qobject_cast<ActivityMain *>(MyNavi::navi()->top()))
            return;
        poll.stop();
        std::printf("shown\n");
        std::fflush(stdout);
        // The check starts on the next turn of the event loop.
        QTimer::singleShot(20, &app, [&] {
            if (fullFirst || !FullCheck::isRunning()) {
                std::printf("checked none 0 0\n");
                std::fflush(stdout);
                DB::dispose();
                app.exit(0);
                return;
            }
            sinceTick.start();
            tick.start();
        });
    });
    poll.start();
    QTimer::singleShot(600000, &app, [&] { app.exit(3); });
    return app.exec();
}

// --- parent -----------------------------------------------------------------------------------

// Writes a fixture of at least `targetBytes`, scaling the counts from a first small one.
QString makeFixture(const QString &dir, const QString &name, qint64 targetBytes)
{
    const QString out = QDir(dir).filePath(name);
    if (QFileInfo(out).size() >= targetBytes * 9 / 10)
        return out;
    QTemporaryDir tmp;
    pointEnvAt(tmp.path());
    InstallSettings::reload();
    MyPreferences::loadPref(true);
    const QString user = QStringLiteral("fixture");
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("fixture"));
    DB::setUserNameSource([user] { return user; });
    DB::setCurrentYearSource([] { return qint64(0); });
    Sync::setStartHandler([] {});
    DBHelper::createFoldersAndDB();
    fixture::Options o;
    // About 2 KB of rows per invoice with its lines, payments and the shared records.
    const double scale = double(targetBytes) / (20.0 * 1024 * 1024);
    o.invoices = int(9000 * scale);
    o.products = int(3000 * scale);
    o.persons = int(1000 * scale);
    fixture::write(o);
    while (QFileInfo(LOAD_DB::dbFilePath(user)).size() < targetBytes) {
        o.seed += 1;
        o.invoices = std::max(500, o.invoices / 4);
        fixture::write(o);
    }
    DB::dispose();
    QFile::remove(out);
    QFile::copy(LOAD_DB::dbFilePath(user), out);
    return out;
}

// The bare cost: open, the same PRAGMAs as the program's open, the full check, close; with
// `mapped`, the file read through a memory map.
double plainOpenMs(const QString &file, const char *check, bool mapped = false)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 20000);
    for (const char *sql : {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;",
                            mapped ? "PRAGMA mmap_size=2147483648;" : nullptr, check}) {
        if (!sql)
            continue;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) { }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return double(t.nsecsElapsed()) / 1e6;
}

struct Start
{
    double toMainMs = -1;
    double checkMs = 0; // the whole check behind the main screen
    double longestGapMs = 0;
    bool checked = false;
};

// The day of the last passed whole check removed: the start is the day's first.
void makeCheckDue(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 20000);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM setting WHERE setting_key = ?1", -1, &st, nullptr);
    const QByteArray key = FullCheck::dayKey().toUtf8();
    sqlite3_bind_text(st, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

Start start(const QString &self, const QString &root, bool fullFirst)
{
    Start r;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    QStringList args{QStringLiteral("--child-run"), root};
    if (fullFirst)
        args << QStringLiteral("full");
    child.start(self, args);
    if (!child.waitForStarted(10000))
        return r;
    QByteArray out;
    while (!out.contains("shown")) {
        if (!child.waitForReadyRead(600000))
            return r;
        out += child.readAllStandardOutput();
    }
    r.toMainMs = double(t.nsecsElapsed()) / 1e6;
    while (!out.contains("checked")) {
        if (!child.waitForReadyRead(600000))
            return r;
        out += child.readAllStandardOutput();
    }
    while (!out.endsWith('\n') && child.waitForReadyRead(10000))
        out += child.readAllStandardOutput();
    const QList<QByteArray> words = out.mid(out.indexOf("checked")).trimmed().split(' ');
    if (words.size() >= 4 && words[1] != "none") {
        r.checked = words[1] == "ok";
        r.checkMs = words[2].toDouble();
        r.longestGapMs = words[3].toDouble();
        if (!r.checked)
            std::fprintf(stderr, "the whole check behind the main screen failed on the fixture\n");
    }
    child.waitForFinished(60000);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child-seed")
        return childSeed(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && QByteArray(argv[1]) == "--child-run")
        return childRun(argc, argv, QString::fromLocal8Bit(argv[2]), argc >= 4 && QByteArray(argv[3]) == "full");

    QCoreApplication app(argc, argv);
    int reps = 5;
    QString fixtures = QDir::tempPath();
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--reps"))
            reps = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--fixtures"))
            fixtures = args[i + 1];
    }
    const QString self = QCoreApplication::applicationFilePath();

    struct Size
    {
        const char *label;
        qint64 bytes;
    };
    for (const Size &size : {Size{"20mb", 20LL << 20}, Size{"200mb", 200LL << 20}}) {
        const QString fixture = makeFixture(
            fixtures, QStringLiteral("kestrova_bench_%1.sqlite").arg(QLatin1String(size.label)), size.bytes);
        std::printf("fixture_%s_size %.1f MB\n", size.label, double(QFileInfo(fixture).size()) / (1 << 20));

        // One account folder for all the program's starts of this size.
        QTemporaryDir root;
        pointEnvAt(root.path());
        QProcess::execute(self, {QStringLiteral("--child-seed"), root.path()});
        const QString dbFile = LOAD_DB::dbFilePath(kUser);
        QDir().mkpath(QFileInfo(dbFile).absolutePath());
        QFile::remove(dbFile);
        QFile::copy(fixture, dbFile);

        std::vector<double> ours, oursFullFirst, behind, gaps, plain, check, quick, quickMapped, none, split, split2;
        IntegrityCheck::Result lastSplit;
        start(self, root.path(), true); // warm the file cache and bring the schema up to date once
        for (int r = 0; r < reps; ++r) {
            makeCheckDue(dbFile);
            const Start s = start(self, root.path(), false);
            ours.push_back(s.toMainMs);
            if (s.checked) {
                behind.push_back(s.checkMs);
                gaps.push_back(s.longestGapMs);
            }
            oursFullFirst.push_back(start(self, root.path(), true).toMainMs);
            plain.push_back(plainOpenMs(dbFile, "PRAGMA integrity_check;"));
            none.push_back(plainOpenMs(dbFile, nullptr));
            quick.push_back(plainOpenMs(dbFile, "PRAGMA quick_check;"));
            quickMapped.push_back(plainOpenMs(dbFile, "PRAGMA quick_check;", true));
            QElapsedTimer st;
            st.start();
            lastSplit = IntegrityCheck::split(dbFile);
            split.push_back(double(st.nsecsElapsed()) / 1e6);
            st.restart();
            const bool ok2 = IntegrityCheck::split(dbFile, 2).ok;
            split2.push_back(double(st.nsecsElapsed()) / 1e6);
            if (!lastSplit.ok || !ok2)
                std::fprintf(stderr, "split check failed on the fixture: %s\n",
                             qPrintable(lastSplit.problems.join(' ')));
        }
        for (double v : plain)
            check.push_back(v);
        const double noneMs = median(none);
        std::printf("startup_to_main_%s %.1f ms\n", size.label, median(ours));
        std::printf("startup_full_check_to_main_%s %.1f ms\n", size.label, median(oursFullFirst));
        std::printf("full_check_behind_main_%s %.1f ms\n", size.label, median(behind));
        std::printf("full_check_behind_main_runs_%s %d runs\n", size.label, int(behind.size()));
        // The timer ticks every 16 ms: a stall is what a gap has beyond that.
        const double gap = gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end());
        std::printf("ui_longest_tick_gap_during_full_check_%s %.1f ms\n", size.label, gap);
        std::printf("ui_longest_stall_during_full_check_%s %.1f ms\n", size.label, std::max(0.0, gap - 16.0));
        std::printf("plain_open_pragmas_quick_check_%s %.1f ms\n", size.label, median(quick));
        // For reading the figure above: the same bare check reading the file through a map, as
        // the program's quick check does.
        std::printf("plain_open_pragmas_quick_check_mapped_%s %.1f ms\n", size.label, median(quickMapped));
        std::printf("plain_open_pragmas_check_%s %.1f ms\n", size.label, median(plain));
        std::printf("integrity_check_%s %.1f ms\n", size.label, median(check) - noneMs);
        std::printf("quick_check_%s %.1f ms\n", size.label, median(quick) - noneMs);
        std::printf("ratio startup_to_main_%s %.2f\n", size.label, median(ours) / median(quick));
        std::printf("ratio startup_full_check_to_main_%s %.2f\n", size.label, median(oursFullFirst) / median(plain));
        // The split check includes opening its connections; the whole check is the check alone.
        const double fullMs = median(check) - noneMs;
        std::printf("split_check_threads %d threads\n", lastSplit.threads);
        std::printf("split_check_%s %.1f ms\n", size.label, median(split));
        std::printf("split_check_2threads_%s %.1f ms\n", size.label, median(split2));
        std::printf("ratio split_check_vs_full_%s %.2f\n", size.label, median(split) / fullMs);
        std::printf("ratio split_check_2threads_vs_full_%s %.2f\n", size.label, median(split2) / fullMs);
        // The costliest parts of the last run: one table may set the pace.
        QList<IntegrityCheck::Part> parts = lastSplit.parts;
        std::sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) { return a.ms > b.ms; });
        for (int i = 0; i < std::min<int>(3, int(parts.size())); ++i)
            std::printf("split_check_part_%s_%s %.1f ms\n",
                        qPrintable(parts[i].table.isEmpty() ? QStringLiteral("quick_check") : parts[i].table),
                        size.label, parts[i].ms);

        // The first start of a day also runs VACUUM, optimize and ANALYZE: measured once.
        QElapsedTimer t;
        t.start();
        sqlite3 *db = nullptr;
        sqlite3_open_v2(dbFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "VACUUM; PRAGMA optimize; ANALYZE;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        std::printf("daily_optimisation_%s %.1f ms\n", size.label, double(t.nsecsElapsed()) / 1e6);
    }
    return 0;
}
