#include "account/screens/AccountScreens.h"
#include "account/screens/ActivityLogin.h"
#include "core/CustomHttpClient.h"
#include "core/MyPreferences.h"
#include "fiscal/screens/FiscalScreens.h"
#include "lists/screens/ActivityCounter.h"
#include "lists/screens/ListsScreens.h"
#include "settings/screens/InterimBackup.h"
#include "person/screens/PersonScreens.h"
#include "shell/EdgeToEdgeHandler.h"
#include "shell/screens/ActivityMain.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/MyApp.h"
#include "ui/MyNavi.h"
#include "shell/screens/ShellScreens.h"
#include "product/screens/ActivityListProduct.h"
#include "product/screens/ProductScreens.h"
#include "shell/screens/ActivityMain.h"
#include "stock/screens/StockScreens.h"
#include "tools/screens/ToolsScreens.h"
#include "ui/AppFonts.h"
#include "ui/ConnectionErrors.h"
#include "ui/ImageScreens.h"
#include "ui/KitDemoPage.h"
#include "ui/MyApplication.h"

#include <QDebug>

int main(int argc, char *argv[])
{
    // Installs the error handler: an error anywhere becomes a stored, sent report.
    MyApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);

    QString trustError;
    if (!CustomHttpClient::initializeTrustedRoots(&trustError))
        qWarning() << "root certificates:" << trustError;
    EdgeToEdgeHandler::initialize();
    AppFonts::registerBundled();
    installConnectionErrorPresenter();

    const bool kitDemo = app.arguments().contains(QStringLiteral("--kit-demo"));

    MainWindow window;
    ShellScreens::install(&window);
    AccountScreens::install();
    ShellScreens::setLoginPageFactory([] { return new ActivityLogin; });
    ImageScreens::install();
    ToolsScreens::install();
    ListsScreens::install();
    PersonScreens::install();
    ProductScreens::install();
    StockScreens::install();
    FiscalScreens::install();
    InterimBackup::install();
    ActivityMain::setTabFactory(ActivityMain::Counter, [](const MainTabContext &ctx) -> QWidget * {
        return new ActivityCounter(ctx);
    });
    ActivityMain::setTabFactory(ActivityMain::Products, [](const MainTabContext &ctx) -> QWidget * {
        return new ActivityListProduct(ctx.refresh, ctx.openDrawer);
    });
    ActivityMain::setTabFactory(ActivityMain::Persons, [](const MainTabContext &ctx) {
        return PersonScreens::personsTab(ctx.refresh, ctx.birthdays);
    });
    if (kitDemo) {
        // The kit's showcase replaces the splash, so the start-up sequence never runs.
        if (MyNavi *navi = window.app()->navigator())
            navi->pushAndRemoveAll(new KitDemoPage());
    }
    window.showAndFocus();
    return app.exec();
}
