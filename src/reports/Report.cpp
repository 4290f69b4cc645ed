#include "reports/Report.h"

#include "core/Hook.h"
#include "reports/ProductHelper.h"

#include <QDateTime>

namespace {
Hook<qint64()> g_clock;
} // namespace

bool Report::hasStoreFilter() { return !allStores && !selectedStores.isEmpty(); }

QList<qint64> Report::storeFilter() { return hasStoreFilter() ? selectedStores : QList<qint64>(); }

void Report::setClock(std::function<qint64()> clock) { g_clock = std::move(clock); }

qint64 Report::nowMilli() { return g_clock ? g_clock() : QDateTime::currentMSecsSinceEpoch(); }

void Report::refreshProductAlerts(bool force)
{
    const qint64 now = nowMilli();
    if (!force && now - lastAlertRefreshMilli < alertRefreshInterval)
        return;
    // The counts are over every store, whatever the report centre has chosen.
    struct StoreChoice
    {
        bool all = allStores;
        QList<qint64> chosen = selectedStores;
        ~StoreChoice()
        {
            allStores = all;
            selectedStores = chosen;
        }
    } kept;
    allStores = true;
    selectedStores = {};
    expireSoonCount = 0;
    lowInventoryCount = 0;
    ProductHelper::expireSoon();
    ProductHelper::lowInventory();
    lastAlertRefreshMilli = now;
}
