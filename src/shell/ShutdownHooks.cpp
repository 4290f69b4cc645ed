/*
 * Keeps one routine in a function-local static and runs it on request; setting another replaces
 * the first.
 */
#include "shell/ShutdownHooks.h"
#include "core/Hook.h"

namespace {
Hook<void()> &disposeHandler()
{
    static Hook<void()> handler;
    return handler;
}
} // namespace

namespace Shutdown {

void dispose()
{
    if (const auto &handler = disposeHandler())
        handler();
}

void setDisposeHandler(std::function<void()> handler) { disposeHandler() = std::move(handler); }

} // namespace Shutdown
