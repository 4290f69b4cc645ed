#pragma once

#include <QList>
#include <QRect>

#include <optional>

// A block of cells chosen in a bulk grid, in visible positions (rows of the visible list,
// columns of the chosen columns): an anchor where it started and an end that moves. It is
// dropped whenever the rows or columns change, since positions then name other cells.
class GridSelection
{
public:
    bool isEmpty() const { return m_anchorRow < 0; }
    void select(int row, int col) { m_anchorRow = m_endRow = row, m_anchorCol = m_endCol = col; }
    void extendTo(int row, int col)
    {
        if (isEmpty())
            select(row, col);
        m_endRow = row;
        m_endCol = col;
    }
    void selectColumn(int col, int rowCount)
    {
        if (rowCount <= 0)
            return;
        m_anchorRow = 0;
        m_endRow = rowCount - 1;
        m_anchorCol = m_endCol = col;
    }
    void clear() { m_anchorRow = m_endRow = m_anchorCol = m_endCol = -1; }

    // Left = first column, top = first row; empty when nothing is selected.
    QRect block() const
    {
        if (isEmpty())
            return {};
        return QRect(QPoint(qMin(m_anchorCol, m_endCol), qMin(m_anchorRow, m_endRow)),
                     QPoint(qMax(m_anchorCol, m_endCol), qMax(m_anchorRow, m_endRow)));
    }
    bool contains(int row, int col) const { return !isEmpty() && block().contains(col, row); }
    int endRow() const { return m_endRow; }
    int endCol() const { return m_endCol; }

    bool selecting = false;

    // The vertical step of the edge auto-scroll for a pointer at y in a cell area of height h,
    // in pixels per 16 ms tick: 0 away from the edges, from 2 to 6 inside the 40-pixel band at
    // either edge and beyond it (negative upwards).
    static double autoScrollSpeed(double y, double height);
    static constexpr int kAutoScrollBand = 40;
    static constexpr int kAutoScrollTickMs = 16;

    // The cell under (x, y) of a right-to-left cell area: rows of rowHeight from the top,
    // columns of the given widths from the right edge, both after the scroll offsets; clamped to
    // the last row and column. None when there are no rows or columns.
    struct Cell
    {
        int row;
        int col;
    };
    static std::optional<Cell> cellAt(double x, double y, double areaWidth, double vOffset, double hOffset,
                                      int rowHeight, int rowCount, const QList<int> &widths);

    // Bringing row index into view, the vertical offset to scroll to, or none to stay. The
    // bulk editor's rule leaves a row alone within the top 35 % of the view and otherwise puts
    // it one row below the top; the entry grids' rule puts it at a third of the height, unless
    // it is within 4 pixels of that place.
    static std::optional<int> rowIntoViewTop(int index, int rowHeight, int offset, int viewportHeight, int maxOffset);
    static std::optional<int> rowIntoViewThird(int index, int rowHeight, int offset, int viewportHeight, int maxOffset);

private:
    int m_anchorRow = -1;
    int m_anchorCol = -1;
    int m_endRow = -1;
    int m_endCol = -1;
};
