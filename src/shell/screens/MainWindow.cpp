#include "shell/screens/MainWindow.h"

#include "core/S.h"
#include "shell/screens/MyApp.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

namespace {
// The window's size and place when it was last closed, in the user's own configuration folder:
// read before any account is open, so not among the account's preferences.
QString geometryFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("window.ini"));
}
constexpr auto kGeometryKey = "main_window/geometry";
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(S::app_name());
    setMinimumSize(300, 300);
    resize(800, 600);
    m_app = new MyApp(this);
    setCentralWidget(m_app);
}

void MainWindow::showAndFocus()
{
    // Where it was closed, when that is known and still on a screen (restoreGeometry moves a
    // window whose screen has gone back onto one); else 800 × 600 in the middle of the screen.
    const QByteArray saved =
        QSettings(geometryFile(), QSettings::IniFormat).value(QLatin1String(kGeometryKey)).toByteArray();
    if (!saved.isEmpty() && restoreGeometry(saved)) {
        show();
        raise();
        activateWindow();
        return;
    }
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void MainWindow::addWindowListener(QObject *listener)
{
    if (listener && dynamic_cast<WindowListener *>(listener) && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void MainWindow::destroyWindow()
{
    m_preventClose = false;
    close();
}

template <typename F>
void MainWindow::notify(F call)
{
    m_listeners.removeAll(nullptr);
    const auto listeners = m_listeners;
    for (const QPointer<QObject> &object : listeners) {
        if (auto *listener = dynamic_cast<WindowListener *>(object.data()))
            call(listener);
    }
}

void MainWindow::saveWindowGeometry() const
{
    QSettings s(geometryFile(), QSettings::IniFormat);
    s.setValue(QLatin1String(kGeometryKey), saveGeometry());
    s.sync();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_preventClose) {
        if (isVisible())
            saveWindowGeometry();
        event->accept();
        return;
    }
    event->ignore();
    notify([](WindowListener *l) { l->onWindowClose(); });
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    notify([](WindowListener *l) { l->onWindowResize(); });
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        notify([](WindowListener *l) { l->onWindowFocus(); });
}
