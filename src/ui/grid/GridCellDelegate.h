#pragma once

#include "ui/grid/GridCellTexts.h"

#include <QHash>
#include <QPixmap>
#include <QStaticText>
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
    // A cell's small picture (a sign, the lock, the check box) painted once per look, size and
    // pixel ratio, then copied: a screenful shows the same few many times.
    struct PictureKey
    {
        quint32 what = 0;
        quint32 color = 0;
        quint32 size = 0;
        quint32 ratio = 0;
        friend bool operator==(const PictureKey &, const PictureKey &) = default;
        friend size_t qHash(const PictureKey &k, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, k.what, k.color, k.size, k.ratio);
        }
    };
    void drawPicture(QPainter *p, const QRectF &rect, PictureKey key,
                     const std::function<void(QPainter &, const QRectF &)> &draw) const;
    void drawSign(QPainter *p, int kind, const QRectF &rect, const QColor &color) const;
    // A cell's one line of text, laid out once per text, font and direction; none for a text
    // of a script past the Latin ones.
    const QStaticText *laidOut(const QString &text, const QFont &font, Qt::LayoutDirection direction) const;

    GridView *m_view;
    mutable QHash<PictureKey, QPixmap> m_boxes;
    mutable QHash<QString, QStaticText> m_texts[3];
    mutable QFont m_textFont;
    mutable qreal m_textLeading = 0;
    mutable qreal m_textHeight = 0;
    mutable GridCellTexts m_cellTexts;
    GridModel *m_model;
};
