#pragma once

#include "bulk/screens/BEImage.h"
#include "ui/grid/GridLooks.h"

#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>

class GridView;

// The name cell of the bulk grids, drawn in the frozen name column. From right to left: the
// selection box with the row's number under it (the entry grids), the add-variant button of an
// advanced product row, the row's picture in a 34 x 34 box, the mark of a row with errors or
// warnings, the more button that opens the row menu, and the name. The number, the picture and
// the mark stay while the name column is collapsed; the add and more buttons and the name go.
// A click on the box ticks the row; on the picture it picks one, a right click opens the row's
// picture menu; a click on the add or more button runs it; the mark tells its text. The name
// itself belongs to the grid: its clicks pass on, and the grid may paint it.
class BENameCell : public QStyledItemDelegate
{
public:
    enum class Issue { None, Warning, Error };
    struct Parts
    {
        QString key; // the row's key
        bool check = false;
        bool checked = false;
        int number = 0; // under the box
        bool add = false;
        Issue issue = Issue::None;
        bool more = false;
        BEImage::Input picture;
    };
    struct Hooks
    {
        // False when the shown row stands for no row.
        std::function<bool(int viewRow, Parts &parts)> partsOf;
        std::function<void(int viewRow)> onCheck;
        std::function<void(int viewRow)> onPicture;
        std::function<void(int viewRow)> onPictureMenu;
        std::function<void(int viewRow)> onAdd;
        std::function<void(int viewRow)> onMore;
        std::function<QString(int viewRow)> issueText;
        // The cell's background (without it, the rows' plain stripes).
        std::function<void(QPainter *p, const QRect &cell, int viewRow)> paintBackground;
        // The name's part (without it, the index's text).
        std::function<void(QPainter *p, const QRect &text, const QStyleOptionViewItem &option,
                           const QModelIndex &index)>
            paintText;
        // A header row's whole cell over its background (without it, the header's text).
        std::function<void(QPainter *p, const QRect &cell, const QStyleOptionViewItem &option,
                           const QModelIndex &index)>
            paintHeader;
    };

    BENameCell(GridView *view, Hooks hooks);

    BEImage *images() const { return m_images; }

    struct Layout
    {
        QRect check; // the box with the number: empty without it
        QRect add; // empty without the button
        QRect picture;
        QRect issue; // empty without a mark
        QRect more; // empty without the button
        QRect text; // empty while collapsed
    };
    static Layout layoutOf(const QRect &cell, const Parts &parts, bool collapsed);
    // The bulk editor's cell: the picture, the add button or not, the name.
    static Layout layoutOf(const QRect &cell, bool addButton, bool collapsed);
    Layout layoutAt(int viewRow) const;
    // How long a mark's text stays after a click on the mark.
    static constexpr int kIssueTipMs = 6000;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    GridView *view() const { return m_view; }

private:
    GridView *m_view;
    // The names' viewport, compared as a plain object: events reach the filter while the view
    // is being taken apart, when nothing of the view may be called any more.
    QPointer<QObject> m_viewport;
    Hooks m_hooks;
    BEImage *m_images;
    mutable GridLooks m_pictures; // the rows' check boxes
};
