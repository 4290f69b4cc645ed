// The backup archive over a 200 MB account: (a) the run without its integrity check (database
// copy, archive, CRC read-back, rename) against the same steps with bare calls; (b) the check of
// the copy against one bare "PRAGMA integrity_check"; and, for the lead, the run against `cp -r`
// of the account folder and the whole manual run with its check.
//
// The restore of that archive over its account: (a) unpacking into the staging folder (CRC and
// size of every entry, each file forced to the disk), the swap by rename and the removal of the
// old folder, without the check, against a bare minizip loop unpacking the same entries into a
// folder; (b) the check of the staged database against one bare "PRAGMA integrity_check"; and,
// for the lead, the whole restore with its check against `cp -r` of the account folder.
//
//   bench_backup [--only backup|restore] [--quick]

#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/FixturePictures.h"
#include "common/Measure.h"

#include "core/G.h"
#include "core/platform/FileCommit.h"
#include "db/DB.h"
#include "db/IntegrityCheck.h"
#include "db/LOAD_DB.h"
#include "settings/BackupRun.h"
#include "settings/RestoreRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>
#include <unzip.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "bench_backup: %s\n", what);
    std::exit(1);
}

qint64 folderBytes(const QString &folder)
{
    qint64 n = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        n += it.fileInfo().size();
    }
    return n;
}

// The bare steps: sqlite3_backup_* of the database into a file, every file of the account
// folder as a stored entry through minizip's own file routines, each entry read back for its
// CRC, the file forced to the disk and renamed.
void bareBackup(const QString &accountFolder, const QString &db, const QString &scratch, const QString &target)
{
    const QString copy = scratch + QStringLiteral("/bare.sqlite");
    QFile::remove(copy);
    sqlite3 *src = nullptr, *dst = nullptr;
    if (sqlite3_open_v2(db.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_open_v2(copy.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
               != SQLITE_OK)
        die("open");
    sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE || sqlite3_backup_finish(b) != SQLITE_OK)
        die("sqlite3_backup");
    sqlite3_close(dst);
    sqlite3_close(src);

    const QString part = target + QStringLiteral(".part");
    zipFile z = zipOpen64(part.toUtf8().constData(), APPEND_STATUS_CREATE);
    if (!z)
        die("zipOpen64");
    static char buffer[1 << 20];
    const QString top = QFileInfo(accountFolder).fileName();
    QDirIterator it(accountFolder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString name = QStringLiteral("user/") + top + u'/' + QDir(accountFolder).relativeFilePath(path);
        if (info.fileName().endsWith(QLatin1String("-wal")) || info.fileName().endsWith(QLatin1String("-shm")))
            continue;
        if (info.isDir())
            name += u'/';
        zip_fileinfo zi{};
        if (zipOpenNewFileInZip64(z, name.toUtf8().constData(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0)
            != ZIP_OK)
            die("zipOpenNewFileInZip64");
        if (info.isFile()) {
            FILE *in = std::fopen((path == db ? copy : path).toUtf8().constData(), "rb");
            if (!in)
                die("fopen");
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
                zipWriteInFileInZip(z, buffer, unsigned(n));
            std::fclose(in);
        }
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);

    unzFile u = unzOpen64(part.toUtf8().constData());
    if (!u)
        die("unzOpen64");
    for (int rc = unzGoToFirstFile(u); rc == UNZ_OK; rc = unzGoToNextFile(u)) {
        if (unzOpenCurrentFile(u) != UNZ_OK)
            die("unzOpenCurrentFile");
        while (unzReadCurrentFile(u, buffer, sizeof buffer) > 0) { }
        if (unzCloseCurrentFile(u) != UNZ_OK)
            die("crc");
    }
    unzClose(u);
    FILE *f = std::fopen(part.toUtf8().constData(), "rb+");
    ::fsync(fileno(f));
    std::fclose(f);
    if (std::rename(part.toUtf8().constData(), target.toUtf8().constData()) != 0)
        die("rename");
    QFile::remove(copy);
}

// The bare restore: every entry of the archive unpacked with minizip's own file routines into
// `into` (folders made, files written), nothing checked beyond minizip's CRC.
void bareUnpack(const QString &archive, const QString &into, bool sync = false)
{
    unzFile u = unzOpen64(archive.toUtf8().constData());
    if (!u)
        die("unzOpen64");
    static char buffer[1 << 20];
    char name[4096];
    for (int rc = unzGoToFirstFile(u); rc == UNZ_OK; rc = unzGoToNextFile(u)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(u, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            die("unzGetCurrentFileInfo64");
        const QString path = into + u'/' + QString::fromUtf8(name);
        if (path.endsWith(u'/')) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        FILE *out = std::fopen(path.toUtf8().constData(), "wb");
        if (!out || unzOpenCurrentFile(u) != UNZ_OK)
            die("open entry");
        int n;
        while ((n = unzReadCurrentFile(u, buffer, sizeof buffer)) > 0)
            std::fwrite(buffer, 1, size_t(n), out);
        if (sync) {
            std::fflush(out);
            ::fsync(fileno(out));
        }
        std::fclose(out);
        if (n < 0 || unzCloseCurrentFile(u) != UNZ_OK)
            die("crc");
    }
    unzClose(u);
}

void restoreFigures(const QString &archive, const QString &accountFolder, const QString &scratch, int repeats)
{
    RestoreRun::Plan plan;
    plan.appDir = G::dir();
    plan.archive = archive;
    plan.check = false;
    std::vector<double> ours, bare, bareSynced;
    for (int i = 0; i < repeats; ++i) {
        ours.push_back(measure::timeMs([&] {
            const RestoreRun::StageResult r = RestoreRun::restoreClosed(plan);
            if (!r.ok || r.staged.size() != 1)
                die("restore");
        }));
        const QString to = scratch + QStringLiteral("/bare_restore");
        QDir(to).removeRecursively();
        bare.push_back(measure::timeMs([&] { bareUnpack(archive, to); }));
        QDir(to).removeRecursively();
        bareSynced.push_back(measure::timeMs([&] { bareUnpack(archive, to, true); }));
    }
    std::printf("restore_200mb %.3f ms\nrestore_200mb_bare %.3f ms\nratio restore_200mb %.2f\n", measure::median(ours),
                measure::median(bare), measure::median(ours) / measure::median(bare));
    // The same bare loop with each file forced to the disk, as the restore must before its swap.
    std::printf("restore_200mb_bare_synced %.3f ms\nratio restore_200mb_synced %.2f\n", measure::median(bareSynced),
                measure::median(ours) / measure::median(bareSynced));
    std::fflush(stdout);

    // (b) the check of the restored database, as it lay staged.
    const QString staged = accountFolder + QStringLiteral("/db/db.sqlite");
    measure::compare(
        "restore_check", repeats, [] {},
        [&] {
            if (!IntegrityCheck::split(staged).ok)
                die("check");
        },
        [&] {
            sqlite3 *c = nullptr;
            sqlite3_open_v2(staged.toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_exec(c, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
            sqlite3_close(c);
        });

    std::vector<double> cp;
    for (int i = 0; i < repeats; ++i) {
        const QString to = scratch + QStringLiteral("/cp_restore");
        QDir(to).removeRecursively();
        cp.push_back(measure::timeMs([&] {
            if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), accountFolder, to}) != 0)
                die("cp");
        }));
    }
    plan.check = true;
    std::vector<double> total;
    for (int i = 0; i < repeats; ++i)
        total.push_back(measure::timeMs([&] {
            if (RestoreRun::restoreClosed(plan).staged.size() != 1)
                die("restore");
        }));
    std::printf("restore_cp %.3f ms\nratio restore_vs_cp %.2f\nrestore_total %.0f ms\n", measure::median(cp),
                measure::median(total) / measure::median(cp), measure::median(total));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains(QStringLiteral("--quick"));
    const int only = int(args.indexOf(QStringLiteral("--only")));
    const QString part = only >= 0 ? args.value(only + 1) : QString();
    if (!part.isEmpty() && part != QLatin1String("backup") && part != QLatin1String("restore"))
        die("--only backup|restore");
    bench::Environment environment;
    const QString user = QStringLiteral("backup");
    bench::openAccount(user);
    fixture::Options o;
    o.products = 20000;
    o.persons = 5000;
    o.invoices = quick ? 20000 : 80000;
    o.payments = quick ? 10000 : 50000;
    o.cheques = quick ? 2000 : 8000;
    const fixture::Counts n = fixture::write(o);
    QList<qint64> ids;
    {
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id FROM product WHERE remove = 0 LIMIT 350"));
        while (st.step())
            ids.append(st.int64(0));
    }
    const int pictures = fixture::writeProductPictures(G::imgDir(), ids, 350);
    DB::db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString accountFolder = QDir(G::userDir()).absolutePath();
    const QString db = LOAD_DB::dbFilePath(user);
    std::printf("invoices %lld count\nproduct_pictures %d count\n", n.invoices, pictures);
    std::printf("database_size %.1f MB\n", double(QFileInfo(db).size()) / 1048576.0);
    std::printf("account_size %.1f MB\n", double(folderBytes(accountFolder)) / 1048576.0);
    std::fflush(stdout);

    const QString out = QDir(G::dir()).filePath(QStringLiteral("../out"));
    const QString scratch = QDir(G::dir()).filePath(QStringLiteral("../scratch"));
    QDir().mkpath(out);
    QDir().mkpath(scratch);
    BackupRun::Plan plan;
    plan.accountsRoot = G::dir() + QStringLiteral("user/");
    plan.userOrAll = user;
    plan.target = out + QStringLiteral("/ours.kvx");
    plan.stagingParent = G::dir();
    plan.check = false;
    const int repeats = quick ? 3 : 5;

    if (part == QLatin1String("restore")) {
        if (!BackupRun::run(plan).ok)
            die("backup");
        // The program closes the account's connection for its swap; here it stays closed.
        DB::dispose();
        restoreFigures(plan.target, accountFolder, scratch, repeats);
        return 0;
    }

    // (a) the program's connection stays open meanwhile, as in the program.
    std::vector<double> ours, bare;
    for (int i = 0; i < repeats; ++i) {
        QFile::remove(plan.target);
        ours.push_back(measure::timeMs([&] {
            const BackupRun::Result r = BackupRun::run(plan);
            if (!r.ok)
                die(qPrintable(r.error));
        }));
        bare.push_back(
            measure::timeMs([&] { bareBackup(accountFolder, db, scratch, out + QStringLiteral("/bare.kvx")); }));
    }
    std::printf("backup_200mb %.3f ms\nbackup_200mb_bare %.3f ms\nratio backup_200mb %.2f\n", measure::median(ours),
                measure::median(bare), measure::median(ours) / measure::median(bare));
    std::fflush(stdout);

    // (b) the check of a copy.
    const QString copy = scratch + QStringLiteral("/check.sqlite");
    if (!BackupRun::copyDatabase(db, copy))
        die("copy");
    measure::compare(
        "backup_check", repeats, [] {},
        [&] {
            if (!IntegrityCheck::split(copy).ok)
                die("check");
        },
        [&] {
            sqlite3 *c = nullptr;
            sqlite3_open_v2(copy.toUtf8().constData(), &c, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_exec(c, "PRAGMA integrity_check", nullptr, nullptr, nullptr);
            sqlite3_close(c);
        });

    // For the lead: against cp -r of the folder, and the manual run's whole work.
    std::vector<double> cp;
    for (int i = 0; i < repeats; ++i) {
        const QString to = scratch + QStringLiteral("/cp");
        QDir(to).removeRecursively();
        cp.push_back(measure::timeMs([&] {
            if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), accountFolder, to}) != 0)
                die("cp");
        }));
    }
    std::printf("backup_cp %.3f ms\n", measure::median(cp));
    std::printf("ratio backup_vs_cp %.2f\n", measure::median(ours) / measure::median(cp));
    plan.check = true;
    std::vector<double> total;
    for (int i = 0; i < (quick ? 1 : 3); ++i)
        total.push_back(measure::timeMs([&] {
            if (!BackupRun::run(plan).ok)
                die("run");
        }));
    std::printf("backup_manual_total %.0f ms\n", measure::median(total));
    std::fflush(stdout);
    DB::dispose();
    if (part.isEmpty())
        restoreFigures(plan.target, accountFolder, scratch, repeats);
    return 0;
}
