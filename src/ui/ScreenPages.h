#pragma once

#include "core/ScreenHooks.h"
#include "ui/CommonUi.h"

#include <QString>

#include <functional>

namespace ScreenPages {

// Registers a screen opened as a page by its name: made with the id under idKey in its
// arguments (0 without one), its close followed by the opener's follow-up.
template <class Screen>
void page(const QString &name, const QString &idKey)
{
    ScreenHooks::set(name, [idKey](const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(new Screen(args.value(idKey).toLongLong()), std::move(onClose));
    });
}

// Registers a record's sheet opened by name: `show` opens it with what to run after a change
// (it answers "refresh") and after a removal ("deleted"); the opener's close follows the sheet's.
using SheetOpener =
    std::function<void(const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed)>;
void sheet(const QString &name, SheetOpener show);

} // namespace ScreenPages
