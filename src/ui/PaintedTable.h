#pragma once

#include "core/Markup.h"
#include "ui/MyTableRow.h"

#include <QList>
#include <QWidget>

// A label/value table of many short lines drawn by one widget, for lists too long for a widget
// group per line (MyTableRow::myTable). It looks like myTable: the same alternating
// backgrounds, the title in the line's colour on the leading side, the value (with its inline
// markup) beside it. A line is as high as the first line's value in one line of a MyText; a
// value with a grouped number that is too long for its place wraps and its line grows by as
// many such lines (a number too wide for the place breaking after a group separator), as
// myTable's line does; any other value too long for its place is cut.
// A click on a line runs its onClick, a double click copies its value. Of a row it uses the
// title, value, colour, title width and onClick only: lines with widgets, extras, icons or
// dividers belong in myTable.
class PaintedTable : public QWidget
{
    Q_OBJECT
public:
    explicit PaintedTable(const QList<MyTableRow::Ptr> &rows, QWidget *parent = nullptr);

    const QList<MyTableRow::Ptr> &rows() const { return m_rows; }
    // The height of a line whose value takes one line.
    int lineHeight() const { return m_lineHeight; }
    // The line's rectangle in this widget, and the line under a point (-1: none).
    QRect lineRect(int index) const;
    int lineAt(const QPoint &pos) const;
    // The background line `index` is drawn on.
    QColor lineBackground(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void measure();
    Markup::Style valueStyle() const;
    // The lines row `index`'s value takes in a table `width` wide.
    int valueLines(int index, int width) const;
    // The top of every line and, last, the bottom of the table, at `width`.
    QList<int> tops(int width) const;
    // The tops at the table's present width (laid out again when it has changed).
    const QList<int> &laidTops() const;
    void layOutLines();

    QList<MyTableRow::Ptr> m_rows;
    int m_lineHeight = 0;
    // The values' widths on one line, measured when first needed (-1: not yet).
    mutable QList<qreal> m_valueWidths;
    mutable QList<int> m_tops;
    mutable int m_laidWidth = -1;
};
