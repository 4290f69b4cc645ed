/*
 * Turns parts of a grid draft into JSON values and back, and passes the finished text to a
 * GridDraftKeeper. Reading is lenient about the type of single values, since they go through text,
 * but a draft that is not a JSON object is refused. Failures come back as an empty result or
 * false, some with a debug line that starts with the caller's name.
 */
#include "core/grid/GridDraftCodec.h"

#include "core/JsonText.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/grid/GridDraftKeeper.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>

namespace GridDraftCodec {

QString text(const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::String:
        return v.toString();
    case JsonValue::Int:
        return QString::number(v.toInt());
    case JsonValue::Double:
        // The number's own spelling is kept when there is one; otherwise 17 significant digits are
        // enough to read the same double back, so 0.1 gives "0.10000000000000001".
        return v.numberText().isEmpty() ? QString::number(v.toDouble(), 'g', 17) : v.numberText();
    case JsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Null:
        return QStringLiteral("null");
    default:
        return v.encode();
    }
}

// The fallback is given only when the key is absent; a value that is there, even null, goes
// through text and Test::tInt.
qint64 integer(const JsonValue &map, const char *key, qint64 missing)
{
    const JsonValue *v = map.member(QLatin1String(key));
    return v ? Test::tInt(text(*v)) : missing;
}

QList<QPair<QString, QString>> pairs(const JsonValue *v)
{
    QList<QPair<QString, QString>> out;
    if (v && v->kind() == JsonValue::Object)
        for (const auto &[k, value] : v->members())
            out.append({k, text(value)});
    return out;
}

JsonValue object(const QList<QPair<QString, QString>> &pairs)
{
    JsonValue::Members m;
    for (const auto &[k, value] : pairs)
        m.append({k, JsonValue(value)});
    return JsonValue::object(m);
}

JsonValue array(const QStringList &texts)
{
    QList<JsonValue> items;
    for (const QString &t : texts)
        items.append(JsonValue(t));
    return JsonValue::array(items);
}

// A map without "c" is accepted and leaves the list as it was, while a "c" that is not an array
// fails. Keys are appended, so what the list already holds stays in front.
bool columns(const JsonValue &map, QStringList *out)
{
    const JsonValue *c = map.member(QLatin1String("c"));
    if (!c)
        return true;
    if (c->kind() != JsonValue::Array)
        return false;
    for (const JsonValue &k : c->items())
        out->append(text(k));
    return true;
}

QString when(qint64 msecs, qint64 calendar)
{
    if (msecs <= 0)
        return QString();
    // Read as local time, so the day and the hour follow the machine's time zone.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs);
    if (!at.isValid())
        return QString();
    const QString day = MyDate::dateText(at.date(), calendar == 1 ? MyDate::gregorian() : MyDate::jalali());
    if (day.isEmpty())
        return QString();
    return day + QStringLiteral(" - ") + at.toString(QStringLiteral("HH:mm"));
}

GridDraftKeeper *keeper(const QPointer<GridDraftKeeper> &set, const QString &prefix)
{
    // A QPointer turns null when its keeper is destroyed, and the plain one then takes over.
    if (set)
        return set;
    // One plain keeper per grid for the process's lifetime (never taken down, as the preferences
    // it writes to outlive every screen).
    static auto *plain = new QHash<QString, GridDraftKeeper *>;
    // A reference to the map's own slot, null for a new prefix, so the keeper made below is found
    // by the next call.
    GridDraftKeeper *&k = (*plain)[prefix];
    if (!k)
        k = new GridDraftKeeper(prefix);
    return k;
}

std::optional<JsonValue> parseObject(const QString &stored)
{
    // Blank and unreadable text give the same empty result, so a caller that must tell them apart
    // has to look at the text itself.
    if (stored.trimmed().isEmpty())
        return std::nullopt;
    JsonValue v;
    if (!parseJson(stored, v) || v.kind() != JsonValue::Object)
        return std::nullopt;
    return v;
}

bool store(GridDraftKeeper *keeper, const QString &stored, const char *who)
{
    if (stored.isEmpty()) {
        qDebug().noquote() << QString::fromLatin1(who) + QStringLiteral(".save : the draft could not be encoded");
        return false;
    }
    // A draft that is too long is refused without a log line and before the keeper is asked;
    // exactly kMaxChars still passes.
    if (stored.size() > GridDraftKeeper::kMaxChars)
        return false;
    if (!keeper->save(stored)) {
        qDebug().noquote() << QString::fromLatin1(who) + QStringLiteral(".save : the draft was not written");
        return false;
    }
    return true;
}

void remove(GridDraftKeeper *keeper, const char *who)
{
    if (!keeper->remove())
        qDebug().noquote() << QString::fromLatin1(who) + QStringLiteral(".delete : the draft was not removed");
}

QString loadText(GridDraftKeeper *keeper) { return keeper->load(); }

void logUnreadable(const char *who)
{
    qDebug().noquote() << QString::fromLatin1(who) + QStringLiteral(".load : the stored draft cannot be read");
}

} // namespace GridDraftCodec
