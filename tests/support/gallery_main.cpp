// Renders every screen of the gallery in both themes at each size into PNG files:
//   kestrova-gallery [--screen] [output folder] [part of a screen name …]
// Pictures go to <folder>/<light|dark>-<width>x<height>/<screen>.png; with names, only the
// screens whose name holds one of them are rendered. With --screen (under a window system,
// e.g. QT_QPA_PLATFORM=xcb in xvfb-run) each picture is what the screen shows of the window,
// native child windows and their stacking included, instead of the widgets painted anew.
#include "screens/Gallery.h"

#include "ui/AppTranslations.h"
#include "ui/MyApplication.h"

#include <QDir>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <QTextStream>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MyApplication app(argc, argv);
    AppTranslations::install();
    QStringList args = app.arguments().mid(1);
    const bool fromScreen = args.removeAll(QStringLiteral("--screen")) > 0;
    const QString out = args.isEmpty() ? QStringLiteral("gallery") : args.takeFirst();
    QTextStream err(stderr);

    GalleryHost host;
    int failures = 0, written = 0;
    for (int theme : {0, 1}) {
        host.setTheme(theme);
        for (const QSize &size : Gallery::sizes()) {
            host.setSize(size);
            const QString folder = QStringLiteral("%1/%2-%3x%4")
                                       .arg(out, theme == 0 ? QStringLiteral("light") : QStringLiteral("dark"))
                                       .arg(size.width())
                                       .arg(size.height());
            QDir().mkpath(folder);
            for (const Gallery::Entry &e : Gallery::entries()) {
                if (!args.isEmpty()
                    && std::none_of(args.begin(), args.end(), [&](const QString &a) { return e.name.contains(a); }))
                    continue;
                const QString error = host.show(e);
                if (!error.isEmpty()) {
                    err << e.name << ": " << error << "\n";
                    ++failures;
                    continue;
                }
                if (fromScreen) {
                    host.window()->raise();
                    host.window()->activateWindow();
                    GalleryHost::settle(400);
                }
                const QImage picture =
                    fromScreen ? host.window()->screen()->grabWindow(host.window()->winId()).toImage() : host.grab();
                if (!picture.save(folder + QLatin1Char('/') + e.name + QStringLiteral(".png")))
                    ++failures;
                else
                    ++written;
            }
        }
    }
    host.clear();
    err << written << " pictures in " << QDir(out).absolutePath() << "\n";
    err.flush();
    return failures == 0 ? 0 : 1;
}
