/*
 * Arranges items in wrapping lines. One routine, doLayout(), serves both the height query and the
 * real placement, so the two agree on where lines break; in test mode it moves nothing. Items are
 * gathered per line and placed once the line is complete, because centring needs its full width
 * and height.
 */
#include "ui/FlowLayout.h"

#include <QPair>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing) : QLayout(parent), m_h(hSpacing), m_v(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt() returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    // The widest and the tallest item set the minimum, since every item may end up on a line of
    // its own.
    QSize s;
    for (const QLayoutItem *item : m_items)
        s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QRect r = rect.marginsRemoved(contentsMargins());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = r.y();
    int lineHeight = 0;
    // The items of the current line with their offsets from its start, placed when it ends.
    QList<QPair<QLayoutItem *, QRect>> line;
    const auto placeLine = [&] {
        if (testOnly || line.isEmpty())
            return;
        const int used = line.last().second.right() + 1;
        const int shift = m_centered ? std::max(0, (r.width() - used) / 2) : 0;
        for (const auto &[item, at] : std::as_const(line)) {
            const int from = at.x() + shift;
            // Right to left, offsets count from the right edge: in a width of 200 starting at 0,
            // an item 50 wide at offset 0 gets left = 200 - 0 - 50 = 150.
            const int left = rtl ? r.right() + 1 - from - at.width() : r.x() + from;
            // A centred line also centres its lower items in its height.
            const int down = m_centered ? (lineHeight - at.height()) / 2 : 0;
            item->setGeometry(QRect(QPoint(left, at.y() + down), at.size()));
        }
        line.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize s = item->sizeHint();
        s.setWidth(qMin(s.width(), qMax(1, r.width())));
        if (item->hasHeightForWidth())
            s.setHeight(item->heightForWidth(s.width()));
        // The first item of a line never wraps, however wide. With width 100, spacing 4 and items
        // of 40, the third would start at 88 and end at 128, so it opens a new line.
        if (x > 0 && x + s.width() > r.width()) {
            // The line must be placed before lineHeight is reset, as centring reads it.
            placeLine();
            x = 0;
            y += lineHeight + m_v;
            lineHeight = 0;
        }
        if (!testOnly)
            line.append({item, QRect(QPoint(x, y), s)});
        x += s.width() + m_h;
        lineHeight = qMax(lineHeight, s.height());
    }
    placeLine();
    const QMargins m = contentsMargins();
    return y + lineHeight - rect.y() + m.bottom();
}
