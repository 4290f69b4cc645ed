/*
 * Turns the options into a list of short keys and plain values and back. encode and decode share
 * nothing but the key texts, so a key must be changed in both. decode reads through small helpers
 * that put the field's default in place of a missing value.
 */
#include "tools/SumOptions.h"

QVariant SumMaps::value(const SumMap &map, const QString &key)
{
    // A linear scan; with a duplicate key the first pair wins.
    for (const auto &[k, v] : map)
        if (k == key)
            return v;
    return {};
}

namespace {

QVariant sumNone() { return {}; }

bool readSumFlag(const SumMap &map, const char *key, bool fallback)
{
    const QVariant v = SumMaps::value(map, QLatin1String(key));
    return v.isValid() && !v.isNull() ? v.toBool() : fallback;
}

int readSumInt(const SumMap &map, const char *key, int fallback)
{
    const QVariant v = SumMaps::value(map, QLatin1String(key));
    // ok stays false for a missing or none value and for one that is no number, so these give the
    // fallback while a real 0 is kept.
    bool ok = false;
    const int n = v.isValid() && !v.isNull() ? v.toInt(&ok) : 0;
    return ok ? n : fallback;
}

} // namespace

SumMap SumOptions::encode() const
{
    return {
        {QStringLiteral("sm"), int(slashMode)},
        {QStringLiteral("st"), thousands},
        {QStringLiteral("ae"), expressions},
        {QStringLiteral("ap"), percent},
        {QStringLiteral("ts"), trailingSign},
        {QStringLiteral("pn"), parenNegative},
        {QStringLiteral("ad"), autoDecimals},
        {QStringLiteral("ds"), divisionScale},
        {QStringLiteral("rs"), roundScale ? QVariant(*roundScale) : sumNone()},
        {QStringLiteral("ce"), collectEntries},
        {QStringLiteral("me"), maxEntries},
        {QStringLiteral("mi"), maxInvalid},
    };
}

SumOptions SumOptions::decode(const SumMap &map)
{
    const SumOptions d;
    SumOptions o;
    const int mode = readSumInt(map, "sm", int(d.slashMode));
    // The index is checked before the cast: 2 is divide, while 3 or -1 gives the default mode.
    o.slashMode = mode >= 0 && mode <= int(SlashMode::divide) ? SlashMode(mode) : d.slashMode;
    o.thousands = readSumFlag(map, "st", d.thousands);
    o.expressions = readSumFlag(map, "ae", d.expressions);
    o.percent = readSumFlag(map, "ap", d.percent);
    o.trailingSign = readSumFlag(map, "ts", d.trailingSign);
    o.parenNegative = readSumFlag(map, "pn", d.parenNegative);
    o.autoDecimals = readSumInt(map, "ad", d.autoDecimals);
    o.divisionScale = readSumInt(map, "ds", d.divisionScale);
    const QVariant rs = SumMaps::value(map, QStringLiteral("rs"));
    bool ok = false;
    const int r = rs.isValid() && !rs.isNull() ? rs.toInt(&ok) : 0;
    // Without a readable number roundScale stays none, which differs from 0, a sum rounded to a
    // whole number.
    if (ok)
        o.roundScale = r;
    o.collectEntries = readSumFlag(map, "ce", d.collectEntries);
    o.maxEntries = readSumInt(map, "me", d.maxEntries);
    o.maxInvalid = readSumInt(map, "mi", d.maxInvalid);
    return o;
}
