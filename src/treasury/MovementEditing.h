#pragma once

#include "db/Img.h"

#include <QString>

// What the deposit and withdrawal editors write, without their widgets. The two editors are
// mirror images: a movement in its own holder and, when the other holder is chosen, the other
// half of a transfer, linked both ways with the same amount and date. Every save is one unit
// of work.
namespace MovementEditing {

enum class Side { Deposit, Withdrawal };

struct Form
{
    Side side = Side::Deposit;
    qint64 id = 0; // the movement's business id; 0 for a new one
    qint64 holder = 0; // its own holder, fixed
    qint64 other = 0; // the transfer's other holder (a deposit's source, a withdrawal's target); 0 none
    QString amount; // the amount field's text
    QString openedAmount; // what the field showed when the editor opened
    QString dateTime;
    QString info;
};

// The movement's own table and the other half's.
const QString &table(Side side);
const QString &pairTable(Side side);

// The values an editor opened with these arguments shows: a new movement's holder and the
// current time, an existing one's stored values (its amount through Formater::amount, a long one
// whole).
Form open(Side side, qint64 id, qint64 holder);
bool isNew(const Form &form);

// Whether the movement may be half of a transfer. A cost's withdrawal may not: the cost's own
// edits move the withdrawal alone, which would leave its other half behind.
bool canTransfer(const Form &form);

// The message a save refuses the form with ("" when none): an amount that is not above 0, or a
// transfer target on a movement that cannot have one.
QString refusal(const Form &form);

// The unit of work of a save: the movement, the other half of a transfer, their links and the
// holders' totals. Returns the movement's id.
qint64 write(const Form &form);
// write, then the picture moves. A database failure is thrown and leaves nothing written.
qint64 save(const Form &form, Img::TakenPicture *picture = nullptr);

// What made a live movement, by its link columns (0 where it names nothing); all 0 for a
// removed one.
struct Links
{
    qint64 payment = 0;
    qint64 cheque = 0;
    qint64 pair = 0; // the other half of a transfer
    qint64 cost = 0; // withdrawals only
};
Links liveLinks(Side side, qint64 id);

} // namespace MovementEditing
