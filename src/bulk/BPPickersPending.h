#pragma once

#include "core/grid/BPPickers.h"

#include <QSet>
#include <QString>

// The person groups made inside the person grid and not yet stored (BPPickers::pending): how
// they get their ids, and how the save stores those its rows use, inside its unit of work; the
// others stay pending for a later save.
namespace BPPickers {

// The id of the pending group with exactly this (trimmed) name, else a newly reserved one (up
// to 12 draws of a free `person_group_id`); 0 for a blank name or when no id could be drawn.
qint64 reserve(const QString &name);
// The first live group whose trimmed name equals the trimmed name, else the pending one; 0.
qint64 idByName(const QString &name);

// Inside the save's unit: writes every pending group whose id is in used (type 3, as a user
// write); a failure throws, so that the save rolls back. Answers how many were written.
int flushPending(const QSet<qint64> &used);
// After the commit: the written groups leave the pending list and the cached group list is read
// again (a failure of that is only logged).
void afterFlush(const QSet<qint64> &used);

} // namespace BPPickers
