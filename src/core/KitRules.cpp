/*
 * Decides what the list, search, table and number controls show or report, in functions that take
 * plain values and keep no state between calls.
 */
#include "core/KitRules.h"

#include "core/Formater.h"
#include "core/Test.h"

#include <limits>

namespace KitRules {

QStringList offeredKeywords(const QStringList &stored, const QString &text, bool suggest)
{
    if (!suggest || !text.isEmpty())
        return {};
    return stored.mid(0, maxOfferedKeywords);
}

ListCounter listCounter(qint64 loaded, std::optional<qint64> total)
{
    const qint64 t = total.value_or(loaded);
    ListCounter c;
    c.more = loaded < t;
    c.text = c.more ? Formater::formater_int(loaded) + QStringLiteral(" از ") + Formater::formater_int(t)
                    : Formater::formater_int(loaded);
    return c;
}

std::optional<std::pair<int, int>> reorderOnDrop(int dragged, std::optional<int> hovered)
{
    if (!hovered)
        return std::nullopt;
    const int from = dragged - 1;
    const int to = *hovered - 1;
    if (from == to)
        return std::nullopt;
    return std::make_pair(from, to);
}

NumberRange::Typed NumberRange::typed(const QString &text) const
{
    const qint64 n = Test::tInt(text);
    // Compared in 64 bits, so a number too large for int becomes max before any narrowing; one
    // below the int range is raised to its lowest value.
    if (n <= max)
        return {int(qMax<qint64>(n, std::numeric_limits<int>::min())), false};
    return {max, true};
}

QString twoDigits(int value, bool always2Digit)
{
    if (always2Digit && value < 10 && value >= 0)
        return QStringLiteral("0") + QString::number(value);
    return QString::number(value);
}

} // namespace KitRules
