#include "records/Withdrawal.h"

#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"
#include "records/Cheque.h"
#include "records/Cost.h"
#include "records/FundAcc.h"
#include "records/FundMovement.h"
#include "records/Pay_Recive.h"
#include "records/PersonLink.h"
#include "records/Deposit.h"

QList<Colume> Withdrawal::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {FUND_ACC_ID, INTEGER},
        {PRICE, TEXT_DEFAULT},
        {PERSON_ID, INTEGER},
        {PAY_RECIVE_ID, INTEGER},
        {COST_ID, INTEGER},
        {CHEQUE_ID, INTEGER},
        {DEPOSIT_ID, INTEGER},
        {DATE_TIME, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}

Withdrawal_i Withdrawal::getInstance(qint64 id)
{
    const FundMovement::Row r = FundMovement::read(TABLE, DEPOSIT_ID, id);
    return {r.id,        r.fund_acc_id,       r.price,       r.person_id, r.pair_id, r.info,
            r.date_time, r.insert_time_milli, r.LONG_AMOUNTS};
}

qint64 Withdrawal::getFundAccId(qint64 id) { return Tables::getIntValue(TABLE, FUND_ACC_ID, id); }

qint64 Withdrawal::getWithdrawalIdByChequeId(qint64 chequeId)
{
    return FundMovement::idByLink(TABLE, CHEQUE_ID, chequeId);
}
qint64 Withdrawal::getWithdrawalIdByPayReciveId(qint64 payReciveId)
{
    return FundMovement::idByLink(TABLE, PAY_RECIVE_ID, payReciveId);
}
qint64 Withdrawal::getWithdrawalIdByCostId(qint64 costId) { return FundMovement::idByLink(TABLE, COST_ID, costId); }
qint64 Withdrawal::getDepositId(qint64 id) { return Tables::getIntValue(TABLE, DEPOSIT_ID, id); }

QString Withdrawal::getResion(qint64 id)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT pay_recive_id, cheque_id, cost_id, deposit_id FROM withdrawal "
                                        "WHERE withdrawal_id = ? AND remove = 0 ORDER BY id LIMIT 1"));
    st.bind(1, id);
    if (!st.step())
        return {};
    const qint64 payment = Test::tInt(st.text(0)), cheque = Test::tInt(st.text(1)), cost = Test::tInt(st.text(2)),
                 pair = Test::tInt(st.text(3));
    st.reset();
    if (payment > 0)
        return QStringLiteral("پرداخت به ") + PersonLink::name(Pay_Recive::getReciverId(payment));
    if (cheque > 0)
        return QStringLiteral("چک برای ") + PersonLink::name(Cheque::getReciverId(cheque));
    if (cost > 0)
        return QStringLiteral("هزینه (") + Cost::getName(cost) + QLatin1Char(')');
    if (pair > 0)
        return QStringLiteral("واریز به ") + FundAcc::getName(Deposit::getFundAccId(pair));
    return {};
}

void Withdrawal::remove(qint64 id)
{
    FundMovement::remove(TABLE, DEPOSIT_ID, id, [](qint64 pair) { Deposit::remove(pair); });
}

void Withdrawal::view(qint64 id) { ScreenHooks::open(QStringLiteral("ActivityViewWithdrawal"), {{ID, id}}); }

RecordKind Withdrawal::kind()
{
    RecordKind k = RecordKind::synced(13, 7);
    k.views = {{QStringLiteral("ActivityViewWithdrawal"), QStringLiteral("مشاهده برداشت"),
                QStringLiteral("برداشت با موفقیت")}};
    k.unRemoveParents = {{QStringLiteral("person_id"), QStringLiteral("person")},
                         {QStringLiteral("fund_acc_id"), QStringLiteral("fund_acc")}};
    k.syncKeeps = {QStringLiteral("cost_id")};
    return k;
}
