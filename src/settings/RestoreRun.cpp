/*
 * Restores account folders from a backup archive in two stages, so that a failure or power cut
 * leaves an account with either its old folder or its new one. Entries are unpacked under
 * "restore/staging" and checked there, then whole folders are exchanged by moves, with the
 * previous folder kept under "restore/old" until the run is closed. A journal of one word and one
 * account per line announces the moves, and recover reads it together with the folders that exist
 * to settle an interrupted run. The order is recover, stage, swapIn for each staged account, then
 * finish; swapBack is possible only before finish.
 */
#include "settings/RestoreRun.h"

#include "core/G.h"
#include "core/platform/FileCommit.h"
#include "db/IntegrityCheck.h"
#include "settings/ZipReader.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>

namespace {

const QString s_restoreUser = QStringLiteral("user");

// Compares the part before the first dot, trimmed and in upper case: "nul.tar.gz" gives "NUL" and
// "com5 .txt" gives "COM5", both reserved, while "com10" is not in the set.
bool restoreIsDeviceName(const QString &component)
{
    // Windows keeps these names for devices, also with any extension ("nul.jpg").
    const QString base = component.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QSet<QString> names = [] {
        QSet<QString> s{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i) {
            s << QStringLiteral("COM%1").arg(i) << QStringLiteral("LPT%1").arg(i);
        }
        return s;
    }();
    return names.contains(base);
}

// Judges one path component, never a whole path. ".." would climb out of the folder, a colon can
// mean a drive or a stream on Windows, and Windows drops trailing dots and spaces, so two
// different names could end up as one file.
bool restoreComponentOk(const QString &c)
{
    if (c.isEmpty() || c == QLatin1String(".") || c == QLatin1String(".."))
        return false;
    if (c.endsWith(QLatin1Char('.')) || c.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar ch : c) {
        const ushort u = ch.unicode();
        if (u < 0x20 || u == 0x7f || ch == QLatin1Char(':'))
            return false;
    }
    return !restoreIsDeviceName(c);
}

// The parts are joined without a separator after appDir, here and in the other paths, so appDir
// must end with a slash.
QString restoreUserDir(const QString &appDir, const QString &account)
{
    return appDir + s_restoreUser + QLatin1Char('/') + account;
}

// True also when there was nothing to remove. A symbolic link is removed itself and never
// followed; the extra isSymLink test catches a link whose target is gone, for which exists() is
// false.
bool restoreRemoveTree(const QString &path)
{
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Returns false so that a caller can set the reason and fail in one statement; error may be null.
bool restoreFail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// One line of the journal. "begin" and "undo" are forced to the disk before the renames they
// announce; the lines that close them need not be: without them the next start looks at the
// folders, which tell how far the renames went.
bool restoreJournal(const QString &appDir, const QString &word, const QString &account, bool durable)
{
    QDir().mkpath(appDir + QStringLiteral("restore"));
    QFile f(RestoreRun::journalPath(appDir));
    // Must be asked before open, which creates the file.
    const bool created = !f.exists();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = (word + QLatin1Char(' ') + account + QLatin1Char('\n')).toUtf8();
    // A short write counts as a failure. The flush hands Qt's buffer to the system first, as
    // syncing can only force out what the system already has.
    bool ok = f.write(line) == line.size() && f.flush();
    if (durable)
        ok = ok && FileCommit::syncToDisk(f);
    f.close();
    // A new file also needs its directory entry on the disk, or the journal itself could be lost.
    // The call stands before "&& ok" so that it runs even after an earlier failure.
    if (durable && created)
        ok = FileCommit::syncFolder(appDir + QStringLiteral("restore")) && ok;
    return ok;
}

// How one account fares during stage. It starts good and, once failed, stays failed for the rest
// of the run.
struct RestoreAccountState
{
    bool ok = true;
    QString reason;
};

} // namespace

namespace RestoreRun {

EntryPath cleanEntryPath(const QString &name)
{
    EntryPath out;
    QString s = name;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    out.folder = s.endsWith(QLatin1Char('/'));
    // A leading run of separators is dropped, and the trailing one of a folder.
    int start = 0;
    while (start < s.size() && s.at(start) == QLatin1Char('/'))
        ++start;
    int end = s.size();
    // Only one trailing separator goes. "user/ali//" keeps an empty last component, which the
    // component check then refuses.
    if (out.folder)
        --end;
    if (end <= start)
        return out;
    const QStringList parts = s.mid(start, end - start).split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.at(0) != s_restoreUser)
        return out;
    for (const QString &c : parts)
        if (!restoreComponentOk(c))
            return out;
    out.account = parts.at(1);
    if (!G::isSafeUserName(out.account))
        return out;
    QStringList inner = parts.mid(2);
    if (inner.isEmpty() && !out.folder)
        return out; // a file where the account folder belongs
    // The later checks look for "db/db.sqlite" exactly, and on a case-sensitive file system "DB"
    // would be another folder.
    for (QString &c : inner)
        if (c.compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
            c = QStringLiteral("db");
    // These are the side files of an SQLite database. One left beside a restored database could be
    // replayed into it when it is opened, so only the main file is taken.
    if (!out.folder && !inner.isEmpty()) {
        const QString last = inner.last();
        for (const char *tail : {"-wal", "-shm", "-journal"})
            if (last.endsWith(QLatin1String(tail), Qt::CaseInsensitive))
                return out;
    }
    out.inner = inner.join(QLatin1Char('/'));
    out.taken = true;
    return out;
}

QString stagingRoot(const QString &appDir) { return appDir + QStringLiteral("restore/staging/"); }
QString oldRoot(const QString &appDir) { return appDir + QStringLiteral("restore/old/"); }
QString journalPath(const QString &appDir) { return appDir + QStringLiteral("restore/journal"); }

// Works only inside the staging folder; the live account folders are looked at but not changed.
// Reaching the end sets ok even if accounts failed, so the outcome of each account has to be read
// from staged and failed.
StageResult stage(const Plan &plan)
{
    StageResult r;
    QElapsedTimer clock;
    clock.start();
    const QString staging = stagingRoot(plan.appDir);
    // Leftovers of an earlier run would otherwise mix with the new files and be swapped in with
    // them.
    if (!restoreRemoveTree(staging) || !QDir().mkpath(staging)) {
        r.error = QStringLiteral("پوشه موقت بازیابی ساخته نشد.");
        return r;
    }

    QList<ZipReader::Entry> entries;
    QString error;
    if (!ZipReader::list(plan.archive, &entries, &error)) {
        r.error = error;
        return r;
    }
    // Keyed by the raw entry name, so the walk below finds the cleaned path again and skips names
    // that were refused here.
    QHash<QString, EntryPath> paths;
    quint64 declared = 0;
    for (const ZipReader::Entry &e : entries) {
        const EntryPath p = cleanEntryPath(e.name);
        if (!p.taken)
            continue;
        paths.insert(e.name, p);
        if (!r.accounts.contains(p.account))
            r.accounts << p.account;
        if (!p.folder)
            declared += e.size;
    }
    if (r.accounts.isEmpty()) {
        r.error = QStringLiteral("در فایل پشتیبان اطلاعات هیچ حساب کاربری نیست.");
        return r;
    }
    // A negative freeBytes in the plan means the disk is asked. If that answer is negative too,
    // room becomes 0 instead of wrapping to a huge unsigned number. With room 500 and cap 1000, a
    // declared total of 600 is refused, while exactly 500 passes.
    const qint64 free = plan.freeBytes >= 0 ? plan.freeBytes : QStorageInfo(plan.appDir).bytesAvailable();
    const quint64 room = free < 0 ? 0 : quint64(free);
    if (declared > plan.capBytes || declared > room) {
        qWarning() << "restore: the archive declares" << declared << "bytes; room" << room << "cap" << plan.capBytes;
        r.error = QStringLiteral("فضای کافی برای بازیابی این فایل پشتیبان وجود ندارد.");
        return r;
    }

    // Each account gets its entry before the walk, so later lookups insert nothing and the
    // references held into this hash stay valid.
    QHash<QString, RestoreAccountState> state;
    for (const QString &account : r.accounts) {
        RestoreAccountState &st = state[account];
        if (!QDir().mkpath(staging + account)) {
            st.ok = false;
            st.reason = QStringLiteral("its staging folder could not be made");
        }
    }

    // Keeps the first reason, as later failures of the same account are often only its
    // consequences.
    auto failAccount = [&](const QString &account, const QString &reason) {
        RestoreAccountState &st = state[account];
        if (st.ok) {
            st.ok = false;
            st.reason = reason;
        }
    };

    // The callback returns true even after a failure, so a bad entry costs its own account and the
    // others are still unpacked.
    const bool walked = ZipReader::walk(
        plan.archive,
        [&](const ZipReader::Entry &e, const ZipReader::EntryReader &read) {
            const auto found = paths.constFind(e.name);
            if (found == paths.constEnd())
                return true;
            const EntryPath &p = *found;
            RestoreAccountState &st = state[p.account];
            if (!st.ok)
                return true;
            const QString accountDir = staging + p.account;
            const QString target = QDir::cleanPath(accountDir + QLatin1Char('/') + p.inner);
            // Equality is allowed because the entry of the account folder itself has an empty
            // inner path. The slash in the prefix keeps "ali2" from passing as a path inside
            // "ali".
            if (target != accountDir && !target.startsWith(accountDir + QLatin1Char('/'))) {
                failAccount(p.account, QStringLiteral("an entry points outside its folder: ") + e.name);
                return true;
            }
            if (p.folder) {
                if (!QDir().mkpath(target)) {
                    r.entryErrors.append({true, QStringLiteral("Cannot create ") + target});
                    failAccount(p.account, QStringLiteral("a folder could not be made: ") + target);
                }
                return true;
            }
            // Stored entries have one size; another method is read only up to its declared size.
            if ((e.method == 0 && e.compressedSize != e.size) || (e.method != 0 && e.method != 8)) {
                // In the ZIP format method 0 is stored and 8 is deflate; other methods fail the
                // account as well.
                failAccount(p.account, QStringLiteral("an entry's sizes do not agree: ") + e.name);
                return true;
            }
            // An archive need not carry entries for its folders, so the parent is made for each
            // file.
            const QString parent = QFileInfo(target).absolutePath();
            if (!QDir().mkpath(parent)) {
                r.entryErrors.append({true, QStringLiteral("Cannot create ") + parent});
                failAccount(p.account, QStringLiteral("a folder could not be made: ") + parent);
                return true;
            }
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                r.entryErrors.append({false, out.errorString()});
                failAccount(p.account, QStringLiteral("a file could not be made: ") + target);
                return true;
            }
            quint64 written = 0;
            bool writeFailed = false;
            // With a declared size of 100 and pieces of 64 and 40 bytes, the second would reach
            // 104 and is refused: written stays 64 and the entry counts as damaged. An entry that
            // ends early, say at 90, fails the same comparison. writeFailed tells a disk error
            // from such bad data.
            const bool whole = read([&](const char *data, qint64 n) {
                if (written + quint64(n) > e.size)
                    return false; // never past the declared size
                if (out.write(data, n) != n) {
                    writeFailed = true;
                    return false;
                }
                written += quint64(n);
                return true;
            });
            // A full disk may show only when the buffer is written out, so the flush is tested,
            // and the error text is read before close.
            const bool flushed = !writeFailed && out.flush();
            if (writeFailed || !flushed) {
                r.entryErrors.append({false, out.errorString()});
                failAccount(p.account, QStringLiteral("a file could not be written: ") + target);
            } else if (!whole || written != e.size) {
                failAccount(p.account, QStringLiteral("an entry is damaged: ") + e.name);
            }
            out.close();
            r.bytes += qint64(written);
            return true;
        },
        &error);
    // After a broken walk nobody can tell which entries were missed, so no account may count as
    // complete.
    if (!walked)
        for (const QString &account : r.accounts)
            failAccount(account, QStringLiteral("the archive could not be read: ") + error);
    r.unpackMs = double(clock.nsecsElapsed()) / 1e6;

    clock.restart();
    for (const QString &account : r.accounts) {
        RestoreAccountState &st = state[account];
        if (!st.ok)
            continue;
        const QString staged = staging + account + QStringLiteral("/db/db.sqlite");
        const QString current = restoreUserDir(plan.appDir, account) + QStringLiteral("/db/db.sqlite");
        // Three cases: a staged database is checked if the plan asks for it; none staged while the
        // account has one now is a failure, since the swap would take the database away; none on
        // either side passes.
        if (QFileInfo::exists(staged)) {
            if (plan.check) {
                const IntegrityCheck::Result check = IntegrityCheck::split(staged);
                if (!check.ok)
                    failAccount(account, QStringLiteral("its database failed the check: ")
                                             + check.problems.join(QStringLiteral("; ")));
            }
        } else if (QFileInfo::exists(current)) {
            failAccount(account, QStringLiteral("the archive holds no database for it"));
        }
    }
    r.checkMs = double(clock.nsecsElapsed()) / 1e6;

    // Everything staged reaches the disk before any of it is swapped in: one pass over the disk
    // costs far less than forcing every picture on its own.
    if (!FileCommit::syncFileSystem(staging))
        for (const QString &account : r.accounts)
            failAccount(account, QStringLiteral("the staged files could not be forced to the disk"));
    // A failed account's partial folder still lies in staging, so only the names in r.staged may
    // go on to swapIn.
    for (const QString &account : r.accounts) {
        RestoreAccountState &st = state[account];
        if (st.ok) {
            r.staged << account;
        } else {
            qWarning() << "restore:" << account << "is not restored:" << st.reason;
            r.failed.append({account, st.reason});
        }
    }
    r.ok = true;
    return r;
}

// Exchanges the live folder for the staged one with two moves. It tests only that a staged folder
// exists, not that staging succeeded, so pass accounts from the staged list alone. The previous
// folder stays under "restore/old" for swapBack until finish removes it.
bool swapIn(const QString &appDir, const QString &account, QString *error)
{
    if (!G::isSafeUserName(account))
        return restoreFail(error, QStringLiteral("unsafe account name"));
    const QString staged = stagingRoot(appDir) + account;
    const QString current = restoreUserDir(appDir, account);
    const QString old = oldRoot(appDir) + account;
    if (!QFileInfo(staged).isDir())
        return restoreFail(error, QStringLiteral("nothing staged"));
    // The journal first: nothing is made or moved in "restore/" that it does not cover.
    if (!restoreJournal(appDir, QStringLiteral("begin"), account, true))
        return restoreFail(error, QStringLiteral("the journal could not be written"));
    // The place for the old folder must be empty before the move. This also deletes what an
    // earlier swap of the same account left there, so swapBack can go back one step only.
    if (!QDir().mkpath(appDir + s_restoreUser) || !QDir().mkpath(oldRoot(appDir)) || !restoreRemoveTree(old)) {
        restoreJournal(appDir, QStringLiteral("undone"), account, false);
        return restoreFail(error, QStringLiteral("the restore folders could not be made"));
    }
    // An account new to this installation has no folder to move aside, and none to put back if the
    // second move fails.
    const bool hadOld = QFileInfo::exists(current);
    QString why;
    if (hadOld && !FileCommit::moveFolder(current, old, &why)) {
        restoreJournal(appDir, QStringLiteral("undone"), account, false);
        return restoreFail(error, QStringLiteral("the old folder could not be moved: ") + why);
    }
    if (!FileCommit::moveFolder(staged, current, &why)) {
        if (hadOld)
            FileCommit::moveFolder(old, current);
        restoreJournal(appDir, QStringLiteral("undone"), account, false);
        return restoreFail(error, QStringLiteral("the new folder could not be moved in: ") + why);
    }
    // Need not be durable: if this line is lost, "begin" stays the last word, and recover sees
    // from the missing staged folder that the swap was completed.
    restoreJournal(appDir, QStringLiteral("done"), account, false);
    return true;
}

// Reverses swapIn: the new folder returns to staging, then the old one to its place. An account
// that had no folder before ends with none. Call it before finish; once "restore/old" is gone, the
// live folder would be moved out with nothing to replace it. On a failed move "undo" stays the
// last word, so recover tries again.
bool swapBack(const QString &appDir, const QString &account, QString *error)
{
    const QString staged = stagingRoot(appDir) + account;
    const QString current = restoreUserDir(appDir, account);
    const QString old = oldRoot(appDir) + account;
    restoreJournal(appDir, QStringLiteral("undo"), account, true);
    QString why;
    restoreRemoveTree(staged);
    if (QFileInfo::exists(current) && !FileCommit::moveFolder(current, staged, &why))
        return restoreFail(error, QStringLiteral("the new folder could not be moved out: ") + why);
    if (QFileInfo::exists(old) && !FileCommit::moveFolder(old, current, &why))
        return restoreFail(error, QStringLiteral("the old folder could not be moved back: ") + why);
    restoreJournal(appDir, QStringLiteral("undone"), account, false);
    return true;
}

void finish(const QString &appDir)
{
    // The renames reach the disk before anything they moved aside is removed; the journal goes
    // last: until then a cut-off removal is taken up again at the next start.
    FileCommit::syncFolder(appDir + s_restoreUser);
    FileCommit::syncFolder(oldRoot(appDir));
    FileCommit::syncFolder(stagingRoot(appDir));
    // From here on swapBack has nothing to go back to. If the removal is cut off after "done",
    // recover moves nothing for that account and only clears the folders.
    restoreRemoveTree(appDir + QStringLiteral("restore/old"));
    restoreRemoveTree(appDir + QStringLiteral("restore/staging"));
    QFile::remove(journalPath(appDir));
}

// Settles what an interrupted run left behind and returns true if it found a journal or a staging
// folder. It has to run before a new stage or swapIn, which clear the very folders it decides by.
bool recover(const QString &appDir)
{
    bool acted = false;
    QFile f(journalPath(appDir));
    if (f.exists()) {
        acted = true;
        QStringList order;
        QHash<QString, QString> last;
        if (f.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = f.readAll().split('\n');
            for (const QByteArray &raw : lines) {
                const QString line = QString::fromUtf8(raw).trimmed();
                const QString word = line.section(QLatin1Char(' '), 0, 0);
                // Takes everything after the first space, so an account name containing spaces
                // stays whole.
                const QString account = line.section(QLatin1Char(' '), 1);
                if (!G::isSafeUserName(account))
                    continue;
                // Only the last word for an account counts: "begin ali", "done ali", "undo ali"
                // leaves "undo". The list keeps the accounts in the order they first appear.
                if (!last.contains(account))
                    order << account;
                last.insert(account, word);
            }
            f.close();
        }
        for (const QString &account : std::as_const(order)) {
            // For "begin" the folders show where the run stopped. If current still exists, the
            // first move had not happened; if staged and old exist without current, it stopped
            // between the moves and old goes back; if staged is gone, the new folder is in place
            // and stays.
            const QString word = last.value(account);
            const QString staged = stagingRoot(appDir) + account;
            const QString current = restoreUserDir(appDir, account);
            const QString old = oldRoot(appDir) + account;
            QString why;
            if (word == QLatin1String("begin")) {
                // The new folder still staged: the swap did not happen, so the old one goes back
                // if it had been moved out already.
                if (QFileInfo::exists(staged) && !QFileInfo::exists(current) && QFileInfo::exists(old)
                    && !FileCommit::moveFolder(old, current, &why))
                    qWarning() << "restore recovery:" << account << "could not be put back:" << why;
            } else if (word == QLatin1String("undo")) {
                // An old folder still here means the undo was not completed. If it is gone, it is
                // either back already or never existed, and current is left alone.
                if (QFileInfo::exists(old)) {
                    if (QFileInfo::exists(current)) {
                        restoreRemoveTree(staged);
                        FileCommit::moveFolder(current, staged, &why);
                    }
                    // Tests the folder rather than the result of the move above, which also covers
                    // a run cut off after current had been moved out.
                    if (!QFileInfo::exists(current) && !FileCommit::moveFolder(old, current, &why))
                        qWarning() << "restore recovery:" << account << "could not be put back:" << why;
                }
            }
            // "done" and "undone": the account is whole where it is.
        }
        FileCommit::syncFolder(appDir + s_restoreUser);
        FileCommit::syncFolder(oldRoot(appDir));
        FileCommit::syncFolder(stagingRoot(appDir));
        restoreRemoveTree(appDir + QStringLiteral("restore/old"));
    }
    // Without a journal nothing was ever moved into "restore/old": at most an empty folder.
    if (QFileInfo::exists(appDir + QStringLiteral("restore/old"))
        && !QDir().rmdir(appDir + QStringLiteral("restore/old")))
        qWarning() << "restore recovery: restore/old is not empty and no journal names it";
    // A run cut off while unpacking leaves staging without a journal, since stage writes none. The
    // journal has been worked through by now, so nothing here is needed to put an account back.
    if (QFileInfo::exists(appDir + QStringLiteral("restore/staging"))) {
        acted = true;
        restoreRemoveTree(appDir + QStringLiteral("restore/staging"));
    }
    QFile::remove(journalPath(appDir));
    if (acted)
        FileCommit::syncFolder(appDir + QStringLiteral("restore"));
    return acted;
}

// The whole restore in one call. recover goes first because an interrupted run may still have an
// account's only old folder under "restore/old".
StageResult restoreClosed(const Plan &plan)
{
    recover(plan.appDir);
    StageResult r = stage(plan);
    if (!r.ok) {
        finish(plan.appDir);
        return r;
    }
    const QStringList staged = r.staged;
    // Rebuilt so that in the result staged names the accounts really swapped in; those whose swap
    // failed move to failed with the reason.
    r.staged.clear();
    for (const QString &account : staged) {
        QString error;
        if (swapIn(plan.appDir, account, &error))
            r.staged << account;
        else
            r.failed.append({account, error});
    }
    finish(plan.appDir);
    return r;
}

} // namespace RestoreRun
