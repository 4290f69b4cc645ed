/*
 * Answers questions about the computer it runs on, such as its folders, memory and name, and
 * offers a few small system actions. Folder lookups prefer environment variables over Qt's
 * standard locations, so setting a variable redirects them. The beep goes to an installed handler,
 * or to the terminal when there is none.
 */
#include "Platform.h"
#include "core/Hook.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cstdio>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
QString fromEnvOr(const char *name, QStandardPaths::StandardLocation fallback)
{
    // A variable that is set but empty counts as unset.
    const QString v = qEnvironmentVariable(name);
    if (!v.isEmpty())
        return QDir::cleanPath(v);
    return QDir::cleanPath(QStandardPaths::writableLocation(fallback));
}
} // namespace

namespace Platform {

QString localAppData() { return fromEnvOr("LOCALAPPDATA", QStandardPaths::GenericDataLocation); }
QString roamingAppData() { return fromEnvOr("APPDATA", QStandardPaths::GenericConfigLocation); }
QString userProfile() { return fromEnvOr("USERPROFILE", QStandardPaths::HomeLocation); }

QString documentsDir()
{
    const QString v = qEnvironmentVariable("KESTROVA_DOCUMENTS");
    if (!v.isEmpty())
        return QDir::cleanPath(v);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A set USERPROFILE rules out the system's documents folder, so that documents follow the
    // redirected profile: with /tmp/u the result is /tmp/u/Documents.
    if (!docs.isEmpty() && !qEnvironmentVariableIsSet("USERPROFILE"))
        return QDir::cleanPath(docs);
    return QDir(userProfile()).filePath(QStringLiteral("Documents"));
}

QString tempDir() { return QDir::cleanPath(QDir::tempPath()); }

QString computerName() { return QSysInfo::machineHostName(); }

int processorCount() { return qMax(1, QThread::idealThreadCount()); }

// Affects the calling thread only. Without extra rights Linux does not normally let it raise its
// priority again, so call this on threads meant to stay in the background.
void lowerThreadPriority()
{
    // On Linux the nice value belongs to the thread, and its disk priority follows it.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // Failing leaves the normal priority: slower for the user, nothing worse.
    (void)::setpriority(PRIO_PROCESS, tid, 19);
}

qint64 physicalMemoryBytes()
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression re(QStringLiteral("^MemTotal:\\s+(\\d+)\\s+kB"),
                                       QRegularExpression::MultilineOption);
    // The kernel's kB are units of 1024 bytes: "MemTotal: 16000000 kB" gives 16,384,000,000. A
    // result of 0 means the size is unknown.
    const auto m = re.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : 0;
}

QString platformName() { return QSysInfo::kernelType().toUpper(); }

QString shownName(const QString &name)
{
    // The first match wins, so the order matters: a name with both "android" and "linux" in it is
    // Android. "windows" is looked for in full because "darwin" also contains "win".
    const QString n = name.toLower();
    if (n.contains(QLatin1String("android")))
        return QStringLiteral("اندروید");
    if (n.contains(QLatin1String("ios")) || n.contains(QLatin1String("iphone")) || n.contains(QLatin1String("ipad")))
        return QStringLiteral("آی%1اواس").arg(QChar(0x200C));
    if (n.contains(QLatin1String("windows")) || n == QLatin1String("winnt"))
        return QStringLiteral("ویندوز");
    if (n.contains(QLatin1String("linux")))
        return QStringLiteral("لینوکس");
    if (n.contains(QLatin1String("mac")) || n.contains(QLatin1String("darwin")))
        return QStringLiteral("مک");
    if (n.contains(QLatin1String("web")))
        return QStringLiteral("وب");
    return name;
}

namespace {
Hook<void()> &beepHandler()
{
    static Hook<void()> handler;
    return handler;
}
} // namespace

void setBeepHandler(std::function<void()> handler) { beepHandler() = std::move(handler); }

void beep()
{
    if (beepHandler()) {
        beepHandler()();
        return;
    }
    // stderr is unbuffered, so the bell sounds without a newline or a flush.
    fputs("\a", stderr);
}

} // namespace Platform
