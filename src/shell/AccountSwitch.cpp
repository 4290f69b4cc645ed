/*
 * Replaces the signed-in account in one synchronous pass: what belongs to the old account is
 * dropped, the new login values are stored, and the new database is prepared last. Clearing the
 * rows comes before the database is closed and before the user name changes, so it still meets the
 * account being left.
 */
#include "shell/AccountSwitch.h"

#include "account/Access.h"
#include "account/AccountStatus.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "schema/DBHelper.h"

#include <QCoreApplication>
#include <QDebug>

#include <exception>

namespace AccountSwitch {

Result startLogin(const Account &account)
{
    if (Sync::isRunning())
        return Result::RefusedWhileSyncing;

    Sync::clearRowsForSend();
    G::year_dispose();
    DB::dispose();
    G::clearCurrency();

    // A server made of blanks counts as missing, so "  " stores the default; any other value is
    // stored untrimmed.
    Login::setServer(account.server.trimmed().isEmpty() ? InstallSettings::defaultServer() : account.server);
    Login::setStoreName(account.storeName);
    Login::setLoginUserName(account.userName);
    Login::setLoginPassword(account.pass);
    Login::setShopCode(account.shop_code);
    Login::setToken(account.token);
    Login::setLogAsMarketer(account.isMarketer);
    if (account.isMarketer)
        Access::setAllPermitonsDeny();
    G::onAccountChanged();

    // An employee's rights stay denied until the server names them again.
    if (account.isMarketer)
        AccountStatus::refresh(QCoreApplication::instance());

    try {
        DBHelper::createFoldersAndDB();
    } catch (const std::exception &e) {
        qWarning() << "preparing the database of" << account.userName << "failed:" << e.what();
        return Result::Failed;
    }
    return Result::Switched;
}

bool mayAddAccount() { return !Sync::isRunning(); }

} // namespace AccountSwitch
