/*
 * Keeps the rows of the catalogue lists, paints each as a card and supplies the button and dialog
 * those lists use. Rows enter through setRows, and paint gets them back by casting the index's
 * model, so the delegate has to sit directly on a CatalogRowModel with no proxy between. moreRect
 * alone fixes the place of the "more" button: paint draws it there and the click handling receives
 * the same function.
 */
#include "product/screens/CatalogRows.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "ui/MarkupPainter.h"
#include "ui/MyPopup.h"
#include "ui/RecordListFrame.h"
#include "ui/RowPicture.h"
#include "ui/MyList.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

// Rows and currency change inside one reset, so a view cannot paint new prices with the old
// currency. The reset also drops the view's selection.
void CatalogRowModel::setRows(QList<CatalogRow> rows, const QString &currency)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_currency = currency;
    endResetModel();
}

// longPrice goes along because a double does not hold every whole number above 2^53:
// 9007199254740993 would become 9007199254740992.
QString CatalogRowModel::priceLine(const CatalogRow &row) const
{
    return QStringLiteral("قیمت: ") + Formater::amountBold(row.price, row.longPrice) + u' ' + m_currency;
}

QVariant CatalogRowModel::data(const QModelIndex &index, int role) const
{
    const CatalogRow *row = rowAt(index.row());
    return row ? RecordListFrame::titleAndId(role, row->name, row->id) : QVariant();
}

QRect CatalogRowDelegate::moreRect(const QRect &rowRect) { return RecordListFrame::moreSpot(rowRect, 34, 28); }

void CatalogRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const CatalogRowModel *>(index.model());
    const CatalogRow *row = model->rowAt(index.row());
    if (!row)
        return;
    // No save is visible here: the restore at the end relies on paintCard having saved the
    // painter, which is why the return for a missing row stands before this call.
    const QRect card = RecordListFrame::paintCard(p, option, QMargins(4, 2, 4, 2), 6);

    // The picture at the start (on the right), the kind's icon without one.
    const QRect pic(card.right() - 6 - 48, card.center().y() - 24, 48, 48);
    // The path is put together as in CatalogEditor::picture: for id 57 it is the image folder, the
    // prefix and "57.jpg". A different prefix in the model would miss the editor's pictures.
    const QString file = G::imgDir() + model->picturePrefix() + QString::number(row->id) + QStringLiteral(".jpg");
    if (!RowPicture::paint(p, pic, file, 8)) {
        p->setPen(Qt::NoPen);
        p->setBrush(MyColors::bg_gray());
        p->drawRoundedRect(pic, 8, 8);
        // Taking 12 pixels off each side of the 48-pixel square leaves a centred icon of 24.
        MyIcons::paint(model->icon(), *p, QRectF(pic).adjusted(12, 12, -12, -12), MyColors::text_gray());
    }

    const QRect more = moreRect(option.rect);
    const int left = more.right() + 8;
    // The text gets the width left between the "more" button and the picture, with gaps of 8 and
    // 10 pixels. Below the card's top the name covers pixels 10 to 31 and the price 34 to 53.
    const QRect lines(left, card.top() + 10, pic.left() - 10 - left, card.height() - 20);
    RecordListFrame::paintLines(p, QRect(lines.left(), lines.top(), lines.width(), 22), row->name,
                                QRect(lines.left(), lines.top() + 24, lines.width(), 20), model->priceLine(*row));
    RecordListFrame::paintMore(p, more);
    p->restore();
}

namespace CatalogRows {

void connect(QListView *view, std::function<void(int row)> open, std::function<void(int row)> sheet)
{
    RecordListFrame::connectRows(view, std::move(open), std::move(sheet), CatalogRowDelegate::moreRect);
}

void style(QListView *view) { RecordListFrame::pageLook(view); }

// The button is a child of the page but in no layout, so it has to be positioned separately, by
// placeNewButton or the list frame. The radius of 28 is half of 56, which makes it a circle.
QWidget *newButton(QWidget *page, const QString &tooltip, const QColor &color, std::function<void()> onClick)
{
    auto *b = new QPushButton(page);
    b->setObjectName(QStringLiteral("newItemButton"));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setIcon(MyIcons::icon(MyIcons::Kind::Add, MyColors::textOn(color), 24));
    b->setIconSize({24, 24});
    b->setFixedSize(56, 56);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:28px;}").arg(color.name()));
    QObject::connect(b, &QPushButton::clicked, b, [onClick] {
        if (onClick)
            onClick();
    });
    return b;
}

void placeNewButton(QWidget *button) { RecordListFrame::placeFloatingButton(button); }

// Nothing is removed here. The deletion itself belongs in onYes.
void confirmRemove(const QString &name, std::function<void()> onYes)
{
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای حذف مطمئن هستید؟");
    o.title_icon = MyIcons::Kind::Delete;
    o.yes_work = std::move(onYes);
    MyPopup::dialogAlert(QStringLiteral("حذف ") + u' ' + name, o);
}

} // namespace CatalogRows
