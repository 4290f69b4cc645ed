#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class LineTableModel;
class QLabel;
class QPainter;
class QRect;
class QTableView;
class QTimer;

// A row drag on a line table. A press of 400 ms on a line row lifts it; while it is dragged
// its cells fade, the line row under the pointer (where it will land) is tinted and a label
// with the line's name follows the pointer; a release over another line row asks for the move.
// Header, entry and totals rows are neither lifted nor targets.
class LineRowDrag : public QObject
{
    Q_OBJECT
public:
    static constexpr int delayMs = 400;

    // drop(from, to): positions among the shown lines.
    LineRowDrag(QTableView *table, LineTableModel *model, std::function<void(int, int)> drop);

    // The viewport's press: a line row (-1 for any other) starts the wait.
    void press(int row, QPoint pos);
    // A move of the pointer while pressed: true while a row is dragged.
    bool move(QPoint pos);
    // The release: true when it ended a drag (the drop asked for when over another line row);
    // false for a tap.
    bool release(QPoint pos);
    void cancel();

    bool dragging() const { return m_source >= 0; }
    int source() const { return m_source; }
    int target() const { return m_target; }
    QLabel *label() const { return m_label; }

    // For the cell painter: before a cell of the row is painted (the lifted row fades) and
    // after it (the landing row's tint).
    void beforeCell(QPainter *p, int row) const;
    void afterCell(QPainter *p, const QRect &rect, int row) const;

private:
    void lift();
    void follow(QPoint pos);
    int lineRowAt(QPoint pos) const;

    QTableView *m_table;
    LineTableModel *m_model;
    std::function<void(int, int)> m_drop;
    QTimer *m_timer;
    QPointer<QLabel> m_label;
    int m_pressRow = -1;
    QPoint m_pressPos;
    int m_source = -1;
    int m_target = -1;
};
