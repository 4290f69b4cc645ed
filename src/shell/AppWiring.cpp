#include "shell/AppWiring.h"

#include "account/AccountHooks.h"
#include "account/AccountStatus.h"
#include "core/AppVersion.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "records/BackBuySell.h"
#include "records/FundAcc.h"
#include "records/Buy_Sell.h"
#include "records/Inventory.h"
#include "schema/DBHelper.h"
#include "db/Settings.h"
#include "db/Year.h"
#include "person/Person.h"
#include "product/SKU.h"
#include "settings/VersionChanges.h"
#include "shell/SearchSources.h"
#include "shell/ShutdownHooks.h"
#include "shell/StartupSequence.h"
#include "sync/Sync.h"

#include <QCoreApplication>
#include <QDebug>

#include <exception>

namespace AppWiring {

void installLogic(std::function<void()> showWelcome, std::function<void()> showMain)
{
    // The running version is the newest entry of the release history; every request sends it.
    const Version newest = VersionChanges::get().constFirst();
    AppVersion::setCurrent(newest.buildCode, newest.versionName);

    // The exit confirmation closes the database before the window goes.
    Shutdown::setDisposeHandler([] {
        Sync::stopWorker();
        DB::dispose();
    });
    Sync::install();
    Sync::setLastRunSucceededHandler([] { return Sync::state().lastRunSucceeded; });

    AccountHooks::install();
    ShellSearch::install();
    LOAD_DB::setAccountPreparer([] { DBHelper::createFoldersAndDB(); });

    DB::setCurrentYearSource([] { return qint64(G::year()); });
    DB::setUserNameSource([] { return Login::getLoginUserName(); });
    Year::setCurrentDateTimeSource([] { return MyDate::currentDateTime(); });
    // A first year written anew makes any remembered choice stale.
    Year::setForgetCurrentYearHandler([] { G::year_dispose(); });

    // The steps of the stale-total recomputation: invoices, returns, the stock cache, then the
    // persons who sum them.
    Buy_Sell::installRecompute();
    BackBuySell::installRecompute();
    Inventory::installRecompute();
    Person::installRecompute();
    FundAcc::installRecompute();
    Person::installLinks();

    G::setLastYearIdReader([] { return int(Year::getLastYearId()); });
    G::setCurrencyReader([]() -> std::optional<QString> {
        if (!DB::isOpen())
            return std::nullopt;
        return Settings::getString(QStringLiteral("currency"));
    });

    // Variants synchronised in the old attribute key names are rewritten once per start.
    StartupSequence::setStepRoutine(QStringLiteral("variant keys"), [](StartupSequence::Done done) {
        SKU::fixMinifyError();
        done(StartupSequence::Outcome::Continue);
    });

    Login::LogOutHooks hooks;
    hooks.disposeDatabase = [] { DB::dispose(); };
    hooks.forgetCurrency = [] { G::onAccountChanged(); };
    hooks.prepareAccount = [] {
        // The next account, when it is an employee's, starts with every right denied until the
        // server names them again, as when switching to it from the side menu.
        if (Login::isLogAsMarketer())
            AccountStatus::refresh(QCoreApplication::instance());
        try {
            DBHelper::createFoldersAndDB();
        } catch (const std::exception &e) {
            qWarning() << "preparing the next account's database failed:" << e.what();
        }
    };
    hooks.showWelcome = std::move(showWelcome);
    hooks.showMain = std::move(showMain);
    Login::setLogOutHooks(hooks);
}

} // namespace AppWiring
