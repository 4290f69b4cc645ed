#include "sync/screens/SyncScreens.h"

#include "core/ScreenHooks.h"
#include "sync/Sync.h"
#include "sync/screens/ActivitySync.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QWidget>

namespace SyncScreens {

namespace {
// The screen that asked, or the program's window when the asker is no widget (start-up).
QWidget *screenOf(QObject *context)
{
    if (auto *w = qobject_cast<QWidget *>(context))
        return w->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->isVisible())
            return w;
    return nullptr;
}
} // namespace

void install()
{
    Sync::Presenter p;
    p.showWait = [](QObject *context, const QString &text) {
        if (QWidget *w = screenOf(context))
            Waiting::_shared().show(w, false, text);
    };
    p.showCancellableWait = [](QObject *context, const QString &text) {
        if (QWidget *w = screenOf(context))
            Waiting::_shared().show(w, true, text);
    };
    p.dismissWait = [] { Waiting::_shared().hide(); };
    p.message = [](const QString &title, const QString &desc) { MyPopup::message(title, {.desc = desc}); };
    Sync::setPresenter(std::move(p));
    // The toolbar's synchronisation button opens the status screen by this name.
    ScreenHooks::set(QStringLiteral("ActivitySync"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ActivitySync, std::move(onClose));
    });
}

} // namespace SyncScreens
