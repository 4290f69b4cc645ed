#pragma once

#include "pdf/MyPaper.h"

#include <QList>
#include <QString>

#include <optional>

// The saved paper and label profiles: one `setting` row each, keyed "paper_preset_" and a
// drawn number, whose value is MyPaper::encode of a list holding that one profile. Screens and
// preferences name a profile by its row's `setting_id`.
namespace PaperPresets {

inline const QString keyPrefix = QStringLiteral("paper_preset_");

// Which rows a read looks at: the live ones only, or removed ones too.
enum class Rows { Live, Any };

struct Row
{
    qint64 settingId = 0;
    QString key;
    QString value;
};

// A key for a new profile: the prefix and the decimal digits of a fresh `setting_id`.
QString newKey();
// Writes the profile under the key (a new row, or the row of that key replaced), as the user:
// stamped, to be sent, starting a synchronisation run. A database error reaches the caller.
void store(const QString &key, const MyPaper &paper);
// The row of that `setting_id`; nothing when there is none (or, with Live, it is removed).
std::optional<Row> row(qint64 settingId, Rows which);
// The first profile of that row, with `id` set to the `setting_id`; nothing when there is no
// such row or its value holds no readable profile.
std::optional<MyPaper> read(qint64 settingId, Rows which);
// Every live profile row, in storage order. The key must hold the prefix itself: LIKE would
// take its underscores for any character.
QList<Row> liveRows();
// Removes every live profile as the user's removal of a row is made (stamped, to be sent), all
// in one unit of work that starts one synchronisation run; a database error leaves every row as
// it was and reaches the caller. Gives how many rows it removed.
int removeAll();

} // namespace PaperPresets
