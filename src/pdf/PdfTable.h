#pragma once

#include "pdf/PdfBlocks.h"

namespace pdf {

// Rows of cells under shared column widths, from the right: fixed widths first, the flex
// columns sharing the rest by their factors. A grid of one width and colour around and between
// the cells; each row its own background; cells centred vertically. On a page break the table
// breaks between rows and its first row is drawn again at the top of the next page when
// `repeatHeader`.
class Table : public Block
{
public:
    struct ColumnWidth
    {
        double fixed = -1; // below 0: flex
        double flex = 1;
    };
    Table(QList<ColumnWidth> columns, QList<QList<BlockPtr>> rows, QList<QColor> backgrounds, double gridWidth,
          QColor gridColor, bool repeatHeader = true);
    double naturalWidth(const Context &c) const override;
    double layout(const Context &c, double width) override;
    void paint(QPainter &p, const QPointF &topLeft) const override;
    QList<Slice> slices() override;

    const QList<double> &columnWidths() const { return m_widths; }

private:
    struct PaintedRow
    {
        int row;
        QPointF at;
    };
    // A row's background and cells; its grid lines come with those of the rows around it.
    void paintRow(QPainter &p, int row, const QPointF &topLeft) const;
    void paintGrid(QPainter &p, const QList<PaintedRow> &painted) const;

    QList<ColumnWidth> m_columns;
    QList<QList<BlockPtr>> m_rows;
    QList<QColor> m_backgrounds;
    double m_grid;
    QColor m_gridColor;
    bool m_repeatHeader;
    QList<double> m_widths, m_heights;
};

} // namespace pdf
