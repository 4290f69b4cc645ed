#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The program's inline markup: "<name>" … "<//name>" around parts of a text.
namespace Markup {

// One styled piece of a marked-up text: its text with the tags removed, and the opening tags
// that enclose it, outermost first (empty for a piece outside every tag).
struct Struct
{
    QString text;
    QStringList tags;
    bool operator==(const Struct &o) const { return text == o.text && tags == o.tags; }
};

bool haveTag(const QString &text);
QString getFirstTag(const QString &text);
QString getEndTag(const QString &tag);
QString removeTag(const QString &text, const QString &tag);
// The pieces of a text; an empty text gives none. Tag pairs nested more than 32 deep are
// shown as text within the deepest piece; the time taken is linear in the text's length.
QList<Struct> split_text(const QString &text);

// A piece's style: the base values overridden by each of its tags in order.
struct Style
{
    double size = 15;
    int weight = 300;
    QColor color;
};
Style styleFor(const Style &base, const QStringList &tags);

// Base size of a text: the given size (15 when none) times the font-size step's factor.
double fontSizeFactor(int step);
double effectiveSize(std::optional<double> size, int step);

// The text with every program tag removed (for places that cannot show styles).
QString stripTags(const QString &text);

} // namespace Markup
