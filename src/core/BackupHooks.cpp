/*
 * Passes a backup request to the registered routine, or answers with nothing while there is none.
 */
#include "core/BackupHooks.h"

#include "core/Hook.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
Hook<void(const QString &, QObject *, bool, bool, BackupHooks::Done)> g_startBackUp;
} // namespace

namespace BackupHooks {

void startBackUp(const QString &userName, QObject *context, bool isAutoBackup, bool showSuccessMessage, Done done)
{
    if (g_startBackUp) {
        g_startBackUp(userName, context, isAutoBackup, showSuccessMessage, std::move(done));
        return;
    }
    // Without a context the application object receives the queued answer.
    QObject *receiver = context ? context : QCoreApplication::instance();
    if (!receiver || !done)
        return;
    // Queued, so done runs only after startBackUp has returned, and not at all if the receiver
    // dies first.
    QMetaObject::invokeMethod(
        receiver, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
}

void setStartBackUp(Routine routine) { g_startBackUp = std::move(routine); }

bool isInstalled() { return bool(g_startBackUp); }

} // namespace BackupHooks
