/*
 * Fills the program's registries with routines that build or open screens, and gives the start-up
 * sequence two of its step routines. In main() this runs once the program lock is not held by
 * another instance and before the window is shown, so the factories are in place when the window
 * first appears. The lambdas here capture nothing from install(); pages and tabs are built when a
 * factory is called, and a tab gets its data from the MainTabContext passed at that moment.
 */
#include "app/AppScreens.h"

#include "account/screens/AccountScreens.h"
#include "account/screens/ActivityLogin.h"
#include "account/screens/ActivityViewAccount.h"
#include "account/screens/StaffScreens.h"
#include "bulk/screens/BulkScreens.h"
#include "catalog/screens/CatalogScreens.h"
#include "fiscal/screens/FiscalScreens.h"
#include "labels/screens/ActivityChapLable.h"
#include "labels/screens/ActivityChapResid.h"
#include "labels/screens/ActivityChapkhane.h"
#include "labels/screens/ActivityLabelDesigner.h"
#include "labels/screens/ActivityLableSetting.h"
#include "records/BackBuySell.h"
#include "shell/screens/ActivityCounter.h"
#include "lineitems/screens/LineItemScreens.h"
#include "lists/screens/ListsScreens.h"
#include "orders/screens/OrderCatalogScreens.h"
#include "orders/screens/OrderScreens.h"
#include "person/Person.h"
#include "person/screens/ActivityListPerson.h"
#include "person/screens/PersonScreens.h"
#include "preinvoice/screens/PreInvoiceScreens.h"
#include "printing/screens/ActivityInvoiceA4.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ProductScreens.h"
#include "product/share/screens/ProductShare.h"
#include "reports/screens/ReportCentre.h"
#include "reports/screens/ReportsScreens.h"
#include "returns/screens/ReturnScreens.h"
#include "returns/screens/ReturnViewScreens.h"
#include "sales/screens/InvoiceViewScreens.h"
#include "sales/screens/SalesScreens.h"
#include "schema/screens/SchemaScreens.h"
#include "settings/screens/ActivityContactUs.h"
#include "settings/screens/ActivityHelpVideo.h"
#include "settings/screens/ActivityLastChanges.h"
#include "settings/screens/ExportFlow.h"
#include "settings/screens/ActivitySettings.h"
#include "settings/screens/HelpScreens.h"
#include "settings/screens/UpdaterDialogs.h"
#include "core/G.h"
#include "settings/AutoBackup.h"
#include "settings/RestoreRun.h"
#include "shell/StartupSequence.h"
#include "shell/screens/ActivityMain.h"
#include "shell/screens/AppDrawer.h"
#include "shell/screens/ShellScreens.h"
#include "shop/screens/SendTextPopup.h"
#include "shop/screens/ShopScreens.h"
#include "stock/screens/StockScreens.h"
#include "sync/screens/SyncScreens.h"
#include "tools/screens/ToolsScreens.h"
#include "treasury/screens/ActivityFinancial.h"
#include "treasury/screens/TreasuryScreens.h"
#include "ui/ImageScreens.h"
#include "ui/KitScreens.h"

#include <QCoreApplication>

namespace AppScreens {

void install(MainWindow *window)
{
    // The only call that is given the window; the later registrations do not take it.
    ShellScreens::install(window);
    AccountScreens::install();
    // A factory in place of a ready page: the sign-in page is constructed when it is asked for,
    // and each call makes a new one.
    ShellScreens::setLoginPageFactory([] { return new ActivityLogin; });
    AppDrawer::setPageFactory(QStringLiteral("account"), [] { return new ActivityViewAccount; });
    ImageScreens::install();
    KitScreens::install();
    StaffScreens::install();
    // StaffScreens keeps a single routine, so both updates go into one lambda; a second call to
    // this setter would replace them, not add to them. They run in this order, one after the
    // other, inside refreshStaleTotals().
    StaffScreens::setStaleTotalsRefresh([] {
        BackBuySell::mustUpdate();
        Person::mustUpdate();
    });
    ToolsScreens::install();
    ListsScreens::install();
    LineItemScreens::install();
    PersonScreens::install();
    TreasuryScreens::install();
    InvoiceViewScreens::install();
    SalesScreens::install();
    ReturnScreens::install();
    ReturnViewScreens::install();
    PreInvoiceScreens::install();
    OrderScreens::install();
    ProductScreens::install();
    BulkScreens::install();
    ProductShare::install();
    CatalogScreens::install();
    OrderCatalogScreens::install();
    StockScreens::install();
    SyncScreens::install();
    ReportsScreens::install();
    FiscalScreens::install();
    SchemaScreens::install();
    ActivitySettings::install();
    // A restore cut off by a crash is settled before any account is opened; the daily backup
    // runs after the daily optimisation.
    StartupSequence::setStepRoutine(QStringLiteral("restore recovery"), [](StartupSequence::Done done) {
        // The recovery runs to its end before done() is called, so this step reports Continue only
        // after recover() has returned. No result of it is looked at here.
        RestoreRun::recover(G::dir());
        done(StartupSequence::Outcome::Continue);
    });
    StartupSequence::setStepRoutine(QStringLiteral("automatic backup"), [](StartupSequence::Done done) {
        // This step ends from the backup's own callback, not when the lambda returns. `done` is
        // captured by copy because the parameter is gone once the lambda returns, while the
        // callback may still be held. Continue is the one outcome given, so the backup's result
        // does not change how the start-up goes on.
        AutoBackup::run(QCoreApplication::instance(), [done] { done(StartupSequence::Outcome::Continue); });
    });
    ActivityLastChanges::install();
    ExportHelper::installDialog();
    HelpScreens::install();
    UpdaterDialogs::install();
    // The string is the key under which the drawer keeps the factory, so it must match the key the
    // drawer asks for; the compiler cannot catch a misspelt one.
    AppDrawer::setPageFactory(QStringLiteral("settings"), [] { return new ActivitySettings; });
    AppDrawer::setPageFactory(QStringLiteral("help_video"), [] { return new ActivityHelpVideo; });
    AppDrawer::setPageFactory(QStringLiteral("contact_us"), [] { return new ActivityContactUs; });
    SendTextPopup::install();
    ShopScreens::install();
    ActivityInvoiceA4::install();
    ActivityLableSetting::install();
    ActivityChapResid::install();
    ActivityLabelDesigner::install();
    ActivityChapLable::install();
    ActivityChapkhane::install();
    // The counter receives the whole context, while the tabs below pass on just the fields they
    // use. A field added to MainTabContext therefore reaches the counter without a change here,
    // but not the others.
    ActivityMain::setTabFactory(ActivityMain::Counter,
                                [](const MainTabContext &ctx) -> QWidget * { return new ActivityCounter(ctx); });
    ActivityMain::setTabFactory(ActivityMain::Products, [](const MainTabContext &ctx) -> QWidget * {
        return ActivityListProduct::mainTab(ctx.refresh, ctx.openDrawerWith);
    });
    ActivityMain::setTabFactory(ActivityMain::Persons, [](const MainTabContext &ctx) {
        QWidget *tab = PersonScreens::personsTab(ctx.refresh, ctx.birthdays);
        // personsTab() returns a plain QWidget, so the side menu is attached only if the widget
        // really is an ActivityListPerson and the context carries a drawer opener. For example,
        // with an empty openDrawerWith the condition fails and the tab is returned as it was
        // built, without setSideMenu() being called.
        if (auto *persons = qobject_cast<ActivityListPerson *>(tab); persons && ctx.openDrawerWith)
            persons->setSideMenu(ctx.openDrawerWith);
        return tab;
    });
    ActivityMain::setTabFactory(ActivityMain::Financial, [](const MainTabContext &ctx) -> QWidget * {
        // The arguments go by position: the refresh, the cheques due soon, then the drawer opener.
        return new ActivityFinancial(ctx.refresh, ctx.dueSoonCheques, ctx.openDrawerWith);
    });
    ActivityMain::setTabFactory(ActivityMain::Reports, [](const MainTabContext &ctx) -> QWidget * {
        return new ReportCentre(ctx.openDrawerWith);
    });
}

} // namespace AppScreens
