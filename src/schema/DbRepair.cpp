#include "schema/DbRepair.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Hook.h"
#include "core/Login.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "schema/DBHelper.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

Hook<QString(const QString &, const QString &)> g_rename;

QString systemRename(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString renameFolder(const QString &from, const QString &to)
{
    return g_rename ? g_rename(from, to) : systemRename(from, to);
}

DbRepair::Result failed(const QString &error) { return {DbRepair::Outcome::Failed, error}; }

} // namespace

namespace DbRepair {

void setRename(Rename rename) { g_rename = std::move(rename); }

Result deleteDatabase()
{
    if (!Access::isAdmin())
        return {Outcome::NotAdmin, {}};
    // Held for the whole deletion, so no run starts on the half-made database.
    const std::unique_ptr<Sync::RunningGuard> guard = Sync::RunningGuard::raise();
    if (!guard)
        return {Outcome::SyncRunning, {}};

    const QString user = Login::getLoginUserName();
    const QString userDir = G::userDir(user);
    if (userDir.isEmpty())
        return failed(QStringLiteral("not a usable account name"));
    const QString dbDir = QDir::cleanPath(G::dbDir(user));

    // The connection first: an open one would keep writing into the moved file, and the fresh
    // database must be a new connection.
    DB::dispose();

    const QFileInfo folder(dbDir);
    if (folder.isSymLink())
        return failed(QStringLiteral("the database folder is a link: ") + dbDir);
    QString aside;
    if (folder.exists()) {
        const QString expected =
            QDir(G::dir()).canonicalPath() + QStringLiteral("/user/") + user + QStringLiteral("/db");
        if (!folder.isDir() || folder.canonicalFilePath() != expected)
            return failed(QStringLiteral("the database folder is not the account's own: ") + dbDir);
        aside = QDir::cleanPath(userDir) + QStringLiteral("/db.removed-")
                + QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString error = renameFolder(dbDir, aside);
        if (!error.isEmpty())
            return failed(error);
    }

    // The damaged file is out of the way: the fresh one may be opened and written.
    const QString damage = LOAD_DB::damageNote(user);
    const bool wasClosed = LOAD_DB::isClosedAsDamaged(user) || !damage.isEmpty();
    LOAD_DB::clearDamage(user);
    try {
        DBHelper::createFoldersAndDB();
    } catch (const std::exception &e) {
        // Back to the old folder, as it was.
        const QString error = QString::fromUtf8(e.what());
        DB::dispose();
        if (wasClosed)
            LOAD_DB::markDamaged(user, damage);
        if (!aside.isEmpty()) {
            QDir(dbDir).removeRecursively();
            const QString back = renameFolder(aside, dbDir);
            if (!back.isEmpty())
                qWarning() << "the old database could not be moved back from" << aside << ":" << back;
        }
        return failed(error);
    }

    // Links inside are removed as links; nothing outside the moved folder is touched.
    if (!aside.isEmpty() && !QDir(aside).removeRecursively())
        qWarning() << "the old database folder was not removed whole:" << aside;
    return {Outcome::Deleted, {}};
}

} // namespace DbRepair
