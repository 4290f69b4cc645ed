/*
 * Reuses the deposit view for withdrawals by passing Side::Withdrawal to the base constructor and
 * to the shared sheet.
 */
#pragma once

#include "treasury/screens/ActivityViewDeposit.h"

// One withdrawal: the deposit view's mirror, whose reason may also be a cost.
class ActivityViewWithdrawal : public ActivityViewDeposit
{
    Q_OBJECT
public:
    explicit ActivityViewWithdrawal(qint64 withdrawalId, QWidget *parent = nullptr)
        : ActivityViewDeposit(MovementEditing::Side::Withdrawal, withdrawalId, parent)
    {
        // Set after the base constructor has run, so this name replaces one given there.
        setObjectName(QStringLiteral("ActivityViewWithdrawal"));
    }

    static void openBottomSheet(QWidget *context, std::function<void()> refresh, std::function<void()> removeItem,
                                const Withdrawal_i &record)
    {
        // Unpacks the withdrawal's own fields, because the shared sheet takes plain values.
        movementSheet(context, MovementEditing::Side::Withdrawal, record.withdrawal_id, record.price,
                      record.LONG_AMOUNTS.text(Withdrawal::PRICE), std::move(refresh), std::move(removeItem));
    }
};
