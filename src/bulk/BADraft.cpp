/*
 * Turns the bulk entry's grid into JSON text and back, and keeps that text through a draft keeper.
 * save goes from BADraftData::toMap over encode to the keeper; load runs the same way back through
 * decode and fromMap, and answers with nothing when the text is blank, unreadable or has no rows.
 * Reading is lenient: cell values of other JSON kinds are taken as text, and missing members get
 * defaults. The import's column mapping takes a separate path straight to the preferences, under a
 * key with the shop code.
 */
#include "bulk/BADraft.h"

#include "core/JsonText.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "core/grid/GridDraftKeeper.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>

namespace {

// Not owned here. The QPointer turns null when the keeper is destroyed elsewhere, and keeper()
// then falls back to the plain one.
QPointer<GridDraftKeeper> g_baDraftKeeper;

// Any value as text: numbers as written, flags as 1 / 0.
QString baDraftText(const JsonValue &v)
{
    switch (v.kind()) {
    case JsonValue::String:
        return v.toString();
    case JsonValue::Int:
        return QString::number(v.toInt());
    case JsonValue::Double:
        // The number's source text is preferred; without it, 17 significant digits are enough to
        // get the same double back.
        return v.numberText().isEmpty() ? QString::number(v.toDouble(), 'g', 17) : v.numberText();
    case JsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Null:
        return QStringLiteral("null");
    default:
        return v.encode();
    }
}

// missing applies only to an absent member; one that is there goes through Test::tInt as text, so
// 5 and "5" read alike.
qint64 baDraftInt(const JsonValue &map, const char *key, qint64 missing = 0)
{
    const JsonValue *v = map.member(QLatin1String(key));
    return v ? Test::tInt(baDraftText(*v)) : missing;
}

bool baDraftFlag(const JsonValue &map, const char *key) { return baDraftInt(map, key) == 1; }

// A null pointer or a value that is no object gives an empty map, so callers can pass the result
// of member() unchecked.
QMap<QString, QString> baDraftTextMap(const JsonValue *v)
{
    QMap<QString, QString> out;
    if (v && v->kind() == JsonValue::Object)
        for (const auto &[k, value] : v->members())
            out.insert(k, baDraftText(value));
    return out;
}

} // namespace

JsonValue BADraftRow::toMap() const
{
    JsonValue::Members m;
    m.append({QStringLiteral("i"), JsonValue(id)});
    // Flags and parent are written only when set; fromMap reads an absent one as false or 0.
    if (hasImage)
        m.append({QStringLiteral("p"), JsonValue(1)});
    if (isSku)
        m.append({QStringLiteral("s"), JsonValue(1)});
    if (advanced)
        m.append({QStringLiteral("a"), JsonValue(1)});
    if (parentId > 0)
        m.append({QStringLiteral("pi"), JsonValue(parentId)});
    if (!variables.isEmpty())
        m.append({QStringLiteral("vr"), JsonValue(variables)});
    // Appended in list order, which is the column order; going through a QMap would sort the cells
    // by key.
    JsonValue::Members cells;
    for (const auto &[key, text] : values)
        cells.append({key, JsonValue(text)});
    m.append({QStringLiteral("v"), JsonValue::object(cells)});
    return JsonValue::object(m);
}

BADraftRow BADraftRow::fromMap(const JsonValue &map)
{
    BADraftRow r;
    r.id = baDraftInt(map, "i");
    r.hasImage = baDraftFlag(map, "p");
    r.isSku = baDraftFlag(map, "s");
    r.advanced = baDraftFlag(map, "a");
    r.parentId = baDraftInt(map, "pi");
    if (const JsonValue *vr = map.member(QLatin1String("vr")))
        r.variables = baDraftText(*vr);
    if (const JsonValue *v = map.member(QLatin1String("v")); v && v->kind() == JsonValue::Object)
        for (const auto &[k, value] : v->members())
            r.values.append({k, baDraftText(value)});
    return r;
}

JsonValue BADraftData::toMap() const
{
    QList<JsonValue> cols;
    for (const QString &k : c)
        cols.append(JsonValue(k));
    JsonValue::Members defaults;
    for (auto it = f.cbegin(); it != f.cend(); ++it)
        defaults.append({it.key(), JsonValue(it.value())});
    QList<JsonValue> rows;
    for (const BADraftRow &row : r)
        rows.append(row.toMap());
    return JsonValue::object({
        {QStringLiteral("v"), JsonValue(v)},
        {QStringLiteral("t"), JsonValue(t)},
        {QStringLiteral("d"), JsonValue(d)},
        {QStringLiteral("c"), JsonValue::array(cols)},
        {QStringLiteral("f"), JsonValue::object(defaults)},
        {QStringLiteral("r"), JsonValue::array(rows)},
    });
}

std::optional<BADraftData> BADraftData::fromMap(const JsonValue &map)
{
    BADraftData data;
    // A missing "v" reads as 1, the struct's own default.
    data.v = baDraftInt(map, "v", 1);
    data.t = baDraftInt(map, "t");
    data.d = baDraftInt(map, "d");
    if (const JsonValue *c = map.member(QLatin1String("c"))) {
        if (c->kind() != JsonValue::Array)
            return std::nullopt;
        for (const JsonValue &k : c->items())
            data.c.append(baDraftText(k));
    }
    // Wrong kinds are taken more mildly from here on: an "f" that is no object gives no defaults,
    // and rows that are no objects are skipped one by one.
    data.f = baDraftTextMap(map.member(QLatin1String("f")));
    if (const JsonValue *rows = map.member(QLatin1String("r")); rows && rows->kind() == JsonValue::Array)
        for (const JsonValue &row : rows->items())
            if (row.kind() == JsonValue::Object)
                data.r.append(BADraftRow::fromMap(row));
    return data;
}

// Gives the day in the calendar chosen by d, then " - " and the local hour and minute; empty when
// t is not positive or gives no valid date.
QString BADraftData::dateForHuman() const
{
    if (t <= 0)
        return QString();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(t);
    if (!when.isValid())
        return QString();
    const QString day = MyDate::dateText(when.date(), d == 1 ? MyDate::gregorian() : MyDate::jalali());
    if (day.isEmpty())
        return QString();
    return day + QStringLiteral(" - ") + when.toString(QStringLiteral("HH:mm"));
}

void BADraft::setKeeper(GridDraftKeeper *keeper) { g_baDraftKeeper = keeper; }

GridDraftKeeper *BADraft::keeper()
{
    if (!g_baDraftKeeper) {
        // Made on first use and kept for the rest of the run, so repeated calls share one keeper.
        static GridDraftKeeper *plain = nullptr;
        if (!plain)
            plain = new GridDraftKeeper(prefix());
        return plain;
    }
    return g_baDraftKeeper;
}

QString BADraft::encode(const BADraftData &data) { return data.toMap().encode(); }

std::optional<BADraftData> BADraft::decode(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    JsonValue v;
    if (!parseJson(text, v) || v.kind() != JsonValue::Object)
        return std::nullopt;
    return BADraftData::fromMap(v);
}

bool BADraft::save(const BADraftData &data)
{
    const QString text = encode(data);
    if (text.isEmpty()) {
        qDebug() << "BADraft.save : the draft could not be encoded";
        return false;
    }
    // size() counts UTF-16 units, not bytes; exactly kMaxChars still passes.
    if (text.size() > kMaxChars)
        return false;
    if (!keeper()->save(text)) {
        qDebug() << "BADraft.save : the draft was not written";
        return false;
    }
    return true;
}

std::optional<BADraftData> BADraft::load()
{
    const QString text = keeper()->load();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    std::optional<BADraftData> data = decode(text);
    if (!data) {
        qDebug() << "BADraft.load : the stored draft cannot be read";
        return std::nullopt;
    }
    if (data->r.isEmpty())
        return std::nullopt;
    return data;
}

void BADraft::remove()
{
    if (!keeper()->remove())
        qDebug() << "BADraft.delete : the draft was not removed";
}

// Built on every call, so the mapping follows the shop that is logged in at that moment.
QString BADraft::_mapKey() { return QStringLiteral("bulk_add_map_") + Login::getLoginShopCode(); }

// Blank, unparsable and non-object texts all end in the empty map; the caller cannot tell them
// from a mapping never saved.
QMap<QString, QString> BADraft::loadMapping()
{
    const QString text = MyPreferences::getString(_mapKey());
    QMap<QString, QString> out;
    if (text.trimmed().isEmpty())
        return out;
    JsonValue v;
    if (!parseJson(text, v) || v.kind() != JsonValue::Object)
        return out;
    for (const auto &[name, value] : v.members())
        out.insert(name, baDraftText(value));
    return out;
}

void BADraft::saveMapping(const QMap<QString, QString> &mapping)
{
    JsonValue::Members members;
    members.reserve(mapping.size());
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
        members.append({it.key(), JsonValue(it.value())});
    // A failed write is only logged, and a std::exception thrown while encoding or writing ends
    // here; the caller gets no answer.
    try {
        if (!MyPreferences::setString(_mapKey(), JsonValue::object(std::move(members)).encode()))
            qDebug().noquote() << QStringLiteral("BADraft.saveMapping : the mapping was not written");
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BADraft.saveMapping : ") + QString::fromUtf8(e.what());
    }
}
