#pragma once

#include "core/BackupHooks.h"

#include <QString>

#include <functional>

class QObject;
class QWidget;

// The settings screen's routines that the rest of the program calls: the one writer of backup
// archives and the mark that a manual backup was taken.
class ActivitySettings
{
public:
    // Writes the backup archive of `userOrAll` (a user name, or "all") and answers its path, or
    // nothing when it was refused, cancelled or failed. Manual mode asks for the place with the
    // save dialog, shows the wait overlay and ends with the success dialog (when asked for) or
    // the reason of the failure; automatic mode writes into the automatic backup folder and
    // shows nothing. The answer comes later, on the UI thread, unless `context` is gone by then.
    static void startBackUp(const QString &userOrAll, QObject *context, bool isAutoBackup = false,
                            bool showSuccessMessage = true, BackupHooks::Done done = {});

    // "<user>_has_local_backup" = "1": a manual backup run while that account was signed in put
    // its archive in place.
    static void markLocalBackupTaken(const QString &userName);
    static bool hasLocalBackup(const QString &userName);

    // True while a backup run is at work.
    static bool isBackingUp();

    // The closing dialogs of a manual run: the archive's place with its share button, and the
    // reason a run failed.
    static void showSavedDialog(QWidget *context, const QString &path);
    static void showFailedDialog(const QString &reason);

    // Registers startBackUp behind BackupHooks::startBackUp.
    static void install();

    // Asks for the archive's place (without the extension, which is added when missing) with
    // the suggested path; an empty answer cancels. Tests replace the save dialog with it.
    using SavePathChooser = std::function<QString(QWidget *parent, const QString &suggestedPath)>;
    static void setSavePathChooser(SavePathChooser chooser);
};
