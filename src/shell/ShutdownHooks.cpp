#include "shell/ShutdownHooks.h"

namespace {
std::function<void()> &disposeHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

namespace Shutdown {

void dispose()
{
    if (const auto handler = disposeHandler())
        handler();
}

void setDisposeHandler(std::function<void()> handler)
{
    disposeHandler() = std::move(handler);
}

} // namespace Shutdown
