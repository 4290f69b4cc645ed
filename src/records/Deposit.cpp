#include "records/Deposit.h"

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
#include "records/Withdrawal.h"

QList<Colume> Deposit::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {FUND_ACC_ID, INTEGER},
        {PRICE, TEXT_DEFAULT},
        {PERSON_ID, INTEGER},
        {PAY_RECIVE_ID, INTEGER},
        {CHEQUE_ID, INTEGER},
        {WITHDRAWAL_ID, INTEGER},
        {DATE_TIME, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}

Deposit_i Deposit::getInstance(qint64 id)
{
    const FundMovement::Row r = FundMovement::read(TABLE, WITHDRAWAL_ID, id);
    return {r.id,        r.fund_acc_id,       r.price,       r.person_id, r.pair_id, r.info,
            r.date_time, r.insert_time_milli, r.LONG_AMOUNTS};
}

qint64 Deposit::getFundAccId(qint64 id) { return Tables::getIntValue(TABLE, FUND_ACC_ID, id); }

qint64 Deposit::getDepositIdByChequeId(qint64 chequeId) { return FundMovement::idByLink(TABLE, CHEQUE_ID, chequeId); }
qint64 Deposit::getDepositIdFromPayId(qint64 payReciveId)
{
    return FundMovement::idByLink(TABLE, PAY_RECIVE_ID, payReciveId);
}
qint64 Deposit::getWithdrawalId(qint64 id) { return Tables::getIntValue(TABLE, WITHDRAWAL_ID, id); }

QString Deposit::getResion(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT pay_recive_id, cheque_id, withdrawal_id FROM deposit WHERE deposit_id = ? AND remove = 0 ORDER BY id LIMIT 1"));
    st.bind(1, id);
    if (!st.step())
        return {};
    const qint64 payment = Test::tInt(st.text(0)), cheque = Test::tInt(st.text(1)), pair = Test::tInt(st.text(2));
    st.reset();
    if (payment > 0)
        return QStringLiteral("دریافتی از ") + PersonLink::name(Pay_Recive::getPayerId(payment));
    if (cheque > 0)
        return QStringLiteral("چک از ") + PersonLink::name(Cheque::getPayerId(cheque));
    if (pair > 0)
        return QStringLiteral("انتقال از ") + FundAcc::getName(Withdrawal::getFundAccId(pair));
    return {};
}

void Deposit::remove(qint64 id)
{
    FundMovement::remove(TABLE, WITHDRAWAL_ID, id, [](qint64 pair) { Withdrawal::remove(pair); });
}

void Deposit::view(qint64 id) { ScreenHooks::open(QStringLiteral("ActivityViewDeposit"), {{ID, id}}); }

RecordKind Deposit::kind()
{
    RecordKind k = RecordKind::synced(12, 6);
    k.views = {
        {QStringLiteral("ActivityViewDeposit"), QStringLiteral("مشاهده واریز"), QStringLiteral("واریز با موفقیت")}};
    k.unRemoveParents = {{QStringLiteral("person_id"), QStringLiteral("person")},
                         {QStringLiteral("fund_acc_id"), QStringLiteral("fund_acc")}};
    return k;
}
