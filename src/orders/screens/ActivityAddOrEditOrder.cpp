/*
 * Builds the form for an order's header and options and keeps what is entered in m_state. Text,
 * date and option edits write straight into that state; the all-products box, the pickers and the
 * clear button also call redraw, which copies the state back to the widgets. The pickers open
 * through ScreenHooks and answer through a callback. nextStep turns the state into arguments,
 * closes this page and opens the catalogue with them.
 */
#include "orders/screens/ActivityAddOrEditOrder.h"

#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FilledButton.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

ActivityAddOrEditOrder::ActivityAddOrEditOrder(qint64 orderId, qint64 buyerId, std::function<void()> onDone,
                                               QWidget *parent)
    : QWidget(parent), m_state(orderId, buyerId), m_onDone(std::move(onDone))
{
    PageLook::prepare(this, QStringLiteral("ActivityAddOrEditOrder"));
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    // Has to come before the fields are built: on refusal the widget pointers stay null, and
    // m_noAccess makes redraw return before it would use them.
    if (m_state.denied()) {
        m_noAccess = true;
        col->addWidget(Common::noPermissionUi());
        return;
    }
    // Callbacks given to other widgets and screens hold this guarded pointer, which turns null
    // once the page is destroyed, so a late call does nothing.
    QPointer<ActivityAddOrEditOrder> self(this);
    col->addWidget(new MyAppBar(
        PageLook::titledBar(this, m_state.editMode() ? QStringLiteral("ویرایش سفارش") : QStringLiteral("شروع سفارش"))));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // The bottom margin of 80 leaves room for the next button that floats over the form: 48 high
    // and 16 above the edge, it covers the lowest 64 pixels.
    auto [form, fc] = Boxes::namedColumn(QStringLiteral("orderStartBody"), {12, 10, 12, 80}, 6);
    scroll->setWidget(form);
    col->addWidget(scroll, 1);

    m_title = new TextController(m_state.title, this);
    // With the page as context the connection ends when the page does, so capturing the bare
    // pointer is enough here.
    connect(m_title, &TextController::textChanged, this, [this](const QString &t) { m_state.title = t; });
    MyEditText::Options to;
    to.controller = m_title;
    to.labelText = QStringLiteral("عنوان سفارش (اختیاری)");
    fc->addWidget(new MyEditText(to));

    // The field shows a name while the state holds an id; it is read-only so that both change
    // together, through pickBuyer and redraw.
    m_buyerName = new TextController(m_state.buyerName(), this);
    MyEditText::Options bo;
    bo.controller = m_buyerName;
    bo.labelText = QStringLiteral("خریدار (اختیاری)");
    bo.readOnly = true;
    bo.prefixIconData = MyIcons::Kind::Person;
    bo.onTap = [self] {
        if (self)
            self->pickBuyer();
    };
    m_buyer = new MyEditText(bo);
    m_buyer->setObjectName(QStringLiteral("buyerField"));
    fc->addWidget(m_buyer);

    m_info = new TextController(m_state.info, this);
    connect(m_info, &TextController::textChanged, this, [this](const QString &t) { m_state.info = t; });
    MyEditText::Options io;
    io.controller = m_info;
    io.labelText = QStringLiteral("اطلاعات بیشتر (اختیاری)");
    io.max_line = 2;
    io.max_lenght = 1000;
    fc->addWidget(new MyEditText(io));

    m_date = new MyDateView(m_state.dateTime, QStringLiteral("تاریخ و ساعت"));
    m_date->setObjectName(QStringLiteral("orderDate"));
    connect(m_date, &MyDateView::textChanged, this, [this](const QString &t) { m_state.dateTime = t; });
    MyEditText::Options dateFrame;
    dateFrame.widget = m_date;
    dateFrame.labelText = QStringLiteral("تاریخ و ساعت");
    fc->addWidget(new MyEditText(dateFrame));

    // A box starts at the state's value and from then on only reports changes; redraw does not set
    // the boxes again.
    const auto box = [](const QString &text, bool value, std::function<void(bool)> changed) {
        MyCheckBox::Options o;
        o.text = text;
        o.value = value;
        o.onChanged = std::move(changed);
        return new MyCheckBox(o);
    };
    // The one option that changes what the form shows, so it needs a redraw. Turning it on hides
    // the pickers but leaves the earlier selection in the state.
    m_all = box(QStringLiteral("همه کالاها"), m_state.allProducts, [self](bool on) {
        if (!self)
            return;
        self->m_state.allProducts = on;
        self->redraw();
    });
    m_all->setObjectName(QStringLiteral("allProducts"));
    fc->addWidget(m_all);

    // One parent for both pickers and the clear button, so that a single setVisible in redraw
    // hides them together.
    m_pickRow = new QWidget;
    auto *pick = Boxes::column(m_pickRow, {0, 0, 0, 0}, 6);
    // Created without a text; the redraw at the end of the constructor fills in the number of
    // picked products.
    m_products = new MyBtn(
        [self] {
            if (self)
                self->pickProducts();
        },
        QString(), {.icon = MyIcons::Kind::Box});
    m_products->setObjectName(QStringLiteral("pickProducts"));
    pick->addWidget(m_products);
    auto *catalogRow = new QHBoxLayout;
    catalogRow->setSpacing(6);
    m_catalog = new MyBtn(
        [self] {
            if (self)
                self->pickCatalog();
        },
        QString(), {.icon = MyIcons::Kind::ListLines});
    m_catalog->setObjectName(QStringLiteral("pickCatalog"));
    catalogRow->addWidget(m_catalog, 1);
    m_catalogClear = new MyIconButtonSmall(
        [self] {
            if (self)
                self->clearCatalog();
        },
        MyIcons::icon(MyIcons::Kind::Close, MyColors::text_gray()));
    m_catalogClear->setObjectName(QStringLiteral("clearCatalog"));
    m_catalogClear->setToolTip(QStringLiteral("حذف کاتالوگ"));
    catalogRow->addWidget(m_catalogClear);
    pick->addLayout(catalogRow);
    fc->addWidget(m_pickRow);

    // Without the right no box is made: m_stock stays null, so users of stockBox() have to test
    // it.
    if (OrderStart::offersStock()) {
        m_stock = box(QStringLiteral("نمایش موجودی"), m_state.showStock, [self](bool on) {
            if (self)
                self->m_state.showStock = on;
        });
        m_stock->setObjectName(QStringLiteral("showStock"));
        fc->addWidget(m_stock);
    }
    // The same rule as for stock; without the box showBuyPrice keeps its default of false.
    if (OrderStart::offersBuyPrice()) {
        m_buyPrice = box(QStringLiteral("نمایش قیمت خرید"), m_state.showBuyPrice, [self](bool on) {
            if (self)
                self->m_state.showBuyPrice = on;
        });
        m_buyPrice->setObjectName(QStringLiteral("showBuyPrice"));
        fc->addWidget(m_buyPrice);
    }
    m_lock = box(QStringLiteral("قفل صفحه"), m_state.lock, [self](bool on) {
        if (self)
            self->m_state.lock = on;
    });
    m_lock->setObjectName(QStringLiteral("lockPage"));
    fc->addWidget(m_lock);
    auto *hint = new MyText(QStringLiteral("برای قفل صفحه باید در تنظیمات رمز ورود به برنامه را تعیین کنید."),
                            {.color = MyColors::text_gray(), .size = 12});
    hint->setWordWrap(true);
    fc->addWidget(hint);
    fc->addStretch(1);

    const QColor fill = MyColors::color_attention();
    // A child of the page and not of the scrolled form, so it stays in place while the form
    // scrolls. No layout holds it; resizeEvent positions it.
    auto *next =
        new FilledButton(QStringLiteral("مرحله بعد"), MyIcons::Kind::ArrowBack, fill, MyColors::textOn(fill), this);
    next->setObjectName(QStringLiteral("nextStep"));
    next->setCursor(Qt::PointingHandCursor);
    QFont f = next->font();
    f.setPointSizeF(13);
    f.setBold(true);
    next->setFont(f);
    next->setFixedHeight(48);
    // Measured after the bold 13 point font is set, since the size hint depends on the font.
    next->setFixedWidth(next->sizeHint().width() + 32);
    connect(next, &QPushButton::clicked, this, [this] { nextStep(); });
    m_next = next;
    redraw();
}

// Copies into the widgets what is derived from the state: the buyer's name, the button texts and
// what is visible. Title, info and date are left out because those fields feed the state
// themselves.
void ActivityAddOrEditOrder::redraw()
{
    if (m_noAccess)
        return;
    m_buyerName->setText(m_state.buyerName());
    m_pickRow->setVisible(!m_state.allProducts);
    m_products->setText(QStringLiteral("انتخاب کالا (") + QString::number(m_state.selectedProducts().size()) + u')');
    m_catalog->setText(QStringLiteral("انتخاب کاتالوگ") + QStringLiteral(" : ") + m_state.catalogTitle());
    m_catalogClear->setVisible(m_state.catalogId() != 0);
}

// The answer may arrive after this page has gone, so the callback tests self before it touches the
// state.
void ActivityAddOrEditOrder::pickBuyer()
{
    QPointer<ActivityAddOrEditOrder> self(this);
    ScreenHooks::open(
        QStringLiteral("ActivitySelect"),
        ScreenHooks::withResult({{QStringLiteral("kind"), QStringLiteral("person")}}, [self](const QVariant &id) {
            if (!self)
                return;
            self->m_state.setBuyer(id.toLongLong());
            self->redraw();
        }));
}

// The current keys go along as the picker's starting selection, and its answer is stored as the
// full new list.
void ActivityAddOrEditOrder::pickProducts()
{
    QPointer<ActivityAddOrEditOrder> self(this);
    ScreenHooks::open(QStringLiteral("ActivitySelectProduct"),
                      ScreenHooks::withResult({{QStringLiteral("multi"), true},
                                               {QStringLiteral("selected_ids"), m_state.selectedProducts()}},
                                              [self](const QVariant &keys) {
                                                  if (!self)
                                                      return;
                                                  self->m_state.setSelectedProducts(keys.toStringList());
                                                  self->redraw();
                                              }));
}

void ActivityAddOrEditOrder::pickCatalog()
{
    QPointer<ActivityAddOrEditOrder> self(this);
    ScreenHooks::open(
        QStringLiteral("ActivitySelect"),
        ScreenHooks::withResult({{QStringLiteral("kind"), QStringLiteral("catalog")}}, [self](const QVariant &id) {
            if (!self)
                return;
            // A catalogue and picked products exclude each other, so the redraw after this may
            // change the product count as well as the catalogue's title.
            self->m_state.setCatalog(id.toLongLong());
            self->redraw();
        }));
}

// Id 0 is the state's value for no catalogue; redraw then hides the clear button as well.
void ActivityAddOrEditOrder::clearCatalog()
{
    m_state.setCatalog(0);
    redraw();
}

void ActivityAddOrEditOrder::nextStep()
{
    // Arguments and callback are copied to locals first: closePage may end this page's life, and
    // after it no member may be read.
    const ScreenHooks::Args args = m_state.nextStep();
    const std::function<void()> onDone = m_onDone;
    Common::closePage(this);
    ScreenHooks::open(OrderStart::screenName(), args, onDone);
}

void ActivityAddOrEditOrder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // m_next is null while the form is being built and stays so on the no-permission page.
    if (m_next) {
        // Keeps the button 16 pixels from the left and bottom edges: in a page 700 high, y is 700
        // - 48 - 16 = 636. It is raised because the scroll area is a sibling that could cover it.
        m_next->move(16, height() - m_next->height() - 16);
        m_next->raise();
    }
}
