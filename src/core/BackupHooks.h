#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The manual and automatic backup as the rest of the program calls it, before and after the
// settings screen that owns it exists: one registered routine.
namespace BackupHooks {

// userName: one account's user name, or "all" for every account on the machine. `done` gets
// the place of the backup written, or nothing when it was refused, cancelled or failed (the
// backup reports its own refusals and failures). It runs once, later, unless `context` is
// gone by then. Without a registered routine the answer is nothing.
using Done = std::function<void(const std::optional<QString> &path)>;
using Routine = std::function<void(const QString &userName, QObject *context, bool isAutoBackup,
                                   bool showSuccessMessage, Done done)>;

void startBackUp(const QString &userName, QObject *context, bool isAutoBackup, bool showSuccessMessage, Done done);
void setStartBackUp(Routine routine);
bool isInstalled();

} // namespace BackupHooks
