/*
 * Shows the items of a catalogue as painted rows, or an empty page in their place. CatalogItemList
 * ties the parts together: it owns the model, has the list and the stacked layout built by the
 * helper functions, and switches the stack whenever new rows arrive. The delegate paints straight
 * from the model's rows, and the click handler asks that same delegate where the delete button
 * lies. The remaining helpers build the column and the floating button of a catalogue screen.
 */
#include "catalog/screens/CatalogItemRows.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "account/Access.h"
#include "ui/CommonUi.h"
#include "ui/FilledButton.h"
#include "ui/MarkupPainter.h"
#include "ui/MyList.h"
#include "ui/RecordListFrame.h"
#include "ui/PageLook.h"
#include "ui/RowPicture.h"

#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

QVariant CatalogItemModel::data(const QModelIndex &index, int role) const
{
    const CatalogItems::Row *row = rowAt(index.row());
    if (!row)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row->name.text();
    return {};
}

// Clear of the list's row counter in the upper left corner.
QRect CatalogItemDelegate::deleteRect(const QRect &rowRect)
{
    const QRect row = MyList::cardColumn(rowRect);
    // A 32 pixel square centred on the row's height. Painting and click handling both call this,
    // so moving it here moves both.
    return QRect(row.left() + 34, row.center().y() - 16, 32, 32);
}

QSize CatalogItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // A fixed height that needs no look at the row's data, so sizing stays cheap in a long list.
    return {option.rect.width(), rowHeight};
}

void CatalogItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const CatalogItemModel *>(index.model());
    const CatalogItems::Row *row = model->rowAt(index.row());
    if (!row)
        return;
    // The 3 pixels taken off above and below leave a gap of 6 between neighbouring cards.
    const QRect card = MyList::cardColumn(option.rect).adjusted(8, 3, -8, -3);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    p->fillPath(path, option.state & QStyle::State_MouseOver ? MyColors::bg_gray() : MyColors::bg_white());

    // The picture at the row's start (the right), read only while the row is painted.
    const QRect pic(card.right() - 8 - 46, card.center().y() - 23, 46, 46);
    // Without a picture a grey tile takes its place, with a box icon of 24 pixels (46 less 11 on
    // each side).
    if (!RowPicture::paint(p, pic, CatalogItems::picture(row->item), 8)) {
        p->setPen(Qt::NoPen);
        p->setBrush(MyColors::bg_gray());
        p->drawRoundedRect(pic, 8, 8);
        MyIcons::paint(MyIcons::Kind::Box, *p, QRectF(pic).adjusted(11, 11, -11, -11), MyColors::text_gray());
    }
    const bool withDelete = hasDelete(*row);
    const QRect del = deleteRect(option.rect);
    // The name starts right of the delete button if there is one, otherwise 12 pixels inside the
    // card, so a row without the button gains that room.
    const int left = withDelete ? del.right() + 8 : card.left() + 12;
    Markup::Style base;
    base.color = MyColors::text_black();
    base.size = 14;
    base.weight = 600;
    MarkupPainter::paint(p, QRect(left, card.center().y() - 12, pic.left() - 12 - left, 24), row->name.text(), base);
    if (withDelete)
        MyIcons::paint(MyIcons::Kind::Delete, *p, QRectF(del).adjusted(5, 5, -5, -5), MyColors::red());
    p->restore();
}

namespace CatalogItemRows {

MyList *list(CatalogItemModel *model, bool deletable, std::function<void(int row)> onOpen,
             std::function<void(int row)> onDelete, QWidget *header)
{
    // The model is the delegate's parent, so the delegate lives exactly as long as the rows it
    // paints.
    auto *delegate = new CatalogItemDelegate(deletable, model);
    MyList::Options o;
    o.header = header;
    auto *rows = new MyList(model, delegate, o);
    QListView *view = rows->view();
    // Lets the view see the mouse move with no button pressed, which the hover colour in paint
    // depends on.
    view->setMouseTracking(true);
    view->setStyleSheet(QStringLiteral("QListView{background:%1;border:none;}").arg(MyColors::bg_light().name()));
    RecordListFrame::onRowReleased(view, [view, delegate, open = std::move(onOpen),
                                          remove = std::move(onDelete)](const QMouseEvent &e, const QModelIndex &i) {
        if (e.button() != Qt::LeftButton)
            return;
        const QPoint at = e.position().toPoint();
        // The row is looked up at the moment of the click, as the model may have been given other
        // rows since the list was built.
        const CatalogItems::Row *row = static_cast<const CatalogItemModel *>(view->model())->rowAt(i.row());
        if (!row)
            return;
        // hasDelete is asked first, so on a row without the button a click on that spot opens the
        // item.
        const bool onDelete =
            delegate->hasDelete(*row) && CatalogItemDelegate::deleteRect(view->visualRect(i)).contains(at);
        const auto &action = onDelete ? remove : open;
        // Either callback may be empty. A click on the delete button then does nothing and does
        // not fall back to opening.
        if (action)
            action(i.row());
    });
    return rows;
}

void open(const CatalogItems::Row &row)
{
    // Both the screen and the name of its id argument depend on the item, so products and variants
    // share this path.
    ScreenHooks::open(CatalogItems::viewScreen(row.item), {{CatalogItems::idArgument(row.item), row.item.id}});
}

QPushButton *floatingButton(QWidget *page, const QString &text, std::function<void()> onClick)
{
    const QColor fill = MyColors::color_attention();
    auto *b = new FilledButton(text, MyIcons::Kind::Add, fill, MyColors::textOn(fill), page);
    b->setObjectName(QStringLiteral("floatingButton"));
    b->setCursor(Qt::PointingHandCursor);
    QFont f = b->font();
    f.setPointSizeF(13);
    f.setBold(true);
    b->setFont(f);
    b->setFixedHeight(48);
    // Measured after the font is set, since the size hint depends on it.
    b->setFixedWidth(b->sizeHint().width() + 32);
    QObject::connect(b, &QPushButton::clicked, b, [onClick] {
        if (onClick)
            onClick();
    });
    return b;
}

void placeFloatingButton(QPushButton *button) { RecordListFrame::placeFloatingButton(button); }

// The column is returned even on refusal, already holding the refusal notice, so the caller must
// test *refused before adding its own widgets.
QVBoxLayout *page(QWidget *page, const QString &objectName, bool *refused)
{
    PageLook::prepare(page, objectName);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    *refused = Access::getValue(QStringLiteral("catalog")) == 0;
    if (*refused)
        col->addWidget(Common::noPermissionUi());
    return col;
}

QStackedLayout *listOrEmpty(QVBoxLayout *column, QWidget *list, QWidget **empty)
{
    *empty = Common::emptyUi(QStringLiteral("کالایی به کاتالوگ اضافه نشده است."));
    auto *stack = new QStackedLayout;
    // A QStackedLayout starts on the first widget added, so the list is current until showRows
    // decides.
    stack->addWidget(list);
    stack->addWidget(*empty);
    column->addLayout(stack, 1);
    return stack;
}

} // namespace CatalogItemRows

CatalogItemList::CatalogItemList(QWidget *page, QVBoxLayout *column, std::function<void(int row)> onDelete)
    : QObject(page)
{
    m_model = new CatalogItemModel(page);
    // Must be read before onDelete is moved into the list below.
    const bool deletable = bool(onDelete);
    m_list = CatalogItemRows::list(
        m_model, deletable,
        [model = QPointer<CatalogItemModel>(m_model)](int row) {
            // The guarded pointer turns null when the model is destroyed, so a late click ends
            // here.
            if (!model)
                return;
            if (const CatalogItems::Row *r = model->rowAt(row))
                CatalogItemRows::open(*r);
        },
        std::move(onDelete));
    m_stack = CatalogItemRows::listOrEmpty(column, m_list, &m_empty);
}

void CatalogItemList::show(const QStringList &items) { showRows(CatalogItems::rows(items)); }

void CatalogItemList::showContent(const QString &content) { showRows(CatalogItems::rowsOfContent(content)); }

void CatalogItemList::showRows(QList<CatalogItems::Row> rows)
{
    // Read before the move, after which rows no longer tells whether there were any.
    const bool empty = rows.isEmpty();
    m_model->setRows(std::move(rows));
    m_stack->setCurrentWidget(empty ? m_empty : static_cast<QWidget *>(m_list));
}

// Answers from the stack itself, so there is no separate flag to keep in step.
bool CatalogItemList::showsEmpty() const { return m_stack->currentWidget() == m_empty; }
