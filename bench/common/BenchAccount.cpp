/*
 * Redirects folders, settings, year and synchronisation start, which has to happen before
 * openAccount changes the signed-in user and creates that user's database.
 */
#include "common/BenchAccount.h"

#include "core/Login.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "schema/DBHelper.h"

namespace bench {

Environment::Environment()
{
    for (const char *var : {"LOCALAPPDATA", "APPDATA", "USERPROFILE", "HOME"})
        qputenv(var, m_dir.path().toUtf8());
    qputenv("KESTROVA_SETTINGS", (m_dir.path() + QStringLiteral("/kestrova.ini")).toUtf8());
    DB::setCurrentYearSource([] { return qint64(0); });
    Sync::setStartHandler([] {});
}

void openAccount(const QString &user)
{
    // The old connection goes before the user name, which chooses the file, changes.
    DB::dispose();
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("bench"));
    DB::setUserNameSource([user] { return user; });
    DBHelper::createFoldersAndDB();
}

} // namespace bench
