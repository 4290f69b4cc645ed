#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

class GridModel;
class GridView;

// Paints a bulk grid's cells from the model's roles (fill of a cell with input or an error,
// the error and warning borders, the lock tile, the dash, the check box, a picker's summary,
// the old-value line) and opens the grid's one editor. Texts are painted plainly, never as
// markup: they come from clipboards, workbooks and records.
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    GridCellDelegate(GridView *view, GridModel *model);

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // An entry grid's row under its cells and its name: the selected tint, else the tint of
    // every other row, and the line under it.
    static void paintRowBackground(QPainter *p, const QRect &r, int viewRow, bool selected);

    // Insets of the cell box from the cell's edges (3 at the sides, 6 above and below).
    int insetX = 3;
    int insetY = 6;
    bool showOld = false;
    // When set, Enter (not Shift+Enter) in a column's last open cell closes the editor as ever,
    // then calls it with that cell: the grid goes on in a row that is yet to come.
    std::function<void(int row, int col)> continueBelow;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Colors
    {
        QColor bg, light, gray, changed, error, selected, accent, onAccent, text, textGray, hint;
    };
    const Colors &colors() const;
    mutable Colors m_colors;
    mutable int m_colorsTheme = -1;

    // The rounded box of a cell, painted once per fill, border and size.
    const QPixmap &box(const QColor &fill, int border, QSize size, qreal dpr) const;

    GridView *m_view;
    mutable QHash<QString, QPixmap> m_boxes;
    GridModel *m_model;
};
