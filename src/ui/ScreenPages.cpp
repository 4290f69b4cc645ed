/*
 * Registers an opener that shows a sheet by name, passes its two outcomes on as results, and ties
 * onClose to the sheet's destruction.
 */
#include "ui/ScreenPages.h"

#include "ui/MyBottomSheet.h"

#include <QVariant>
#include <QWidget>

namespace ScreenPages {

void sheet(const QString &name, SheetOpener show)
{
    ScreenHooks::set(name, [show = std::move(show)](const ScreenHooks::Args &args, std::function<void()> onClose) {
        show(
            args, [args] { ScreenHooks::giveResult(args, QStringLiteral("refresh")); },
            [args] { ScreenHooks::giveResult(args, QStringLiteral("deleted")); });
        // Asked only after show() has run; with no sheet up, onClose runs at once, so the opener
        // isn't left waiting.
        QWidget *sheet = MyBottomSheet::shown();
        if (sheet && onClose)
            QObject::connect(sheet, &QObject::destroyed, [onClose] { onClose(); });
        else if (onClose)
            onClose();
    });
}

} // namespace ScreenPages
