/*
 * Takes at most one successful backup per calendar day and clears old archives from the same
 * folder. run() checks the switch, the sign-in and the stored date, then hands the work to
 * BackupHooks and finishes in its callback. A running flag spans that wait, and once it is set the
 * run ends through autoBackupEnd, which clears it and reports to the caller.
 */
#include "settings/AutoBackup.h"

#include "core/BackupHooks.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

bool s_autoBackupRunning = false;
const QString s_autoBackupEnableKey = QStringLiteral("auto_backup_enable");
const QString s_autoBackupDateKey = QStringLiteral("auto_backup_last_date");

// The flag is cleared before `done` is called, so that `done` may itself start another run.
void autoBackupEnd(const std::function<void()> &done)
{
    s_autoBackupRunning = false;
    if (done)
        done();
}

} // namespace

namespace AutoBackup {

// A setting that was never stored is not "0", so the backup is on until it is switched off.
bool isEnable() { return MyPreferences::getString(s_autoBackupEnableKey) != QLatin1String("0"); }

void setEnable(bool enable)
{
    MyPreferences::setString(s_autoBackupEnableKey, enable ? QStringLiteral("1") : QStringLiteral("0"));
}

QString lastBackupDate() { return MyPreferences::getString(s_autoBackupDateKey); }

QString dirForShow()
{
    const QString dir = G::autoBackupDir();
    return dir.trimmed().isEmpty() ? QString() : dir;
}

bool isRunning() { return s_autoBackupRunning; }

void deleteOldFiles()
{
    const QString folder = G::autoBackupDir().trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QDateTime cutOff = MyDate::now().addSecs(-retentionSecs);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : files) {
        if (!file.fileName().toLower().endsWith(QLatin1String(".kvx")))
            continue;
        const QDateTime modified = file.lastModified();
        // A file exactly at the cut-off stays, and so does one whose modification time cannot be
        // read.
        if (!modified.isValid() || modified >= cutOff)
            continue;
        if (!QFile::remove(file.absoluteFilePath()))
            qDebug() << "automatic backup: could not remove" << file.absoluteFilePath();
    }
}

void run(QObject *context, std::function<void()> done)
{
    // Here `done` is called directly and not through autoBackupEnd, which would clear the flag of
    // a run still under way.
    if (s_autoBackupRunning || !isEnable() || !Login::isLogIn()) {
        if (done)
            done();
        return;
    }
    s_autoBackupRunning = true;
    try {
        const QString today = MyDate::currentDate();
        // The day's archive exists already, so only the clearing is left.
        if (lastBackupDate() == today) {
            deleteOldFiles();
            return autoBackupEnd(done);
        }
        // The context only decides where the backup shows nothing; the answer must come in any
        // case, so the run is not tied to it.
        Q_UNUSED(context);
        // `today` is captured at the start: a backup begun at 23:59 and finished after midnight
        // counts for the day it began, and the new day still gets its own.
        BackupHooks::startBackUp(QStringLiteral("all"), nullptr, true, false,
                                 [today, done](const std::optional<QString> &path) {
                                     try {
                                         // The date is stored only when the archive is really on
                                         // the disk; after a failure it stays as it was, so a
                                         // later start tries again. Old archives are also removed
                                         // only then, so a failed backup does not cost the user an
                                         // earlier one.
                                         if (path && QFileInfo::exists(*path)) {
                                             MyPreferences::setString(s_autoBackupDateKey, today);
                                             deleteOldFiles();
                                         }
                                     } catch (const std::exception &e) {
                                         // Caught inside the callback, because the outer catch no
                                         // longer covers it when the answer comes later; the run
                                         // must still end below.
                                         qDebug() << "automatic backup failed:" << e.what();
                                     }
                                     autoBackupEnd(done);
                                 });
    } catch (const std::exception &e) {
        qDebug() << "automatic backup failed:" << e.what();
        autoBackupEnd(done);
    }
}

} // namespace AutoBackup
