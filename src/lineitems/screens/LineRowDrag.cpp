/*
 * Turns a held press on a line row into a drag and reports where the row was dropped. press()
 * starts a timer, lift() runs when it expires, move() tracks the landing row, and release() ends
 * the drag and calls the drop callback, which does the actual move. A drag is active exactly while
 * m_source is 0 or more, and m_target is -1 while there is nowhere to land. The table's owner has
 * to pass in the pointer events and call the two cell painting hooks.
 */
#include "lineitems/screens/LineRowDrag.h"

#include "core/MyColors.h"
#include "records/ListStruct.h"
#include "lineitems/screens/WideLineTable.h"

#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QTimer>

#include <algorithm>

LineRowDrag::LineRowDrag(QTableView *table, LineTableModel *model, std::function<void(int, int)> drop)
    : QObject(table), m_table(table), m_model(model), m_drop(std::move(drop)), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(delayMs);
    connect(m_timer, &QTimer::timeout, this, &LineRowDrag::lift);
}

void LineRowDrag::press(int row, QPoint pos)
{
    cancel();
    if (row < 0 || row >= m_model->lineCount())
        return;
    m_pressRow = row;
    m_pressPos = pos;
    m_timer->start();
}

void LineRowDrag::lift()
{
    // The rows can change during the wait, so the line is looked up only now. Without one m_source
    // stays -1 and no drag begins.
    const auto line = m_model->lineAt(m_pressRow);
    if (!line)
        return;
    m_source = m_pressRow;
    m_target = -1;
    QWidget *viewport = m_table->viewport();
    viewport->setCursor(Qt::ClosedHandCursor);
    if (!m_label) {
        m_label = new QLabel(viewport);
        m_label->setObjectName(QStringLiteral("lineDragLabel"));
        // Keeps the label from taking pointer events meant for the viewport beneath it.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setLayoutDirection(Qt::RightToLeft);
    }
    // Set on every lift, not just at creation, so the label takes the colours in force at that
    // moment.
    m_label->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:6px;padding:4px 10px;font-size:13px;}")
                               .arg(MyColors::css(MyColors::color_primary()), MyColors::css(MyColors::textOn(MyColors::color_primary()))));
    m_label->setText(line->name);
    m_label->adjustSize();
    // Comes after adjustSize(), since the placement uses the label's width and height.
    follow(m_pressPos);
    m_label->show();
    m_label->raise();
    viewport->update();
}

// Keeps the label inside the viewport's width: with a viewport of 400, a label of 100 and the
// pointer at x 380, the centred position 330 is cut to 300.
void LineRowDrag::follow(QPoint pos)
{
    if (!m_label)
        return;
    const QWidget *viewport = m_table->viewport();
    // Above the pointer, so the row under it stays in sight.
    const int x = std::clamp(pos.x() - m_label->width() / 2, 0, std::max(0, viewport->width() - m_label->width()));
    const int y = std::max(0, pos.y() - m_label->height() - 8);
    m_label->move(x, y);
}

int LineRowDrag::lineRowAt(QPoint pos) const
{
    const int row = m_table->rowAt(pos.y());
    return row >= 0 && row < m_model->lineCount() ? row : -1;
}

bool LineRowDrag::move(QPoint pos)
{
    if (!dragging())
        return false;
    follow(pos);
    const int row = lineRowAt(pos);
    // The lifted row itself is no landing place, so hovering over it clears the tint.
    const int target = row == m_source ? -1 : row;
    if (target != m_target) {
        m_target = target;
        m_table->viewport()->update();
    }
    return true;
}

bool LineRowDrag::release(QPoint pos)
{
    m_timer->stop();
    m_pressRow = -1;
    if (!dragging())
        return false;
    // Copied before cancel() resets it. The drag is fully cleared before the callback runs, so a
    // callback that changes the table finds no drag in progress.
    const int from = m_source;
    const int to = lineRowAt(pos);
    cancel();
    if (to >= 0 && to != from && m_drop)
        m_drop(from, to);
    return true;
}

void LineRowDrag::cancel()
{
    m_timer->stop();
    m_pressRow = -1;
    // Without a lifted row the cursor and the viewport were not touched, so there is nothing to
    // undo.
    if (m_source < 0)
        return;
    m_source = m_target = -1;
    if (m_label)
        m_label->hide();
    m_table->viewport()->unsetCursor();
    m_table->viewport()->update();
}

void LineRowDrag::beforeCell(QPainter *p, int row) const
{
    // The opacity stays set on the painter, so restoring it is left to the caller.
    if (row == m_source)
        p->setOpacity(0.35);
}

void LineRowDrag::afterCell(QPainter *p, const QRect &rect, int row) const
{
    if (row == m_target && m_target >= 0) {
        p->setOpacity(1);
        p->fillRect(rect, MyColors::withAlpha(MyColors::color_primary(), 0.22));
    }
}
