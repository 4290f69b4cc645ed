/*
 * Builds the product list page: an app bar with search, sorting, filters and tools, the products
 * as a list or a grid, a toolbar for the selected ones and a side panel of recent movements.
 * loadData reads into m_data, filter narrows that by the search text and the static
 * ProductListFilters, and repaintList turns the result into a layout and resets the model. Taps
 * are recognised by position in an event filter on the view's viewport. Callbacks that may outlive
 * the page hold a QPointer to it. Without the right to view, build stops before these widgets are
 * made, which is what the null tests in many methods are for.
 */
#include "product/screens/ActivityListProduct.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyIcons.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/ProductAlertHooks.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/SearchTable.h"
#include "product/Product.h"
#include "product/ProductCategory.h"
#include "product/RecentMovements.h"
#include "product/screens/ActivitySelectProductCategory.h"
#include "product/screens/CatalogChips.h"
#include "product/screens/ProductRowDelegate.h"
#include "records/InOut.h"
#include "records/Store.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"
#include "ui/PullToRefresh.h"
#include "ui/PageLook.h"

#include <QDateTime>
#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QContextMenuEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

using Fl = ProductListFilters;

// Pairs of the order code handed to setLastSort and its label, in the order in which the sort menu
// lists them. The codes do not follow one another, so a new entry needs an unused one. Code 5, the
// expiry date, also adds a line to the rows in cellSize and itemLines.
const QList<QPair<int, QString>> kOrders = {
    {1, QStringLiteral("جدیدترین کالا")}, {2, QStringLiteral("قدیمیترین کالا")}, {3, QStringLiteral("حروف الفبا")},
    {6, QStringLiteral("کد کالا")},       {4, QStringLiteral("بیشترین موجودی")}, {7, QStringLiteral("کمترین موجودی")},
    {11, QStringLiteral("گرانترین")},     {12, QStringLiteral("ارزانترین")},     {5, QStringLiteral("تاریخ انقضا")},
    {10, QStringLiteral("آخرین ویرایش")},
};

QToolButton *barButton(MyIcons::Kind kind, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(MyIcons::icon(kind, MyColors::text_black(), 20));
    b->setIconSize({20, 20});
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

// Height of a grid cell; its width follows from the number of columns.
constexpr int kGridCell = 160;
// The page has to be wider than this for the grid and for the button that switches to it: at
// exactly 945 it is still a single column.
constexpr int kWide = 945;
// The recent-movements panel shows from this window width on.
constexpr int kPanelWindow = 700;
constexpr int kPanelWidth = 200;

// The warning sign with the sum of the alerts on a small red badge.
QIcon alertIcon(int sum)
{
    // The pixmap holds 60 by 60 pixels, while the device pixel ratio lets the drawing below use
    // coordinates from 0 to 30, so the icon stays sharp on dense screens.
    const qreal dpr = 2;
    QPixmap pm(QSize(30, 30) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    MyIcons::paint(MyIcons::Kind::Warning, p, QRectF(2, 6, 22, 22), MyColors::text_black());
    const QString text = Formater::formater(sum);
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    // The badge grows to the left and its right edge stays at 30: a text 17 wide gives w = 23 and
    // a left edge at 7, and a single narrow digit gets the minimum of 14.
    const int w = std::max(14, QFontMetrics(f).horizontalAdvance(text) + 6);
    const QRectF badge(30 - w, 0, w, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(MyColors::red());
    p.drawRoundedRect(badge, 7, 7);
    p.setPen(QColor(Qt::white));
    p.drawText(badge, Qt::AlignCenter, text);
    // The painter is ended before the pixmap is handed to the icon, as a pixmap should not be
    // copied while it is being painted on.
    p.end();
    return QIcon(pm);
}

// One row of the recent-movements panel: a tap opens the movement.
class PanelRow : public QWidget
{
public:
    PanelRow(std::function<void()> open, QWidget *parent = nullptr) : QWidget(parent), m_open(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A tap counts when the left button is released inside the row, so dragging off the row
        // before the release cancels it. The test of m_open matters because calling an empty
        // std::function throws.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_open)
            m_open();
    }

private:
    std::function<void()> m_open;
};

} // namespace

// The opener is wrapped so that it receives this page. A missing opener is passed on as an empty
// function and not as a wrapper around nothing, which would throw when called.
ActivityListProduct::ActivityListProduct(std::function<void()> refresh, std::function<void(QWidget *)> openDrawer,
                                         QWidget *parent)
    : QWidget(parent), m_refresh(std::move(refresh))
{
    // The QPointer turns null when the page is destroyed, so a late callback can tell that the
    // page is gone; a captured raw this would dangle.
    QPointer<ActivityListProduct> self(this);
    build(openDrawer ? std::function<void()>([self, openDrawer] {
        if (self)
            openDrawer(self);
    })
                     : std::function<void()>());
}

// The MainTabTag argument picks the constructor that takes an OpenSideMenu. The page is returned
// without a parent, so the caller has to give it one or delete it.
ActivityListProduct *ActivityListProduct::mainTab(std::function<void()> refresh, OpenSideMenu openSideMenu)
{
    return new ActivityListProduct(MainTabTag{}, std::move(refresh), std::move(openSideMenu));
}

// Unlike the other constructor, which hands the page itself to the opener, this one hands it a
// callback that leads to onSideMenuChanged. Nothing is opened here: the wrapper is passed to build
// for the bar.
ActivityListProduct::ActivityListProduct(MainTabTag, std::function<void()> refresh, OpenSideMenu openSideMenu)
    : m_refresh(std::move(refresh))
{
    QPointer<ActivityListProduct> self(this);
    std::function<void()> side;
    if (openSideMenu)
        side = [self, open = std::move(openSideMenu)] {
            open([self] {
                if (self)
                    self->onSideMenuChanged();
            });
        };
    build(side);
}

// Creates and connects the widgets once; both constructors end here. The first loadData has to
// stay behind the creation of the bar, filter bar, model, list, stack and side host, because it
// passes through filter, rebuildFilterBar, repaintList and lastInOut, which use them.
void ActivityListProduct::build(std::function<void()> openSideMenu)
{
    setObjectName(QStringLiteral("ActivityListProduct"));
    setLayoutDirection(Qt::RightToLeft);
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    // With right 0 the page is left with the notice: the return comes before the first load, the
    // alert count and the synchronisation.
    if (m_data.viewRight() == 0) {
        col->addWidget(Common::noPermissionUi());
        return;
    }
    QPointer<ActivityListProduct> self(this);
    MyAppBar::Options bar;
    bar.title = QStringLiteral("لیست کالاها");
    bar.hintText = QStringLiteral("جستجو در کالاها");
    bar.className = QStringLiteral("ActivityListProduct");
    bar.mChange = [self] {
        if (self)
            self->m_search.start();
    };
    bar.openSideMenu = std::move(openSideMenu);
    // The stock alerts' button: shown by the alert count when there is a low or expiring stock.
    // It sits in a holder of its own: the bar shows and hides its buttons with the search.
    auto *alertSlot = new QWidget(this);
    auto *alertRow = Boxes::row(alertSlot, {0, 0, 0, 0});
    m_alert = barButton(MyIcons::Kind::Warning, QString(), alertSlot);
    m_alert->setObjectName(QStringLiteral("alertButton"));
    alertRow->addWidget(m_alert);
    m_alert->setIconSize({30, 30});
    // Hidden until _productAlertsBanner finds a count above zero.
    m_alert->hide();
    connect(m_alert, &QToolButton::clicked, this, [this] { openAlertsDialog(); });
    auto *sort = barButton(MyIcons::Kind::SortArrows, QStringLiteral("مرتب‌سازی"), this);
    sort->setObjectName(QStringLiteral("sortButton"));
    connect(sort, &QToolButton::clicked, this, [this] { sortMenu(); });
    auto *funnel = barButton(MyIcons::Kind::Filter, QStringLiteral("فیلتر"), this);
    funnel->setObjectName(QStringLiteral("filterButton"));
    connect(funnel, &QToolButton::clicked, this, [this] { filterMenu(); });
    auto *more = barButton(MyIcons::Kind::More, QStringLiteral("بیشتر"), this);
    more->setObjectName(QStringLiteral("moreButton"));
    connect(more, &QToolButton::clicked, this, [this] { toolsMenu(); });
    bar.btns = {alertSlot, sort, funnel, more};
    // The bar lies on the page's background, as the persons' and the treasury's tabs' bars.
    m_bar = new MyAppBar(bar, this);
    col->addWidget(m_bar);

    // The timer is started again at a text change, which restarts its 200 ms. Letters typed 100 ms
    // apart therefore lead to a single filter run, 200 ms after the last one.
    m_search.setSingleShot(true);
    m_search.setInterval(200);
    connect(&m_search, &QTimer::timeout, this, [this] { filter(); });

    auto *body = Boxes::row(nullptr, {0, 0, 0, 0}, 0);
    auto *products = new QVBoxLayout;
    products->setSpacing(0);
    m_refreshBar = PullToRefresh::indicator(this);
    products->addWidget(m_refreshBar);

    m_countBar = new QWidget(this);
    auto *count = Boxes::row(m_countBar, {16, 4, 16, 4});
    auto *arrow = new QLabel(m_countBar);
    arrow->setPixmap(MyIcons::icon(MyIcons::Kind::ArrowBack, MyColors::text_gray(), 12).pixmap(12, 12));
    count->addWidget(arrow);
    m_count = new MyText({}, {.size = 13});
    m_count->setObjectName(QStringLiteral("countText"));
    count->addWidget(m_count, 1);
    m_mode = new QToolButton(m_countBar);
    m_mode->setObjectName(QStringLiteral("modeSwitch"));
    m_mode->setToolTip(QStringLiteral("تغییر حالت نمایش"));
    m_mode->setAutoRaise(true);
    m_mode->setIconSize({20, 20});
    connect(m_mode, &QToolButton::clicked, this, [this] {
        // The mode is kept as text, "1" for the grid and "0" for the list. Switching needs no new
        // read of the products: repaintList reads the mode again and lays out the same shown list.
        ProductListData::setDisplayMode(ProductListData::displayMode() == QLatin1String("1") ? QStringLiteral("0")
                                                                                             : QStringLiteral("1"));
        repaintList();
    });
    count->addWidget(m_mode);
    products->addWidget(m_countBar);

    m_filterBar = new QWidget(this);
    m_filterBar->setObjectName(QStringLiteral("filterBar"));
    // Built with the widget as its parent, the layout installs itself there. rebuildFilterBar
    // casts it back to FlowLayout without a check, so the type has to stay the same in both
    // places.
    new FlowLayout(m_filterBar, 4, 4);
    products->addWidget(m_filterBar);

    // The host is what gets shown and hidden as the selection starts and ends; the grey toolbar
    // inside it is built once and kept.
    m_toolbarHost = new QWidget(this);
    m_toolbarHost->setObjectName(QStringLiteral("selectionToolbarHost"));
    new QHBoxLayout(m_toolbarHost);
    m_toolbarHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_toolbarHost->hide();
    products->addWidget(m_toolbarHost);
    m_toolbar = new QWidget(m_toolbarHost);
    m_toolbar->setObjectName(QStringLiteral("selectionToolbar"));
    m_toolbar->setAutoFillBackground(true);
    QPalette grey = m_toolbar->palette();
    grey.setColor(QPalette::Window, MyColors::bg_gray());
    m_toolbar->setPalette(grey);
    auto *tools = Boxes::row(m_toolbar, {8, 2, 8, 2});
    const auto toolButton = [this](const QString &name, const QString &tip) {
        auto *b = new QToolButton(m_toolbar);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setIconSize({22, 22});
        return b;
    };
    QToolButton *bin = toolButton(QStringLiteral("selectionDelete"), QStringLiteral("حذف انتخاب‌ها"));
    bin->setIcon(MyIcons::icon(MyIcons::Kind::Delete, MyColors::red(), 22));
    connect(bin, &QToolButton::clicked, this, [this] { _deleteSelectedProducts(); });
    tools->addWidget(bin);
    m_selPin = toolButton(QStringLiteral("selectionPin"), QString());
    connect(m_selPin, &QToolButton::clicked, this, [this] { togglePinnedSelected(); });
    tools->addWidget(m_selPin);
    tools->addStretch(1);
    m_selCount =
        new MyText({}, {.align = Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute, .size = 13, .height = 1.0});
    m_selCount->setObjectName(QStringLiteral("selectionCount"));
    m_selCountOpacity = new QGraphicsOpacityEffect(m_selCount);
    m_selCountOpacity->setOpacity(1.0);
    m_selCount->setGraphicsEffect(m_selCountOpacity);
    // The animation drives the effect's property by its name, so the string has to match "opacity"
    // exactly. _productSelectionToolbar sets the start and end values before it plays.
    m_selCountFade = new QPropertyAnimation(m_selCountOpacity, "opacity", this);
    m_selCountFade->setDuration(200);
    tools->addWidget(m_selCount, 0, Qt::AlignVCenter);
    QToolButton *close = toolButton(QStringLiteral("selectionClose"), QStringLiteral("لغو انتخاب‌ها"));
    close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_black(), 22));
    connect(close, &QToolButton::clicked, this, [this] { _clearProductSelection(); });
    tools->addWidget(close);
    m_toolbarHost->layout()->addWidget(m_toolbar);

    m_model = new ProductRowModel(this, this);
    m_list = new MyList(m_model, new ProductRowDelegate(this), {});
    QListView *list = m_list->view();
    list->setObjectName(QStringLiteral("productsView"));
    list->setStyleSheet(QStringLiteral("QListView{background:%1;border:none;}").arg(MyColors::bg_light().name()));
    list->setSpacing(0);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QListView::customContextMenuRequested, this, [this](const QPoint &at) { longPressAt(at); });
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(500);
    // Fires when the left button has been held on a row for 500 ms. m_longDone is set so that the
    // release that follows is not taken for a tap as well, which would toggle the same row back.
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        m_longDone = true;
        longPressAt(m_pressAt);
    });
    // Both objects are needed: the viewport receives the mouse and resize events, the view itself
    // the context-menu event of the keyboard.
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    // Holds the list and the empty notice, and repaintList picks between them. Both are watched
    // for the pull-down, so a page without products can be refreshed too.
    m_stack = new QStackedLayout;
    m_stack->addWidget(m_list);
    m_empty = Common::emptyUi();
    m_stack->addWidget(m_empty);
    PullToRefresh::watch(list, [self] {
        if (self)
            self->pullToRefresh();
    });
    PullToRefresh::watch(m_empty, [self] {
        if (self)
            self->pullToRefresh();
    });
    products->addLayout(m_stack, 1);
    body->addLayout(products, 1);

    m_sideHost = new QWidget(this);
    m_sideHost->setObjectName(QStringLiteral("sidePanelHost"));
    new QHBoxLayout(m_sideHost);
    m_sideHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_sideHost->hide();
    // The width is fixed, so the products' column gives up 200 when the panel appears and gets it
    // back when lastInOut hides the host.
    m_sideHost->setFixedWidth(kPanelWidth);
    body->addWidget(m_sideHost);
    col->addLayout(body, 1);

    auto *add = new MyBtn(
        [self] {
            // The page is tested when the button is pressed and again when the callback comes,
            // since it may have been closed in between. The callback's id is not needed, as the
            // whole list is read again.
            if (self)
                startCreateNewPoroduct([self](qint64) {
                    if (self)
                        self->loadData();
                });
        },
        QStringLiteral("کالای جدید"), {.icon = MyIcons::Kind::Add, .type = 1}, this);
    add->setObjectName(QStringLiteral("newProduct"));
    add->setToolTip(QStringLiteral("کالای جدید"));
    // Floating over the list's corner, clear of the side panel: the place of the persons'
    // new-record button.
    add->adjustSize();
    m_list->holdFloatingButton(add, {m_empty});

    // Fills the list before the synchronisation is started, so the first rows do not wait for its
    // answer.
    loadData();
    _checkProductAlerts();
    // Products may have changed on the server: one run at start, and a new load when it
    // brought new data.
    Sync::start([self](bool newData) {
        if (self && newData) {
            self->loadData();
            self->_checkProductAlerts(true);
        }
    });
}

// These three accessors can be called on the page without the right to view: they answer null, 0
// and false there, so its notice is not reported as an empty list.
QListView *ActivityListProduct::view() const { return m_list ? m_list->view() : nullptr; }

int ActivityListProduct::itemCount() const { return m_model ? m_model->rowCount() : 0; }

bool ActivityListProduct::showsEmpty() const { return m_stack && m_stack->currentWidget() == m_empty; }

// Reads the products again and then applies the present search text and filters, so both survive a
// reload. When just the search or a filter has changed, filter alone is enough.
void ActivityListProduct::loadData()
{
    m_data.loadData();
    filter();
}

// m_data has to be narrowed first, because repaintList takes its rows, count and empty state from
// the shown list. The filter bar is rebuilt here too, so a change to the static filters needs no
// more than this call.
void ActivityListProduct::filter()
{
    m_data.filter(m_bar ? m_bar->text() : QString());
    rebuildFilterBar();
    repaintList();
}

// m_refreshing keeps a second pull from starting another run while one is under way. The callback
// reloads whatever its argument says, unlike the run started in build, which reloads when new data
// came.
void ActivityListProduct::pullToRefresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_refreshBar->show();
    QPointer<ActivityListProduct> self(this);
    Sync::start([self](bool) {
        if (!self)
            return;
        self->m_refreshing = false;
        self->m_refreshBar->hide();
        self->loadData();
    });
}

// Opens the database before reloading. When that throws, the failure goes to the log and the page
// keeps the rows it has.
void ActivityListProduct::onSideMenuChanged()
{
    try {
        LOAD_DB::db();
    } catch (const std::exception &e) {
        qWarning() << "opening the account's database failed:" << e.what();
        return;
    }
    loadData();
}

void ActivityListProduct::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    // This has to stay the same rule as in repaintList, or the comparison below would repaint at
    // resizes that change nothing. In grid mode a width of 1900 gives 1900 / 600 = 3 columns; from
    // 946 to 1199 the division gives 1 and the max raises it to 2; up to 945 the result is 0, the
    // single column.
    const int cols = (w > kWide && ProductListData::displayMode() == QLatin1String("1")) ? std::max(2, w / 600) : 0;
    // repaintList rebuilds the side panel as well, so the panel is looked at on its own just when
    // the column count stays. That branch compares whether the window is wide enough with whether
    // a panel exists.
    if (cols != m_columns)
        repaintList();
    else if (m_sideHost && (window()->width() >= kPanelWindow) != bool(m_panel))
        lastInOut();
}

// Called through the event queue after the viewport has changed its width. The size is measured
// again here, since several resizes may have queued a call each; once one of them has stored the
// new size, the others find it equal and return without a reset.
void ActivityListProduct::relayoutCells()
{
    if (!m_list)
        return;
    QListView *list = m_list->view();
    const QSize cell = cellSize(list->viewport()->width());
    if (cell == m_cell)
        return;
    m_cell = cell;
    // An empty QSize switches the view's grid off, and the single column then takes its row
    // heights from the delegate.
    list->setGridSize(m_columns > 0 ? cell : QSize());
    m_model->reset();
}

void ActivityListProduct::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back on the tab: a movement saved or removed from a screen it did not open (the
    // post-save dialog's view) changed the stock it shows.
    if (m_list && m_data.stockChanged())
        loadData();
}

// Uses m_columns and m_look, so repaintList has to set them first. With 2 columns and a viewport
// of 1202 a cell is (1202 - 2) / 2 = 600 wide and 160 high. The max with 1 keeps the width
// positive while the viewport has hardly any width yet.
QSize ActivityListProduct::cellSize(int viewWidth) const
{
    // A hair narrower than the share: the view wraps a row that is exactly full.
    if (m_columns > 0)
        return {std::max(1, (viewWidth - 2) / m_columns), kGridCell};
    // Every row one height: the lines the display settings show.
    int h = 22 + ProductRowDelegate::nameLineHeight;
    if (m_look.chipLine)
        h += ProductRowDelegate::chipLineHeight;
    // The flags count as 0 or 1: with stock and sell price switched on and the expiry order
    // chosen, three small lines are added. A line added in itemLines needs its share here, or it
    // has no room in the row. The total never falls below 72.
    h += ProductRowDelegate::smallLineHeight
         * (int(m_look.inventory) + int(m_look.buy) + int(m_look.sell) + int(m_look.sell2) + int(m_data.order() == 5));
    return {std::max(1, viewWidth), std::max(h, 72)};
}

// Takes the display settings, the buy-price right and the currency into members, then lays the
// view out. The order matters: m_look comes before the columns and the chip line, these before
// cellSize, and the new size before the model reset, after which the view asks for its rows again.
void ActivityListProduct::repaintList()
{
    if (!m_list)
        return;
    m_look.category = ProductListData::showSetting(QStringLiteral("_show_product_category"));
    m_look.inventory = ProductListData::showSetting(QStringLiteral("_show_product_inventory"));
    m_look.buy = ProductListData::showSetting(QStringLiteral("_show_product_buy_price"));
    m_look.sell = ProductListData::showSetting(QStringLiteral("_show_product_sell_price"));
    m_look.sell2 = ProductListData::showSetting(QStringLiteral("_show_product_sell_price_2"));
    m_look.grid = ProductListData::displayMode() == QLatin1String("1");
    m_buyRight = Access::getValue(QStringLiteral("view_buy_price"));
    m_currency = u' ' + G::currency();

    const int w = width();
    m_columns = (w > kWide && m_look.grid) ? std::max(2, w / 600) : 0;
    const QList<Product_i> &shown = m_data.shownList();
    // One shown product with a main group or a tag is enough to give the whole list a chip line,
    // because the rows share one height. When none has a chip, the line is dropped everywhere.
    m_look.chipLine = m_look.category && std::any_of(shown.begin(), shown.end(), [](const Product_i &p) {
                          return p.MAIN_GROUP != 0 || !p.TAGS.isEmpty();
                      });
    m_countBar->setVisible(!shown.isEmpty());
    m_count->setText(QStringLiteral("تعداد کالاها: # نوع").replace(u'#', Test::bold(Formater::formater(shown.size()))));
    m_mode->setVisible(w > kWide);
    m_mode->setIcon(
        MyIcons::icon(m_look.grid ? MyIcons::Kind::GridView : MyIcons::Kind::ListView, MyColors::text_black(), 20));

    QListView *list = m_list->view();
    // Grid cells run along a row and wrap into the next one, while the list is one column that
    // does not wrap. The view keeps these properties between calls, so both branches have to set
    // them.
    if (m_columns > 0) {
        list->setFlow(QListView::LeftToRight);
        list->setWrapping(true);
        list->setResizeMode(QListView::Adjust);
    } else {
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(false);
        list->setResizeMode(QListView::Adjust);
    }
    // Stored so that eventFilter and relayoutCells can tell whether a later resize really changes
    // the size.
    m_cell = cellSize(list->viewport()->width());
    list->setGridSize(m_columns > 0 ? m_cell : QSize());
    m_model->reset();
    m_stack->setCurrentWidget(shown.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
    // The side panel is rebuilt with the list, so for an administrator with a wide enough window a
    // repaint also reads the latest movements again.
    lastInOut();
}

// An index outside the shown list gives no lines, so a caller does not have to check it first.
QList<ProductItemLine> ActivityListProduct::itemLines(int shownIndex) const
{
    const QList<Product_i> &shown = m_data.shownList();
    if (shownIndex < 0 || shownIndex >= shown.size())
        return {};
    return itemLines(shown.at(shownIndex));
}

// Builds a row's texts from top to bottom, each with a name to tell the lines apart. It relies on
// m_look, m_buyRight and m_currency as repaintList last read them, so a changed setting shows
// after the next repaint.
QList<ProductItemLine> ActivityListProduct::itemLines(const Product_i &p) const
{
    QList<ProductItemLine> lines;
    lines.append({QStringLiteral("itemName"), ProductListTexts::highlighted(p.NAME, m_data.lastSearch())});
    if (m_look.inventory && m_data.maySeeStock(p))
        lines.append({QStringLiteral("itemStock"), ProductListTexts::stock(p)});
    const ProductListData::PriceRange r = m_data.priceRange(p.ID);
    // The index picks the column of the price range: 0 for buying, 1 for selling, 2 for the second
    // selling price. An advanced product shows the range from its smallest to its largest price,
    // another one its single price followed by the currency.
    const auto price = [&](int i, double normal, const QString &column, const QString &label) {
        return p.IS_ADVANCED_PRODUCT ? ProductListTexts::price(label, r.min[i], r.max[i], r.minText[i], r.maxText[i])
                                     : label + Formater::amountBold(normal, p.LONG_AMOUNTS.text(column)) + m_currency;
    };
    // The buy price at "own records" only for the products the user inserted.
    const bool buyDenied = Login::isLogAsMarketer()
                           && (m_buyRight == 0 || (m_buyRight == 1 && p.INSERT_BY_USER != Login::getLoginUserName()));
    // The display setting has to be on and the right has to allow it. The right is weighed for a
    // user logged in as a marketer: 0 hides the price on all products, 1 hides it where
    // INSERT_BY_USER differs from the login name.
    if (m_look.buy && !buyDenied)
        lines.append(
            {QStringLiteral("itemBuyPrice"), price(0, p.BUY_PRICE, Product::BUY_PRICE, QStringLiteral("قیمت خرید: "))});
    if (m_look.sell)
        lines.append({QStringLiteral("itemSellPrice"),
                      price(1, p.SELL_PRICE, Product::SELL_PRICE, QStringLiteral("قیمت فروش: "))});
    if (m_look.sell2)
        lines.append({QStringLiteral("itemSellPrice2"),
                      price(2, p.SELL_PRICE2, Product::SELL_PRICE2, QStringLiteral("قیمت فروش دوم: "))});
    // cellSize sets this line's height aside for the whole list under order 5, so a product
    // without an expiry text simply leaves the space blank.
    if (m_data.order() == 5 && !p.EXPIRE_TEXT.isEmpty())
        lines.append({QStringLiteral("itemExpiry"), p.EXPIRE_TEXT});
    return lines;
}

// Serves two watched objects: the view for the menu key, its viewport for the mouse and for
// resizes. Just the menu key is swallowed here; the mouse and resize events go on to the base
// class, so the view still handles them itself.
bool ActivityListProduct::eventFilter(QObject *watched, QEvent *event)
{
    // The context menu does what a long press does: the menu key to the current row (a right
    // click to the row under it, through the view's context-menu signal); the row's «⋮» opens
    // its sheet.
    if (m_list && watched == m_list->view() && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        QListView *view = m_list->view();
        const QModelIndex current = view->currentIndex();
        if (current.isValid()) {
            // The row number is kept because longPressAt ends in a model reset, after which the
            // old index must not be used.
            const int row = current.row();
            longPressAt(view->visualRect(current).center());
            // The rows were built again: the keyboard stays on the same row.
            view->setCurrentIndex(m_model->index(row));
        }
        // Swallowed even without a current row, so the view does not also send its context-menu
        // signal, which would toggle a row a second time.
        return true;
    }
    if (!m_list || watched != m_list->view()->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        // The rows take the viewport's width: a new width lays them out again (the view keeps
        // the size of its first row for all of them).
        const QSize cell = cellSize(static_cast<QResizeEvent *>(event)->size().width());
        // The work is queued so that the view handles this resize first; laying out the rows from
        // inside the event would happen before the view had taken up its new size.
        if (cell != m_cell)
            QMetaObject::invokeMethod(
                this, [this] { relayoutCells(); }, Qt::QueuedConnection);
    }
    // A tap opens (or toggles while selecting), a press held for half a second selects.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            // The start of the press is remembered for the release and for the long-press timer. A
            // press on empty space gives row -1 and does not start the timer.
            m_pressAt = e->position().toPoint();
            m_pressedRow = rowAt(m_pressAt);
            m_longDone = false;
            if (m_pressedRow >= 0)
                m_longPress.start();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            m_longPress.stop();
            const QPoint at = e->position().toPoint();
            // A tap needs a press that began on a row, a release on that same row and no long
            // press in between: pressing row 3 and letting go over row 4 does nothing. tapAt is
            // queued because it may reset the model or open a screen, which should wait until the
            // view has dealt with the release.
            if (!m_longDone && m_pressedRow >= 0 && rowAt(at) == m_pressedRow)
                QMetaObject::invokeMethod(
                    this, [this, at] { tapAt(at); }, Qt::QueuedConnection);
            m_pressedRow = -1;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Turns a viewport position into an index of the shown list, or -1 for empty space. The comparison
// with the list's size covers the moment when m_data already holds a shorter list and the model
// has not been reset yet.
int ActivityListProduct::rowAt(const QPoint &viewportPos) const
{
    if (!m_list)
        return -1;
    const QModelIndex i = m_list->view()->indexAt(viewportPos);
    return i.isValid() && i.row() < m_data.shownList().size() ? i.row() : -1;
}

// The tests go by priority: the row's "more" area, then the selection, then the chips, then
// opening the product. While products are being selected, a tap on a chip therefore toggles the
// row and leaves the filters alone. The row is looked up again, since the call was queued and the
// list may have changed.
void ActivityListProduct::tapAt(const QPoint &viewportPos)
{
    const int row = rowAt(viewportPos);
    if (row < 0)
        return;
    const Product_i p = m_data.shownList().at(row);
    const QRect cell = m_list->view()->visualRect(m_model->index(row));
    // The areas come from the delegate's own functions for this cell, so a change of the geometry
    // there moves the clickable places with it.
    if (ProductRowDelegate::more(cell).contains(viewportPos)) {
        openBottomSheet(p.ID);
        return;
    }
    if (isSelectionMode()) {
        toggleSelection(p.ID);
        return;
    }
    // The group and tag chips filter the tab.
    for (const ProductRowDelegate::Chip &c : ProductRowDelegate::chips(this, p, cell, m_list->view()->font())) {
        if (!c.rect.contains(viewportPos))
            continue;
        // A tag chip replaces the group filter and any earlier tags with this one tag.
        if (c.kind == ProductRowDelegate::Chip::Tag) {
            Fl::selected_main_group = 0;
            Fl::selected_sub_group = 0;
            Fl::selected_tags = {c.id};
        } else if (c.kind == ProductRowDelegate::Chip::MainGroup) {
            Fl::selected_main_group = c.id;
            Fl::selected_sub_group = 0;
        } else {
            // The chip carries just the subgroup's id, so the main group is taken from the
            // product: for main group 4 and a chip with id 9 the filter becomes 4 and 9, without
            // tags.
            Fl::selected_main_group = p.MAIN_GROUP;
            Fl::selected_sub_group = c.id;
            Fl::selected_tags.clear();
        }
        filter();
        return;
    }
    openProduct(p.ID);
}

// Shared by the held press, the right click and the menu key. It toggles, so a second long press
// on a selected row takes it out again, and a position without a row does nothing.
void ActivityListProduct::longPressAt(const QPoint &viewportPos)
{
    const int row = rowAt(viewportPos);
    if (row >= 0)
        toggleSelection(m_data.shownList().at(row).ID);
}

// Throws the old chips away and builds new ones from the static filters, so the bar cannot drift
// from what filter has just applied. It is hidden when no filter is set.
void ActivityListProduct::rebuildFilterBar()
{
    auto *flow = static_cast<FlowLayout *>(m_filterBar->layout());
    // takeAt gives the layout item back to the caller without deleting its widget, so both have to
    // be deleted here.
    while (QLayoutItem *it = flow->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    const bool shown = Fl::any();
    m_filterBar->setVisible(shown);
    if (!shown)
        return;
    flow->addWidget(new MyText(QStringLiteral(" فیلترها: ")));
    // The call is deferred because filter leads back into this method, which deletes the chips,
    // among them the one whose close button is still handling the click.
    const std::function<void()> refilter = PageLook::callLater(this, &ActivityListProduct::filter);
    const auto chip = [&](const QString &text, std::optional<QColor> bg, std::function<void()> close) {
        MyTag::Options o;
        o.bg_color = bg;
        o.onCloseIconPressed = [refilter, close] {
            close();
            refilter();
        };
        auto *t = new MyTag(text, o);
        t->setObjectName(QStringLiteral("filterChip"));
        flow->addWidget(t);
    };
    if (Fl::selected_store > 0)
        chip(Store::getName(Fl::selected_store), MyColors::green(), [] { Fl::selected_store = 0; });
    if (Fl::only_available)
        chip(QStringLiteral("فقط کالاهای موجود"), MyColors::green(), [] { Fl::only_available = false; });
    if (Fl::selected_main_group > 0) {
        // Main group and subgroup share one chip, so closing it clears both.
        QWidget *group = CatalogChips::getGroupWidget(
            Fl::selected_main_group, Fl::selected_sub_group,
            {.bg_color = MyColors::bg_light(), .icon = MyIcons::Kind::Close, .onIconClick = [refilter] {
                 Fl::selected_main_group = Fl::selected_sub_group = 0;
                 refilter();
             }});
        group->setObjectName(QStringLiteral("filterGroup"));
        flow->addWidget(group);
    }
    // A null result means there is nothing to show and the bar gets no tag widget. Closing one tag
    // removes that id and leaves the others in the filter.
    if (QWidget *tags =
            CatalogChips::getTagsWidget(Fl::selected_tags, {.showCloseIcon = true, .onCloseTag = [refilter](qint64 id) {
                                                                Fl::selected_tags.removeAll(id);
                                                                refilter();
                                                            }})) {
        tags->setObjectName(QStringLiteral("filterTags"));
        flow->addWidget(tags);
    }
}

void ActivityListProduct::sortMenu()
{
    QList<BottomSheetStruct> rows;
    QPointer<ActivityListProduct> self(this);
    for (const auto &[code, text] : kOrders) {
        // A plain copy for the lambda to capture, as compilers differ on capturing a structured
        // binding directly.
        const int c = code;
        rows.append({.title = text,
                     .onClick =
                         [self, c] {
                             // The order is set before the reload, so loadData already finds the
                             // new one. The choice is kept and the menu closed even when the page
                             // is gone by then.
                             ProductListData::setLastSort(c);
                             MyPopup::closeTopmost();
                             if (self)
                                 self->loadData();
                         },
                     .selected = c == m_data.getLastSort()});
    }
    MyPopup::listAlert(rows, {.title = QStringLiteral("مرتب‌سازی بر اساس: "),
                              .title_icon = MyIcons::Kind::SortArrows});
}

void ActivityListProduct::filterMenu()
{
    QPointer<ActivityListProduct> self(this);
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("گروه کالایی"), .onClick = [self] {
                     MyPopup::closeTopmost();
                     Common::openActivity(new ActivitySelectProductCategory(
                         [self](qint64 main, qint64 sub, const QList<qint64> &tags) {
                             // The filters are static, so they can be set even after the page is
                             // gone; just the refiltering needs it. The three values are replaced
                             // together, so no tag from an earlier choice stays behind.
                             Fl::selected_main_group = main;
                             Fl::selected_sub_group = sub;
                             Fl::selected_tags = tags;
                             if (self)
                                 self->filter();
                         },
                         Fl::selected_main_group, Fl::selected_sub_group, {.selectMode = true}));
                 }});
    // A store filter shows stock: not offered without the right to see any.
    if (Store::getCount() > 1 && m_data.stockRight() > 0) {
        rows.append({.title = QStringLiteral("انبار"), .onClick = [self] {
                         MyPopup::closeTopmost();
                         ScreenHooks::open(QStringLiteral("ActivitySelect"),
                                           ScreenHooks::withResult({{QStringLiteral("kind"), QStringLiteral("store")}},
                                                                   [self](const QVariant &id) {
                                                                       // An id of 0 or less leaves the present store filter
                                                                       // as it was.
                                                                       if (id.toLongLong() <= 0)
                                                                           return;
                                                                       Fl::selected_store = id.toLongLong();
                                                                       if (self)
                                                                           self->filter();
                                                                   }));
                     }});
    }
    // Takes effect as soon as it is ticked: the list behind the menu is filtered at once, and
    // nothing here closes the menu.
    auto *box = new MyCheckBox({.value = Fl::only_available, .onChanged = [self](bool v) {
                                    Fl::only_available = v;
                                    if (self)
                                        self->filter();
                                }});
    box->setObjectName(QStringLiteral("onlyAvailable"));
    rows.append({.title = QStringLiteral("فقط کالاهای موجود"), .checkBox = box});
    MyPopup::listAlert(rows, {.title = QStringLiteral("فیلتر بر اساس"), .title_icon = MyIcons::Kind::Filter});
}

void ActivityListProduct::toolsMenu()
{
    QPointer<ActivityListProduct> self(this);
    // Returning from these tools reloads the list: they change what it shows.
    const auto reload = [self] {
        if (self)
            self->loadData();
    };
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("افزودن گروهی کالا"),
                 .onClick = [reload] { ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"), {}, reload); }});
    rows.append(
        {.title = QStringLiteral("ویرایش گروهی کالاها"), .onClick = [reload] {
             MyPopup::closeTopmost();
             // Tested before the message and the picker, so someone who is not an administrator is
             // turned away at the start and not after choosing products.
             if (!Access::isAdmin()) {
                 MyPopup::noPermision();
                 return;
             }
             MyPopup::message(
                 QStringLiteral("انتخاب کالا"),
                 {.desc = QStringLiteral("از منوی بعد کالاهای مورد نظر را انتخاب کنید."),
                  .yes = QStringLiteral("باشه"),
                  .onClick = [reload] {
                      // The steps follow one another through callbacks: message, picker for
                      // several products, bulk editor. The reload is handed to the editor, the
                      // last step, as nothing has changed before it.
                      ScreenHooks::open(
                          QStringLiteral("ActivitySelectProduct"),
                          ScreenHooks::withResult({{QStringLiteral("multi"), true}}, [reload](const QVariant &keys) {
                              // An empty choice ends the chain here, so the editor is not opened
                              // without keys.
                              if (!keys.toStringList().isEmpty())
                                  ScreenHooks::open(QStringLiteral("ActivityBulkEdit.open"),
                                                    {{QStringLiteral("keys"), keys.toStringList()}}, reload);
                          }));
                  }});
         }});
    rows.append({.title = QStringLiteral("ویرایش گروهی قیمت کالاها"),
                 .onClick = [reload] { ScreenHooks::open(QStringLiteral("ActivityChangeProductPrice"), {}, reload); }});
    rows.append({.title = QStringLiteral("انبارها"), .onClick = [] {
                     MyPopup::closeTopmost();
                     ScreenHooks::open(QStringLiteral("ActivityStoreList"));
                 }});
    // The services and invoice costs, which the dashboard's "سایر لیست‌ها" opens as well.
    for (const auto &[title, screen] :
         {std::pair{QStringLiteral("خدمات"), QStringLiteral("ActivityListService")},
          std::pair{QStringLiteral("هزینه‌های فاکتور"), QStringLiteral("ActivityListInvoiceCost")}})
        rows.append({.title = title, .onClick = [screen = screen] {
                         // The menu is closed before the screen opens, as closeTopmost acts on
                         // whatever popup is on top at that moment.
                         MyPopup::closeTopmost();
                         ScreenHooks::open(screen);
                     }});
    rows.append({.title = QStringLiteral("آرشیو کالا"), .onClick = [reload] {
                     MyPopup::closeTopmost();
                     ScreenHooks::open(QStringLiteral("ActivityArchiveProduct"), {}, reload);
                 }});
    rows.append({.title = QStringLiteral("تنظیمات نمایش"), .onClick = [self] {
                     MyPopup::closeTopmost();
                     if (self)
                         self->viewSettingPopup();
                 }});
    MyPopup::listAlert(rows, {.title = QStringLiteral("بیشتر"), .title_icon = MyIcons::Kind::More});
}

// A box stores its setting the moment it is ticked; the yes button reloads the page so that the
// rows take it up. A change left without pressing yes still shows at the next repaintList.
void ActivityListProduct::viewSettingPopup()
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    // The keys have to match the ones repaintList reads, letter for letter, or a box would switch
    // nothing in the rows.
    const QList<QPair<QString, QString>> boxes = {
        {QStringLiteral("نمایش گروه کالا"), QStringLiteral("_show_product_category")},
        {QStringLiteral("نمایش موجودی"), QStringLiteral("_show_product_inventory")},
        {QStringLiteral("نمایش قیمت خرید"), QStringLiteral("_show_product_buy_price")},
        {QStringLiteral("نمایش قیمت فروش"), QStringLiteral("_show_product_sell_price")},
        {QStringLiteral("نمایش قیمت فروش دوم"), QStringLiteral("_show_product_sell_price_2")},
    };
    for (const auto &[text, suffix] : boxes) {
        const QString key = suffix;
        auto *b = new MyCheckBox({.text = text,
                                  .value = ProductListData::showSetting(key),
                                  .color = QColor(Qt::white),
                                  .onChanged = [key](bool v) { ProductListData::setShowSetting(key, v); }});
        b->setObjectName(key);
        col->addWidget(b);
    }
    QPointer<ActivityListProduct> self(this);
    MyPopup::AlertOptions o;
    o.yes = QStringLiteral("اعمال تغییرات");
    o.extraWidget = body;
    o.yes_work = [self] {
        if (self)
            self->loadData();
    };
    MyPopup::dialogAlert(QStringLiteral("تنظیمات نمایش"), o);
}

void ActivityListProduct::openProduct(qint64 productId)
{
    QPointer<ActivityListProduct> self(this);
    // Advanced and normal products have separate screens, and the choice is looked up by the id.
    // Both get the same argument and the same reload on return.
    const QString screen = Product::isAdvanced(productId) ? QStringLiteral("ActivityViewProduct_advanced")
                                                          : QStringLiteral("ActivityViewProduct_normal");
    ScreenHooks::open(screen, {{Product::ID, productId}}, [self] {
        if (self)
            self->loadData();
    });
    const QString search = m_bar ? m_bar->text() : QString();
    // The search text is remembered when a product is opened from it, so words that led to no
    // product are not stored from here. Blank text is skipped, and the name is the one given to
    // the app bar as its className.
    if (!search.trimmed().isEmpty())
        SearchTable::addKeyWord(QStringLiteral("ActivityListProduct"), search);
}

void ActivityListProduct::openBottomSheet(qint64 productId)
{
    QPointer<ActivityListProduct> self(this);
    const QString sheet = Product::isAdvanced(productId)
                              ? QStringLiteral("ActivityViewProduct_advanced.openBottomSheet")
                              : QStringLiteral("ActivityViewProduct_normal.openBottomSheet");
    // The sheet answers "deleted" after the product was removed (the list is read again) and
    // "refresh" after an entry's screen closed (the main screen too is told).
    ScreenHooks::open(sheet, ScreenHooks::withResult({{Product::ID, productId}}, [self](const QVariant &answer) {
                          if (!self)
                              return;
                          // Whatever the answer, the list is read again and the alerts are counted
                          // afresh, since the sheet may have changed the stock.
                          if (answer.toString() != QLatin1String("deleted") && self->m_refresh)
                              self->m_refresh();
                          self->loadData();
                          self->_checkProductAlerts(true);
                      }));
}

// The selection holds product ids and not row numbers, so it survives a new order, filter or load;
// a selected product that a filter hides stays selected and is still counted in the toolbar. The
// repaint renews the marks on the rows.
void ActivityListProduct::toggleSelection(qint64 productId)
{
    if (m_selected.contains(productId))
        m_selected.removeAll(productId);
    else
        m_selected.append(productId);
    repaintList();
    _productSelectionToolbar();
}

void ActivityListProduct::togglePinnedSelected()
{
    // When the pins do not fit, the selection is kept, so the user can take some products out and
    // try again.
    if (!m_data.togglePinned(m_selected)) {
        Common::showSnackBar(
            QStringLiteral(
                "برای سنجاق‌کردن این موارد، ابتدا باید جای خالی ایجاد کنید."),
            MyIcons::Kind::Pin);
        return;
    }
    m_selected.clear();
    // Runs filter and not just repaintList, so that the shown list is put together again with the
    // changed pins.
    filter();
    _productSelectionToolbar();
}

// Brings the toolbar in line with m_selected and has to be called after each change to it.
// m_selShown is the number now displayed, with 0 for a hidden bar, and decides whether a new
// number fades in.
void ActivityListProduct::_productSelectionToolbar()
{
    if (!m_toolbarHost)
        return;
    const int n = int(m_selected.size());
    m_toolbarHost->setVisible(n > 0);
    if (n == 0) {
        m_selShown = 0;
        return;
    }
    // The pin counts as set when the whole selection is pinned: with two of three pinned, the
    // button still offers to pin.
    const bool allPinned =
        std::all_of(m_selected.begin(), m_selected.end(), [this](qint64 id) { return m_data.isPinned(id); });
    m_selPin->setIcon(
        MyIcons::icon(allPinned ? MyIcons::Kind::PinFilled : MyIcons::Kind::Pin, MyColors::text_black(), 22));
    m_selPin->setToolTip(allPinned ? QStringLiteral("برداشتن سنجاق انتخاب‌ها")
                                   : QStringLiteral("سنجاق‌کردن انتخاب‌ها"));
    if (n == m_selShown)
        return;
    m_selCount->setText(Test::bold(Formater::formater(n) + QStringLiteral(" کالا انتخاب‌شده")));
    // A new count fades in; the first one is simply there.
    m_selCountFade->stop();
    // Going from no selection to 1 shows the text at once, since m_selShown is 0; going from 1 to
    // 2 fades the new text in from 0 to 1.
    if (m_selShown > 0) {
        m_selCountFade->setStartValue(0.0);
        m_selCountFade->setEndValue(1.0);
        m_selCountFade->start();
    } else {
        // A fade stopped half-way leaves the label partly transparent, so the full opacity is put
        // back here.
        m_selCountOpacity->setOpacity(1.0);
    }
    m_selShown = n;
}

void ActivityListProduct::_clearProductSelection()
{
    // Without a selection there is nothing to redraw, and the return saves a full repaint with its
    // side panel.
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    repaintList();
    _productSelectionToolbar();
}

void ActivityListProduct::_deleteSelectedProducts()
{
    // The dialog and the removal work on this copy, so the number in the title and the products
    // removed stay the same even if m_selected changes while the question is open.
    const QList<qint64> ids = m_selected;
    if (ids.isEmpty())
        return;
    // All or nothing: one product the employee may not edit keeps the whole selection.
    if (std::any_of(ids.begin(), ids.end(),
                    [](qint64 id) { return Access::isDeny(QStringLiteral("edit_product"), id); })) {
        Access::noPermissionPopup();
        return;
    }
    QPointer<ActivityListProduct> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا از حذف کالاهای انتخاب‌شده مطمئن هستید؟");
    o.title_icon = MyIcons::Kind::Delete;
    o.yes = QStringLiteral("بله");
    o.no = QStringLiteral("خیر");
    o.no_work = [] {};
    o.yes_work = [self, ids] {
        if (self)
            self->removeSelection(ids);
    };
    MyPopup::dialogAlert(QStringLiteral("حذف ") + Formater::formater(int(ids.size())) + QStringLiteral(" کالا"), o);
}

void ActivityListProduct::removeSelection(const QList<qint64> &ids)
{
    // One unit of work (each removal nests in it), so a failure part-way removes nothing, and
    // one synchronisation run once it is committed.
    try {
        // When a removal throws, the unit is destroyed on the way to the handler without having
        // been committed.
        Transaction unit;
        for (qint64 id : ids)
            Product::remove(id);
        unit.commit();
    } catch (const std::exception &e) {
        qWarning() << "removing the selected products failed:" << e.what();
        MyPopup::message(
            QStringLiteral("خطا"),
            {.desc = QStringLiteral(
                 "کالاهای انتخاب‌شده حذف نشدند؛ هیچ کالایی حذف نشد.")});
        // Leaves before the pins and the selection are touched, so after a failure the same
        // products are still selected.
        return;
    }
    // Follows the commit, so the pins are given up just for products that are really gone. The
    // toolbar call below then hides the bar, as the selection is empty.
    m_data.unpin(ids);
    m_selected.clear();
    if (m_refresh)
        m_refresh();
    loadData();
    _productSelectionToolbar();
    _checkProductAlerts(true);
    Common::showSnackBar(QStringLiteral("عملیات با موفقیت انجام شد."), MyIcons::Kind::Check);
}

void ActivityListProduct::_checkProductAlerts(bool force)
{
    // Runs from the event loop, so the caller is not held up, and a call from the constructor is
    // judged once the page has had a chance to be shown. A page that is hidden at that moment
    // counts nothing. With this as the context object the call is dropped when the page is
    // destroyed.
    QTimer::singleShot(0, this, [this, force] {
        if (!isVisible())
            return;
        try {
            if (force)
                ProductAlertHooks::refreshForced();
            else
                ProductAlertHooks::refresh(false);
        } catch (const std::exception &e) {
            qWarning() << "counting the stock alerts failed:" << e.what();
        }
        // Reached after a failed count too; the button then follows the counts that the hooks
        // hold.
        _productAlertsBanner();
    });
}

void ActivityListProduct::_productAlertsBanner()
{
    if (!m_alert)
        return;
    const ProductAlertHooks::Counts c = ProductAlertHooks::counts();
    // The badge shows both counts together while the tooltip names them apart: 3 low and 2
    // expiring products give a 5 on the icon and two phrases joined by a comma.
    const int sum = c.lowInventory + c.expireSoon;
    m_alert->setVisible(sum > 0);
    if (sum <= 0)
        return;
    QStringList parts;
    if (c.lowInventory > 0)
        parts << Formater::formater(c.lowInventory) + QStringLiteral(" کالا با موجودی کمتر از حد مجاز");
    if (c.expireSoon > 0)
        parts << Formater::formater(c.expireSoon) + QStringLiteral(" کالا با تاریخ انقضای نزدیک");
    m_alert->setToolTip(parts.join(QStringLiteral("، ")));
    m_alert->setIcon(alertIcon(sum));
}

void ActivityListProduct::openAlertsDialog()
{
    // The counts are read at the moment of opening, and a count of zero gets no row, so the dialog
    // does not offer a list that the counts call empty.
    const ProductAlertHooks::Counts c = ProductAlertHooks::counts();
    const auto open = [](ProductAlertHooks::List list) {
        // The dialog is closed first; closed afterwards, closeTopmost could hit the list or the
        // error message that has just been opened.
        MyPopup::closeTopmost();
        try {
            ProductAlertHooks::openList(list);
        } catch (const std::exception &e) {
            qWarning() << "listing the stock alerts failed:" << e.what();
            MyPopup::message(QStringLiteral("خطا"), {.desc = QStringLiteral("فهرست کالاها خوانده نشد.")});
        }
    };
    QList<BottomSheetStruct> rows;
    if (c.lowInventory > 0)
        rows.append({.title = QStringLiteral("کالاها با موجودی کمتر از حد مجاز"),
                     .onClick = [open] { open(ProductAlertHooks::List::LowInventory); }});
    if (c.expireSoon > 0)
        rows.append({.title = QStringLiteral("کالاها با تاریخ انقضای نزدیک"),
                     .onClick = [open] { open(ProductAlertHooks::List::ExpireSoon); }});
    MyPopup::listAlert(rows, {.title = QStringLiteral("هشدار")});
}

// Builds the side panel from scratch: the old one is put away, the right and the window width are
// checked, then the sections for inputs and outputs are filled. It runs from repaintList and from
// resizeEvent.
void ActivityListProduct::lastInOut()
{
    if (!m_sideHost)
        return;
    // Not deleted at once: this may run from inside a row's own click.
    if (m_panel) {
        // Hidden at once, because deleteLater leaves it alive until the event loop is reached and
        // it would stand beside the new panel until then. The pointer is cleared so that
        // resizeEvent sees that there is no panel.
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    // The width is that of the whole window and not of this page, the same measure as in
    // resizeEvent; with different ones the two would disagree on whether a panel is due.
    if (!Access::isAdmin() || window()->width() < kPanelWindow) {
        m_sideHost->hide();
        return;
    }
    auto *scroll = new QScrollArea(m_sideHost);
    scroll->setObjectName(QStringLiteral("recentMovements"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *col = Boxes::column(inner, {4, 4, 4, 4}, 8);
    // Taken once, so that the texts of both sections are worked out against the same moment.
    const qint64 now = MyDate::now().toMSecsSinceEpoch();
    QPointer<ActivityListProduct> self(this);
    for (const bool inputs : {true, false}) {
        QList<QWidget *> rows;
        QList<RecentMovement> latest;
        QList<QStringList> texts;
        try {
            latest = RecentMovements::latest(inputs);
            for (const RecentMovement &m : latest)
                texts << RecentMovements::lines(m, now);
        } catch (const std::exception &e) {
            qWarning() << "reading the latest movements failed:" << e.what();
            // The texts may have failed part-way: with five movements and a failure at the third,
            // texts holds two entries, and the loop below would read past its end. Clearing the
            // movements leads to the notice for an empty section instead.
            latest.clear();
        }
        for (int i = 0; i < latest.size(); ++i) {
            // The id is copied for the click, because the list of movements ends with this pass of
            // the loop.
            const qint64 id = latest.at(i).inOutId;
            auto *row = new PanelRow([self, id] {
                InOut::view(id, [self] {
                    if (self)
                        self->loadData();
                });
            });
            row->setObjectName(QStringLiteral("recentMovement_%1").arg(id));
            // Rows 0, 2, 4 and so on get a white background to set neighbours apart. Without
            // autoFillBackground the palette's window colour would not be painted.
            if (i % 2 == 0) {
                row->setAutoFillBackground(true);
                QPalette pal = row->palette();
                pal.setColor(QPalette::Window, MyColors::bg_white());
                row->setPalette(pal);
            }
            auto *lines = Boxes::column(row, {6, 4, 6, 4}, 0);
            for (const QString &line : texts.at(i))
                lines->addWidget(new MyText(line, {.align = Qt::AlignLeft | Qt::AlignAbsolute, .size = 13}));
            rows << row;
        }
        // A section without movements and one that could not be read look the same here; the
        // failure is told just in the log.
        if (rows.isEmpty()) {
            auto *none = new MyText(QStringLiteral("موردی یافت نشد."), {.align = Qt::AlignCenter, .size = 13});
            none->setObjectName(QStringLiteral("recentMovementsNone"));
            rows << none;
        }
        MyExpandLayout::Options o;
        o.head_color = inputs ? MyColors::sell_color() : MyColors::buy_color();
        auto *section = new MyExpandLayout(rows,
                                           inputs ? QStringLiteral("آخرین ورودی‌ها")
                                                  : QStringLiteral("آخرین خروجی‌ها"),
                                           o);
        section->setObjectName(inputs ? QStringLiteral("recentInputs") : QStringLiteral("recentOutputs"));
        col->addWidget(section);
    }
    col->addStretch(1);
    // Called once the column is filled, as Qt wants the layout in place before setWidget. The
    // scroll area then owns the inner widget, so deleting the panel deletes the rows too.
    scroll->setWidget(inner);
    // Remembered for the next rebuild and for the comparison in resizeEvent.
    m_panel = scroll;
    m_sideHost->layout()->addWidget(scroll);
    m_sideHost->show();
}
