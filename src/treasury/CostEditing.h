#pragma once

#include "db/Img.h"

#include <QString>

// What the cost editor, the cost view's removal and the cost-group editor write, without their
// widgets. Every save and every removal is one unit of work.
namespace CostEditing {

struct Form
{
    qint64 id = 0; // 0 for a new cost
    QString name;
    qint64 groupId = 0;
    QString amount; // the amount field's text
    QString openedAmount; // what the field showed when the editor opened
    qint64 holder = 0; // the paying holder; 0 none
    QString fromDate; // the optional period
    QString toDate;
    QString dateTime;
    QString info;
};

// A new cost's registration time and default holder, or an existing cost's stored values (its
// amount through Formater::amount, a long one whole).
Form open(qint64 id);
bool isNew(const Form &form);

// The first reason a save refuses the form ("" when none): no name, no amount, half a period,
// a period that ends before it starts.
QString refusal(const Form &form);
// Whether a new cost asks first because its holder holds less than the amount (compared
// exactly).
bool exceedsBalance(const Form &form);

// The unit of work of a save: the cost and its withdrawal (written, moved to another holder or
// removed) with the holders' totals. Returns the cost's id.
qint64 write(const Form &form);
// write, then the picture moves. A database failure is thrown and leaves nothing written.
qint64 save(const Form &form, Img::TakenPicture *picture = nullptr);
// Removes the cost and its live withdrawal, in one unit of work.
void remove(qint64 id);

// --- cost groups --------------------------------------------------------------------------
struct GroupForm
{
    qint64 id = 0; // 0 for a new group
    QString name;
    QString info;
};
GroupForm openGroup(qint64 id);
// The cost rights guard the groups too: add_cost a new one, edit_cost an existing one (at 1 only
// the groups the signed-in user added).
bool groupDenied(qint64 id);
// "" or the message a save refuses the group with.
QString groupRefusal(const GroupForm &form);
qint64 saveGroup(const GroupForm &form);
void removeGroup(qint64 id);

} // namespace CostEditing
