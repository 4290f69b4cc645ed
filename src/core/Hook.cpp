#include "core/Hook.h"

#include <QList>

namespace {
// Never destroyed: hooks defined in other files enrol during their static initialisation, in
// an order no file controls.
QList<std::function<void()>> &resets()
{
    static auto *list = new QList<std::function<void()>>;
    return *list;
}
} // namespace

namespace Hooks {

void onReset(std::function<void()> reset) { resets().append(std::move(reset)); }

void resetAll()
{
    for (const auto &reset : std::as_const(resets()))
        reset();
}

} // namespace Hooks
