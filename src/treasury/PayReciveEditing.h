#pragma once

#include "db/Img.h"
#include "treasury/TreasuryForms.h"

#include <QString>

// What the payment editor writes, without its widgets: the values it opens with, the checks of
// a save and the save itself, each save one unit of work.
namespace PayReciveEditing {

// The editor's values after the sides (a draft is kept in `pay_recive_draft`).
struct Form : TreasuryForms::Sides
{
    bool pay = false; // the shop pays; fixed when the editor opens
    QString amount; // the amount field's text
    QString openedAmount; // what the field showed when the editor opened
    qint64 fundAccId = 0;
    QString method;
    QString info;
    QString dateTime;
};

// The values an editor opened with these arguments shows: a new record's default holder, an
// existing record's stored values (its amount through Formater::amount, a long one whole).
Form open(qint64 payer, qint64 receiver, qint64 recordId, qint64 buySellId, bool draft);

bool isNew(const Form &form);
// The shop is one of the two sides, so the holder field is shown.
bool showsHolder(const Form &form);

// The first reason a save refuses the form ("" when none): the same party on both sides, no
// person, no amount above 0.
QString refusal(const Form &form);

// Whether the settle button is offered, given the person's balance (positive: owes the shop).
bool offersSettle(const Form &form, double balance);
// The amount the settle button writes into the field, every digit of the balance (of
// `longText`, the balance's exact text, when it has more digits than a double holds); empty when
// it leaves the field.
QString settleText(const Form &form, double balance, const QString &longText = {});

// Saves the form: a new record (its id drawn first; its movement when the shop is a side and
// not in draft mode) or the changes of an existing one, the holders' totals and the invoice in
// one unit of work, which also flags the persons of both sides stale; the picture moves after
// the commit and the persons are recomputed (their flags cleared) after it. Returns the
// record's id. A database failure is thrown and leaves nothing written.
qint64 save(Form form, Img::TakenPicture *picture = nullptr);
// The unit of work of save alone (no picture, no recomputation of the persons, which it leaves
// flagged): the record, its movement, the holders' totals and the invoice. Returns the record's
// id.
qint64 write(const Form &form);

} // namespace PayReciveEditing
