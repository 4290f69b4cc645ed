#include "core/Markup.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"

namespace Markup {

namespace {
const QStringList &knownTags()
{
    static const QStringList tags = {QStringLiteral("<bold>"), QStringLiteral("<red>"),   QStringLiteral("<small>"),
                                     QStringLiteral("<gold>"), QStringLiteral("<green>"), QStringLiteral("<blue>"),
                                     QStringLiteral("<larg>")};
    return tags;
}

// Tag pairs nested deeper than this are shown as text inside the deepest piece.
constexpr int kMaxDepth = 32;
// A "tag" longer than this (up to its ">") is shown as text, like a tag without an end.
constexpr qsizetype kMaxTagLength = 256;

// One text being split and how far: the whole text, or the inside of a tag pair.
struct Frame
{
    QString text;
    qsizetype at = 0;
    QStringList tags;
};

// One pass over each text with an explicit stack of the tag pairs open around it. Every
// position of a text is looked at a bounded number of times at each nesting level, and the
// levels are bounded, so the time is linear in the length of the text.
void splitInto(QList<Struct> &out, const QString &text)
{
    QList<Frame> stack;
    stack.append(Frame{text, 0, {}});
    while (!stack.isEmpty()) {
        Frame &f = stack.last();
        const QString &s = f.text;
        if (f.at >= s.size()) {
            stack.removeLast();
            continue;
        }
        if (s.at(f.at) != QLatin1Char('<')) {
            const qsizetype next = s.indexOf(QLatin1Char('<'), f.at);
            const qsizetype k = next < 0 ? s.size() : next;
            out.append(Struct{s.mid(f.at, k - f.at), f.tags});
            f.at = k;
            continue;
        }
        const qsizetype close = s.indexOf(QLatin1Char('>'), f.at);
        const QString first = close < 0 ? QString() : s.mid(f.at, close + 1 - f.at);
        const QString end = getEndTag(first);
        const qsizetype found = first.size() > kMaxTagLength ? -1 : s.indexOf(end, f.at);
        if (found < 0) {
            out.append(Struct{s.mid(f.at), f.tags});
            f.at = s.size();
            continue;
        }
        const qsizetype k = found + end.size();
        const QString inner = removeTag(s.mid(f.at, k - f.at), first);
        QStringList innerTags = f.tags;
        innerTags.append(first);
        f.at = k; // `f` is not used after the stack grows
        if (innerTags.size() < kMaxDepth && haveTag(inner)) {
            // A text split to its end is not kept while its inside is split: a pair nested in
            // a pair that spans the whole text keeps one copy of it, not one per level.
            if (f.at >= s.size())
                stack.removeLast();
            stack.append(Frame{inner, 0, innerTags});
        } else
            out.append(Struct{inner, innerTags});
    }
}
} // namespace

bool haveTag(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QString &t : knownTags())
        if (text.contains(t))
            return true;
    return false;
}

QString getFirstTag(const QString &text)
{
    const qsizetype i = text.indexOf(QLatin1Char('>'));
    return i < 0 ? QString() : text.left(i + 1);
}

QString getEndTag(const QString &tag)
{
    QString name = tag;
    name.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return QStringLiteral("<//") + name + QLatin1Char('>');
}

QString removeTag(const QString &text, const QString &tag)
{
    QString r = text;
    if (!tag.isEmpty())
        r.remove(tag);
    r.remove(getEndTag(tag));
    return r;
}

QList<Struct> split_text(const QString &text)
{
    QList<Struct> out;
    splitInto(out, text);
    return out;
}

Style styleFor(const Style &base, const QStringList &tags)
{
    Style s = base;
    for (const QString &tag : tags) {
        if (tag == QLatin1String("<red>"))
            s.color = MyColors::red();
        else if (tag == QLatin1String("<small>"))
            s.size = base.size * 2.0 / 3.0;
        else if (tag == QLatin1String("<gold>")) {
            QColor g = MyColors::gold();
            g.setRgb(205, 127, 50, g.alpha());
            s.color = g;
        } else if (tag == QLatin1String("<green>"))
            s.color = MyColors::green();
        else if (tag == QLatin1String("<blue>"))
            s.color = QColor(0x44, 0x8A, 0xFF);
        else if (tag == QLatin1String("<larg>"))
            s.size = 22.5;
        else
            s.weight = 600; // "<bold>" and any other tag-like text
    }
    return s;
}

double fontSizeFactor(int step)
{
    switch (step) {
    case 3:
        return 0.8;
    case 4:
        return 0.9;
    case 10:
        return 1.2;
    default:
        return 1.0;
    }
}

double effectiveSize(std::optional<double> size, int step) { return size.value_or(15.0) * fontSizeFactor(step); }

QString stripTags(const QString &text)
{
    QString r = text;
    for (const QString &t : knownTags()) {
        r.remove(t);
        r.remove(getEndTag(t));
    }
    return r;
}

} // namespace Markup
