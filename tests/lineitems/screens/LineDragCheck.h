#pragma once

// A row drag on a line table driven with real mouse events, and what it shows on the way:
// the lifted row faded, the landing row tinted, the line's name on a label at the pointer.

#include "lineitems/screens/WideLineTable.h"
#include "records/ListStruct.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QtTest>

#include <cstdlib>

namespace linedrag {

inline QImage cellImage(QTableView *v, int row, int column)
{
    return v->viewport()->grab(v->visualRect(v->model()->index(row, column))).toImage();
}

inline void moveWithButton(QWidget *viewport, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

// Presses line row `from` in `column`, waits for the lift and moves over line row `to` (the
// drop is left to the caller). `plain` is a column whose cells hold no text in either row.
inline void liftAndHover(QTableView *v, LineRowDrag *drag, int from, int to, int column, int plain)
{
    LineTableModel *m = static_cast<LineTableModel *>(v->model());
    const QImage liftedBefore = cellImage(v, from, column);
    const QImage targetBefore = cellImage(v, to, plain);
    const QPoint start = v->visualRect(m->index(from, column)).center();
    const QPoint over = v->visualRect(m->index(to, column)).center();
    QTest::mousePress(v->viewport(), Qt::LeftButton, {}, start);
    // Not lifted before its time: no label, no mark.
    QTest::qWait(LineRowDrag::delayMs / 2);
    QVERIFY(!drag->dragging());
    QTRY_VERIFY(drag->dragging());
    QCOMPARE(drag->source(), from);
    QLabel *label = drag->label();
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), m->lineAt(from)->name);
    // Over its own row nothing is marked.
    moveWithButton(v->viewport(), start + QPoint(3, 0));
    QCOMPARE(drag->target(), -1);
    moveWithButton(v->viewport(), over);
    QCOMPARE(drag->target(), to);
    // The label follows the pointer without hiding what is under it.
    const QRect at = label->geometry();
    QVERIFY(std::abs(at.center().x() - over.x()) <= label->width() / 2);
    QVERIFY(at.bottom() < over.y() || at.top() > over.y());
    // The rows as painted, without the label.
    label->hide();
    QApplication::processEvents();
    QVERIFY2(cellImage(v, from, column) != liftedBefore, "the lifted row does not fade");
    QVERIFY2(cellImage(v, to, plain) != targetBefore, "the landing row is not marked");
    label->show();
    // The totals row is no landing place.
    moveWithButton(v->viewport(), v->visualRect(m->index(m->totalsRow(), column)).center());
    QCOMPARE(drag->target(), -1);
    moveWithButton(v->viewport(), over);
}

} // namespace linedrag
