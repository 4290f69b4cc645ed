/*
 * Holds the working side of the process-wide report state: it turns a chosen period into day and
 * millisecond bounds, snapshots the choices for a run and copies a run's totals back in. The
 * pieces chain as computePeriod, setPeriod, query, then the setter for the panel that was
 * calculated. Store choices become SQL text through one builder, so the shared state and a
 * snapshot give the same placeholders for the same choice. The alert recount instead works on the
 * shared state itself, borrowing the store choice while it runs.
 */
#include "reports/Report.h"

#include "core/Hook.h"
#include "core/MyDate.h"
#include "core/TimeRange.h"
#include "reports/ProductHelper.h"

#include <QDateTime>

namespace {
Hook<qint64()> g_reportClock;
} // namespace

namespace {
// Tests begin each case from the report centre the program starts with: no period, every
// "all" choice on, no totals, no alert counts and a recount due.
const bool g_stateReset = (Hooks::onReset([] {
                               Report::fromLongDate = Report::toLongDate = 0;
                               Report::fromMilli = Report::toMilli = 0;
                               Report::hasPeriod = Report::hasDatePeriod = false;
                               Report::title.clear();
                               Report::reportKey.clear();
                               Report::resetChoices();
                               Report::excelArray.clear();
                               Report::setPersonTotals({});
                               ProductTotals products;
                               // Without this flag setProductTotals would skip the two alert
                               // counts, and those of the previous case would survive the reset.
                               products.alertsCounted = true;
                               Report::setProductTotals(products);
                               Report::setFinancialTotals({});
                               // setFinancialTotals does not copy this count, so it is cleared by
                               // hand.
                               Report::invoiceCostCount = 0;
                               Report::setProfitTotals({});
                               Report::lastAlertRefreshMilli = 0;
                           }),
                           true);
} // namespace

// The lists are emptied along with the flags; otherwise switching an "all" flag off later would
// bring an old selection back into force.
void Report::resetChoices()
{
    allPersons = allProducts = allServices = allCostGroups = allStores = true;
    selectedPersons = {};
    selectedProducts = {};
    selectedServices = {};
    selectedCostGroups = {};
    selectedStores = {};
}

// "Not all stores" with nothing picked counts as no filter, so an empty selection means every
// store, not none.
bool Report::hasStoreFilter() { return !allStores && !selectedStores.isEmpty(); }

QList<qint64> Report::storeFilter() { return hasStoreFilter() ? selectedStores : QList<qint64>(); }

namespace {
// Three stores and column "x" give " AND x IN (?,?,?)". The leading AND means it must follow an
// existing condition, and the column goes into the SQL as written, so it must be a column name
// from the code.
QString storeCondition(const QString &column, qsizetype stores)
{
    // No stores gives no condition at all, since "IN ()" would not be a usable filter.
    if (stores == 0)
        return {};
    const QStringList marks(stores, QStringLiteral("?"));
    return QStringLiteral(" AND ") + column + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}
} // namespace

QString Report::storeWhere(const QString &column) { return storeCondition(column, storeFilter().size()); }

// Counts the stores of this copy, so bind the values from the same query's storeFilter(); the
// shared selection may have changed length since.
QString ReportQuery::storeWhere(const QString &column) const { return storeCondition(column, storeFilter().size()); }

ReportPeriod Report::computePeriod(int period, const QString &from, const QString &to)
{
    ReportPeriod p;
    const TimeRange range = TimeRange::calculate(period, from, to);
    if (range.refused) {
        p.endBeforeStart = true;
        return p;
    }
    p.fromLongDate = range.fromDay;
    p.toLongDate = range.toDay;
    p.label = range.label;
    // Each bound is a local midnight of its own: a day of 23 or 25 hours keeps all its records.
    p.fromMilli = range.fromText.isEmpty() ? 0 : MyDate::convertDateToMilli(range.fromText);
    // The end is the midnight after the last day, so toMilli lies one day past the day that
    // toLongDate names. An empty end date leaves it 0.
    p.toMilli = range.toText.isEmpty() ? 0 : MyDate::convertDateToMilli(MyDate::dateAddDay(range.toText, 1));
    return p;
}

// Takes the four bounds only. A refused period carries zeros, which query() reads as no period, so
// endBeforeStart has to be checked before calling this.
void Report::setPeriod(const ReportPeriod &period)
{
    fromLongDate = period.fromLongDate;
    toLongDate = period.toLongDate;
    fromMilli = period.fromMilli;
    toMilli = period.toMilli;
}

ReportQuery Report::query()
{
    ReportQuery q;
    q.fromLongDate = fromLongDate;
    q.toLongDate = toLongDate;
    q.fromMilli = fromMilli;
    q.toMilli = toMilli;
    // Worked out from the bounds, not from the shared flags. Both ends are needed: a start with
    // toMilli 0 gives false.
    q.hasPeriod = fromMilli >= 1 && toMilli >= 1;
    q.hasDatePeriod = fromLongDate >= 1 && toLongDate >= 1;
    q.reportKey = reportKey;
    q.allPersons = allPersons;
    q.allProducts = allProducts;
    q.allServices = allServices;
    q.allCostGroups = allCostGroups;
    q.allStores = allStores;
    q.selectedPersons = selectedPersons;
    q.selectedProducts = selectedProducts;
    q.selectedServices = selectedServices;
    q.selectedCostGroups = selectedCostGroups;
    q.selectedStores = selectedStores;
    // control is still null here, so checkCancelled and stepDone do nothing until the caller
    // attaches one.
    return q;
}

void Report::setPersonTotals(const PersonTotals &t)
{
    mostBuyAmount = t.mostBuyAmount;
    mostPayAmount = t.mostPayAmount;
    mostSellAmount = t.mostSellAmount;
    mostReceiveAmount = t.mostReceiveAmount;
    mostBuyName = t.mostBuyName;
    mostPayName = t.mostPayName;
    mostSellName = t.mostSellName;
    mostReceiveName = t.mostReceiveName;
    debtorCount = t.debtorCount;
    creditorCount = t.creditorCount;
    creditorTotal = t.creditorTotal;
    debtorTotal = t.debtorTotal;
    personCount = t.personCount;
    buyTotal = t.buyTotal;
    sellTotal = t.sellTotal;
    payTotal = t.payTotal;
    receiveTotal = t.receiveTotal;
    // PersonTotals carries no balance, so the old one is cleared rather than left beside new
    // figures.
    balanceTotal = {};
}

void Report::setProductTotals(const ProductTotals &t)
{
    productCount = t.productCount;
    inputQuantity = t.inputQuantity;
    inputPaid = t.inputPaid;
    outputQuantity = t.outputQuantity;
    outputReceived = t.outputReceived;
    stockTotal = t.stockTotal;
    inStockCount = t.inStockCount;
    outOfStockCount = t.outOfStockCount;
    mostInputAmount = t.mostInputAmount;
    mostOutputAmount = t.mostOutputAmount;
    mostInputProductId = t.mostInputProductId;
    mostOutputProductId = t.mostOutputProductId;
    // A pass that did not count the alerts carries zeros here, which would wipe the last recount's
    // result.
    if (t.alertsCounted) {
        expireSoonCount = t.expireSoonCount;
        lowInventoryCount = t.lowInventoryCount;
    }
}

void Report::setFinancialTotals(const FinancialTotals &t)
{
    fundCount = t.fundCount;
    accCount = t.accCount;
    depositToFundTotal = t.depositToFundTotal;
    depositToAccTotal = t.depositToAccTotal;
    withdrawalFromFundTotal = t.withdrawalFromFundTotal;
    withdrawalFromAccTotal = t.withdrawalFromAccTotal;
    // setProfitTotals writes this same field, so whichever setter runs last decides the value.
    costTotal = t.costTotal;
    receivedChequeCount = t.receivedChequeCount;
    transferChequeCount = t.transferChequeCount;
    payedChequeCount = t.payedChequeCount;
    receivedChequeTotal = t.receivedChequeTotal;
    payedChequeTotal = t.payedChequeTotal;
    transferChequeTotal = t.transferChequeTotal;
    dueInChequeCount = t.dueInChequeCount;
    dueOutChequeCount = t.dueOutChequeCount;
}

void Report::setProfitTotals(const ProfitTotals &t)
{
    benefitTotal = t.benefitTotal;
    discountTotal = t.discountTotal;
    costTotal = t.costTotal;
    invoiceCostTotal = t.invoiceCostTotal;
    capitalByBuy = t.capitalByBuy;
    capitalBySell = t.capitalBySell;
}

void Report::setClock(std::function<qint64()> clock) { g_reportClock = std::move(clock); }

qint64 Report::nowMilli() { return g_reportClock ? g_reportClock() : QDateTime::currentMSecsSinceEpoch(); }

void Report::refreshProductAlerts(bool force)
{
    const qint64 now = nowMilli();
    // With a last recount at 1,000,000, a call at 1,299,999 returns here and one at 1,300,000
    // recounts.
    if (!force && now - lastAlertRefreshMilli < alertRefreshInterval)
        return;
    // The counts are over every store, whatever the report centre has chosen.
    struct StoreChoice
    {
        bool all = allStores;
        QList<qint64> chosen = selectedStores;
        // The destructor restores the choice on a normal return and on an exception alike. The
        // object must be created before the two assignments below, as it copies the values in
        // force at that moment.
        ~StoreChoice()
        {
            allStores = all;
            selectedStores = chosen;
        }
    } kept;
    allStores = true;
    selectedStores = {};
    expireSoonCount = 0;
    // Needed before the call below, because the low stock form adds to the count instead of
    // setting it.
    lowInventoryCount = 0;
    ProductHelper::expireSoon();
    ProductHelper::lowInventory();
    // Reached only when both counts succeeded; it stores the time the recount began, so the
    // interval runs from its start.
    lastAlertRefreshMilli = now;
}
