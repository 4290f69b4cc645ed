#include "core/SyncStatus.h"

namespace Sync {

namespace {
struct Slot
{
    const void *owner = nullptr;
    StatusListener listener;
};
Slot &slot()
{
    static Slot s;
    return s;
}
} // namespace

void setStatusListener(const void *owner, StatusListener listener) { slot() = {owner, std::move(listener)}; }

void clearStatusListener(const void *owner)
{
    if (slot().owner == owner)
        slot() = {};
}

void reportStatus(const QString &text)
{
    // A copy: the listener may register another one while it runs.
    const StatusListener l = slot().listener;
    if (l)
        l(text);
}

} // namespace Sync
