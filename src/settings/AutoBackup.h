#pragma once

#include <QString>

#include <functional>

class QObject;

// The daily backup of every account at start-up: the first start of each calendar day with a
// signed-in account writes "all_<stamp>.kvx" into the automatic backup folder; every start also
// removes the archives there that are older than seven days. Nothing is shown; errors go to the
// debug log.
namespace AutoBackup {

// Runs the day's backup (or only the removal, when it was done today) and then calls `done`,
// on the UI thread, whatever happened. Does nothing (but call `done`) while a run is under way,
// when switched off, or when nobody is signed in.
void run(QObject *context, std::function<void()> done = {});
// Removes the direct ".kvx" files (any case) of the automatic backup folder modified more than
// seven days ago.
void deleteOldFiles();

// "auto_backup_enable": only "0" switches it off.
bool isEnable();
void setEnable(bool enable);
// "auto_backup_last_date", as MyDate::currentDate writes it; "" when none was taken.
QString lastBackupDate();
// The automatic backup folder, or "" when it is blank.
QString dirForShow();
bool isRunning();

constexpr qint64 retentionSecs = 604800;

} // namespace AutoBackup
