#include "core/Markup.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"

namespace Markup {

namespace {
const QStringList &knownTags()
{
    static const QStringList tags = {
        QStringLiteral("<bold>"), QStringLiteral("<red>"),  QStringLiteral("<small>"),
        QStringLiteral("<gold>"), QStringLiteral("<green>"), QStringLiteral("<blue>"),
        QStringLiteral("<larg>")};
    return tags;
}

void appendSegment(QList<Struct> &out, const QString &text, const QStringList &tags)
{
    out.append(Struct{text, tags});
}

// Iterative over the text's top level; recursion only descends into a tag pair.
void splitInto(QList<Struct> &out, QString s, const QStringList &tags)
{
    while (!s.isEmpty()) {
        qsizetype k;
        if (s.startsWith(QLatin1Char('<'))) {
            const QString first = getFirstTag(s);
            const QString end = getEndTag(first);
            const qsizetype at = s.indexOf(end);
            if (at < 0) {
                appendSegment(out, s, tags);
                return;
            }
            k = at + end.size();
            const QString inner = removeTag(s.left(k), first);
            QStringList innerTags = tags;
            innerTags.append(first);
            if (haveTag(inner))
                splitInto(out, inner, innerTags);
            else
                appendSegment(out, inner, innerTags);
        } else {
            k = s.indexOf(QLatin1Char('<'));
            if (k < 0) {
                appendSegment(out, s, tags);
                return;
            }
            appendSegment(out, s.left(k), tags);
        }
        s = s.mid(k);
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
    splitInto(out, text, {});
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
    case 3: return 0.8;
    case 4: return 0.9;
    case 10: return 1.2;
    default: return 1.0;
    }
}

double effectiveSize(std::optional<double> size, int step)
{
    return size.value_or(15.0) * fontSizeFactor(step);
}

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
