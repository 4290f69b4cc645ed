#pragma once

#include "treasury/screens/ActivityAddOrEditDeposit.h"

// Adds a withdrawal from a holder, or a transfer from it into another holder, or changes one.
class ActivityAddOrEditWithdrawal : public ActivityAddOrEditDeposit
{
    Q_OBJECT
public:
    ActivityAddOrEditWithdrawal(qint64 withdrawalId, qint64 fundAccId, QWidget *parent = nullptr)
        : ActivityAddOrEditDeposit(MovementEditing::Side::Withdrawal, withdrawalId, fundAccId, parent)
    {
        setObjectName(QStringLiteral("ActivityAddOrEditWithdrawal"));
    }
};
