#pragma once

#include "core/BackupHooks.h"

#include <QString>
#include <QWidget>

#include <functional>

class ActivitySettingsState;
class QObject;

// The program's settings screen, opened from the side menu: a list of entries in four groups,
// each entry showing its section in place of the list (or opening a screen of its own). The
// class also holds the routines the rest of the program calls: the one writer of backup
// archives, the mark that a manual backup was taken, and the restore.
class ActivitySettings : public QWidget
{
    Q_OBJECT
public:
    explicit ActivitySettings(QWidget *parent = nullptr);

    ActivitySettingsState *state() const { return m_state; }

    // The stored start-up password, "" when none is set.
    static QString introPass();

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

    // Puts the accounts of a backup archive (".kvx", or ".bin") back, after the settings screen's
    // warning: admins only, never during a synchronisation. Each account is unpacked and checked
    // beside the folder of accounts and swapped in only when whole; the signed-in account's
    // database is closed only for its own swap and reopened on the current schema. Ends with
    // "بازیابی اطلاعات" when every account was put in place, otherwise with the dialogs of what
    // failed. `done` hears whether every account was put in place; it is called on the UI thread
    // (not when the restore was refused or cancelled before it began).
    static void startRestore(QWidget *context, std::function<void(bool restored)> done = {});
    static bool isRestoring();
    // The restore's closing dialogs: an account that could not be put in place, and success.
    static void showRestoreWarning(const QString &account);
    static void showRestoreDone();

    // Asks for the archive to restore, with one file-type group (`groupName`, `extension`); an
    // empty answer cancels. Tests replace the open dialog with it.
    using OpenPathChooser = std::function<QString(QWidget *parent, const QString &groupName, const QString &extension)>;
    static void setRestoreFileChooser(OpenPathChooser chooser);
    // The pause between unpacking and swapping (2 seconds); tests shorten it.
    static void setRestoreSettleDelay(int ms);

    // Registers startBackUp behind BackupHooks::startBackUp.
    static void install();

    // Asks for the archive's place (without the extension, which is added when missing) with
    // the suggested path; an empty answer cancels. Tests replace the save dialog with it.
    using SavePathChooser = std::function<QString(QWidget *parent, const QString &suggestedPath)>;
    static void setSavePathChooser(SavePathChooser chooser);

protected:
    // Esc does what the back button does: from a section back to the list, from the list out.
    void keyPressEvent(QKeyEvent *event) override;
    // The keyboard given to the page goes on to its first entry.
    void focusInEvent(QFocusEvent *event) override;

private:
    ActivitySettingsState *m_state = nullptr;
};
