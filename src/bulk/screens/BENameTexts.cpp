#include "bulk/screens/BENameTexts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QTextOption>

namespace {

// Kept texts beyond this are dropped all at once: a screen scrolled through many thousand rows
// lays the visible ones out again.
constexpr qsizetype kBENameTextsMax = 4096;

// The column's fonts differ in size and weight only (QFont::key costs more than a look-up).
QString beNameTextsKey(const QFont &font, const QString &text, int extra)
{
    return text + u'\x1f' + font.family() + u'\x1f' + QString::number(font.pixelSize()) + u'\x1f'
           + QString::number(font.pointSizeF()) + u'\x1f' + QString::number(font.weight()) + u'\x1f'
           + QString::number(int(font.style())) + u'\x1f' + QString::number(extra);
}

} // namespace

const QStaticText &BENameTexts::laid(QPainter *p, const QFont &font, const QString &text)
{
    const Qt::LayoutDirection direction = p->layoutDirection();
    const QString key = beNameTextsKey(font, text, int(direction));
    auto it = m_laid.constFind(key);
    if (it == m_laid.constEnd()) {
        if (m_laid.size() >= kBENameTextsMax)
            m_laid.clear();
        QStaticText laid;
        laid.setText(text);
        laid.setTextFormat(Qt::PlainText);
        QTextOption option;
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        laid.setTextOption(option);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font);
        it = m_laid.insert(key, laid);
    }
    return *it;
}

void BENameTexts::drawRight(QPainter *p, const QRect &rect, const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return;
    const QStaticText &laid = this->laid(p, font, text);
    const QSizeF size = laid.size();
    const qreal x = rect.left() + rect.width() - size.width();
    // The laid-out line's own height: a fallback font of the script may stand taller than the
    // font asked for.
    const qreal y = rect.top() + (rect.height() - size.height()) / 2;
    p->setFont(font);
    p->drawStaticText(QPointF(x, y), laid);
}

void BENameTexts::drawRightElided(QPainter *p, const QRect &rect, const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return;
    // A text that fits is drawn as laid out; only a longer one is cut.
    if (laid(p, font, text).size().width() <= rect.width())
        drawRight(p, rect, font, text);
    else
        drawRight(p, rect, font, elided(font, text, rect.width()));
}

int BENameTexts::width(const QFont &font, const QString &text)
{
    const QString key = beNameTextsKey(font, text, 0);
    auto it = m_widths.constFind(key);
    if (it == m_widths.constEnd()) {
        if (m_widths.size() >= kBENameTextsMax)
            m_widths.clear();
        it = m_widths.insert(key, QFontMetrics(font).horizontalAdvance(text));
    }
    return *it;
}

QString BENameTexts::elided(const QFont &font, const QString &text, int width)
{
    const QString key = beNameTextsKey(font, text, width);
    auto it = m_elided.constFind(key);
    if (it == m_elided.constEnd()) {
        if (m_elided.size() >= kBENameTextsMax)
            m_elided.clear();
        it = m_elided.insert(key, QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    }
    return *it;
}

void BENameTexts::clear()
{
    m_laid.clear();
    m_widths.clear();
    m_elided.clear();
}
