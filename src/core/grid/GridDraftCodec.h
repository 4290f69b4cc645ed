#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class GridDraftKeeper;
class JsonValue;

// What the bulk grids' draft formats share: reading members tolerantly, the time line of the
// draft question, and storing, loading and removing the draft text through a keeper, with the
// grid's name in the debug log.
namespace GridDraftCodec {

// Any value as text: numbers as written, true / false, "null".
QString text(const JsonValue &v);
qint64 integer(const JsonValue &map, const char *key, qint64 missing = 0);
// An object's members as texts, in their order; nothing when it is no object.
QList<QPair<QString, QString>> pairs(const JsonValue *v);
JsonValue object(const QList<QPair<QString, QString>> &pairs);
JsonValue array(const QStringList &texts);
// The list under "c": false when it is there but no list.
bool columns(const JsonValue &map, QStringList *out);
// "2024/03/05 - 09:07" (gregorian 1, else Jalali); empty for a time not given.
QString when(qint64 msecs, qint64 calendar);

// The keeper set for a grid, else a plain one of the preferences under the prefix.
GridDraftKeeper *keeper(const QPointer<GridDraftKeeper> &set, const QString &prefix);
// None for a blank text or one that is no JSON object.
std::optional<JsonValue> parseObject(const QString &text);
// False when the text is empty (not encodable), over the keeper's bound or not written.
bool store(GridDraftKeeper *keeper, const QString &text, const char *who);
void remove(GridDraftKeeper *keeper, const char *who);

// The stored draft, decoded; none when nothing readable is stored or it has no row.
template <class Data, class Decode>
std::optional<Data> load(GridDraftKeeper *keeper, const char *who, Decode decode);

QString loadText(GridDraftKeeper *keeper);
void logUnreadable(const char *who);

template <class Data, class Decode>
std::optional<Data> load(GridDraftKeeper *keeper, const char *who, Decode decode)
{
    const QString stored = loadText(keeper);
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    std::optional<Data> data = decode(stored);
    if (!data) {
        logUnreadable(who);
        return std::nullopt;
    }
    if (data->r.isEmpty())
        return std::nullopt;
    return data;
}

} // namespace GridDraftCodec
