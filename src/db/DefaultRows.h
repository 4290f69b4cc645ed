#pragma once

#include "db/KeyValue.h"

#include <QString>

#include <functional>

// The fixed rows every account starts with (first store, first cash box, first fiscal year…).
namespace DefaultRows {

enum class Outcome { Inserted, Present, Repaired };

// Makes sure exactly one live row of `table` has `idColumn` = id (and the extra conditions).
// None: runs insert. Several (a copy received from another device, an interrupted repair):
// keeps the newest live one, by update time and then by local id, and deletes the other live
// copies, so the user's latest edits of the row survive. Soft-deleted rows are left alone.
// All in one unit of work.
Outcome ensureSingleLiveRow(const QString &table, const QString &idColumn, qint64 id, const KeyValues &extra,
                            const std::function<void()> &insert);

// The "SYSTEM" stamps of a default row, appended to its values.
void addSystemUser(KeyValues &values);

} // namespace DefaultRows
