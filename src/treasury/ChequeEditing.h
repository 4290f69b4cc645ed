#pragma once

#include "db/Img.h"
#include "treasury/TreasuryForms.h"

#include <QString>

// What the cheque editor writes, without its widgets: the values it opens with, the checks of
// a save and the save itself, each save one unit of work. The editor moves no money: a cheque
// is passed in its view.
namespace ChequeEditing {

// The editor's values after the sides (a draft is kept in `cheque_draft`).
struct Form : TreasuryForms::Sides
{
    bool askPayer = true; // a missing payer is still to be confirmed
    QString amount; // the amount field's text
    QString openedAmount; // what the field showed when the editor opened
    qint64 fundAccId = 0; // the bank account of a paid cheque
    qint64 transferToId = 0;
    QString transferDate;
    QString dueDate;
    QString dateTime;
    QString bankName;
    QString chequeNumber;
    QString info;
};

// The values an editor opened with these arguments shows: a new cheque registered now, an
// existing one's stored values and sides (its amount through Formater::amount, a long one whole).
Form open(qint64 recordId, qint64 buySellId, qint64 payer, qint64 receiver, bool draft);

bool isNew(const Form &form);
// A saved cheque whose stored state is passed: check refuses it and write throws.
bool isStoredPassed(const Form &form);
inline QString passedNoEdit() { return QStringLiteral("چک پاس شده قابل ویرایش نمی‌باشد."); }
bool isPaid(const Form &form); // the shop pays: the bank account is asked
bool isReceived(const Form &form); // the shop receives: it may be endorsed
// Whether a tap on the payer's or receiver's field opens the person picker. The sides of a
// saved cheque, a draft and an invoice's cheque are fixed.
bool canPickPerson(const Form &form, bool payer);
// The cheque's own person, hidden in the endorsee picker.
qint64 ownPerson(const Form &form);

// The answer of the checks of a save.
struct Check
{
    QString refusal; // the message that stops the save; "" when none
    bool askPayer = false; // ask before saving without a payer
};
// Runs the checks in their order. A paid cheque loses its endorsee here, as the save would.
Check check(Form &form);

// Saves the form: a new cheque (its id drawn first, pending) or the changes of an existing
// one and its invoice, in one unit of work; the picture moves after the commit. Returns the
// cheque's id. A database failure is thrown and leaves nothing written.
qint64 save(const Form &form, Img::TakenPicture *picture = nullptr);
// The unit of work of save alone (no picture).
qint64 write(const Form &form);

} // namespace ChequeEditing
