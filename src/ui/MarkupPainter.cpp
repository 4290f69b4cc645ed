#include "ui/MarkupPainter.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/TextDisplay.h"
#include "ui/AppFonts.h"

#include <QApplication>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>

namespace MarkupPainter {

namespace {
QFont styled(QFont f, const Markup::Style &s)
{
    f.setPixelSize(std::max(1, qRound(s.size)));
    f.setWeight(QFont::Weight(s.weight));
    return f;
}

// The largest style a text's pieces take, as the document of paint() sets its weights.
QFont largestPiece(const QString &text, const Markup::Style &base)
{
    Markup::Style largest = base;
    for (const Markup::Struct &piece : Markup::split_text(text)) {
        const Markup::Style st = Markup::styleFor(base, piece.tags);
        if (st.size > largest.size || (st.size == largest.size && st.weight > largest.weight))
            largest = st;
    }
    largest.weight = largest.weight >= 600 ? 700 : 400;
    return styled(QApplication::font(), largest);
}
// Lays the styled text out as one right-to-left line of the given width, never wrapped.
QTextLine layOutLine(QTextLayout &layout, const QList<QTextLayout::FormatRange> &formats, Qt::Alignment align,
                     int width)
{
    layout.setFormats(formats);
    QTextOption option(align);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(width);
    layout.endLayout();
    return line;
}
} // namespace

int lineHeight(const Markup::Style &base)
{
    const QFont f = styled(QApplication::font(), {base.size, base.weight >= 600 ? 700 : 400, base.color});
    return int(std::ceil(AppFonts::ink(f).height())) + 2;
}

namespace {
// A text laid out for paint(), with where its line sits in the rectangle's height.
struct Laid
{
    std::shared_ptr<QTextLayout> layout;
    qreal top = 0;
};

struct LaidKey
{
    QString text;
    qreal size;
    int weight;
    QRgb color;
    bool colorValid;
    int width;
    int height;
    int theme; // the marked pieces' colours follow the theme
    bool operator==(const LaidKey &o) const = default;
};

size_t qHash(const LaidKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.size, k.weight, k.color, k.colorValid, k.width, k.height, k.theme);
}

Laid layOut(const QRect &rect, const QString &text, const Markup::Style &base)
{
    // One text layout with a format per piece: a list paints many rows per frame, and a rich-text
    // document per row costs more than its row. The pieces read as the rich text read them: runs
    // of blanks and line breaks are one blank, none at the start.
    QString shown;
    QList<QTextLayout::FormatRange> formats;
    for (const Markup::Struct &piece : Markup::split_text(text)) {
        const Markup::Style st = Markup::styleFor(base, piece.tags);
        const qsizetype from = shown.size();
        for (QChar c : piece.text) {
            const bool blank =
                c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
            if (blank) {
                if (!shown.isEmpty() && !shown.endsWith(QLatin1Char(' ')))
                    shown += QLatin1Char(' ');
            } else {
                shown += c;
            }
        }
        if (shown.size() == from)
            continue;
        QTextCharFormat f;
        f.setFont(styled(QApplication::font(), {st.size, st.weight >= 600 ? 700 : 400, st.color}));
        f.setForeground(st.color.isValid() ? st.color : QColor(Qt::black));
        formats.append({int(from), int(shown.size() - from), f});
    }
    Laid laid;
    if (shown.isEmpty())
        return laid;
    if (const QList<int> at = TextDisplay::signedNumberSpans(shown); !at.isEmpty()) {
        const auto moved = [&](int pos) { return pos + int(std::lower_bound(at.begin(), at.end(), pos) - at.begin()); };
        for (QTextLayout::FormatRange &r : formats) {
            const int end = moved(r.start + r.length);
            r.start = moved(r.start);
            r.length = end - r.start;
        }
        shown = TextDisplay::isolateSignedNumbers(shown);
    }
    auto layout = std::make_shared<QTextLayout>(
        shown, styled(QApplication::font(), {base.size, base.weight >= 600 ? 700 : 400, base.color}));
    // The layout keeps its shaped glyphs: without, every draw shapes the text again.
    layout->setCacheEnabled(true);
    // A text layout aligns only a right alignment to the right, a leading one never: the row's
    // text starts at the rectangle's right edge, beside the picture a row has there.
    QTextLine line = layOutLine(*layout, formats, Qt::AlignRight | Qt::AlignVCenter, rect.width());
    if (!line.isValid())
        return laid;
    // The letters' ink, not the font's much taller line box, sits in the middle of the rectangle.
    const AppFonts::Ink ink = AppFonts::ink(largestPiece(text, base));
    laid.top = (rect.height() - ink.height()) / 2 + ink.ascent - line.ascent();
    laid.layout = std::move(layout);
    return laid;
}
} // namespace

void paint(QPainter *p, const QRect &rect, const QString &text, const Markup::Style &base)
{
    // A list paints the same rows again at every frame (a scroll, a keystroke that keeps the
    // first matches at the top): each text is laid out once for its style and width. The layouts
    // follow the application's font; a change of it starts afresh.
    // Kept until the process ends, never destroyed: a layout taken apart after the application
    // has gone would reach for font engines that have gone with it.
    struct Cache
    {
        QHash<LaidKey, Laid> laid;
        QFont font;
    };
    static Cache *const kept = new Cache;
    QHash<LaidKey, Laid> &cache = kept->laid;
    const QFont appFont = QApplication::font();
    if (appFont != kept->font || appFont.resolveMask() != kept->font.resolveMask()) {
        cache.clear();
        kept->font = appFont;
    }
    constexpr qsizetype most = 2000;
    LaidKey key{text,         base.size,     base.weight,         base.color.rgba(), base.color.isValid(),
                rect.width(), rect.height(), G::selected_theme_id};
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= most)
            cache.clear();
        it = cache.insert(std::move(key), layOut(rect, text, base));
    }
    const Laid &laid = it.value();
    if (!laid.layout)
        return;
    p->save();
    p->setClipRect(rect, Qt::IntersectClip);
    laid.layout->draw(p, QPointF(rect.topLeft()) + QPointF(0, std::round(laid.top)));
    p->restore();
}

namespace {

// The text as paintLine shows it: its pieces' characters, each styled by a range.
struct Shown
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

Shown shownLine(const QString &text, const QFont &font, const Markup::Style &base)
{
    Shown shown;
    for (const Markup::Struct &piece : Markup::split_text(text)) {
        const Markup::Style s = Markup::styleFor(base, piece.tags);
        QString t = TextDisplay::faEn(piece.text, false);
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QTextCharFormat f;
        f.setFont(styled(font, s));
        f.setForeground(s.color);
        shown.formats.append({int(shown.text.size()), int(t.size()), f});
        shown.text += t;
    }
    return shown;
}

constexpr int kUnbounded = 1 << 20;

// The text wrapped into `width`, its lines `lineHeight` apart from the top, each centred in
// its band. Only the grouped numbers wider than the width may break inside.
std::unique_ptr<QTextLayout> wrapped(const QString &text, const QFont &font, const Markup::Style &base,
                                     Qt::Alignment align, int width, int lineHeight)
{
    Shown shown = shownLine(text, font, base);
    // A word is measured in the style of the piece it starts in.
    const auto fontAt = [&](qsizetype i) {
        for (const QTextLayout::FormatRange &r : std::as_const(shown.formats))
            if (i >= r.start && i < r.start + r.length)
                return r.format.font();
        return styled(font, base);
    };
    const QList<int> at = Formater::digitGroupBreaks(shown.text, [&](qsizetype from, qsizetype to) {
        return QFontMetricsF(fontAt(from)).horizontalAdvance(shown.text.mid(from, to - from)) > width;
    });
    addBreaks(shown.text, shown.formats, at);
    auto layout = std::make_unique<QTextLayout>(shown.text, styled(font, base));
    layout->setFormats(shown.formats);
    QTextOption option(align);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WordWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    for (int top = 0;; top += lineHeight) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, top + (lineHeight - line.height()) / 2));
    }
    layout->endLayout();
    return layout;
}

} // namespace

void paintLine(QPainter *p, const QRect &rect, const QString &text, const QFont &font, const Markup::Style &base,
               Qt::Alignment align)
{
    const Shown shown = shownLine(text, font, base);
    if (shown.text.isEmpty())
        return;
    QTextLayout layout(shown.text, styled(font, base));
    QTextLine line = layOutLine(layout, shown.formats, align, rect.width());
    if (!line.isValid())
        return;
    line.setPosition(QPointF(0, (rect.height() - line.height()) / 2));
    p->save();
    p->setClipRect(rect);
    layout.draw(p, rect.topLeft());
    p->restore();
}

qreal naturalWidth(const QString &text, const QFont &font, const Markup::Style &base)
{
    const Shown shown = shownLine(text, font, base);
    if (shown.text.isEmpty())
        return 0;
    QTextLayout layout(shown.text, styled(font, base));
    const QTextLine line = layOutLine(layout, shown.formats, Qt::AlignLeading, kUnbounded);
    return line.isValid() ? line.naturalTextWidth() : 0;
}

int lineWidth(const QString &text, const QFont &font, const Markup::Style &base)
{
    return int(std::ceil(naturalWidth(text, font, base)));
}

int lineCount(const QString &text, const QFont &font, const Markup::Style &base, int width)
{
    if (naturalWidth(text, font, base) <= width)
        return 1;
    return std::max(1, wrapped(text, font, base, Qt::AlignLeading, width, 1)->lineCount());
}

void paintLines(QPainter *p, const QRect &rect, const QString &text, const QFont &font, const Markup::Style &base,
                Qt::Alignment align, int lineHeight)
{
    const std::unique_ptr<QTextLayout> layout = wrapped(text, font, base, align, rect.width(), lineHeight);
    p->save();
    p->setClipRect(rect);
    layout->draw(p, rect.topLeft());
    p->restore();
}

void addBreaks(QString &text, QList<QTextLayout::FormatRange> &formats, const QList<int> &at)
{
    if (at.isEmpty())
        return;
    const auto moved = [&](int pos) { return pos + int(std::lower_bound(at.begin(), at.end(), pos) - at.begin()); };
    for (QTextLayout::FormatRange &r : formats) {
        const int end = moved(r.start + r.length);
        r.start = moved(r.start);
        r.length = end - r.start;
    }
    text = Formater::withDigitGroupBreaks(text, at);
}

} // namespace MarkupPainter
