#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QPainter;
class QRect;

// The name column's texts kept laid out: a row's name lines, its second line and the variant
// mark are shaped once per font, width and direction and then drawn from their glyphs, so a
// repaint of the column (a frame after new rows, a hover, a scroll back) shapes nothing again.
class BENameTexts
{
public:
    // As QPainter::drawText with Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter on one
    // line, in the painter's pen and layout direction; the painter keeps the font.
    void drawRight(QPainter *p, const QRect &rect, const QFont &font, const QString &text);
    // The same, the text cut with an ellipsis at its end when it is wider than the rectangle.
    void drawRightElided(QPainter *p, const QRect &rect, const QFont &font, const QString &text);
    // QFontMetrics::horizontalAdvance, kept.
    int width(const QFont &font, const QString &text);
    // QFontMetrics::elidedText with Qt::ElideRight, kept.
    QString elided(const QFont &font, const QString &text, int width);
    void clear();

private:
    const QStaticText &laid(QPainter *p, const QFont &font, const QString &text);
    QHash<QString, QStaticText> m_laid;
    QHash<QString, int> m_widths;
    QHash<QString, QString> m_elided;
};
