#include "bulk/BADraft.h"

#include "core/JsonText.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "core/grid/GridDraftCodec.h"
#include "core/grid/GridDraftKeeper.h"

#include <QDebug>
#include <QPointer>

namespace {

QPointer<GridDraftKeeper> g_baDraftKeeper;

bool baDraftFlag(const JsonValue &map, const char *key) { return GridDraftCodec::integer(map, key) == 1; }

QMap<QString, QString> baDraftTextMap(const JsonValue *v)
{
    QMap<QString, QString> out;
    for (const auto &[k, value] : GridDraftCodec::pairs(v))
        out.insert(k, value);
    return out;
}

} // namespace

JsonValue BADraftRow::toMap() const
{
    JsonValue::Members m;
    m.append({QStringLiteral("i"), JsonValue(id)});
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
    JsonValue::Members cells;
    for (const auto &[key, text] : values)
        cells.append({key, JsonValue(text)});
    m.append({QStringLiteral("v"), JsonValue::object(cells)});
    return JsonValue::object(m);
}

BADraftRow BADraftRow::fromMap(const JsonValue &map)
{
    BADraftRow r;
    r.id = GridDraftCodec::integer(map, "i");
    r.hasImage = baDraftFlag(map, "p");
    r.isSku = baDraftFlag(map, "s");
    r.advanced = baDraftFlag(map, "a");
    r.parentId = GridDraftCodec::integer(map, "pi");
    if (const JsonValue *vr = map.member(QLatin1String("vr")))
        r.variables = GridDraftCodec::text(*vr);
    r.values = GridDraftCodec::pairs(map.member(QLatin1String("v")));
    return r;
}

JsonValue BADraftData::toMap() const
{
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
        {QStringLiteral("c"), GridDraftCodec::array(c)},
        {QStringLiteral("f"), JsonValue::object(defaults)},
        {QStringLiteral("r"), JsonValue::array(rows)},
    });
}

std::optional<BADraftData> BADraftData::fromMap(const JsonValue &map)
{
    BADraftData data;
    data.v = GridDraftCodec::integer(map, "v", 1);
    data.t = GridDraftCodec::integer(map, "t");
    data.d = GridDraftCodec::integer(map, "d");
    if (!GridDraftCodec::columns(map, &data.c))
        return std::nullopt;
    data.f = baDraftTextMap(map.member(QLatin1String("f")));
    if (const JsonValue *rows = map.member(QLatin1String("r")); rows && rows->kind() == JsonValue::Array)
        for (const JsonValue &row : rows->items())
            if (row.kind() == JsonValue::Object)
                data.r.append(BADraftRow::fromMap(row));
    return data;
}

QString BADraftData::dateForHuman() const { return GridDraftCodec::when(t, d); }

void BADraft::setKeeper(GridDraftKeeper *keeper) { g_baDraftKeeper = keeper; }

GridDraftKeeper *BADraft::keeper() { return GridDraftCodec::keeper(g_baDraftKeeper, prefix()); }

QString BADraft::encode(const BADraftData &data) { return data.toMap().encode(); }

std::optional<BADraftData> BADraft::decode(const QString &stored)
{
    const std::optional<JsonValue> v = GridDraftCodec::parseObject(stored);
    return v ? BADraftData::fromMap(*v) : std::nullopt;
}

bool BADraft::save(const BADraftData &data) { return GridDraftCodec::store(keeper(), encode(data), "BADraft"); }

std::optional<BADraftData> BADraft::load()
{
    return GridDraftCodec::load<BADraftData>(keeper(), "BADraft", &BADraft::decode);
}

void BADraft::remove() { GridDraftCodec::remove(keeper(), "BADraft"); }

QString BADraft::_mapKey() { return QStringLiteral("bulk_add_map_") + Login::getLoginShopCode(); }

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
        out.insert(name, GridDraftCodec::text(value));
    return out;
}

void BADraft::saveMapping(const QMap<QString, QString> &mapping)
{
    JsonValue::Members members;
    members.reserve(mapping.size());
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
        members.append({it.key(), JsonValue(it.value())});
    try {
        if (!MyPreferences::setString(_mapKey(), JsonValue::object(std::move(members)).encode()))
            qDebug().noquote() << QStringLiteral("BADraft.saveMapping : the mapping was not written");
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BADraft.saveMapping : ") + QString::fromUtf8(e.what());
    }
}
