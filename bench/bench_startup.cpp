// Start-up time: from starting the program's process to the main screen shown (headless), on
// account databases of about 20 MB and 200 MB written by the fixture generator, beside the
// bare cost of opening the same file and running the same PRAGMAs from plain SQLite. The full
// integrity check is measured on its own as well, with the quick check beside it.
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
#include "db/IntegrityCheck.h"
#include "db/LOAD_DB.h"
#include "schema/DBHelper.h"
#include "shell/StartupSequence.h"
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

int childRun(int argc, char **argv, const QString &root)
{
    pointEnvAt(root);
    MyApplication app(argc, argv);
    MainWindow window;
    ShellScreens::install(&window);
    window.showAndFocus();
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (qobject_cast<ActivityMain *>(MyNavi::navi()->top())) {
            std::printf("shown\n");
            std::fflush(stdout);
            DB::dispose();
            app.exit(0);
        }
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

// The bare cost: open, the same PRAGMAs as the program's open, the full check, close.
double plainOpenMs(const QString &file, const char *check)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 20000);
    for (const char *sql : {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;", check}) {
        if (!sql)
            continue;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return double(t.nsecsElapsed()) / 1e6;
}

double startMs(const QString &self, const QString &root)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    child.start(self, {QStringLiteral("--child-run"), root});
    if (!child.waitForStarted(10000))
        return -1;
    QByteArray out;
    while (!out.contains("shown")) {
        if (!child.waitForReadyRead(600000))
            return -1;
        out += child.readAllStandardOutput();
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    child.waitForFinished(60000);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child-seed")
        return childSeed(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && QByteArray(argv[1]) == "--child-run")
        return childRun(argc, argv, QString::fromLocal8Bit(argv[2]));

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
        const QString fixture = makeFixture(fixtures, QStringLiteral("kestrova_bench_%1.sqlite").arg(QLatin1String(size.label)),
                                            size.bytes);
        std::printf("fixture_%s_size %.1f MB\n", size.label, double(QFileInfo(fixture).size()) / (1 << 20));

        // One account folder for all the program's starts of this size.
        QTemporaryDir root;
        pointEnvAt(root.path());
        QProcess::execute(self, {QStringLiteral("--child-seed"), root.path()});
        const QString dbFile = LOAD_DB::dbFilePath(kUser);
        QDir().mkpath(QFileInfo(dbFile).absolutePath());
        QFile::remove(dbFile);
        QFile::copy(fixture, dbFile);

        std::vector<double> ours, plain, check, quick, none, split, split2;
        IntegrityCheck::Result lastSplit;
        startMs(self, root.path()); // warm the file cache and bring the schema up to date once
        for (int r = 0; r < reps; ++r) {
            ours.push_back(startMs(self, root.path()));
            plain.push_back(plainOpenMs(dbFile, "PRAGMA integrity_check;"));
            none.push_back(plainOpenMs(dbFile, nullptr));
            quick.push_back(plainOpenMs(dbFile, "PRAGMA quick_check;"));
            QElapsedTimer st;
            st.start();
            lastSplit = IntegrityCheck::split(dbFile);
            split.push_back(double(st.nsecsElapsed()) / 1e6);
            st.restart();
            const bool ok2 = IntegrityCheck::split(dbFile, 2).ok;
            split2.push_back(double(st.nsecsElapsed()) / 1e6);
            if (!lastSplit.ok || !ok2)
                std::fprintf(stderr, "split check failed on the fixture: %s\n", qPrintable(lastSplit.problems.join(' ')));
        }
        for (double v : plain)
            check.push_back(v);
        const double noneMs = median(none);
        std::printf("startup_to_main_%s %.1f ms\n", size.label, median(ours));
        std::printf("plain_open_pragmas_check_%s %.1f ms\n", size.label, median(plain));
        std::printf("integrity_check_%s %.1f ms\n", size.label, median(check) - noneMs);
        std::printf("quick_check_%s %.1f ms\n", size.label, median(quick) - noneMs);
        std::printf("ratio startup_to_main_%s %.2f\n", size.label, median(ours) / median(plain));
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
                        qPrintable(parts[i].table.isEmpty() ? QStringLiteral("quick_check") : parts[i].table), size.label,
                        parts[i].ms);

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
