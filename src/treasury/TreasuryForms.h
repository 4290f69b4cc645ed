#pragma once

#include "core/Test.h"
#include "db/Tables.h"

#include <QString>

#include <algorithm>

// What the cheque and payment forms share.
namespace TreasuryForms {

// The amount to store: what the record holds while the field shows what it was opened with
// (the field rounds it for display), else every digit typed.
inline QString storedAmount(bool isNew, const QString &typed, const QString &opened, const QString &table,
                            const QString &column, qint64 recordId)
{
    if (!isNew && typed == opened)
        return Test::amountText(Tables::getStringValue(table, column, recordId));
    return Test::amountText(typed);
}

// A form's first members: the two sides, the record (0 for a new one), the invoice it belongs
// to and whether it is the invoice editor's working copy.
template <class Form>
Form opening(qint64 payer, qint64 receiver, qint64 recordId, qint64 buySellId, bool draft)
{
    Form f;
    f.payer = payer;
    f.receiver = receiver;
    f.recordId = std::max(recordId, qint64(0));
    f.buySellId = buySellId;
    f.draft = draft;
    return f;
}

} // namespace TreasuryForms
