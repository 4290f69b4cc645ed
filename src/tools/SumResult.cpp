/*
 * Computes the average and carries a result through a map of plain values and back. encode splits
 * the tape into four parallel lists; decode joins them again by position and refuses the whole
 * result when a required value or an amount cannot be read. Amounts travel as text, so that they
 * stay exact.
 */
#include "tools/SumResult.h"

const SumResult SumResult::empty{};

namespace {

// None both for an absent amount and for text that does not parse; decode tells the two apart
// where it matters.
std::optional<Decimal> readSumAmount(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return Decimal::fromText(QStringView(v.toString()));
}

QVariant sumAmountOrNone(const std::optional<Decimal> &d) { return d ? QVariant(d->toString()) : QVariant(); }

} // namespace

std::optional<Decimal> SumResult::average() const
{
    if (count == 0)
        return std::nullopt;
    const Decimal q = sum / Decimal::fromInt(count);
    // 10 over 4 ends and stays 2.5; 10 over 3 does not and is cut to 3.3333333333.
    return q.isTerminating() ? q : q.truncated(10);
}

SumMap SumResult::encode() const
{
    QVariantList indexes, raws, values, runnings, inv;
    for (const SumEntry &e : entries) {
        indexes << e.index;
        raws << e.raw;
        values << e.value.toString();
        runnings << e.running.toString();
    }
    for (const QString &t : invalid)
        inv << t;
    return {
        {QStringLiteral("sum"), sum.toString()},
        {QStringLiteral("c"), count},
        {QStringLiteral("ic"), invalidCount},
        {QStringLiteral("min"), sumAmountOrNone(min)},
        {QStringLiteral("max"), sumAmountOrNone(max)},
        {QStringLiteral("tr"), truncated},
        {QStringLiteral("ch"), chars},
        {QStringLiteral("eI"), indexes},
        {QStringLiteral("eR"), raws},
        {QStringLiteral("eV"), values},
        {QStringLiteral("eT"), runnings},
        {QStringLiteral("inv"), inv},
    };
}

std::optional<SumResult> SumResult::decode(const SumMap &map)
{
    using SumMaps::value;
    const QVariant c = value(map, QStringLiteral("c")), ic = value(map, QStringLiteral("ic"));
    const auto sum = readSumAmount(value(map, QStringLiteral("sum")));
    // These three are required. A missing "tr" or "ch" reads as false or 0, and a wholly missing
    // tape as no entries.
    if (!sum || !c.isValid() || c.isNull() || !ic.isValid() || ic.isNull())
        return std::nullopt;
    SumResult r;
    r.sum = *sum;
    r.count = c.toInt();
    r.invalidCount = ic.toInt();
    const QVariant min = value(map, QStringLiteral("min")), max = value(map, QStringLiteral("max"));
    r.min = readSumAmount(min);
    r.max = readSumAmount(max);
    // An absent min or max is normal for a result without numbers, but one that is present and
    // unreadable rejects the result.
    if ((min.isValid() && !min.isNull() && !r.min) || (max.isValid() && !max.isNull() && !r.max))
        return std::nullopt;
    r.truncated = value(map, QStringLiteral("tr")).toBool();
    r.chars = value(map, QStringLiteral("ch")).toInt();
    const QVariantList indexes = value(map, QStringLiteral("eI")).toList();
    const QVariantList raws = value(map, QStringLiteral("eR")).toList();
    const QVariantList values = value(map, QStringLiteral("eV")).toList();
    const QVariantList runnings = value(map, QStringLiteral("eT")).toList();
    // "eI" sets the number of entries. The other lists may be longer, their extra items being
    // ignored, but not shorter, since at(i) must stay in range.
    if (raws.size() < indexes.size() || values.size() < indexes.size() || runnings.size() < indexes.size())
        return std::nullopt;
    r.entries.reserve(indexes.size());
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const auto v = readSumAmount(values.at(i)), t = readSumAmount(runnings.at(i));
        if (!v || !t)
            return std::nullopt;
        r.entries.append(SumEntry{indexes.at(i).toInt(), raws.at(i).toString(), *v, *t});
    }
    for (const QVariant &t : value(map, QStringLiteral("inv")).toList())
        r.invalid << t.toString();
    return r;
}
