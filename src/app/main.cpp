#include "app/AppScreens.h"
#include "core/CustomHttpClient.h"
#include "core/ProgramLock.h"
#include "core/S.h"
#include "shell/EdgeToEdgeHandler.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/MyApp.h"
#include "ui/AppFonts.h"
#include "ui/AppTranslations.h"
#include "ui/ConnectionErrors.h"
#include "ui/KitDemoPage.h"
#include "ui/MyApplication.h"
#include "ui/MyNavi.h"
#include "ui/MyPopup.h"

#include <QDebug>

int main(int argc, char *argv[])
{
    // Installs the error handler: an error anywhere becomes a stored, sent report.
    MyApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    if (!AppTranslations::install())
        qInfo() << "Qt's Persian translation (qtbase_fa.qm) was not found: its dialogs stay in English";

    QString trustError;
    if (!CustomHttpClient::initializeTrustedRoots(&trustError))
        qWarning() << "root certificates:" << trustError;
    EdgeToEdgeHandler::initialize();
    AppFonts::registerBundled();
    installConnectionErrorPresenter();

    const bool kitDemo = app.arguments().contains(QStringLiteral("--kit-demo"));

    MainWindow window;
    if (ProgramLock::acquire() == ProgramLock::Result::HeldByAnother) {
        // Said in a window of its own; nothing of the account is opened.
        window.showAndFocus();
        MyPopup::MessageOptions options;
        options.desc = S::app_already_running_desc();
        options.canselable = false;
        options.onDismiss = [] { QCoreApplication::quit(); };
        MyPopup::message(S::app_already_running(), options);
        return app.exec();
    }
    AppScreens::install(&window);
    if (kitDemo) {
        // The kit's showcase replaces the splash, so the start-up sequence never runs.
        if (MyNavi *navi = window.app()->navigator())
            navi->pushAndRemoveAll(new KitDemoPage());
    }
    window.showAndFocus();
    return app.exec();
}
