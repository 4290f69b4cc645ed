#pragma once

#include "core/Decimal.h"
#include "core/ExcelRow.h"
#include "reports/ReportDetailStruct.h"
#include "reports/StructTop.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

// How a report routine is asked: to add to the totals, to list the records behind a total, or
// to give them as export rows. A list or export run never touches a total.
enum class ReportMode { Totals, List, Excel };

// Lets the screen follow a run on a worker and stop it. The routines look at it between rows;
// a stopped run ends with ReportCancelled and its result is thrown away.
struct ReportRunControl
{
    std::atomic<bool> cancelled{false};
    std::atomic<int> done{0};
    std::atomic<int> steps{0};
};

struct ReportCancelled : std::runtime_error
{
    ReportCancelled() : std::runtime_error("report run cancelled") { }
};

// A copy of the report's query fields, taken when a run starts: a worker reads this, never the
// shared state, so the screen may change its choices while the run goes on.
struct ReportQuery
{
    qint64 fromLongDate = 0;
    qint64 toLongDate = 0;
    qint64 fromMilli = 0;
    qint64 toMilli = 0;
    bool hasPeriod = false;
    bool hasDatePeriod = false;
    QString reportKey;
    bool allPersons = true;
    bool allProducts = true;
    bool allServices = true;
    bool allCostGroups = true;
    bool allStores = true;
    QList<qint64> selectedPersons;
    QStringList selectedProducts;
    QList<qint64> selectedServices;
    QList<qint64> selectedCostGroups;
    QList<qint64> selectedStores;
    std::shared_ptr<ReportRunControl> control;

    // The long date lies in the period (both bounds included).
    bool inPeriod(qint64 longDate) const { return fromLongDate <= longDate && longDate <= toLongDate; }
    bool personChosen(qint64 personId) const { return allPersons || selectedPersons.contains(personId); }
    // A product or variant (kind "product" or "sku") is chosen: all are, or its key is picked.
    bool itemChosen(const QString &kind, qint64 id) const
    {
        return allProducts || selectedProducts.contains(kind + QString::number(id));
    }
    // The store choice of this query, as Report::hasStoreFilter and Report::storeWhere give it
    // for the shared state.
    bool hasStoreFilter() const { return !allStores && !selectedStores.isEmpty(); }
    QList<qint64> storeFilter() const { return hasStoreFilter() ? selectedStores : QList<qint64>(); }
    QString storeWhere(const QString &column) const;
    // Throws ReportCancelled once the run has been stopped.
    void checkCancelled() const
    {
        if (control && control->cancelled.load(std::memory_order_relaxed))
            throw ReportCancelled();
    }
    void stepDone() const
    {
        if (control)
            ++control->done;
    }
};

// The totals of the persons panel, as the person pass leaves them.
struct PersonTotals
{
    Decimal mostBuyAmount, mostPayAmount, mostSellAmount, mostReceiveAmount;
    QString mostBuyName, mostPayName, mostSellName, mostReceiveName;
    qint64 debtorCount = 0;
    qint64 creditorCount = 0;
    Decimal creditorTotal; // a negative sum: what the shop owes
    Decimal debtorTotal;
    qint64 personCount = 0;
    Decimal buyTotal, sellTotal, payTotal, receiveTotal;
};

// The totals of the products panel. The two alert counts are taken over only when the pass
// counted them (all products, no period); otherwise the last recount's stand.
struct ProductTotals
{
    qint64 productCount = 0;
    Decimal inputQuantity, inputPaid, outputQuantity, outputReceived;
    Decimal stockTotal;
    qint64 inStockCount = 0, outOfStockCount = 0;
    Decimal mostInputAmount, mostOutputAmount;
    qint64 mostInputProductId = 0, mostOutputProductId = 0;
    bool alertsCounted = false;
    int expireSoonCount = 0, lowInventoryCount = 0;
};

// The totals of the financial panel (costTotal also serves the profit panel).
struct FinancialTotals
{
    qint64 fundCount = 0, accCount = 0;
    Decimal depositToFundTotal, depositToAccTotal, withdrawalFromFundTotal, withdrawalFromAccTotal, costTotal;
    qint64 receivedChequeCount = 0, transferChequeCount = 0, payedChequeCount = 0;
    Decimal receivedChequeTotal, payedChequeTotal, transferChequeTotal;
    qint64 invoiceCostCount = 0;
    Decimal invoiceCostTotal;
    qint64 dueInChequeCount = 0, dueOutChequeCount = 0;
};

// The totals of the profit and capital panel, with the costs and invoice costs it takes off.
struct ProfitTotals
{
    Decimal benefitTotal, discountTotal, costTotal, invoiceCostTotal, capitalByBuy, capitalBySell;
};

// What one run gives back: its totals (a totals run), or its rows (a list or export run).
struct ReportOutput
{
    PersonTotals persons;
    ProductTotals products;
    FinancialTotals financial;
    ProfitTotals profit;
    QList<ReportDetailStruct> rows;
    QList<StructTop> tops; // a ranking's rows
    QList<ExcelRow> excel;
};

// The period of a calculation, from the chosen period and the two dates of a range.
struct ReportPeriod
{
    qint64 fromLongDate = 0;
    qint64 toLongDate = 0;
    qint64 fromMilli = 0;
    qint64 toMilli = 0;
    QString label;
    // A range whose end lies before its start: the values stay 0 and the screen says so.
    bool endBeforeStart = false;
};

// The report centre's state, one copy for the whole process: what the report routines read
// and the totals they leave. Runs work on a copy of the query (query()) and hand back their
// totals, which the UI thread copies in; nothing is locked. A caller that borrows a setting
// (the recount's store choice, an alert list's product choice) puts it back when done.
class Report
{
public:
    enum Section { Persons = 0, Products = 1, Financial = 2, Profit = 3, All = 4 };
    enum Period { AllTime = 0, Today = 1, LastWeek = 2, LastMonth = 3, Range = 4 };

    // --- query --------------------------------------------------------------------------
    static inline qint64 fromLongDate = 0;
    static inline qint64 toLongDate = 0;
    static inline qint64 fromMilli = 0;
    static inline qint64 toMilli = 0;
    static inline bool hasPeriod = false;
    static inline bool hasDatePeriod = false;
    // The title and key of the last list of records (the result list shows the title).
    static inline QString title;
    static inline QString reportKey;

    static inline bool allPersons = true;
    static inline bool allProducts = true;
    static inline bool allServices = true;
    static inline bool allCostGroups = true;
    static inline bool allStores = true;
    static inline QList<qint64> selectedPersons;
    // Item keys: "product" or "sku" followed by the business id.
    static inline QStringList selectedProducts;
    static inline QList<qint64> selectedServices;
    static inline QList<qint64> selectedCostGroups;
    static inline QList<qint64> selectedStores;
    // The rows of the last export run.
    static inline QList<ExcelRow> excelArray;

    // --- person totals ------------------------------------------------------------------
    static inline Decimal mostBuyAmount, mostPayAmount, mostSellAmount, mostReceiveAmount;
    static inline QString mostBuyName, mostPayName, mostSellName, mostReceiveName;
    static inline qint64 debtorCount = 0;
    static inline qint64 creditorCount = 0;
    static inline Decimal creditorTotal;
    static inline Decimal debtorTotal;
    static inline qint64 personCount = 0;
    static inline Decimal buyTotal, sellTotal, balanceTotal, payTotal, receiveTotal;

    // --- product totals -----------------------------------------------------------------
    static inline qint64 productCount = 0;
    static inline Decimal inputQuantity, inputPaid, outputQuantity, outputReceived;
    static inline Decimal stockTotal;
    static inline qint64 inStockCount = 0, outOfStockCount = 0;
    static inline Decimal mostInputAmount, mostOutputAmount;
    static inline qint64 mostInputProductId = 0, mostOutputProductId = 0;

    // --- financial totals ---------------------------------------------------------------
    static inline qint64 fundCount = 0, accCount = 0;
    static inline Decimal depositToFundTotal, depositToAccTotal, withdrawalFromFundTotal, withdrawalFromAccTotal,
        costTotal;
    static inline qint64 receivedChequeCount = 0, transferChequeCount = 0, payedChequeCount = 0;
    static inline Decimal receivedChequeTotal, payedChequeTotal, transferChequeTotal;
    static inline qint64 invoiceCostCount = 0;
    static inline Decimal invoiceCostTotal;
    static inline qint64 dueInChequeCount = 0, dueOutChequeCount = 0;

    // --- profit and capital -------------------------------------------------------------
    static inline Decimal benefitTotal, discountTotal, capitalByBuy, capitalBySell;

    // --- stock alerts -------------------------------------------------------------------
    // Products near expiry and products at or below their minimum stock, as the last recount
    // found them; the products tab and the dashboard show them.
    static inline int expireSoonCount = 0;
    static inline int lowInventoryCount = 0;
    // When the last recount succeeded (ms since the epoch); 0 makes the next one run.
    static inline qint64 lastAlertRefreshMilli = 0;

    // The start of the report centre: every "all" flag on, every selection empty.
    static void resetChoices();

    // A store choice is in force: not all stores, and some chosen.
    static bool hasStoreFilter();
    // The chosen stores when a store choice is in force, else none (every store).
    static QList<qint64> storeFilter();
    // " AND <column> IN (?,?…)", one placeholder per chosen store, when a store choice is in
    // force, else "". The caller binds storeFilter() to the placeholders.
    static QString storeWhere(const QString &column);

    // The period of a calculation today (MyDate's clock and calendar); range dates are the
    // stored date texts of the two fields, either may be empty.
    static ReportPeriod computePeriod(int period, const QString &from = {}, const QString &to = {});

    // A copy of the query fields, with hasPeriod and hasDatePeriod as the period gives them.
    static ReportQuery query();
    static void setPeriod(const ReportPeriod &period);
    static void setPersonTotals(const PersonTotals &totals);
    // The alert counts change only when the pass counted them.
    static void setProductTotals(const ProductTotals &totals);
    static void setFinancialTotals(const FinancialTotals &totals);
    static void setProfitTotals(const ProfitTotals &totals);

    // Recounts both alerts over all stores, at most once in 300,000 ms unless forced. The
    // store choice is put back also when a step fails (the failure goes on to the caller,
    // and the time of the last recount stays as it was).
    static void refreshProductAlerts(bool force);
    static constexpr qint64 alertRefreshInterval = 300000;

    // Milliseconds since the epoch; tests fix it, an empty function puts the system clock back.
    static void setClock(std::function<qint64()> clock);
    static qint64 nowMilli();
};
