#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Small rules of the list, search and table controls, kept apart from the widgets.
namespace KitRules {

// Search suggestions: the stored keywords are offered only while the field is empty and the
// suggestion flag is set, and never more than six of them.
constexpr int maxOfferedKeywords = 6;
QStringList offeredKeywords(const QStringList &stored, const QString &text, bool suggest);

// The paged list: "more" while fewer rows are loaded than exist; the counter is "n از total"
// then, else the loaded count alone. total none means the loaded count.
struct ListCounter
{
    bool more = false;
    QString text;
};
ListCounter listCounter(qint64 loaded, std::optional<qint64> total);
// The back-to-top button shows strictly past 100 pixels.
inline bool showToTop(double offset) { return offset > 100.0; }

// Draggable table: indices count the lines with the header; the owner is told positions among
// the lines after the header. None when nothing should move.
std::optional<std::pair<int, int>> reorderOnDrop(int dragged, std::optional<int> hovered);

// Alternating row colours by the first position at which the entry occurs: true for odd.
// position is the entry's own index; firstIndex where the same entry first appears.
inline bool oddRow(int firstIndex) { return firstIndex % 2 == 1; }

// Number picker steps and typing.
struct NumberRange
{
    int min = 0;
    int max = 0;
    int step = 1;

    std::optional<int> increased(int value) const
    {
        if (value >= max)
            return std::nullopt;
        return value + step;
    }
    std::optional<int> decreased(int value) const
    {
        if (min >= value)
            return std::nullopt;
        return value - step;
    }
    // A typed text: its number when at most max (no lower bound while typing), else max and
    // the field's text must become max.
    struct Typed
    {
        int value = 0;
        bool replaceText = false;
    };
    Typed typed(const QString &text) const;
};

QString twoDigits(int value, bool always2Digit);

} // namespace KitRules
