/*
 * Shows the saved orders as a list that can be searched and limited by time, and leads from a row
 * to the order's page or its sheet. The page owns one OrderListState and changes it; the model
 * reads the state's shown entries through a bare pointer, and the delegate paints from those
 * entries. Search text passes through filter, segments and dates through applyRange and readData,
 * and both paths end in show, which resets the model. When access is refused the constructor stops
 * before building the list, so the reading and filtering methods test m_noAccess before they touch
 * a widget.
 */
#include "orders/screens/ActivityOrderList.h"

#include "account/Access.h"
#include "catalog/screens/CatalogItemRows.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "orders/screens/ActivityAddOrEditOrder.h"
#include "orders/screens/ActivityViewOrder.h"
#include "product/screens/CatalogRows.h"
#include "records/Order.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyDateView.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/RecordListFrame.h"
#include "ui/RowTiles.h"
#include "ui/SegmentedControl.h"
#include "ui/MyList.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

// The reset runs even when the pointer is the one already held, which is how the view learns that
// the state's content changed. Null detaches the model: rowCount is then 0 and rowAt gives null.
void OrderListModel::setRows(const OrderListState *rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// Null when no state is attached or the row is out of range, so callers test the result instead of
// the index. The pointer leads into the state's own entries: use it at once and don't keep it
// across a new read.
const OrderEntry *OrderListModel::rowAt(int row) const
{
    return m_rows && row >= 0 && row < m_rows->shownCount() ? &m_rows->shownEntry(row) : nullptr;
}

QString OrderListModel::dateLine(const OrderEntry &row) { return row.dateTime + Common::ageNoteOf(row.dateTime); }

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for the children of a row, and a flat list has none.
    return parent.isValid() || !m_rows ? 0 : int(m_rows->shownCount());
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    const OrderEntry *row = rowAt(index.row());
    if (!row)
        return {};
    // Only the title is served here; the delegate takes the whole entry from rowAt.
    return RecordListFrame::titleRole(role) ? QVariant(row->title) : QVariant();
}

void OrderListDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast needs the view to hold an OrderListModel directly: with a proxy model between them,
    // index.model() would be another type.
    const OrderEntry *row = static_cast<const OrderListModel *>(index.model())->rowAt(index.row());
    if (!row)
        return;
    const QRect card = RecordListFrame::paintCard(p, option, QMargins(8, 3, 8, 3), 8);
    // The grey circle with the document at the row's start (the right).
    const QRect circle(card.right() - 10 - 40, card.center().y() - 20, 40, 40);
    // The circle and the dots are the same on every row: painted once over the card's colour.
    const QColor under = option.state & QStyle::State_MouseOver ? MyColors::bg_gray() : MyColors::bg_white();
    const QColor circleFill = MyColors::bg_gray(), glyph = MyColors::text_gray();
    // Both colours are part of the key, so a change of theme asks for a different tile instead of
    // reusing one in the old colours.
    RowTiles::paint(p, circle, under, QStringLiteral("orderReceipt|%1|%2").arg(circleFill.rgba()).arg(glyph.rgba()),
                    [&](QPainter &tp, const QRect &at) {
                        tp.setPen(Qt::NoPen);
                        tp.setBrush(circleFill);
                        tp.drawEllipse(at);
                        MyIcons::paint(MyIcons::Kind::LongReceipt, tp, QRectF(at).adjusted(10, 10, -10, -10), glyph);
                    });
    // The constructor hands this same function to the frame as sheetSpot, so the painted dots and
    // the spot that opens the sheet stay together.
    const QRect more = CatalogRowDelegate::moreRect(option.rect);
    RowTiles::paint(p, more, under, QStringLiteral("more|%1").arg(glyph.rgba()),
                    [](QPainter &tp, const QRect &at) { RecordListFrame::paintMore(&tp, at); });
    const int left = more.right() + 8;
    // The texts fill what lies between the dots and the circle. With card.right() 391 the circle
    // starts at 341; with more.right() 47 the texts start at 55 and get 341 - 12 - 55 = 274
    // pixels.
    const int width = circle.left() - 12 - left;
    RecordListFrame::paintLines(p, QRect(left, card.top() + 8, width, 24), row->title,
                                QRect(left, card.top() + 34, width, 22), OrderListModel::dateLine(*row), 700);
    // Nothing in this method calls save, so this relies on paintCard leaving one open. The return
    // for a missing row comes before paintCard and owes no restore.
    p->restore();
}

// The model is a child object, deleted by the base destructor after m_state is already gone, so it
// is detached here first. It is null when access was refused.
ActivityOrderList::~ActivityOrderList()
{
    if (m_model)
        m_model->setRows(nullptr);
}

ActivityOrderList::ActivityOrderList(QWidget *parent) : RecordListPage(parent)
{
    QVBoxLayout *col = RecordListFrame::pageColumn(this, QStringLiteral("ActivityOrderList"));
    // An access value of 0 refuses the page; any other value is passed on by readData.
    m_noAccess = RecordListFrame::refused(col, Access::getValue(QStringLiteral("view_order")) != 0);
    if (m_noAccess)
        return;
    m_bar = RecordListFrame::searchBar(this, QStringLiteral("سفارشات"), QStringLiteral("جستجو در سفارشات"),
                                       RecordListFrame::on(this, &ActivityOrderList::filter));
    col->addWidget(m_bar);
    m_model = new OrderListModel(this);
    RecordListFrame::Options rows;
    rows.model = m_model;
    rows.delegate = new OrderListDelegate(this);
    rows.viewName = QStringLiteral("orderList");
    rows.onOpen = RecordListFrame::onRow(this, &ActivityOrderList::openItem);
    rows.onSheet = RecordListFrame::onRow(this, &ActivityOrderList::openSheet);
    rows.sheetSpot = CatalogRowDelegate::moreRect;
    rows.onPull = RecordListFrame::on(this, &ActivityOrderList::refresh);
    m_rows = new RecordListFrame(this, std::move(rows));
    col->addWidget(m_rows->refreshBar());

    auto *timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(8, 6, 8, 2);
    timeRow->addStretch(1);
    timeRow->addWidget(new MyText(QStringLiteral("زمان: "), {.bold = true}));
    // The order of the labels matters: a segment's index goes to calculate_time as it is, and
    // chooseSegment compares it with OrderListState::Range.
    m_segments = new SegmentedControl({QStringLiteral("همه"), QStringLiteral("امروز"), QStringLiteral("هفته پیش"),
                                       QStringLiteral("ماه پیش"), QStringLiteral("بازه زمانی")},
                                      QStringLiteral("orderTime"), [] { return MyColors::color_attention(); });
    m_segments->setChosen(0);
    connect(m_segments, &SegmentedControl::clicked, this, [this](int i) { chooseSegment(i); });
    timeRow->addWidget(m_segments);
    timeRow->addStretch(1);
    col->addLayout(timeRow);

    m_dates = new QWidget;
    auto *dates = new QHBoxLayout(m_dates);
    dates->setContentsMargins(8, 0, 8, 0);
    MyDateView::Options dateOnly;
    dateOnly.onlyDate = true;
    // The fields start empty and can be emptied again: an empty field is no bound.
    dateOnly.showClearBtn = true;
    m_from = new MyDateView(QString(), QStringLiteral("از تاریخ"), dateOnly);
    m_to = new MyDateView(QString(), QStringLiteral("تا تاریخ"), dateOnly);
    m_from->setObjectName(QStringLiteral("edtFrom"));
    m_to->setObjectName(QStringLiteral("edtTo"));
    connect(m_from, &MyDateView::textChanged, this, [this] { applyRange(); });
    connect(m_to, &MyDateView::textChanged, this, [this] { applyRange(); });
    dates->addWidget(m_from, 1);
    dates->addWidget(m_to, 1);
    m_dates->setVisible(false);
    col->addWidget(m_dates);

    m_range = new MyText(QString(), {.align = Qt::AlignHCenter, .color = MyColors::text_gray()});
    m_range->setObjectName(QStringLiteral("rangeText"));
    m_range->setVisible(false);
    col->addWidget(m_range);

    col->addLayout(m_rows->rows(), 1);
    m_add = CatalogItemRows::floatingButton(this, QStringLiteral("سفارش جدید"),
                                            RecordListFrame::on(this, &ActivityOrderList::addOrder));
    m_rows->holdFloatingButton(m_add);
    // Comes last because show needs both the model and the frame.
    readData();
}

void ActivityOrderList::readData()
{
    if (m_noAccess)
        return;
    m_state.readData(Access::getValue(QStringLiteral("view_order")), Login::getLoginUserName());
    show();
}

// Works on the entries the state already holds, without reading the orders again, unlike a change
// of the time.
void ActivityOrderList::filter()
{
    if (m_noAccess)
        return;
    m_state.filter(m_bar->text());
    show();
}

void ActivityOrderList::chooseSegment(int segment)
{
    if (m_noAccess)
        return;
    // Set before applyRange, which asks the control, not a parameter, for the chosen segment.
    m_segments->setChosen(segment);
    m_dates->setVisible(segment == OrderListState::Range);
    applyRange();
}

void ActivityOrderList::applyRange()
{
    if (m_noAccess)
        return;
    // A refusal shows its message but doesn't end the method: the label and the list still follow
    // what the state holds afterwards.
    if (!m_state.calculate_time(m_segments->chosen(), m_from->text(), m_to->text()))
        MyPopup::message(QStringLiteral("توجه"), {.desc = OrderListState::refusalText()});
    m_range->setText(m_state.rangeText());
    m_range->setVisible(!m_state.rangeText().isEmpty());
    readData();
}

void ActivityOrderList::refresh()
{
    if (m_noAccess)
        return;
    // A second pull while a run is active only replaces what that run calls at its end.
    m_rows->syncThenReload(RecordListFrame::on(this, &ActivityOrderList::readData), false);
}

// The state must be up to date before this is called: the frame is told whether there are rows by
// the shown count, so an empty search result counts as no rows.
void ActivityOrderList::show()
{
    m_model->setRows(&m_state);
    m_rows->showRows(m_state.shownCount() > 0);
}

void ActivityOrderList::openItem(int shownRow)
{
    if (const OrderEntry *e = m_model->rowAt(shownRow))
        ScreenHooks::open(QStringLiteral("ActivityViewOrder"), {{Order::ID, e->id}});
}

void ActivityOrderList::openSheet(int shownRow)
{
    const OrderEntry *e = m_model->rowAt(shownRow);
    if (!e)
        return;
    // One callback serves twice: after a screen opened from the sheet closes, and after the order
    // is removed.
    const auto reload = RecordListFrame::on(this, &ActivityOrderList::readData);
    ActivityViewOrder::openBottomSheet(this, reload, Order::getInstance(e->id), reload);
}

void ActivityOrderList::addOrder()
{
    // The list reloads when the order-taking catalogue closes, not when the start screen does.
    Common::openActivity(new ActivityAddOrEditOrder(0, 0, RecordListFrame::on(this, &ActivityOrderList::readData)));
}
