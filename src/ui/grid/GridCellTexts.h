#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QTextOption>

#include <memory>

class QPainter;
class QRectF;
class QTextLayout;

// A grid cell's one-line texts of any script kept laid out: the width of a text, its cut with an
// ellipsis and its shaped line are made once per text and font and then drawn from the kept
// glyphs, so a screenful whose cells repeat a name, or a repaint after a keystroke, shapes
// nothing again. Drawing matches QPainter::drawText(rect, text, option) on one line to the pixel;
// a text that line might lay out differently (line breaks, tabs, marks, edge spaces) is drawn by
// drawText itself.
class GridCellTexts
{
public:
    // QFontMetrics(font).horizontalAdvance(text), kept.
    int width(const QFont &font, const QString &text);
    // QFontMetrics(font).elidedText(text, Qt::ElideRight, width), kept.
    QString elided(const QFont &font, const QString &text, int width);
    // As p->drawText(rect, text, option) with the painter's font, for an option without
    // wrapping.
    void draw(QPainter *p, const QRectF &rect, const QString &text, const QTextOption &option);
    // As draw() of the text cut to the rectangle's width when width(font, text) exceeds it. With
    // the painter in that font, the kept line gives the width too: a text that fits is shaped
    // once, for its width and its drawing.
    void drawFitted(QPainter *p, const QRectF &rect, const QString &text, const QTextOption &option, const QFont &font);
    void clear();
    qsizetype size() const { return m_lines.size(); }

private:
    static bool keepable(const QString &text);
    static bool keepable(const QPainter *p, const QString &text, const QTextOption &option);
    // The text's kept one-line layout in the painter's font; null when drawText lays it out otherwise.
    const QTextLayout *line(QPainter *p, const QString &text, const QTextOption &option);
    static void drawLine(QPainter *p, const QRectF &rect, const QTextLayout &layout, const QTextOption &option);

    // Each kept text belongs to one font: another font empties what the old one kept.
    QFont m_metricsFont; // of the widths and cuts
    QFont m_lineFont; // the painter's, of the lines
    QFont m_averageFont;
    qreal m_averageWidth = 0; // of m_averageFont's characters
    QHash<QString, int> m_widths;
    QHash<QString, QString> m_elided;
    QHash<QString, std::shared_ptr<QTextLayout>> m_lines;
};
