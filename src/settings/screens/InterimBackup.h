#pragma once

#include <QString>

#include <functional>

class QWidget;

// The manual backup until the settings screen brings the archive: a byte copy of the account's
// database folder (or of every account's) into a folder of the user's choice, named after the
// user and the time. It refuses a manual backup by an employee without the administrator right
// and any backup while a synchronisation run is active; the database is closed while its files
// are copied and opened again afterwards; a copy that fails is removed whole.
namespace InterimBackup {

// Registers the routine behind BackupHooks::startBackUp.
void install();

// Asks for the folder that receives the copy; an empty answer cancels. Tests replace it.
using FolderChooser = std::function<QString(QWidget *parent)>;
void setFolderChooser(FolderChooser chooser);

} // namespace InterimBackup
