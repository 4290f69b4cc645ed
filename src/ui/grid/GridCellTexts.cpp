#include "ui/grid/GridCellTexts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRectF>
#include <QStyle>
#include <QTextLayout>

namespace {

// Kept texts beyond this are dropped all at once: a grid scrolled through many thousand rows
// lays the visible ones out again.
constexpr qsizetype kGridCellTextsMax = 4096;

} // namespace

bool GridCellTexts::keepable(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Control characters (tabs, line breaks), the length-variant mark and the separators
        // of lines and paragraphs lay a line out otherwise.
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

int GridCellTexts::width(const QFont &font, const QString &text)
{
    if (!(font == m_metricsFont)) {
        m_metricsFont = font;
        m_widths.clear();
        m_elided.clear();
    }
    auto it = m_widths.constFind(text);
    if (it == m_widths.constEnd()) {
        if (m_widths.size() >= kGridCellTextsMax)
            m_widths.clear();
        it = m_widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
    }
    return *it;
}

QString GridCellTexts::elided(const QFont &font, const QString &text, int width)
{
    if (!(font == m_metricsFont)) {
        m_metricsFont = font;
        m_widths.clear();
        m_elided.clear();
    }
    const QString key = QString::number(width) + u'\x1f' + text;
    auto it = m_elided.constFind(key);
    if (it == m_elided.constEnd()) {
        if (m_elided.size() >= kGridCellTextsMax)
            m_elided.clear();
        it = m_elided.insert(key, QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    }
    return *it;
}

bool GridCellTexts::keepable(const QPainter *p, const QString &text, const QTextOption &option)
{
    return option.wrapMode() == QTextOption::NoWrap && option.tabs().isEmpty() && keepable(text)
           && !(option.alignment() & Qt::AlignJustify) && p->pen().style() != Qt::NoPen;
}

const QTextLayout *GridCellTexts::line(QPainter *p, const QString &text, const QTextOption &option)
{
    // The painter's font as the painter holds it (resolved for its device), as drawText uses it.
    const QFont font = p->font();
    if (!(font == m_lineFont)) {
        m_lineFont = font;
        m_lines.clear();
    }
    const Qt::LayoutDirection direction = option.textDirection();
    const QString key = QString::number(int(direction)) + u'\x1f' + text;
    auto it = m_lines.constFind(key);
    if (it == m_lines.constEnd()) {
        if (m_lines.size() >= kGridCellTextsMax)
            m_lines.clear();
        // Laid out as drawText lays out one line: the option's direction, aligned by hand,
        // on a line as wide as it needs.
        auto layout = std::make_shared<QTextLayout>(text, font);
        QTextOption o = option;
        o.setTextDirection(direction);
        o.setAlignment(Qt::AlignLeft);
        layout->setTextOption(o);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
        }
        const bool oneLine = !layout->createLine().isValid();
        layout->endLayout();
        if (!line.isValid() || !oneLine)
            return nullptr;
        it = m_lines.insert(key, std::move(layout));
    }
    return it->get();
}

void GridCellTexts::drawLine(QPainter *p, const QRectF &rect, const QTextLayout &layout, const QTextOption &option)
{
    const QTextLine line = layout.lineAt(0);
    const Qt::Alignment align = QStyle::visualAlignment(option.textDirection(), option.alignment());
    // The line's own height, unrounded (QTextLine::height rounds it up), as drawText centres it.
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    qreal y = 0;
    if (align & Qt::AlignBottom)
        y = rect.height() - height;
    else if (align & Qt::AlignVCenter)
        y = (rect.height() - height) / 2;
    qreal boundsX = 0;
    if (align & Qt::AlignRight)
        boundsX = rect.width() - width;
    else if (align & Qt::AlignHCenter)
        boundsX = (rect.width() - width) / 2;
    const qreal advance = line.horizontalAdvance();
    qreal x = 0;
    if (align & Qt::AlignRight)
        x = rect.width() - advance;
    else if (align & Qt::AlignHCenter)
        x = (rect.width() - advance) / 2;
    // A line reaching past the rectangle is cut by drawText, which then places it otherwise:
    // drawn by drawText itself.
    const bool clip = !rect.contains(QRectF(rect.x() + boundsX, rect.y() + y, width, height));
    if (clip) {
        p->save();
        p->setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(p, QPointF(rect.x() + x, rect.y() + y));
    if (clip)
        p->restore();
}

void GridCellTexts::draw(QPainter *p, const QRectF &rect, const QString &text, const QTextOption &option)
{
    const QTextLayout *layout = keepable(p, text, option) ? line(p, text, option) : nullptr;
    if (layout)
        drawLine(p, rect, *layout, option);
    else
        p->drawText(rect, text, option);
}

void GridCellTexts::drawFitted(QPainter *p, const QRectF &rect, const QString &text, const QTextOption &option,
                               const QFont &font)
{
    // The line's advance, rounded, is what the font's metrics give as the text's width. A text
    // that is likely cut is measured by the metrics alone (cheaper than laying out a line that
    // is never drawn); either way the same text is drawn.
    if (!(font == m_averageFont)) {
        m_averageFont = font;
        m_averageWidth = QFontMetricsF(font).averageCharWidth();
    }
    if (qreal(text.size()) * m_averageWidth <= rect.width() && font == p->font() && keepable(p, text, option)) {
        if (const QTextLayout *layout = line(p, text, option)) {
            if (qRound(layout->lineAt(0).horizontalAdvance()) <= rect.width())
                drawLine(p, rect, *layout, option);
            else
                draw(p, rect, elided(font, text, int(rect.width())), option);
            return;
        }
    }
    draw(p, rect, width(font, text) > rect.width() ? elided(font, text, int(rect.width())) : text, option);
}

void GridCellTexts::clear()
{
    m_widths.clear();
    m_elided.clear();
    m_lines.clear();
}
