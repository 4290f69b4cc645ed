/*
 * Draws a right-to-left table of title and value lines in one widget and finds the line under the
 * mouse. Measuring fixes the height of a one-line row; the line tops are then added up for a given
 * width, with wrapped values making their rows taller. Painting, hit testing and the size hints
 * read the same cached tops, so what is drawn and what is clicked agree. A width change lays the
 * tops out again, while a font change also discards the measured value widths.
 */
#include "ui/PaintedTable.h"

#include "core/Formater.h"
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
#include <QResizeEvent>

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
    // The height is fixed but depends on the width, so a layout has to ask heightForWidth for it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    measure();
}

// Measuring and painting share this style, so the counted lines match the drawn ones.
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
        // The width is so large that the sample stays on one line, which gives the height of a
        // single line.
        value = sample.heightForWidth(QWIDGETSIZE_MAX / 2);
    }
    m_lineHeight = std::max(QFontMetrics(font()).height(), value) + 2 * kTopBottom;
    // One entry per row, all unmeasured: valueLines indexes this list, so it must be filled before
    // layOutLines runs.
    m_valueWidths = QList<qreal>(m_rows.size(), -1);
    m_tops.clear();
    m_laidWidth = -1;
    layOutLines();
    updateGeometry();
}

int PaintedTable::valueLines(int index, int width) const
{
    const MyTableRow &r = *m_rows.at(index);
    // Without a title width the halves are equal: in a table 400 wide the title takes 200 and the
    // value text 400 - 200 - 16 = 184.
    const int titleWidth = r.titleWidth ? int(*r.titleWidth) : width / 2;
    const int inner = width - titleWidth - 2 * kSide;
    if (inner <= 0)
        return 1;
    // The one-line width does not depend on the table's width, so it survives resizing until
    // measure resets it. A value without a grouped number stores 0, which passes the test below
    // and gives one line.
    qreal &natural = m_valueWidths[index];
    if (natural < 0) {
        // Only a value holding a grouped number grows: any other keeps its one line (cut when
        // too long), as it always has, and is not measured.
        const QString value = r.value.value_or(QString());
        natural =
            Formater::digitGroupBreaks(value).isEmpty() ? 0 : MarkupPainter::naturalWidth(value, font(), valueStyle());
    }
    if (natural <= inner)
        return 1;
    return MarkupPainter::lineCount(r.value.value_or(QString()), font(), valueStyle(), inner);
}

QList<int> PaintedTable::tops(int width) const
{
    // Each further line of a value adds a line of the value's own height.
    const int further = m_lineHeight - 2 * kTopBottom;
    // Holds one entry more than there are rows. With a line height of 24, values of 1, 3 and 1
    // lines give 0, 24, 88, 112, since the second row is 24 + 2 * 20 = 64 high; without rows the
    // list is just 0.
    QList<int> out;
    out.reserve(m_rows.size() + 1);
    int y = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        out << y;
        y += m_lineHeight + (valueLines(i, width) - 1) * further;
    }
    out << y;
    return out;
}

const QList<int> &PaintedTable::laidTops() const
{
    if (m_laidWidth != width() || m_tops.isEmpty()) {
        m_tops = tops(width());
        m_laidWidth = width();
    }
    return m_tops;
}

void PaintedTable::layOutLines()
{
    // The old bottom is read before laidTops can replace it, and layouts are told only when the
    // height differs. After measure the list is empty, so -1 forces the notice.
    const int before = m_tops.isEmpty() ? -1 : m_tops.last();
    if (laidTops().last() != before)
        updateGeometry();
}

int PaintedTable::heightForWidth(int width) const
{
    // Another width is computed apart from the cache, so a layout trying out widths does not
    // displace the tops in use.
    return width == this->width() ? laidTops().last() : tops(width).last();
}

QRect PaintedTable::lineRect(int index) const
{
    const QList<int> &t = laidTops();
    return {0, t.value(index), width(), t.value(index + 1) - t.value(index)};
}

int PaintedTable::lineAt(const QPoint &pos) const
{
    const QList<int> &t = laidTops();
    if (pos.y() < 0 || pos.x() < 0 || pos.x() >= width() || m_lineHeight <= 0 || pos.y() >= t.last())
        return -1;
    return int(std::upper_bound(t.begin(), t.end(), pos.y()) - t.begin()) - 1;
}

QColor PaintedTable::lineBackground(int index) const
{
    // The first listing of an entry decides, as in myTable.
    return KitRules::oddRow(int(m_rows.indexOf(m_rows.value(index)))) ? MyColors::bg_gray() : MyColors::bg_light();
}

QSize PaintedTable::sizeHint() const { return {200, laidTops().last()}; }

QSize PaintedTable::minimumSizeHint() const { return {0, laidTops().last()}; }

void PaintedTable::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    // The lines the dirty band crosses.
    const QList<int> &tops = laidTops();
    const auto lineOf = [&tops](int y) {
        // The search leaves out the table's bottom, so a y below the last line still gives the
        // last line. An empty table gives -1 and the loop does not run.
        return int(std::upper_bound(tops.begin(), tops.end() - 1, y) - tops.begin()) - 1;
    };
    const int first = std::max(0, lineOf(dirty.top()));
    const int last = std::min(int(m_rows.size()) - 1, lineOf(dirty.bottom()));
    const Markup::Style value = valueStyle();
    // AlignAbsolute keeps the right side physically right in this right-to-left widget.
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
        // A font set in points has a pixel size of -1; QFontInfo then gives the size really used.
        title.size = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
        title.weight = font().weight();
        title.color = r.color.isValid() ? r.color : palette().color(QPalette::WindowText);
        MarkupPainter::paintLine(&p, titleBox.adjusted(kSide, kTopBottom, -kSide, -kTopBottom),
                                 Markup::stripTags(r.title), font(), title, trailing);
        const QRect valueText = valueBox.adjusted(kSide, kTopBottom, -kSide, -kTopBottom);
        // A line higher than the basic height is one whose value valueLines found to wrap, and it
        // advances by the same step that tops added.
        if (line.height() > m_lineHeight)
            MarkupPainter::paintLines(&p, valueText, r.value.value_or(QString()), font(), value, trailing,
                                      m_lineHeight - 2 * kTopBottom);
        else
            MarkupPainter::paintLine(&p, valueText, r.value.value_or(QString()), font(), value, trailing);
    }
}

void PaintedTable::mouseReleaseEvent(QMouseEvent *event)
{
    // The line under the release decides, wherever the press began; a release outside the lines
    // gives -1 and runs nothing.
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

void PaintedTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can change how values wrap, and with it the table's own height.
    layOutLines();
}

void PaintedTable::changeEvent(QEvent *event)
{
    // Both the line height and the cached value widths were taken with the old font.
    if (event->type() == QEvent::FontChange)
        measure();
    QWidget::changeEvent(event);
}
