#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The report centre's state, one copy for the whole process: what the report routines read
// (which products and stores count) and the totals they leave. Only the part that the stock
// alerts need is here so far. Everything runs on the UI thread, so nothing is locked; a caller
// that borrows a setting (the recount's store choice, an alert list's product choice) puts it
// back when done.
class Report
{
public:
    // Products near expiry and products at or below their minimum stock, as the last recount
    // found them; the products tab and the dashboard show them.
    static inline int expireSoonCount = 0;
    static inline int lowInventoryCount = 0;
    // When the last recount succeeded (ms since the epoch); 0 makes the next one run.
    static inline qint64 lastAlertRefreshMilli = 0;

    static inline bool allProducts = true;
    static inline bool allStores = true;
    // Item keys: "product" or "sku" followed by the business id.
    static inline QStringList selectedProducts;
    static inline QList<qint64> selectedStores;
    // The title of the last list of records (the result list shows it).
    static inline QString title;

    // A store choice is in force: not all stores, and some chosen.
    static bool hasStoreFilter();
    // The chosen stores when a store choice is in force, else none (every store).
    static QList<qint64> storeFilter();

    // Recounts both alerts over all stores, at most once in 300,000 ms unless forced. The
    // store choice is put back also when a step fails (the failure goes on to the caller,
    // and the time of the last recount stays as it was).
    static void refreshProductAlerts(bool force);
    static constexpr qint64 alertRefreshInterval = 300000;

    // Milliseconds since the epoch; tests fix it, an empty function puts the system clock back.
    static void setClock(std::function<qint64()> clock);
    static qint64 nowMilli();
};
