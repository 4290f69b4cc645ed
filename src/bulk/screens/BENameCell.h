#pragma once

#include <QRect>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class BEImage;
class GridView;
struct BERow;

// The bulk editor's name cell: from right to left the add-variant button of an advanced product
// row (not while the name column is collapsed), the row's picture in a 34 x 34 box and the
// name. A click on the picture picks one, a right click opens its menu; a click on the add
// button opens the new-variant dialog.
class BENameCell : public QStyledItemDelegate
{
public:
    struct Hooks
    {
        std::function<const BERow *(int viewRow)> rowOf;
        // The thumbnail's inputs for a row (bytes, path, version, highlight).
        std::function<void(const BERow &row, QByteArray &bytes, QString &path, int &version, bool &highlight)> picture;
        std::function<void(const BERow &row)> onPicture;
        std::function<void(const BERow &row)> onPictureMenu;
        std::function<void(const BERow &row)> onAdd;
    };

    BENameCell(GridView *view, Hooks hooks);

    BEImage *images() const { return m_images; }

    struct Layout
    {
        QRect add; // empty without the button
        QRect picture;
        QRect text;
    };
    static Layout layoutOf(const QRect &cell, bool addButton, bool collapsed);
    static bool hasAddButton(const BERow &row);

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridView *m_view;
    // The names' viewport, compared as a plain object: events reach the filter while the view
    // is being taken apart, when nothing of the view may be called any more.
    QPointer<QObject> m_viewport;
    Hooks m_hooks;
    BEImage *m_images;
};
