#pragma once

#include "core/Test.h"
#include "db/Tables.h"

#include <QString>

#include <algorithm>

// What the cheque and payment forms share.
namespace TreasuryForms {

// The first values of a cheque's or a payment's form. Payer and receiver: -1 the shop, 0
// nobody, above 0 a person.
struct Sides
{
    qint64 payer = 0;
    qint64 receiver = 0;
    qint64 recordId = 0; // 0 for a new record (in draft mode the draft's key)
    qint64 buySellId = 0; // the invoice a new record belongs to
    bool draft = false; // the invoice editor's working copy (the record's draft table)
};

// The amount to store: what the record holds while the field shows what it was opened with
// (the field rounds it for display), else every digit typed.
inline QString storedAmount(bool isNew, const QString &typed, const QString &opened, const QString &table,
                            const QString &column, qint64 recordId)
{
    if (!isNew && typed == opened)
        return Test::amountText(Tables::getStringValue(table, column, recordId));
    return Test::amountText(typed);
}

// A form opened with these sides, record (below 0 is none), invoice and draft mode.
template <class Form>
Form opening(qint64 payer, qint64 receiver, qint64 recordId, qint64 buySellId, bool draft)
{
    Form f;
    static_cast<Sides &>(f) = Sides{payer, receiver, std::max(recordId, qint64(0)), buySellId, draft};
    return f;
}

} // namespace TreasuryForms
