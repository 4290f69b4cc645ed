/*
 * Stacks rows of ready-made cells as lines, each with a hidden marker strip above it, and turns a
 * long press on a cell into a drag. The event filter on the cells starts a timer at the press;
 * once it fires, mouse moves set the hovered line, and the release ends the drag and passes both
 * line numbers towards the owner's callback. Tints, fading and strips are derived in rebuild()
 * from the dragged and hovered indexes, so a change to either must be followed by that call.
 */
#include "ui/DraggableTable.h"

#include "core/KitRules.h"
#include "core/MyColors.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QTimerEvent>

namespace {
constexpr int longPressMs = 400;
const QColor draggedTint(0x21, 0x96, 0xF3, int(255 * 0.08));
const QColor hoverTint(0xFF, 0x98, 0x00, int(255 * 0.15));

// An invalid colour means no background: filling is switched off and the palette entry made
// transparent, which also undoes an earlier tint.
void fill(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(c.isValid());
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c.isValid() ? c : Qt::transparent);
    w->setPalette(p);
}
} // namespace

DraggableTable::DraggableTable(const QList<DraggableTableRow> &rows, const QMap<int, int> &columnWidths,
                               std::function<void(int, int)> onReorder, QWidget *parent)
    : QWidget(parent), m_widths(columnWidths), m_onReorder(std::move(onReorder))
{
    setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The layout has to be in place by now, since setRows() fetches it through layout() and adds
    // to it.
    setRows(rows);
}

void DraggableTable::setRows(const QList<DraggableTableRow> &rows)
{
    // The cells are children of their line and die with it, so the caller must supply new widgets
    // on each call. Lines, strips and rows are refilled together because rebuild() uses one index
    // for all three.
    for (QWidget *w : m_lineBacks + m_placeholders)
        delete w;
    m_lineBacks.clear();
    m_placeholders.clear();
    m_rows = rows;
    auto *col = static_cast<QVBoxLayout *>(layout());
    const int columns = m_rows.isEmpty() ? 0 : int(m_rows.first().cells.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *ph = new QWidget(this);
        auto *pl = new QHBoxLayout(ph);
        // With the bars 8 high, a visible strip takes 2 + 8 + 2 = 12 pixels.
        pl->setContentsMargins(0, 2, 0, 2);
        for (int c = 0; c < columns; ++c) {
            auto *bar = new QWidget(ph);
            bar->setFixedHeight(8);
            fill(bar, MyColors::color_attention());
            pl->addWidget(bar);
        }
        ph->hide();
        col->addWidget(ph);
        m_placeholders.append(ph);

        auto *line = new QWidget(this);
        auto *ll = new QHBoxLayout(line);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->setSpacing(0);
        for (int c = 0; c < m_rows[i].cells.size(); ++c) {
            QWidget *cell = m_rows[i].cells[c];
            cell->setParent(line);
            // A column with a given width keeps it and gets stretch 0; the others share the
            // remaining width equally.
            if (m_widths.contains(c))
                cell->setFixedWidth(m_widths.value(c));
            ll->addWidget(cell, m_widths.contains(c) ? 0 : 1, Qt::AlignVCenter);
            if (m_rows[i].draggable) {
                // The filter learns the line number from this property. Cells of other lines get
                // neither property nor filter, so a press on them cannot start a drag.
                cell->setProperty("dragLine", i);
                cell->installEventFilter(this);
            }
        }
        col->addWidget(line);
        m_lineBacks.append(line);
    }
    rebuild();
}

void DraggableTable::rebuild()
{
    for (int i = 0; i < m_lineBacks.size(); ++i) {
        m_placeholders[i]->setVisible(placeholderShownBefore(i));
        fill(m_lineBacks[i], lineBackground(i));
        for (QWidget *cell : m_rows[i].cells) {
            const bool faded = m_dragged == i;
            // The effect is added once and removed when the drag ends; setting null makes Qt
            // delete it. An effect the owner put on a cell would be removed here as well.
            if (faded && !cell->graphicsEffect()) {
                auto *e = new QGraphicsOpacityEffect(cell);
                e->setOpacity(0.4);
                cell->setGraphicsEffect(e);
            } else if (!faded && cell->graphicsEffect()) {
                cell->setGraphicsEffect(nullptr);
            }
        }
    }
}

bool DraggableTable::placeholderShownBefore(int line) const
{
    return m_hovered == line && m_dragged != line && m_dragged.has_value();
}

QColor DraggableTable::lineBackground(int line) const
{
    if (m_dragged == line)
        return draggedTint;
    if (placeholderShownBefore(line))
        return hoverTint;
    // An index out of range yields a default row, whose invalid colour means no background.
    return m_rows.value(line).decoration;
}

std::optional<int> DraggableTable::lineAt(const QPoint &pos) const
{
    for (int i = 0; i < m_lineBacks.size(); ++i)
        if (m_lineBacks[i]->geometry().contains(pos))
            return i;
    return std::nullopt;
}

void DraggableTable::startDrag(int line)
{
    if (line < 0 || line >= m_rows.size() || !m_rows[line].draggable)
        return;
    m_dragged = line;
    // The floating label is made on the first drag and then reused. It stays outside the layout so
    // that it can follow the pointer.
    if (!m_dragImage) {
        auto *img = new QLabel(this);
        img->setObjectName(QStringLiteral("dragImage"));
        QColor gray = MyColors::bg_gray();
        gray.setAlphaF(0.6);
        QColor text = MyColors::text_black();
        text.setAlphaF(0.6);
        img->setStyleSheet(
            QStringLiteral("QLabel{background:%1;color:%2;border-radius:5px;padding:4px 8px;font-weight:bold;}")
                .arg(gray.name(QColor::HexArgb), text.name(QColor::HexArgb)));
        img->setMaximumWidth(400);
        m_dragImage = img;
    }
    static_cast<QLabel *>(m_dragImage)->setText(m_rows[line].label);
    m_dragImage->adjustSize();
    m_dragImage->show();
    m_dragImage->raise();
    rebuild();
}

void DraggableTable::hover(std::optional<int> line)
{
    // Only draggable lines receive a drop.
    if (line && (*line < 0 || *line >= m_rows.size() || !m_rows[*line].draggable))
        line.reset();
    // Moves arrive in a stream, so the lines are restyled only when the hovered one changes.
    if (line == m_hovered)
        return;
    m_hovered = line;
    rebuild();
}

void DraggableTable::endDrag()
{
    if (!m_dragged)
        return;
    // Both indexes are copied and cleared before the callback runs, so an owner that calls
    // setRows() from it gets lines without drag marks.
    const int dragged = *m_dragged;
    const std::optional<int> hovered = m_hovered;
    m_dragged.reset();
    m_hovered.reset();
    if (m_dragImage)
        m_dragImage->hide();
    rebuild();
    if (const auto move = KitRules::reorderOnDrop(dragged, hovered))
        handleDrop(move->first, move->second);
}

void DraggableTable::handleDrop(int from, int to)
{
    if (from != to && m_onReorder)
        m_onReorder(from, to);
}

bool DraggableTable::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<QWidget *>(watched);
    if (!cell || !cell->property("dragLine").isValid())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            m_pressLine = cell->property("dragLine").toInt();
            m_grabOffset = me->position().toPoint();
            // Only one press timer may run at a time; a second press restarts the wait.
            if (m_pressTimer)
                killTimer(m_pressTimer);
            m_pressTimer = startTimer(longPressMs);
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragged) {
            // Qt keeps sending moves to the cell that was pressed, even over other lines, so the
            // position is converted from global to table coordinates before the line is looked up.
            const QPoint pos = mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            hover(lineAt(pos));
            if (m_dragImage)
                m_dragImage->move(pos - m_grabOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_pressTimer) {
            killTimer(m_pressTimer); // a short press is an ordinary tap
            m_pressTimer = 0;
        }
        if (m_dragged) {
            endDrag();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DraggableTable::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_pressTimer)
        return QWidget::timerEvent(event);
    // Qt timers repeat, so this one is stopped after its first shot. The zeroed id tells the
    // release handler that no wait is pending.
    killTimer(m_pressTimer);
    m_pressTimer = 0;
    startDrag(m_pressLine);
}
