#pragma once

#include "records/FundAcc.h"
#include "treasury/screens/ActivityAddOrEditFund.h"

// Adds a bank account, with its opening balance, or changes one's details, picture and remark.
class ActivityAddOrEditAcc : public ActivityAddOrEditFund
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditAcc(qint64 fundAccId, QWidget *parent = nullptr)
        : ActivityAddOrEditFund(fundAccId, FundAcc::TYPE_BANK, parent)
    {
        setObjectName(QStringLiteral("ActivityAddOrEditAcc"));
    }
};
