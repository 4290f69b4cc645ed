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

namespace {
bool g_unclean = false;
}

Result acquire()
{
    static std::unique_ptr<QLockFile> held;
    const QString path = lockPath();
    // Tests move the program's folders; the program itself never does.
    if (held && held->fileName() == path)
        return Result::Acquired;
    held.reset();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(path);
    // A running copy holds it for days; only a lock whose process is gone is stale.
    lock->setStaleLockTime(0);
    // A clean end removes the file; one that is there and can be taken was left behind.
    const bool leftBehind = QFileInfo::exists(path);
    if (lock->tryLock(0)) {
        g_unclean = leftBehind;
        held = std::move(lock);
        return Result::Acquired;
    }
    if (lock->error() == QLockFile::LockFailedError)
        return Result::HeldByAnother;
    qWarning().noquote() << "cannot make the program's lock file" << path;
    return Result::Unavailable;
}

bool previousRunEndedUncleanly() { return g_unclean; }

} // namespace ProgramLock
