#include "ProgramLock.h"

#include "core/platform/Platform.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <memory>

namespace ProgramLock {

QString lockPath()
{
    return QDir(Platform::roamingAppData()).filePath(QStringLiteral("Vornek/Kestrova/kestrova.lock"));
}

Result acquire()
{
    static std::unique_ptr<QLockFile> held;
    if (held)
        return Result::Acquired;
    const QString path = lockPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(path);
    // A running copy holds it for days; only a lock whose process is gone is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        held = std::move(lock);
        return Result::Acquired;
    }
    if (lock->error() == QLockFile::LockFailedError)
        return Result::HeldByAnother;
    qWarning().noquote() << "cannot make the program's lock file" << path;
    return Result::Unavailable;
}

} // namespace ProgramLock
