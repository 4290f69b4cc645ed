#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The id-list text of the bulk grids: "#12#5#" holds the ids 12 and 5 (a person's groups, an
// advanced product's attributes); the empty text is the empty list.
namespace BPPickers {

// The distinct positive ids in order of first appearance; the outer "#" may be missing, and
// Persian digits read as Latin ones.
QList<qint64> parse(const QString &text);
// "#" + ids joined by "#" + "#", in the order given; the empty text for no ids.
QString build(const QList<qint64> &ids);

// Person groups that an import gave ids to but that are no rows of person_group yet, by id
// (trimmed names, never blank). One map for the process, emptied by the person grid when it
// opens and when it closes; UI thread only.
QMap<qint64, QString> pending();
// The pending group's name, or the empty text.
QString pendingName(qint64 id);
void clearPending();
// Adds saved entries (id text -> name) back: ids above 0 with a name that is not blank;
// entries already pending stay.
void restorePending(const QMap<QString, QString> &entries);
// The one map itself, for the routines that reserve and store pending groups.
QMap<qint64, QString> &_pending();

} // namespace BPPickers
