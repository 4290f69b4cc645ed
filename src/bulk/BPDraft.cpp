/*
 * Stores the unsaved person grid as one JSON text and reads it back. save() runs through encode()
 * and toMap() to the keeper, and load() comes back through decode() and fromMap(). encode() and
 * decode() never touch the keeper, so they also serve for snapshots held elsewhere. Reading is
 * lenient about scalar kinds but gives up when the text as a whole has the wrong shape.
 */
#include "bulk/BPDraft.h"

#include "core/JsonText.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/grid/GridDraftKeeper.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>

namespace {

// A QPointer turns null when the keeper is destroyed, so keeper() then falls back to its own one
// instead of using a dead object.
QPointer<GridDraftKeeper> g_bpDraftKeeper;

// Brings a value of whatever kind to text, so a member stored as 5 and one stored as "5" read the
// same.
QString bpDraftText(const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::String:
        return v.toString();
    case JsonValue::Int:
        return QString::number(v.toInt());
    case JsonValue::Double:
        // The number's own text is preferred because it keeps the digits as written. Without it,
        // 17 significant digits are enough to give back the same double.
        return v.numberText().isEmpty() ? QString::number(v.toDouble(), 'g', 17) : v.numberText();
    case JsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Null:
        return QStringLiteral("null");
    default:
        return v.encode();
    }
}

qint64 bpDraftInt(const JsonValue &map, const char *key, qint64 missing = 0)
{
    const JsonValue *v = map.member(QLatin1String(key));
    // The fallback counts only when the key is absent. A member that is there but null goes to
    // tInt as the text "null".
    return v ? Test::tInt(bpDraftText(*v)) : missing;
}

QList<QPair<QString, QString>> bpDraftPairs(const JsonValue *v)
{
    // A list of pairs keeps the members in their stored order, which a map would sort. Anything
    // but an object gives an empty list.
    QList<QPair<QString, QString>> out;
    if (v && v->kind() == JsonValue::Object)
        for (const auto &[k, value] : v->members())
            out.append({k, bpDraftText(value)});
    return out;
}

JsonValue bpDraftObject(const QList<QPair<QString, QString>> &pairs)
{
    JsonValue::Members m;
    for (const auto &[k, text] : pairs)
        m.append({k, JsonValue(text)});
    return JsonValue::object(m);
}

} // namespace

JsonValue BPDraftRow::toMap() const
{
    JsonValue::Members m;
    m.append({QStringLiteral("i"), JsonValue(id)});
    // Written only for a row with a picture; fromMap reads the missing member as 0, which means
    // none.
    if (hasImage)
        m.append({QStringLiteral("p"), JsonValue(1)});
    m.append({QStringLiteral("v"), bpDraftObject(values)});
    return JsonValue::object(m);
}

BPDraftRow BPDraftRow::fromMap(const JsonValue &map)
{
    BPDraftRow r;
    r.id = bpDraftInt(map, "i");
    r.hasImage = bpDraftInt(map, "p") == 1;
    r.values = bpDraftPairs(map.member(QLatin1String("v")));
    return r;
}

JsonValue BPDraftData::toMap() const
{
    QList<JsonValue> cols;
    for (const QString &k : c)
        cols.append(JsonValue(k));
    QList<JsonValue> rows;
    for (const BPDraftRow &row : r)
        rows.append(row.toMap());
    JsonValue::Members m{
        {QStringLiteral("v"), JsonValue(v)},          {QStringLiteral("t"), JsonValue(t)},
        {QStringLiteral("d"), JsonValue(d)},          {QStringLiteral("c"), JsonValue::array(cols)},
        {QStringLiteral("f"), JsonValue::object({})},
    };
    // Can be left out without loss, since fromMap reads a missing "g" as an empty list.
    if (!g.isEmpty())
        m.append({QStringLiteral("g"), bpDraftObject(g)});
    m.append({QStringLiteral("r"), JsonValue::array(rows)});
    return JsonValue::object(m);
}

std::optional<BPDraftData> BPDraftData::fromMap(const JsonValue &map)
{
    BPDraftData data;
    // A text without "v" counts as version 1, not as the 2 that a fresh BPDraftData starts with.
    data.v = bpDraftInt(map, "v", 1);
    data.t = bpDraftInt(map, "t");
    data.d = bpDraftInt(map, "d");
    if (const JsonValue *c = map.member(QLatin1String("c"))) {
        // A "c" of another kind rejects the whole draft, while a missing "c" only leaves the
        // column list empty.
        if (c->kind() != JsonValue::Array)
            return std::nullopt;
        for (const JsonValue &k : c->items())
            data.c.append(bpDraftText(k));
    }
    data.g = bpDraftPairs(map.member(QLatin1String("g")));
    // Damage is tolerated here: an "r" that is no array gives no rows, and an element that is no
    // object is dropped while its neighbours stay.
    if (const JsonValue *rows = map.member(QLatin1String("r")); rows && rows->kind() == JsonValue::Array)
        for (const JsonValue &row : rows->items())
            if (row.kind() == JsonValue::Object)
                data.r.append(BPDraftRow::fromMap(row));
    return data;
}

QString BPDraftData::dateForHuman() const
{
    if (t <= 0)
        return QString();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(t);
    if (!when.isValid())
        return QString();
    // A "d" of 1 means Gregorian and any other value Jalali. Only the day depends on it; the time
    // is local and in 24 hours, as in " - 14:05".
    const QString day = MyDate::dateText(when.date(), d == 1 ? MyDate::gregorian() : MyDate::jalali());
    if (day.isEmpty())
        return QString();
    return day + QStringLiteral(" - ") + when.toString(QStringLiteral("HH:mm"));
}

void BPDraft::setKeeper(GridDraftKeeper *keeper) { g_bpDraftKeeper = keeper; }

GridDraftKeeper *BPDraft::keeper()
{
    if (!g_bpDraftKeeper) {
        // Made once and kept until the program ends. It is not put into g_bpDraftKeeper, so a
        // keeper set later takes over at the next call.
        static GridDraftKeeper *plain = nullptr;
        if (!plain)
            plain = new GridDraftKeeper(prefix());
        return plain;
    }
    return g_bpDraftKeeper;
}

QString BPDraft::encode(const BPDraftData &data) { return data.toMap().encode(); }

std::optional<BPDraftData> BPDraft::decode(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    JsonValue v;
    if (!parseJson(text, v) || v.kind() != JsonValue::Object)
        return std::nullopt;
    return BPDraftData::fromMap(v);
}

bool BPDraft::save(const BPDraftData &data)
{
    const QString text = encode(data);
    if (text.isEmpty()) {
        qDebug() << "BPDraft.save : the draft could not be encoded";
        return false;
    }
    // Counted in UTF-16 units, and exactly kMaxChars still passes. Leaving before the keeper is
    // called is what keeps the earlier draft.
    if (text.size() > kMaxChars)
        return false;
    if (!keeper()->save(text)) {
        qDebug() << "BPDraft.save : the draft was not written";
        return false;
    }
    return true;
}

std::optional<BPDraftData> BPDraft::load()
{
    const QString text = keeper()->load();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    std::optional<BPDraftData> data = decode(text);
    if (!data) {
        qDebug() << "BPDraft.load : the stored draft cannot be read";
        return std::nullopt;
    }
    // There is nothing to restore without rows, so this counts as no draft. The test sits here and
    // not in decode(), because a snapshot of an empty grid is valid.
    if (data->r.isEmpty())
        return std::nullopt;
    return data;
}

void BPDraft::remove()
{
    if (!keeper()->remove())
        qDebug() << "BPDraft.delete : the draft was not removed";
}
