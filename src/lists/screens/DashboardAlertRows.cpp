/*
 * One routine, place, both measures and lays out the rows, so the height reported to the parent
 * layout and the real positions come from the same arithmetic. heightForWidth runs it without
 * moving anything; resizeEvent runs it again with the final width and sets the geometries. Rows
 * join through addRow, which makes this widget their parent and owner.
 */
#include "lists/screens/DashboardAlertRows.h"

#include "lists/DashboardAlerts.h"

#include <algorithm>

DashboardAlertRows::DashboardAlertRows(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alertRows"));
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

void DashboardAlertRows::addRow(QWidget *row)
{
    row->setParent(this);
    m_rows << row;
    updateGeometry();
}

int DashboardAlertRows::place(int width, bool move) const
{
    // Without rows the code below would divide by zero or return a negative height of one gap.
    if (m_rows.isEmpty() || width <= 0)
        return 0;
    const auto a = DashboardAlerts::arrange(width);
    const int gap = DashboardAlerts::kRowGap;
    const int n = int(m_rows.size());
    int perLine = 1;
    int rowWidth = width;
    if (a.oneLine) {
        perLine = n;
        // The gaps come off first; the integer division may leave a few pixels over, which end up
        // at the left because x is counted from the right.
        rowWidth = (width - gap * (n - 1)) / n;
    } else {
        rowWidth = a.rowWidth;
        perLine = rowWidth < width ? 2 : 1;
    }
    m_perLine = perLine;
    int y = 0;
    for (int first = 0; first < n; first += perLine) {
        int lineHeight = 0;
        for (int i = first; i < std::min(n, first + perLine); ++i) {
            QWidget *r = m_rows[i];
            lineHeight =
                std::max(lineHeight, r->hasHeightForWidth() ? r->heightForWidth(rowWidth) : r->sizeHint().height());
        }
        if (move) {
            for (int i = first; i < std::min(n, first + perLine); ++i) {
                // Right to left: the first row of a line sits at its right end.
                const int column = i - first;
                // Column 0 starts at width - rowWidth, column 1 at width - 2 * rowWidth - gap.
                const int x = width - (column + 1) * rowWidth - column * gap;
                m_rows[i]->setGeometry(x, y, rowWidth, lineHeight);
            }
        }
        y += lineHeight + gap;
    }
    // The loop adds a gap after the last line too; it is taken off here.
    return y - gap;
}

int DashboardAlertRows::heightForWidth(int width) const { return place(width, false); }

QSize DashboardAlertRows::sizeHint() const { return QSize(360, heightForWidth(360)); }

void DashboardAlertRows::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
}
