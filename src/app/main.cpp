#include "shell/EdgeToEdgeHandler.h"
#include "shell/screens/MainWindow.h"
#include "ui/AppFonts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The error-reporting application class takes the place of QApplication here.
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    EdgeToEdgeHandler::initialize();
    AppFonts::registerBundled();

    MainWindow window;
    window.showAndFocus();
    return app.exec();
}
