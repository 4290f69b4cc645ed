#pragma once

#include "core/JsonText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The executors that write the rows of a received page into the account's database, one per
// synchronised table, and what a page tells about new data. The executors run on the run's
// worker thread inside the page's unit of work, which they never open or end themselves.
//
// Every executor follows one rule: a row's business id comes under "local_id"; the stored row
// with that id is looked up; the row is skipped when the stored one already is this version
// (equal stamps), when the stored one holds a change of this device not sent yet, or when it
// is a removal of a row this device never had; otherwise the stored row is updated, or a new
// one inserted under the received id, as a server write (in step, no run started). The cached
// totals of the rows a received row touches are flagged stale, never copied.
class SyncHelper
{
public:
    SyncHelper() = default;

    // An executor takes the map {"array": the rows of its table}; it throws to fail the page.
    using Executor = std::function<void(const JsonValue &map)>;

    struct Entry
    {
        QString key; // the reply's key, the table's name
        QString executor; // the executor's name
    };
    // The 25 tables in the order a page is applied (the movement rows last).
    static const QList<Entry> &dispatchOrder();

    // The executor of a reply key: one installed by setExecutor, else the program's own.
    static Executor executorFor(const QString &key);
    // Installs (or, with an empty function, removes) an executor in place of the program's own
    // for a reply key (tests). Throws std::invalid_argument for a key that is none of the 25.
    static void setExecutor(const QString &key, Executor executor);
    static void clearExecutors();

    // False for a null reply; true when a non-null value stands under one of the 25 names (an
    // empty array counts).
    static bool isNewDataRecive(const JsonValue &reply);

    // The columns a received row of the table writes, in the table's order: every registered
    // column but the local id, the key, the bookkeeping columns, the cached totals of the
    // table's recomputation and what its kind keeps of its own.
    static QStringList copiedColumns(const QString &table);

    // What a page's rows ask of the UI thread once the page's unit has committed.
    struct PageEffects
    {
        bool yearInserted = false; // a fiscal year new to this device arrived
        bool currencyReceived = false; // a "currency" setting arrived (written or not)
        bool any() const { return yearInserted || currencyReceived; }
    };
    // Starts collecting the effects of a page on this thread, and takes what was collected.
    static void beginPage();
    static PageEffects takePageEffects();
    // UI thread: a new year makes the newest live year current and forgets the one the user
    // chose; a received currency is read again at its next use.
    static void applyPageEffects(const PageEffects &effects);

    static void PersonTableExecute(const JsonValue &map);
    static void PersonGroupTableExecute(const JsonValue &map);
    static void ProductTableExecute(const JsonValue &map);
    static void ServiceTableExecute(const JsonValue &map);
    static void InvoiceCostTableExecute(const JsonValue &map);
    static void CostTableExecute(const JsonValue &map);
    static void Cost_Group_TableExecute(const JsonValue &map);
    static void ChequeTableExecute(const JsonValue &map);
    static void DepositTableExecute(const JsonValue &map);
    static void WithdrawalTableExecute(const JsonValue &map);
    static void SKU_TableExecute(const JsonValue &map);
    static void SKU_ATTR_TableExecute(const JsonValue &map);
    static void SKU_VAL_TableExecute(const JsonValue &map);
    static void Store_TableExecute(const JsonValue &map);
    static void PayReciveTableExecute(const JsonValue &map);
    static void BuySellTableExecute(const JsonValue &map);
    static void ProductCateguryTableExecute(const JsonValue &map);
    static void PreInvoice_TableExecute(const JsonValue &map);
    static void BackBuySellTableExecute(const JsonValue &map);
    static void FundAccTableExecute(const JsonValue &map);
    static void Settings_TableExecute(const JsonValue &map);
    static void Order_TableExecute(const JsonValue &map);
    static void Year_TableExecute(const JsonValue &map);
    static void Catalog_TableExecute(const JsonValue &map);
    static void INOUT_TableExecute(const JsonValue &map);
};
