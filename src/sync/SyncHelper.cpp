#include "sync/SyncHelper.h"

#include "core/Hook.h"
#include "db/TableRegistry.h"

#include <QHash>
#include <QMutex>

#include <algorithm>

#include <stdexcept>

namespace {

QMutex g_syncHelperMutex;

QHash<QString, SyncHelper::Executor> &syncHelperExecutors()
{
    static QHash<QString, SyncHelper::Executor> map;
    return map;
}

const bool g_syncHelperResetEnrolled = [] {
    Hooks::onReset([] { SyncHelper::clearExecutors(); });
    return true;
}();

} // namespace

const QList<SyncHelper::Entry> &SyncHelper::dispatchOrder()
{
    static const QList<Entry> order = {
        {QStringLiteral("person"), QStringLiteral("PersonTableExecute")},
        {QStringLiteral("person_group"), QStringLiteral("PersonGroupTableExecute")},
        {QStringLiteral("product"), QStringLiteral("ProductTableExecute")},
        {QStringLiteral("service"), QStringLiteral("ServiceTableExecute")},
        {QStringLiteral("invoice_cost"), QStringLiteral("InvoiceCostTableExecute")},
        {QStringLiteral("cost"), QStringLiteral("CostTableExecute")},
        {QStringLiteral("cost_group"), QStringLiteral("Cost_Group_TableExecute")},
        {QStringLiteral("cheque"), QStringLiteral("ChequeTableExecute")},
        {QStringLiteral("deposit"), QStringLiteral("DepositTableExecute")},
        {QStringLiteral("withdrawal"), QStringLiteral("WithdrawalTableExecute")},
        {QStringLiteral("sku"), QStringLiteral("SKU_TableExecute")},
        {QStringLiteral("sku_attribute"), QStringLiteral("SKU_ATTR_TableExecute")},
        {QStringLiteral("sku_value"), QStringLiteral("SKU_VAL_TableExecute")},
        {QStringLiteral("store"), QStringLiteral("Store_TableExecute")},
        {QStringLiteral("pay_recive"), QStringLiteral("PayReciveTableExecute")},
        {QStringLiteral("buy_sell"), QStringLiteral("BuySellTableExecute")},
        {QStringLiteral("product_category"), QStringLiteral("ProductCateguryTableExecute")},
        {QStringLiteral("pre_invoice"), QStringLiteral("PreInvoice_TableExecute")},
        {QStringLiteral("back_buy_sell"), QStringLiteral("BackBuySellTableExecute")},
        {QStringLiteral("fund_acc"), QStringLiteral("FundAccTableExecute")},
        {QStringLiteral("setting"), QStringLiteral("Settings_TableExecute")},
        {QStringLiteral("orderr"), QStringLiteral("Order_TableExecute")},
        {QStringLiteral("year"), QStringLiteral("Year_TableExecute")},
        {QStringLiteral("catalog"), QStringLiteral("Catalog_TableExecute")},
        {QStringLiteral("in_out"), QStringLiteral("INOUT_TableExecute")},
    };
    return order;
}

SyncHelper::Executor SyncHelper::executorFor(const QString &key)
{
    QMutexLocker lock(&g_syncHelperMutex);
    return syncHelperExecutors().value(key);
}

void SyncHelper::setExecutor(const QString &key, Executor executor)
{
    const auto &order = dispatchOrder();
    const bool known = std::any_of(order.begin(), order.end(), [&](const Entry &e) { return e.key == key; });
    if (!known)
        throw std::invalid_argument("not a synchronised table");
    QMutexLocker lock(&g_syncHelperMutex);
    if (executor)
        syncHelperExecutors().insert(key, std::move(executor));
    else
        syncHelperExecutors().remove(key);
}

void SyncHelper::clearExecutors()
{
    QMutexLocker lock(&g_syncHelperMutex);
    syncHelperExecutors().clear();
}

bool SyncHelper::isNewDataRecive(const JsonValue &reply)
{
    if (reply.kind() != JsonValue::Object)
        return false;
    const QStringList tables = TableRegistry::synchronisedTables();
    for (const auto &m : reply.members())
        if (!m.second.isNull() && tables.contains(m.first))
            return true;
    return false;
}
