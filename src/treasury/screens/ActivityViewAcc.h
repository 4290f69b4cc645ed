#pragma once

#include "treasury/screens/ActivityViewFund.h"

// One bank account: the cash-box view with the account's details and a refresh of its own.
class ActivityViewAcc : public ActivityViewFund
{
    Q_OBJECT
public:
    explicit ActivityViewAcc(qint64 fundAccId, QWidget *parent = nullptr)
        : ActivityViewFund(fundAccId, FundAcc::TYPE_BANK, parent)
    {
        setObjectName(QStringLiteral("ActivityViewAcc"));
    }

    // The bank account's action sheet; it takes the record first.
    static void openBottomSheet(const FundAcc_i &record, QWidget *context, std::function<void()> afterChange,
                                std::function<void()> afterRemove)
    {
        holderSheet(context, record, std::move(afterChange), std::move(afterRemove));
    }
};
