#include "pdf/PdfTable.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pdf {

Table::Table(QList<ColumnWidth> columns, QList<QList<BlockPtr>> rows, QList<QColor> backgrounds, double gridWidth,
             QColor gridColor, bool repeatHeader)
    : m_columns(std::move(columns)), m_rows(std::move(rows)), m_backgrounds(std::move(backgrounds)), m_grid(gridWidth),
      m_gridColor(gridColor), m_repeatHeader(repeatHeader)
{ }

double Table::naturalWidth(const Context &c) const
{
    double w = 0;
    for (qsizetype col = 0; col < m_columns.size(); ++col) {
        double cw = m_columns[col].fixed >= 0 ? m_columns[col].fixed : 0;
        for (const auto &row : m_rows)
            if (col < row.size())
                cw = std::max(cw, row[col]->naturalWidth(c));
        w += cw;
    }
    return w;
}

double Table::layout(const Context &c, double width)
{
    m_width = width;
    m_widths.clear();
    double fixed = 0, flex = 0;
    for (const ColumnWidth &col : m_columns) {
        if (col.fixed >= 0)
            fixed += col.fixed;
        else
            flex += col.flex;
    }
    const double rest = std::max(0.0, width - fixed);
    for (const ColumnWidth &col : m_columns)
        m_widths << (col.fixed >= 0 ? col.fixed : (flex > 0 ? rest * col.flex / flex : 0));
    m_heights.clear();
    m_height = 0;
    for (const auto &row : m_rows) {
        double h = 0;
        for (qsizetype col = 0; col < row.size() && col < m_widths.size(); ++col)
            h = std::max(h, row[col]->layout(c, std::max(0.0, m_widths[col] - m_grid)));
        h += m_grid;
        m_heights << h;
        m_height += h;
    }
    m_height += m_grid;
    return m_height;
}

void Table::paintRow(QPainter &p, int r, const QPointF &topLeft) const
{
    const double h = m_heights[r];
    if (r < m_backgrounds.size() && m_backgrounds[r].isValid())
        p.fillRect(QRectF(topLeft, QSizeF(m_width, h + m_grid)), m_backgrounds[r]);
    double right = topLeft.x() + m_width;
    const auto &row = m_rows[r];
    for (qsizetype col = 0; col < m_widths.size(); ++col) {
        const double w = m_widths[col];
        const double left = right - w;
        if (col < row.size()) {
            const BlockPtr &cell = row[col];
            const double top = topLeft.y() + m_grid + (h - m_grid - cell->height()) / 2;
            cell->paint(p, QPointF(left + m_grid / 2, top));
        }
        right = left;
    }
}

void Table::paintGrid(QPainter &p, const QList<PaintedRow> &painted) const
{
    if (m_grid <= 0 || !m_gridColor.isValid() || painted.isEmpty())
        return;
    // The lines of rows painted one under the other: one above each row and one below the
    // last, and the lines between the cells through all of them at once. Rows drawn apart
    // (none in a flow, which puts them one under the other) get lines of their own.
    QList<QRectF> lines;
    const auto verticals = [&](double left, double top, double bottom) {
        double x = left + m_width;
        lines.append(QRectF(x - m_grid, top, m_grid, bottom - top));
        for (double w : m_widths) {
            x -= w;
            lines.append(QRectF(std::max(left, x - m_grid / 2), top, m_grid, bottom - top));
        }
        lines.append(QRectF(left, top, m_grid, bottom - top));
    };
    qsizetype first = 0;
    for (qsizetype i = 0; i < painted.size(); ++i) {
        const PaintedRow &row = painted[i];
        const double bottom = row.at.y() + m_heights[row.row];
        lines.append(QRectF(row.at.x(), row.at.y(), m_width, m_grid));
        const bool runEnds = i + 1 == painted.size() || std::abs(painted[i + 1].at.y() - bottom) > 0.001
                             || std::abs(painted[i + 1].at.x() - row.at.x()) > 0.001;
        if (runEnds) {
            lines.append(QRectF(row.at.x(), bottom, m_width, m_grid));
            verticals(row.at.x(), painted[first].at.y(), bottom + m_grid);
            first = i + 1;
        }
    }
    // One fill for all of them, with the pen and brush set once: a PDF gets one path of
    // rectangles instead of a change of colour and a fill for each line.
    const QPen pen = p.pen();
    const QBrush brush = p.brush();
    p.setPen(Qt::NoPen);
    p.setBrush(m_gridColor);
    p.drawRects(lines.constData(), int(lines.size()));
    p.setPen(pen);
    p.setBrush(brush);
}

void Table::paint(QPainter &p, const QPointF &topLeft) const
{
    QList<PaintedRow> painted;
    double y = topLeft.y();
    for (int r = 0; r < int(m_rows.size()); ++r) {
        paintRow(p, r, QPointF(topLeft.x(), y));
        painted.append(PaintedRow{r, QPointF(topLeft.x(), y)});
        y += m_heights[r];
    }
    paintGrid(p, painted);
}

QList<Slice> Table::slices()
{
    QList<Slice> out;
    std::shared_ptr<Slice> header;
    // The rows that land on one page are painted first and their grid over them when the page
    // is done, so the lines of the whole page are one fill.
    const auto painted = std::make_shared<QList<PaintedRow>>();
    const auto grid = [this, painted](QPainter &p, const QRectF &) {
        paintGrid(p, *painted);
        painted->clear();
    };
    for (int r = 0; r < int(m_rows.size()); ++r) {
        Slice s;
        // Each row's slice holds its lower grid line too; the next row paints over it.
        s.height = m_heights[r] + (r + 1 == int(m_rows.size()) ? m_grid : 0);
        s.paint = [this, r, painted](QPainter &p, const QPointF &at, double) {
            paintRow(p, r, at);
            painted->append(PaintedRow{r, at});
        };
        s.frame = grid;
        s.group = this;
        if (r == 0 && m_repeatHeader) {
            header = std::make_shared<Slice>(s);
            header->height = m_heights[r];
        } else {
            s.repeatAbove = header;
        }
        out << s;
    }
    return out;
}

} // namespace pdf
