#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;

struct DraggableTableRow
{
    QList<QWidget *> cells;
    QColor decoration; // the line's background
    bool draggable = false;
    QString label; // shown while the line is dragged
};

// A table whose lines the user reorders by dragging: a long press picks a line up, the line
// under the pointer is marked, and releasing over another line asks the owner to move it.
// The table itself never reorders. Line 0 is the header.
class DraggableTable : public QWidget
{
    Q_OBJECT
public:
    DraggableTable(const QList<DraggableTableRow> &rows, const QMap<int, int> &columnWidths,
                   std::function<void(int from, int to)> onReorder, QWidget *parent = nullptr);

    // Replaces the lines (after the owner has moved one).
    void setRows(const QList<DraggableTableRow> &rows);

    std::optional<int> draggedIndex() const { return m_dragged; }
    std::optional<int> hoveredIndex() const { return m_hovered; }

    // The drag steps, as the pointer drives them.
    void startDrag(int line);
    void hover(std::optional<int> line);
    void endDrag();

    // The line drawn under a point of this widget, if it is a line of rows.
    std::optional<int> lineAt(const QPoint &pos) const;
    bool placeholderShownBefore(int line) const;
    QColor lineBackground(int line) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void rebuild();
    void handleDrop(int from, int to);

    QList<DraggableTableRow> m_rows;
    QMap<int, int> m_widths;
    std::function<void(int, int)> m_onReorder;
    std::optional<int> m_dragged;
    std::optional<int> m_hovered;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_lineBacks; // one per line
    QList<QWidget *> m_placeholders;
    QWidget *m_dragImage = nullptr;
    int m_pressTimer = 0;
    int m_pressLine = -1;
    QPoint m_grabOffset;
};
