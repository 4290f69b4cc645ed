#include "bulk/BPDraft.h"

#include "core/JsonText.h"
#include "core/Test.h"
#include "core/grid/GridDraftCodec.h"
#include "core/grid/GridDraftKeeper.h"

#include <QDebug>
#include <QPointer>

namespace {

QPointer<GridDraftKeeper> g_bpDraftKeeper;

} // namespace

JsonValue BPDraftRow::toMap() const
{
    JsonValue::Members m;
    m.append({QStringLiteral("i"), JsonValue(id)});
    if (hasImage)
        m.append({QStringLiteral("p"), JsonValue(1)});
    m.append({QStringLiteral("v"), GridDraftCodec::object(values)});
    return JsonValue::object(m);
}

BPDraftRow BPDraftRow::fromMap(const JsonValue &map)
{
    BPDraftRow r;
    r.id = GridDraftCodec::integer(map, "i");
    r.hasImage = GridDraftCodec::integer(map, "p") == 1;
    r.values = GridDraftCodec::pairs(map.member(QLatin1String("v")));
    return r;
}

JsonValue BPDraftData::toMap() const
{
    QList<JsonValue> rows;
    for (const BPDraftRow &row : r)
        rows.append(row.toMap());
    JsonValue::Members m{
        {QStringLiteral("v"), JsonValue(v)},          {QStringLiteral("t"), JsonValue(t)},
        {QStringLiteral("d"), JsonValue(d)},          {QStringLiteral("c"), GridDraftCodec::array(c)},
        {QStringLiteral("f"), JsonValue::object({})},
    };
    if (!g.isEmpty())
        m.append({QStringLiteral("g"), GridDraftCodec::object(g)});
    m.append({QStringLiteral("r"), JsonValue::array(rows)});
    return JsonValue::object(m);
}

std::optional<BPDraftData> BPDraftData::fromMap(const JsonValue &map)
{
    BPDraftData data;
    data.v = GridDraftCodec::integer(map, "v", 1);
    data.t = GridDraftCodec::integer(map, "t");
    data.d = GridDraftCodec::integer(map, "d");
    if (!GridDraftCodec::columns(map, &data.c))
        return std::nullopt;
    data.g = GridDraftCodec::pairs(map.member(QLatin1String("g")));
    if (const JsonValue *rows = map.member(QLatin1String("r")); rows && rows->kind() == JsonValue::Array)
        for (const JsonValue &row : rows->items())
            if (row.kind() == JsonValue::Object)
                data.r.append(BPDraftRow::fromMap(row));
    return data;
}

QString BPDraftData::dateForHuman() const { return GridDraftCodec::when(t, d); }

void BPDraft::setKeeper(GridDraftKeeper *keeper) { g_bpDraftKeeper = keeper; }

GridDraftKeeper *BPDraft::keeper() { return GridDraftCodec::keeper(g_bpDraftKeeper, prefix()); }

QString BPDraft::encode(const BPDraftData &data) { return data.toMap().encode(); }

std::optional<BPDraftData> BPDraft::decode(const QString &stored)
{
    const std::optional<JsonValue> v = GridDraftCodec::parseObject(stored);
    return v ? BPDraftData::fromMap(*v) : std::nullopt;
}

bool BPDraft::save(const BPDraftData &data) { return GridDraftCodec::store(keeper(), encode(data), "BPDraft"); }

std::optional<BPDraftData> BPDraft::load()
{
    return GridDraftCodec::load<BPDraftData>(keeper(), "BPDraft", &BPDraft::decode);
}

void BPDraft::remove() { GridDraftCodec::remove(keeper(), "BPDraft"); }
