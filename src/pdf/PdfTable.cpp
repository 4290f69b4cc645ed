#include "pdf/PdfTable.h"

#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>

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
    const QRectF rowRect(topLeft, QSizeF(m_width, h + m_grid));
    if (r < m_backgrounds.size() && m_backgrounds[r].isValid())
        p.fillRect(rowRect, m_backgrounds[r]);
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
    if (m_grid > 0 && m_gridColor.isValid()) {
        // Lines above and below the row and between its cells.
        QVarLengthArray<QRectF, 24> lines;
        lines.append(QRectF(rowRect.left(), rowRect.top(), m_width, m_grid));
        lines.append(QRectF(rowRect.left(), rowRect.bottom() - m_grid, m_width, m_grid));
        double x = topLeft.x() + m_width;
        lines.append(QRectF(x - m_grid, rowRect.top(), m_grid, rowRect.height()));
        for (double w : m_widths) {
            x -= w;
            lines.append(QRectF(std::max(topLeft.x(), x - m_grid / 2), rowRect.top(), m_grid, rowRect.height()));
        }
        lines.append(QRectF(topLeft.x(), rowRect.top(), m_grid, rowRect.height()));
        // Each line filled on its own, as fillRect does, but with the pen and brush set once
        // for all of them: a PDF gets one change of colour a row instead of two a line.
        const QPen pen = p.pen();
        const QBrush brush = p.brush();
        p.setPen(Qt::NoPen);
        p.setBrush(m_gridColor);
        for (const QRectF &line : std::as_const(lines))
            p.drawRect(line);
        p.setPen(pen);
        p.setBrush(brush);
    }
}

void Table::paint(QPainter &p, const QPointF &topLeft) const
{
    double y = topLeft.y();
    for (int r = 0; r < int(m_rows.size()); ++r) {
        paintRow(p, r, QPointF(topLeft.x(), y));
        y += m_heights[r];
    }
}

QList<Slice> Table::slices()
{
    QList<Slice> out;
    std::shared_ptr<Slice> header;
    for (int r = 0; r < int(m_rows.size()); ++r) {
        Slice s;
        // Each row's slice holds its lower grid line too; the next row paints over it.
        s.height = m_heights[r] + (r + 1 == int(m_rows.size()) ? m_grid : 0);
        s.paint = [this, r](QPainter &p, const QPointF &at, double) { paintRow(p, r, at); };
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
