/*
 * Answers where a withdrawal came from and describes the table to the rest of the program. The
 * shared work on fund movements lies in FundMovement; this code supplies the table and the link
 * columns. A withdrawal can point to a payment, a cheque, a cost or the deposit that is the other
 * half of a transfer, and the lookups go from such a link to the withdrawal or back.
 */
#include "records/Withdrawal.h"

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
#include "records/Deposit.h"

QList<Colume> Withdrawal::first_columes() const { return FundMovement::columns(*this, DEPOSIT_ID, COST_ID); }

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
    const QList<qint64> l = FundMovement::links(TABLE, id, {PAY_RECIVE_ID, CHEQUE_ID, COST_ID, DEPOSIT_ID});
    if (l.isEmpty())
        return {};
    // The positions follow the column list passed to links above, so a change of order there must
    // be repeated here.
    const qint64 payment = l[0], cheque = l[1], cost = l[2], pair = l[3];
    // The first link above 0 decides, in the order payment, cheque, cost, transfer. With payment
    // 0, cheque 12 and pair 5, the text names the cheque's receiver and the deposit is not looked
    // at.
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
