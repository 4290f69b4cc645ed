/*
 * Keeps one picture file per account on disk and tells listeners of each change through a counter.
 * Saving, removing and reading each ask for the path afresh, so a switch of account needs no reset
 * here. The shared instance holds nothing but the counter, which the static writers bump once the
 * file work is done.
 */
#include "core/DashboardBackground.h"

#include "core/G.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

DashboardBackground &DashboardBackground::instance()
{
    static DashboardBackground background;
    return background;
}

QString DashboardBackground::localImagePath()
{
    const QString dir = G::imgDir();
    if (dir.isEmpty())
        return QString();
    return dir + QStringLiteral("dashboard_background") + QStringLiteral(".png");
}

QString DashboardBackground::saveBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    const QString path = localImagePath();
    if (path.isEmpty())
        return QStringLiteral("no account is signed in");
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and commit puts it in place, so a failed write leaves
    // the earlier picture whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    instance().raise();
    return QString();
}

void DashboardBackground::remove()
{
    const QString path = localImagePath();
    if (!path.isEmpty() && QFileInfo::exists(path))
        QFile::remove(path);
    instance().raise();
}

std::optional<QByteArray> DashboardBackground::readBytes()
{
    const QString path = localImagePath();
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

int DashboardBackground::revision() { return instance().m_revision; }

void DashboardBackground::raise()
{
    ++m_revision;
    emit revisionChanged(m_revision);
}
