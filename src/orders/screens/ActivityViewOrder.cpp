/*
 * Shows one order with its details, action buttons and lines, and offers the same actions as a
 * bottom sheet for other screens. The refresh method reads the order into m_data and rebuilds the
 * body from it; the page's actions then work from that copy. Finalising and editing replace this
 * page, while a confirmed removal closes it. The sheet needs no page: it works from a copied order
 * and reports back through the caller's two callbacks. Viewing is checked in the constructor,
 * removal just before its question is asked.
 */
#include "orders/screens/ActivityViewOrder.h"

#include "account/Access.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/SectionLayout.h"
#include "orders/OrderContact.h"
#include "person/Person.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FilledButton.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One line of the order: picture (or a cart), the item's name and the count with its unit.
class OrderLineTile : public QWidget
{
public:
    OrderLineTile(const OrderView::Line &line, QWidget *parent = nullptr) : QWidget(parent), m_productId(line.productId)
    {
        setObjectName(QStringLiteral("orderLine"));
        setCursor(Qt::PointingHandCursor);
        // Lets a plain QWidget subclass draw the background its style sheet gives it.
        setAttribute(Qt::WA_StyledBackground);
        // The selector is the object name, so the background and radius don't spread to the labels
        // inside. The colour is written into the text now; a later theme shows once refresh builds
        // new tiles.
        setStyleSheet(QStringLiteral("#orderLine{background:%1;border-radius:8px;}").arg(MyColors::bg_white().name()));
        auto *row = Boxes::row(this, {10, 6, 10, 6}, 10);
        auto *pic = new QLabel;
        pic->setFixedSize(48, 48);
        pic->setAlignment(Qt::AlignCenter);
        const QPixmap file(line.picture);
        // An empty path or an unreadable file gives a null pixmap, and the cart stands in. A real
        // picture is scaled to cover the square: 200 by 100 becomes 96 by 48, and the centred
        // label shows its middle 48 pixels.
        if (!file.isNull())
            pic->setPixmap(file.scaled(48, 48, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        else
            pic->setPixmap(MyIcons::icon(MyIcons::Kind::Cart, MyColors::text_gray(), 28).pixmap(28, 28));
        row->addWidget(pic);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new MyText(line.title, {.bold = true});
        title->setObjectName(QStringLiteral("lineTitle"));
        auto *sub = new MyText(line.subtitle, {.color = MyColors::text_gray()});
        sub->setObjectName(QStringLiteral("lineSubtitle"));
        texts->addWidget(title);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that was pressed, even when the pointer has left it;
        // the rect test lets the user cancel by dragging off the tile.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            ScreenHooks::open(QStringLiteral("ActivityViewProduct_normal"),
                              {{QStringLiteral("product_id"), m_productId}});
    }

private:
    qint64 m_productId;
};

QPushButton *orderButton(const QString &text, MyIcons::Kind icon, const QString &name)
{
    const QColor fill = MyColors::color_primary();
    // The text colour is derived from the fill, so the label follows whatever primary colour the
    // theme has.
    auto *b = new FilledButton(text, icon, fill, MyColors::textOn(fill));
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(40);
    return b;
}

// "حذف سفارش" and the title over the question; yes removes the order and runs `removed`.
void confirmOrderRemove(qint64 id, const QString &title, std::function<void()> removed)
{
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای حذف سفارش مطمئن هستید؟");
    o.title_icon = MyIcons::Kind::Delete;
    // Runs when the question is answered, so it holds its own copies of the id and the callback.
    // The removal comes before the callback, so a list reloading there reads the orders without
    // this one. Access isn't tested here: both callers do that first.
    o.yes_work = [id, removed] {
        Order::remove(id);
        if (removed)
            removed();
    };
    MyPopup::dialogAlert(QStringLiteral("حذف سفارش") + u' ' + title, o);
}

void openSaleFromOrder(const Order_i &o, std::function<void()> onClose)
{
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"),
                      {{QStringLiteral("order_id"), o.ID}, {QStringLiteral("buyer_id"), o.PERSON_ID}},
                      std::move(onClose));
}

void openOrderStart(qint64 id, std::function<void()> onClose)
{
    // The explicit qint64 gives the 0 the same type as the id beside it; a bare 0 would be an int.
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditOrder"),
                      {{Order::ID, id}, {QStringLiteral("buyer_id"), qint64(0)}}, std::move(onClose));
}

} // namespace

ActivityViewOrder::ActivityViewOrder(qint64 orderId, QWidget *parent) : QWidget(parent), m_id(orderId)
{
    PageLook::prepare(this, QStringLiteral("ActivityViewOrder"));
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    // A denied order gets only the notice. The body is never built, which is why refresh returns
    // on m_noAccess.
    if (Access::isDeny(QStringLiteral("view_order"), orderId)) {
        m_noAccess = true;
        col->addWidget(Common::noPermissionUi());
        return;
    }
    col->addWidget(new MyAppBar(PageLook::titledBar(this, QStringLiteral("اطلاعات سفارش"))));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    col->addWidget(scroll, 1);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("orderBody"));
    // The side margins, 8 each, are the 16 added to the maximum width below, so the content itself
    // gets at most formMaxWidth. Change the two together.
    m_bodyLayout = Boxes::column(m_body, {8, 8, 8, 8}, 8);
    // On a wide window the order reads in the forms' one column, in the middle, its values
    // beside their titles.
    m_body->setMaximumWidth(SectionLayout::formMaxWidth + 16);
    m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    scroll->setWidget(MyPadding::centred(m_body, 0, 1));
    refresh();
}

// Reads the order again and rebuilds the whole body, so it can be called at any time after
// construction. References into m_data taken before a call are stale after it.
void ActivityViewOrder::refresh()
{
    if (m_noAccess)
        return;
    m_data = OrderView::read(m_id);
    while (QLayoutItem *old = m_bodyLayout->takeAt(0)) {
        // takeAt hands over only the layout item, not its widget, so each is deleted on its own.
        // The widget goes through deleteLater because a refresh may start from a click inside it;
        // spacings and stretches have no widget.
        if (old->widget())
            old->widget()->deleteLater();
        delete old;
    }
    const Order_i &o = m_data.order;
    // The rows keep plain callbacks that Qt doesn't disconnect when the page goes, so they test
    // this pointer. The buttons below are connected with the page as context and need no such
    // test.
    QPointer<ActivityViewOrder> self(this);
    const auto line = [](const QString &title, const QString &value) {
        auto r = std::make_shared<MyTableRow>();
        r->title = title;
        r->value = value;
        return r;
    };
    QList<MyTableRow::Ptr> rows;
    rows << line(QStringLiteral("عنوان سفارش"), o.TITLE);
    rows << line(QStringLiteral("خریدار"), Person::getName(o.PERSON_ID));
    // Without a number the row is left out, so contactBuyer can't be reached from here with an
    // empty one. The other rows stay even when their value is empty.
    if (!o.MOBILE.isEmpty()) {
        auto mobile = line(QStringLiteral("شماره تماس"), o.MOBILE);
        mobile->onClick = [self] {
            if (self)
                self->contactBuyer();
        };
        rows << mobile;
    }
    auto address = line(QStringLiteral("آدرس"), o.ADDRESS);
    address->onClick = [self] {
        if (self)
            self->copyAddress();
    };
    rows << address;
    rows << line(QStringLiteral("یادداشت"), o.NOTE);
    rows << line(QStringLiteral("اطلاعات بیشتر"), o.INFO);
    rows << line(QStringLiteral("زمان"), o.DATE_TIME);
    auto *table = MyTableRow::myTable(rows);
    auto *section = new MyExpandLayout({table}, QStringLiteral("اطلاعات سفارش"));
    section->setObjectName(QStringLiteral("orderInfo"));
    m_bodyLayout->addWidget(section);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto *finalise =
        orderButton(QStringLiteral("نهایی کردن سفارش"), MyIcons::Kind::Cart, QStringLiteral("finaliseOrder"));
    auto *edit = orderButton(QStringLiteral("ویرایش"), MyIcons::Kind::Edit, QStringLiteral("editOrder"));
    auto *remove = orderButton(QStringLiteral("حذف"), MyIcons::Kind::Delete, QStringLiteral("removeOrder"));
    connect(finalise, &QPushButton::clicked, this, [this] { this->finalise(); });
    connect(edit, &QPushButton::clicked, this, [this] { this->edit(); });
    connect(remove, &QPushButton::clicked, this, [this] { this->remove(); });
    buttons->addWidget(finalise);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    // The wrapper makes the buttons one widget item. The clearing loop above deletes widgets only,
    // so buttons in a bare nested layout would survive the next refresh.
    auto *buttonRow = new QWidget;
    buttonRow->setLayout(buttons);
    m_bodyLayout->addWidget(buttonRow);

    auto *listTitle =
        new MyText(QStringLiteral("لیست کالاها ") + OrderView::countText(m_data.lines.size()), {.bold = true});
    listTitle->setObjectName(QStringLiteral("linesTitle"));
    m_bodyLayout->addWidget(listTitle);
    for (const OrderView::Line &l : std::as_const(m_data.lines))
        m_bodyLayout->addWidget(new OrderLineTile(l));
    // The space lets the last tile scroll up clear of the lower edge; the stretch takes leftover
    // height, so a short order stays at the top.
    m_bodyLayout->addSpacing(100);
    m_bodyLayout->addStretch(1);
}

void ActivityViewOrder::finalise()
{
    // Copied before closing, as the page and its m_data may not outlast closePage. What follows
    // uses only the local copy and a free function.
    const Order_i o = m_data.order;
    Common::closePage(this);
    openSaleFromOrder(o, {});
}

void ActivityViewOrder::edit()
{
    // The id is taken first for the same reason as in finalise.
    const qint64 id = m_data.order.ID;
    Common::closePage(this);
    openOrderStart(id, {});
}

void ActivityViewOrder::remove()
{
    if (Access::isDeny(QStringLiteral("edit_order"), m_id)) {
        Access::noPermissionPopup();
        return;
    }
    QPointer<ActivityViewOrder> self(this);
    // The page may be gone by the time the question is answered, hence the guarded pointer. It
    // closes only after the order is removed; any other answer leaves it open.
    confirmOrderRemove(m_id, m_data.order.TITLE, [self] {
        if (self)
            Common::closePage(self);
    });
}

// Offers a call or a message to the buyer's number. Either choice closes the popup first, then
// launches the address, then reads the order again, whatever the launch did. The number is copied,
// so a refresh in between can't change it.
void ActivityViewOrder::contactBuyer()
{
    const QString mobile = m_data.order.MOBILE;
    QPointer<ActivityViewOrder> self(this);
    const auto after = [self] {
        if (self)
            self->refresh();
    };
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("تماس"), .icon = MyIcons::Kind::Phone, .onClick = [mobile, after] {
                     MyPopup::closeTopmost();
                     OrderContact::launch(OrderContact::telAddress(mobile));
                     after();
                 }});
    rows.append({.title = QStringLiteral("پیامک"), .icon = MyIcons::Kind::Sms, .onClick = [mobile, after] {
                     MyPopup::closeTopmost();
                     OrderContact::launch(OrderContact::smsAddress(mobile));
                     after();
                 }});
    MyPopup::listAlert(rows, {.title = QString(), .title_icon = MyIcons::Kind::Phone});
}

void ActivityViewOrder::copyAddress()
{
    // An empty address leaves the clipboard as it was.
    if (!m_data.order.ADDRESS.isEmpty())
        Common::copyToClipboard(m_data.order.ADDRESS);
}

void ActivityViewOrder::openBottomSheet(QWidget *context, std::function<void()> afterScreen, const Order_i &order,
                                        std::function<void()> afterDelete)
{
    // The callbacks run after this method has returned, and the caller may pass a temporary, so
    // each captures this copy. Finalising therefore uses the buyer as it was when the sheet
    // opened.
    const Order_i o = order;
    QList<BottomSheetStruct> items;
    items.append(
        {.title = QStringLiteral("نهایی کردن سفارش"), .icon = MyIcons::Kind::Cart, .onClick = [o, afterScreen] {
             MyBottomSheet::closeShown();
             openSaleFromOrder(o, afterScreen);
         }});
    items.append({.title = QStringLiteral("نمایش"), .icon = MyIcons::Kind::Eye, .onClick = [o, afterScreen] {
                      MyBottomSheet::closeShown();
                      // Only the id is passed on; the page reads the order itself, so it shows the
                      // current data.
                      ScreenHooks::open(QStringLiteral("ActivityViewOrder"), {{Order::ID, o.ID}}, afterScreen);
                  }});
    items.append({.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Edit, .onClick = [o, afterScreen] {
                      MyBottomSheet::closeShown();
                      openOrderStart(o.ID, afterScreen);
                  }});
    items.append({.title = QStringLiteral("حذف"), .icon = MyIcons::Kind::Delete, .onClick = [o, afterDelete] {
                      // A refusal leaves the sheet open.
                      if (Access::isDeny(QStringLiteral("edit_order"), o.ID)) {
                          Access::noPermissionPopup();
                          return;
                      }
                      MyBottomSheet::closeShown();
                      // afterDelete runs only after a confirmed removal, not on a refusal or when
                      // the question is dismissed.
                      confirmOrderRemove(o.ID, o.TITLE, afterDelete);
                  }});
    // Without a context the sheet belongs to the host window.
    MyBottomSheet(context ? context : Common::hostWindow(), items).show();
}
