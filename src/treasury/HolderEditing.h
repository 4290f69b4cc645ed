#pragma once

#include "db/Img.h"

#include <QString>

// What the cash-box and bank-account editors write, without their widgets, and the removal of a
// holder from its action sheet. Every save and every removal is one unit of work.
namespace HolderEditing {

// The editor's values. `type` is FundAcc::TYPE_CASH or FundAcc::TYPE_BANK.
struct Form
{
    qint64 id = 0; // 0 for a new holder
    int type = 1;
    QString name;
    QString ownerName;
    QString accountNumber;
    QString cardNumber; // stored as shown, blanks included
    QString shabaNumber;
    QString bankBranch;
    QString openingBalance; // read only for a new holder
    QString info;
};

// The values an editor for this holder opens with (a new one's are empty).
Form open(int type, qint64 id);
bool isNew(const Form &form);

// The first reason a save refuses the form ("" when none): no name, then an invalid card number.
QString refusal(const Form &form);

// The unit of work of a save: a new holder's row, its opening deposit (when the balance is
// above 0) and its totals, or an existing holder's texts. Returns the holder's id.
qint64 write(const Form &form);
// write, then the picture moves. A database failure is thrown and leaves nothing written.
qint64 save(const Form &form, Img::TakenPicture *picture = nullptr);

// Removes the holder; when it was the default holder, cash box 1 becomes the default again.
// One unit of work.
void remove(qint64 id);

} // namespace HolderEditing
