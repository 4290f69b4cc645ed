#pragma once

#include <QList>
#include <QString>

// The writes of the group and tag editors. Each save is one unit of work: a failure leaves
// the stored group or tag as it was, and the error reaches the caller.
namespace CategoryEditing {

struct SubRow
{
    qint64 id = 0; // 0: not stored yet
    QString name;
};

// A stored group (id above 0) gets its name and every stored row's name, also an empty one;
// rows without an id become new sub-groups of it. Returns the group's id.
qint64 saveGroup(qint64 groupId, const QString &name, const QList<SubRow> &rows);
// Returns the tag's id.
qint64 saveTag(qint64 tagId, const QString &name, const QString &emoji);

} // namespace CategoryEditing
