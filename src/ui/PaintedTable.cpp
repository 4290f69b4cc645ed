#include "ui/PaintedTable.h"

#include "core/KitRules.h"
#include "core/MyColors.h"
#include "core/TextDisplay.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyText.h"

#include <QEvent>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The padding around each cell's text, as myTable's cells have.
constexpr int kSide = 8;
constexpr int kTopBottom = 2;

} // namespace

PaintedTable::PaintedTable(const QList<MyTableRow::Ptr> &rows, QWidget *parent) : QWidget(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("paintedTable"));
    setLayoutDirection(Qt::RightToLeft);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    measure();
}

Markup::Style PaintedTable::valueStyle() const
{
    Markup::Style s;
    s.size = Markup::effectiveSize(std::nullopt, TextDisplay::fontSizeStep());
    s.weight = 300;
    s.color = MyColors::text_black();
    return s;
}

void PaintedTable::measure()
{
    // As tall as myTable's line of the first value, whose cell is a MyText.
    int value = 0;
    if (!m_rows.isEmpty()) {
        MyText::Options o;
        o.color = MyColors::text_black();
        MyText sample(m_rows.first()->value.value_or(QString()), o);
        sample.setFont(font());
        sample.rebuild();
        value = sample.heightForWidth(QWIDGETSIZE_MAX / 2);
    }
    m_lineHeight = std::max(QFontMetrics(font()).height(), value) + 2 * kTopBottom;
    updateGeometry();
}

QRect PaintedTable::lineRect(int index) const { return {0, index * m_lineHeight, width(), m_lineHeight}; }

int PaintedTable::lineAt(const QPoint &pos) const
{
    if (pos.y() < 0 || pos.x() < 0 || pos.x() >= width() || m_lineHeight <= 0)
        return -1;
    const int i = pos.y() / m_lineHeight;
    return i < m_rows.size() ? i : -1;
}

QColor PaintedTable::lineBackground(int index) const
{
    // The first listing of an entry decides, as in myTable.
    return KitRules::oddRow(int(m_rows.indexOf(m_rows.value(index)))) ? MyColors::bg_gray() : MyColors::bg_light();
}

QSize PaintedTable::sizeHint() const { return {200, int(m_rows.size()) * m_lineHeight}; }

QSize PaintedTable::minimumSizeHint() const { return {0, int(m_rows.size()) * m_lineHeight}; }

void PaintedTable::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    const int first = std::max(0, dirty.top() / std::max(1, m_lineHeight));
    const int last = std::min(int(m_rows.size()) - 1, dirty.bottom() / std::max(1, m_lineHeight));
    const Markup::Style value = valueStyle();
    const Qt::Alignment trailing = Qt::AlignRight | Qt::AlignAbsolute;
    for (int i = first; i <= last; ++i) {
        const MyTableRow &r = *m_rows.at(i);
        const QRect line = lineRect(i);
        p.fillRect(line, lineBackground(i));
        // Right to left: the title on the right, the value on its left.
        const int titleWidth = r.titleWidth ? int(*r.titleWidth) : line.width() / 2;
        const QRect titleBox(line.right() + 1 - titleWidth, line.top(), titleWidth, line.height());
        const QRect valueBox(line.left(), line.top(), line.width() - titleWidth, line.height());
        Markup::Style title;
        title.size = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
        title.weight = font().weight();
        title.color = r.color.isValid() ? r.color : palette().color(QPalette::WindowText);
        MarkupPainter::paintLine(&p, titleBox.adjusted(kSide, kTopBottom, -kSide, -kTopBottom),
                                 Markup::stripTags(r.title), font(), title, trailing);
        MarkupPainter::paintLine(&p, valueBox.adjusted(kSide, kTopBottom, -kSide, -kTopBottom),
                                 r.value.value_or(QString()), font(), value, trailing);
    }
}

void PaintedTable::mouseReleaseEvent(QMouseEvent *event)
{
    const int i = lineAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && i >= 0 && m_rows.at(i)->onClick)
        m_rows.at(i)->onClick();
    QWidget::mouseReleaseEvent(event);
}

void PaintedTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int i = lineAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && i >= 0 && m_rows.at(i)->value)
        Common::copyToClipboard(*m_rows.at(i)->value);
    QWidget::mouseDoubleClickEvent(event);
}

void PaintedTable::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        measure();
    QWidget::changeEvent(event);
}
