/*
 * Lets code that knows no widgets show a message by name and learn when it is gone.
 */
#include "ui/KitScreens.h"

#include "core/ScreenHooks.h"
#include "ui/MyPopup.h"

#include <QObject>

namespace KitScreens {

void install()
{
    ScreenHooks::set(QStringLiteral("MyPopup.message"), [](const ScreenHooks::Args &args,
                                                           std::function<void()> onClose) {
        MyPopup::MessageOptions options;
        options.desc = args.value(QStringLiteral("desc")).toString();
        MyPopupDialog *dialog = MyPopup::message(args.value(QStringLiteral("title")).toString(), std::move(options));
        // The callback hangs on the destruction of the dialog, so merely hiding it does not run
        // it; without a dialog nothing is connected.
        if (onClose && dialog)
            QObject::connect(dialog, &QObject::destroyed, [onClose = std::move(onClose)] { onClose(); });
    });
}

} // namespace KitScreens
