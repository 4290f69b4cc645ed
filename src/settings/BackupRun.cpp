#include "settings/BackupRun.h"

#include "core/platform/FileCommit.h"
#include "db/IntegrityCheck.h"
#include "db/Sqlite.h"
#include "settings/ZipHelpper.h"
#include "settings/ZipReader.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <atomic>

#include <sqlite3.h>

namespace {

const QString kPartSuffix = QStringLiteral(".part");
const QString kStagingPrefix = QStringLiteral(".backup-");

double msSince(QElapsedTimer &t)
{
    const double ms = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return ms;
}

bool backupError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The account folders of the archive, each with its database file when it has one.
QList<QPair<QString, QString>> databasesOf(const BackupRun::Plan &plan)
{
    QStringList accounts;
    if (plan.userOrAll == QLatin1String("all"))
        accounts = QDir(plan.accountsRoot).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    else
        accounts << plan.userOrAll;
    QList<QPair<QString, QString>> out;
    for (const QString &account : accounts) {
        const QString db = QDir(plan.accountsRoot).filePath(account + QStringLiteral("/db/db.sqlite"));
        if (QFileInfo(db).isFile())
            out.append({account, db});
    }
    return out;
}

// The run's steps as shares of its time: the copies, the archive, its reading back and the
// checks of the copies.
class Progress
{
public:
    explicit Progress(std::function<void(int)> report) : m_report(std::move(report)) { }
    // `part` of the step that spans `from` … `to` percent.
    void at(int from, int to, double part)
    {
        const int percent = from + int((to - from) * qBound(0.0, part, 1.0));
        if (m_report && m_last.exchange(percent) != percent)
            m_report(percent);
    }

private:
    std::function<void(int)> m_report;
    std::atomic_int m_last{-1}; // the check reports from its worker threads
};

// The bytes the archive is about to take, for its share of the progress: links are not
// followed here, so the count stays finite whatever the folders hold.
qint64 estimatedBytes(const QString &folder)
{
    qint64 n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        n += it.fileInfo().size();
    }
    return n;
}

} // namespace

namespace BackupRun {

QString partPathOf(const QString &target) { return target + kPartSuffix; }

void removeStrays(const QString &targetFolder, const QString &stagingParent)
{
    if (!targetFolder.isEmpty()) {
        QDir folder(targetFolder);
        for (const QString &name : folder.entryList({QStringLiteral("*.kvx.part")}, QDir::Files | QDir::Hidden))
            folder.remove(name);
    }
    if (!stagingParent.isEmpty()) {
        QDir parent(stagingParent);
        for (const QString &name :
             parent.entryList({kStagingPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            QDir(parent.filePath(name)).removeRecursively();
    }
}

namespace {

// The copy itself: the whole of `from` into a new file at `dest`, then turned to the rollback
// journal and compacted when much of it is free.
void copyOnline(SqlConnection &from, const QString &dest)
{
    {
        SqlConnection to(dest);
        to.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        sqlite3_backup *b = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
        if (!b)
            to.fail(sqlite3_errcode(to.handle()));
        // One step: the whole file inside one read transaction of the source, so writers of
        // other connections never make it start over or see half of their work.
        const int rc = sqlite3_backup_step(b, -1);
        const int finished = sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            to.fail(rc);
        if (finished != SQLITE_OK)
            to.fail(finished);
    }
    // The copy carries the source's write-ahead mode in its header; it is archived as a single
    // file, so it is turned to the rollback journal.
    SqlConnection copy(dest);
    copy.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    const qint64 free = copy.queryColumn(QStringLiteral("PRAGMA freelist_count")).value(0).toLongLong();
    const qint64 pages = copy.queryColumn(QStringLiteral("PRAGMA page_count")).value(0).toLongLong();
    if (free * 8 > pages)
        copy.exec(QStringLiteral("VACUUM"));
    copy.close();
}

} // namespace

bool copyDatabase(const QString &source, const QString &dest, QString *error)
{
    QFile::remove(dest);
    QString first;
    try {
        SqlConnection from(source, SqlConnection::Access::ReadOnly);
        copyOnline(from, dest);
        return true;
    } catch (const std::exception &e) {
        first = QString::fromUtf8(e.what());
    }
    // A file left with a hot rollback journal (its writer died mid-transaction) must be rolled
    // back before it can be read, which a read-only connection cannot do. The rollback is made
    // on copies of the file and its journal, so the account's own files stay as they are.
    const QString journal = source + QStringLiteral("-journal");
    if (QFileInfo(journal).size() > 0) {
        const QString scratch = dest + QStringLiteral(".source");
        for (const char *end : {"", "-journal", "-wal", "-shm"})
            QFile::remove(scratch + QLatin1String(end));
        try {
            const QString wal = source + QStringLiteral("-wal");
            if (QFile::copy(source, scratch) && QFile::copy(journal, scratch + QStringLiteral("-journal"))
                && (!QFile::exists(wal) || QFile::copy(wal, scratch + QStringLiteral("-wal")))) {
                {
                    SqlConnection from(scratch);
                    QFile::remove(dest);
                    copyOnline(from, dest);
                }
                for (const char *end : {"", "-journal", "-wal", "-shm"})
                    QFile::remove(scratch + QLatin1String(end));
                return true;
            }
        } catch (const std::exception &) { }
        for (const char *end : {"", "-journal", "-wal", "-shm"})
            QFile::remove(scratch + QLatin1String(end));
    }
    QFile::remove(dest);
    return backupError(error, first);
}

Result run(const Plan &plan)
{
    Result r;
    QElapsedTimer clock;
    clock.start();
    const QString part = partPathOf(plan.target);
    const QString targetFolder = QFileInfo(plan.target).absolutePath();
    removeStrays(targetFolder, plan.stagingParent);
    if (!QDir().mkpath(plan.stagingParent)) {
        r.error = QStringLiteral("پوشه موقت پشتیبان ساخته نشد.");
        return r;
    }
    QTemporaryDir staging(QDir(plan.stagingParent).filePath(kStagingPrefix + QStringLiteral("XXXXXX")));
    if (!staging.isValid()) {
        r.error = QStringLiteral("پوشه موقت پشتیبان ساخته نشد.");
        return r;
    }

    Progress progress(plan.onProgress);
    progress.at(0, 0, 0);
    ZipHelpper zip;
    zip.setRoot(plan.accountsRoot);
    QStringList copies; // the copies to check
    const auto databases = databasesOf(plan);
    int copied = 0;
    for (const auto &[account, db] : databases) {
        const QString copy = staging.filePath(account + QStringLiteral(".sqlite"));
        if (plan.damagedAccounts.contains(account)) {
            if (!QFile::copy(db, copy)) {
                r.error = QStringLiteral("پایگاه داده حساب «%1» خوانده نشد.").arg(account);
                return r;
            }
        } else {
            QString why;
            if (!copyDatabase(db, copy, &why)) {
                qWarning() << "backup: copying" << db << "failed:" << why;
                r.error = QStringLiteral("از پایگاه داده حساب «%1» نسخه برداشته نشد.").arg(account);
                return r;
            }
            copies << copy;
        }
        zip.substitute(db, copy);
        progress.at(0, 25, double(++copied) / double(databases.size()));
    }
    r.copyMs = msSince(clock);

    const auto failed = [&](const QString &why) {
        QFile::remove(part);
        r.error = why;
        return r;
    };
    const qint64 estimate = qMax<qint64>(1, estimatedBytes(plan.userOrAll == QLatin1String("all")
                                                               ? plan.accountsRoot
                                                               : QDir(plan.accountsRoot).filePath(plan.userOrAll)));
    zip.setProgress([&](qint64 bytes) { progress.at(25, 65, double(bytes) / double(estimate)); });
    if (!zip.create(part) || !zip.start(plan.userOrAll) || !zip.close())
        return failed(zip.errorString());
    r.entries = zip.entryNames();
    r.bytes = zip.bytesStored();
    r.archiveMs = msSince(clock);

    QString why;
    if (!ZipReader::verify(part, &r.entries, &why))
        return failed(why);
    r.verifyMs = msSince(clock);
    progress.at(65, 80, 1);

    if (plan.check) {
        for (const QString &copy : copies) {
            IntegrityCheck::Options options;
            const int done = int(copies.indexOf(copy));
            options.onProgress = [&, done](qint64 checked, qint64 total) {
                progress.at(80, 100, (done + double(checked) / double(qMax<qint64>(1, total))) / double(copies.size()));
            };
            const IntegrityCheck::Result check = IntegrityCheck::split(copy, options);
            if (!check.ok) {
                // SQLite's own lines go to the log; the user is told which account it is.
                qWarning() << "backup: the copy of" << copy << "failed its check:" << check.problems;
                return failed(
                    QStringLiteral("پایگاه داده حساب «%1» سالم نیست.").arg(QFileInfo(copy).completeBaseName()));
            }
        }
        r.checkMs = msSince(clock);
    }

    if (!FileCommit::replace(part, plan.target, &why)) {
        qWarning() << "backup: renaming" << part << "failed:" << why;
        return failed(QStringLiteral("فایل پشتیبان در جای خود گذاشته نشد."));
    }
    progress.at(100, 100, 1);
    r.ok = true;
    return r;
}

} // namespace BackupRun
