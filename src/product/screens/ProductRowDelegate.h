#pragma once

#include "ui/MyList.h"
#include "ui/SourceRowModel.h"

#include <QRect>
#include <QStyledItemDelegate>

class ActivityListProduct;
struct Product_i;

// The rows of the products tab: the tab's shown list as a model, drawn by one delegate in the
// list and in the grid, so fifty thousand products cost only the rows on screen.
using ProductRowModel = SourceRowModel<ActivityListProduct>;
template <>
int ProductRowModel::rowCount(const QModelIndex &parent) const;
template <>
QVariant ProductRowModel::data(const QModelIndex &index, int role) const;

class ProductRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // A group name or tag drawn in the item, and where it lies: a tap on it filters the tab.
    struct Chip
    {
        enum Kind { MainGroup, SubGroup, Tag } kind;
        qint64 id;
        QString text;
        QRect rect;
    };
    static QList<Chip> chips(const ActivityListProduct *screen, const Product_i &p, const QRect &cell,
                             const QFont &font);
    // The card in its cell; a row of the list keeps its card in the kit's card column.
    static QRect card(const QRect &cell) { return MyList::cardColumn(cell).adjusted(4, 3, -4, -3); }
    static QRect picture(const QRect &cell);
    // The selection marker or the pin, on the picture's lower corner.
    static QRect marker(const QRect &cell);
    static QRect more(const QRect &cell);
    // Where the text lines start and end across the item.
    static QRect textArea(const QRect &cell);

    static constexpr int chipLineHeight = 24;
    static constexpr int nameLineHeight = 22;
    static constexpr int smallLineHeight = 18;
};
