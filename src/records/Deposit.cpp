/*
 * Ties the deposit table to the shared movement code and words where a deposit came from. The
 * column list and the lookups by link hand this table's names to FundMovement, while reading and
 * removing a deposit come from the Table base class. Finding the origin takes one query for three
 * links, then the record class behind the deciding link supplies the name.
 */
#include "records/Deposit.h"

#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/RecordKind.h"
#include "records/Cheque.h"
#include "records/Cost.h"
#include "records/FundAcc.h"
#include "records/FundMovement.h"
#include "records/Pay_Recive.h"
#include "records/PersonLink.h"
#include "records/Withdrawal.h"

QList<Colume> Deposit::first_columes() const { return FundMovement::columns(*this, WITHDRAWAL_ID); }

qint64 Deposit::getDepositIdByChequeId(qint64 chequeId) { return FundMovement::idByLink(TABLE, CHEQUE_ID, chequeId); }
qint64 Deposit::getDepositIdFromPayId(qint64 payReciveId)
{
    return FundMovement::idByLink(TABLE, PAY_RECIVE_ID, payReciveId);
}
qint64 Deposit::getWithdrawalId(qint64 id) { return Tables::getIntValue(TABLE, WITHDRAWAL_ID, id); }

QString Deposit::getResion(qint64 id)
{
    const QList<qint64> l = FundMovement::links(TABLE, id, {PAY_RECIVE_ID, CHEQUE_ID, WITHDRAWAL_ID});
    if (l.isEmpty())
        return {};
    // The positions follow the order of the columns asked for above.
    const qint64 payment = l[0], cheque = l[1], pair = l[2];
    // The first positive link decides: with 0, 7 and 9, the payer of cheque 7 is named and
    // withdrawal 9 is not looked at.
    if (payment > 0)
        return QStringLiteral("دریافتی از ") + PersonLink::name(Pay_Recive::getPayerId(payment));
    if (cheque > 0)
        return QStringLiteral("چک از ") + PersonLink::name(Cheque::getPayerId(cheque));
    if (pair > 0)
        return QStringLiteral("انتقال از ") + FundAcc::getName(Withdrawal::getFundAccId(pair));
    return {};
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
