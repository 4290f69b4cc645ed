#pragma once

#include <QObject>
#include <QStringList>

class QFont;
class QHeaderView;
class QPainter;
class QRect;

// The header cells of the product grid: each column's title in bold, centred, in at most two
// lines, followed by the grey three dots of its column menu, on the header row's light ground
// with a grey line at each cell's left edge and under the row. It paints the table's own header
// in place of the style's sections.
class BAHeaderView : public QObject
{
public:
    // Paints the header's cells from now on.
    static BAHeaderView *install(QHeaderView *header);
    // The lines of a title in a cell of that inner width: at most two, the second cut with an
    // ellipsis when the title needs more.
    static QStringList titleLines(const QString &title, const QFont &font, int width);
    static QFont titleFont(const QFont &base);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit BAHeaderView(QHeaderView *header);
    void paintCell(QPainter *p, const QRect &rect, const QString &title) const;

    QHeaderView *m_header;
};
