#pragma once

#include "core/Test.h"
#include "db/DB.h"
#include "db/Img.h"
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

// A record's table and key column, or its draft's in the invoice editor's draft mode.
template <class Record, class Draft>
struct DraftTables
{
    static const QString &table(bool draft) { return draft ? Draft::TABLE : Record::TABLE; }
    static const QString &key(bool draft) { return draft ? Draft::ID : Record::ID; }
    // storedAmount for a form with recordId, amount, openedAmount and draft, of the record's
    // AMOUNT in its table.
    template <class Form>
    static QString storedAmount(const Form &form)
    {
        return TreasuryForms::storedAmount(form.recordId < 1, form.amount, form.openedAmount, table(form.draft),
                                           Record::AMOUNT, form.recordId);
    }
};

// The save's unit of a treasury record: what must hold inside it (inside throws to refuse),
// then a new record (recordId below 1) inserted under an id drawn for idTable, or the stored
// one updated. The record's id.
template <class Inside, class Insert, class Update>
qint64 writeInUnit(qint64 recordId, const QString &idTable, Inside inside, Insert insert, Update update)
{
    Transaction unit;
    inside();
    qint64 id = recordId;
    if (recordId < 1) {
        id = DB::generateRandomNumber(idTable);
        insert(id);
    } else {
        update();
    }
    unit.commit();
    return id;
}

// A picture given or changed in the editor, stored under the saved record's id.
inline void savePicture(Img::TakenPicture *picture, const QString &prefix, qint64 id)
{
    if (picture && picture->is_edited)
        Img::saveImage(*picture, prefix, id);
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
