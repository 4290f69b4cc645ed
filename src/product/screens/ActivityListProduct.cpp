#include "product/screens/ActivityListProduct.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/SearchTable.h"
#include "product/Product.h"
#include "product/ProductionForm.h"
#include "product/ProductCategory.h"
#include "product/screens/ActivitySelectProductCategory.h"
#include "product/screens/CatalogChips.h"
#include "stock/Store.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Fl = ProductListFilters;

const QList<QPair<int, QString>> kOrders = {
    {1, QStringLiteral("جدیدترین کالا")}, {2, QStringLiteral("قدیمیترین کالا")}, {3, QStringLiteral("حروف الفبا")},
    {6, QStringLiteral("کد کالا")},        {4, QStringLiteral("بیشترین موجودی")}, {7, QStringLiteral("کمترین موجودی")},
    {11, QStringLiteral("گرانترین")},      {12, QStringLiteral("ارزانترین")},     {5, QStringLiteral("تاریخ انقضا")},
    {10, QStringLiteral("آخرین ویرایش")},
};

// One product row or tile: a tap opens it (or toggles it while selecting), a long press or a
// right click acts on it.
class ProductItem : public QFrame
{
public:
    std::function<void()> onTap, onLongPress, onMenu;

    explicit ProductItem(QWidget *parent = nullptr) : QFrame(parent)
    {
        setObjectName(QStringLiteral("productItem"));
        setCursor(Qt::PointingHandCursor);
        m_long.setSingleShot(true);
        m_long.setInterval(500);
        QObject::connect(&m_long, &QTimer::timeout, this, [this] {
            m_longFired = true;
            if (onLongPress)
                onLongPress();
        });
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        m_longFired = false;
        if (e->button() == Qt::LeftButton)
            m_long.start();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_long.stop();
        if (e->button() == Qt::RightButton) {
            if (onMenu)
                onMenu();
        } else if (!m_longFired && rect().contains(e->position().toPoint()) && onTap) {
            onTap();
        }
    }

private:
    QTimer m_long;
    bool m_longFired = false;
};

QToolButton *barButton(const QString &glyph, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(glyph);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 16px; }"));
    return b;
}

} // namespace

ActivityListProduct::ActivityListProduct(std::function<void()> refresh, std::function<void(QWidget *)> openDrawer,
                                         QWidget *parent)
    : QWidget(parent), m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("ActivityListProduct"));
    setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (m_data.viewRight() == 0) {
        col->addWidget(Common::noPermissionUi());
        return;
    }
    QPointer<ActivityListProduct> self(this);
    MyAppBar::Options bar;
    bar.title = QStringLiteral("لیست کالاها");
    bar.hintText = QStringLiteral("جستجو در کالاها");
    bar.className = QStringLiteral("ActivityListProduct");
    bar.mChange = [self] { if (self) self->m_search.start(); };
    if (openDrawer)
        bar.openSideMenu = [self, openDrawer] { if (self) openDrawer(self); };
    auto *sort = barButton(QStringLiteral("⇅"), QStringLiteral("مرتب سازی"), this);
    sort->setObjectName(QStringLiteral("sortButton"));
    connect(sort, &QToolButton::clicked, this, [this] { sortMenu(); });
    auto *funnel = barButton(QStringLiteral("⏷"), QStringLiteral("فیلتر"), this);
    funnel->setObjectName(QStringLiteral("filterButton"));
    connect(funnel, &QToolButton::clicked, this, [this] { filterMenu(); });
    auto *more = barButton(QStringLiteral("⋮"), QStringLiteral("بیشتر"), this);
    more->setObjectName(QStringLiteral("moreButton"));
    connect(more, &QToolButton::clicked, this, [this] { toolsMenu(); });
    bar.btns = {sort, funnel, more};
    m_bar = new MyAppBar(bar, this);
    // The tab's bar is painted in the primary colour with white text, as the other tabs'.
    m_bar->setAutoFillBackground(true);
    QPalette pal = m_bar->palette();
    pal.setColor(QPalette::Window, MyColors::color_primary());
    pal.setColor(QPalette::WindowText, MyColors::text_always_white());
    pal.setColor(QPalette::Text, MyColors::text_always_white());
    pal.setColor(QPalette::PlaceholderText, MyColors::text_always_white());
    m_bar->setPalette(pal);
    col->addWidget(m_bar);

    m_search.setSingleShot(true);
    m_search.setInterval(200);
    connect(&m_search, &QTimer::timeout, this, [this] { filter(); });

    m_countBar = new QWidget(this);
    auto *count = new QHBoxLayout(m_countBar);
    count->setContentsMargins(16, 4, 16, 4);
    m_count = new MyText({}, {.size = 13});
    m_count->setObjectName(QStringLiteral("countText"));
    count->addWidget(m_count, 1);
    m_mode = new QToolButton(m_countBar);
    m_mode->setObjectName(QStringLiteral("modeSwitch"));
    m_mode->setToolTip(QStringLiteral("تغییر حالت نمایش"));
    m_mode->setAutoRaise(true);
    connect(m_mode, &QToolButton::clicked, this, [this] {
        ProductListData::setDisplayMode(ProductListData::displayMode() == QLatin1String("1") ? QStringLiteral("0")
                                                                                              : QStringLiteral("1"));
        repaintList();
    });
    count->addWidget(m_mode);
    col->addWidget(m_countBar);

    m_filterBar = new QWidget(this);
    m_filterBar->setObjectName(QStringLiteral("filterBar"));
    new FlowLayout(m_filterBar, 4, 4);
    col->addWidget(m_filterBar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listHost = new QWidget;
    auto *hostCol = new QVBoxLayout(m_listHost);
    hostCol->setContentsMargins(8, 8, 8, 80);
    m_grid = new QGridLayout;
    m_grid->setSpacing(6);
    hostCol->addLayout(m_grid);
    hostCol->addStretch();
    scroll->setWidget(m_listHost);
    col->addWidget(scroll, 1);

    auto *add = new MyBtn([self] {
        if (self)
            startCreateNewPoroduct([self] { if (self) self->loadData(); });
    }, QStringLiteral("کالای جدید"), {.type = 1}, this);
    add->setObjectName(QStringLiteral("newProduct"));
    add->setToolTip(QStringLiteral("کالای جدید"));
    auto *fab = new QHBoxLayout;
    fab->setContentsMargins(16, 8, 16, 16);
    fab->addWidget(add);
    fab->addStretch();
    col->addLayout(fab);

    loadData();
}

void ActivityListProduct::loadData()
{
    m_data.loadData();
    filter();
}

void ActivityListProduct::filter()
{
    m_data.filter(m_bar ? m_bar->text() : QString());
    rebuildFilterBar();
    repaintList();
}

void ActivityListProduct::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int cols = (w > 945 && ProductListData::displayMode() == QLatin1String("1")) ? std::max(2, w / 600) : 0;
    if (cols != m_columns)
        repaintList();
}

void ActivityListProduct::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back on the tab: a movement saved or removed from a screen it did not open (the
    // post-save dialog's view) changed the stock it shows.
    if (m_grid && m_data.stockChanged())
        loadData();
}

void ActivityListProduct::repaintList()
{
    if (!m_grid)
        return;
    const int w = width();
    m_columns = (w > 945 && ProductListData::displayMode() == QLatin1String("1")) ? std::max(2, w / 600) : 0;
    for (QWidget *i : m_items)
        i->deleteLater();
    m_items.clear();
    while (QLayoutItem *it = m_grid->takeAt(0)) {
        if (QWidget *wdg = it->widget())
            wdg->deleteLater();
        delete it;
    }
    const QList<Product_i> &shown = m_data.shownList();
    m_countBar->setVisible(!shown.isEmpty());
    m_count->setText(QStringLiteral("تعداد کالاها: # نوع").replace(u'#', Test::bold(Formater::formater(shown.size()))));
    m_mode->setVisible(w > 945);
    m_mode->setText(ProductListData::displayMode() == QLatin1String("1") ? QStringLiteral("▦") : QStringLiteral("☰"));
    if (shown.isEmpty()) {
        m_grid->addWidget(Common::emptyUi(), 0, 0);
        return;
    }
    const int cols = std::max(1, m_columns);
    for (int i = 0; i < shown.size(); ++i) {
        QWidget *cell = item(shown[i]);
        if (m_columns > 0)
            cell->setFixedHeight(160);
        m_items.append(cell);
        m_grid->addWidget(cell, i / cols, i % cols);
    }
}

QWidget *ActivityListProduct::item(const Product_i &p)
{
    auto *w = new ProductItem(m_listHost);
    const bool selected = m_selected.contains(p.ID);
    w->setStyleSheet(QStringLiteral("#productItem { background: %1; border-radius: 10px; }")
                         .arg((selected ? MyColors::hint() : MyColors::bg_white()).name()));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(8, 6, 8, 6);
    const QString dir = G::imgDir();
    auto *pic = new MyImageView(dir.isEmpty() ? QStringLiteral("f") : dir + QStringLiteral("product_%1.jpg").arg(p.ID),
                                {.icon = MyIcons::Kind::Cart, .size = 50});
    auto *picCol = new QVBoxLayout;
    picCol->addWidget(pic);
    if (isSelectionMode() || m_data.isPinned(p.ID)) {
        auto *marker = new QLabel(isSelectionMode() ? (selected ? QStringLiteral("●") : QStringLiteral("○")) : QStringLiteral("📌"));
        marker->setObjectName(isSelectionMode() ? QStringLiteral("selectMarker") : QStringLiteral("pinMarker"));
        marker->setAccessibleName(QStringLiteral("انتخاب کالا"));
        picCol->addWidget(marker, 0, Qt::AlignHCenter);
    }
    picCol->addStretch();
    row->addLayout(picCol);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    if (ProductListData::showSetting(QStringLiteral("_show_product_category"))) {
        QWidget *group = CatalogChips::getGroupWidget(p.MAIN_GROUP, p.SUB_GROUP, {.group_clickable = true});
        QWidget *tags = CatalogChips::getTagsWidget(p.TAGS, {.clickable = true});
        if (group || tags) {
            auto *host = new QWidget;
            auto *flow = new FlowLayout(host, 4, 4);
            if (group)
                flow->addWidget(group);
            if (tags)
                flow->addWidget(tags);
            lines->addWidget(host);
        }
    }
    auto *name = new MyText(ProductListTexts::highlighted(p.NAME, m_data.lastSearch()), {.bold = true});
    name->setObjectName(QStringLiteral("itemName"));
    lines->addWidget(name);
    const auto small = [&](const QString &text, const char *object) {
        auto *t = new MyText(text, {.size = 12});
        t->setObjectName(QString::fromLatin1(object));
        lines->addWidget(t);
    };
    if (ProductListData::showSetting(QStringLiteral("_show_product_inventory")) && m_data.maySeeStock(p)
        && !Access::isDeny(QStringLiteral("view_inventory"), p.ID))
        small(ProductListTexts::stock(p), "itemStock");
    const ProductListData::PriceRange r = m_data.priceRange(p.ID);
    const auto price = [&](int i, double normal, const QString &label, const char *object) {
        small(p.IS_ADVANCED_PRODUCT ? ProductListTexts::price(label, r.min[i], r.max[i])
                                    : label + Formater::formaterBold(normal) + u' ' + G::currency(),
              object);
    };
    if (ProductListData::showSetting(QStringLiteral("_show_product_buy_price"))
        && !Access::isDeny(QStringLiteral("view_buy_price"), p.ID))
        price(0, p.BUY_PRICE, QStringLiteral("قیمت خرید: "), "itemBuyPrice");
    if (ProductListData::showSetting(QStringLiteral("_show_product_sell_price")))
        price(1, p.SELL_PRICE, QStringLiteral("قیمت فروش: "), "itemSellPrice");
    if (ProductListData::showSetting(QStringLiteral("_show_product_sell_price_2")))
        price(2, p.SELL_PRICE2, QStringLiteral("قیمت فروش دوم: "), "itemSellPrice2");
    if (m_data.order() == 5 && !p.EXPIRE_TEXT.isEmpty())
        small(p.EXPIRE_TEXT, "itemExpiry");
    lines->addStretch();
    row->addLayout(lines, 1);

    auto *more = new QToolButton(w);
    more->setObjectName(QStringLiteral("itemMore"));
    more->setText(QStringLiteral("⋮"));
    more->setAutoRaise(true);
    const qint64 id = p.ID;
    QPointer<ActivityListProduct> self(this);
    connect(more, &QToolButton::clicked, this, [self, id] { if (self) self->openBottomSheet(id); });
    row->addWidget(more, 0, Qt::AlignTop);
    w->onTap = [self, id] {
        if (!self)
            return;
        if (self->isSelectionMode())
            self->toggleSelection(id);
        else
            self->openProduct(id);
    };
    w->onLongPress = [self, id] { if (self) self->toggleSelection(id); };
    w->onMenu = [self, id] { if (self) self->openBottomSheet(id); };
    return w;
}

void ActivityListProduct::rebuildFilterBar()
{
    auto *flow = static_cast<FlowLayout *>(m_filterBar->layout());
    while (QLayoutItem *it = flow->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    const bool shown = Fl::any();
    m_filterBar->setVisible(shown);
    if (!shown)
        return;
    flow->addWidget(new MyText(QStringLiteral(" فیلترها: ")));
    QPointer<ActivityListProduct> self(this);
    const auto chip = [&](const QString &text, std::optional<QColor> bg, std::function<void()> close) {
        MyTag::Options o;
        o.bg_color = bg;
        o.onCloseIconPressed = [self, close] {
            close();
            if (self)
                QMetaObject::invokeMethod(self, [self] { if (self) self->filter(); }, Qt::QueuedConnection);
        };
        auto *t = new MyTag(text, o);
        t->setObjectName(QStringLiteral("filterChip"));
        flow->addWidget(t);
    };
    if (Fl::selected_store > 0)
        chip(Store::getName(Fl::selected_store), MyColors::green(), [] { Fl::selected_store = 0; });
    if (Fl::only_available)
        chip(QStringLiteral("فقط کالاهای موجود"), MyColors::green(), [] { Fl::only_available = false; });
    const auto refilter = [self] {
        if (self)
            QMetaObject::invokeMethod(self, [self] { if (self) self->filter(); }, Qt::QueuedConnection);
    };
    if (Fl::selected_main_group > 0) {
        QWidget *group = CatalogChips::getGroupWidget(Fl::selected_main_group, Fl::selected_sub_group,
                                                      {.bg_color = MyColors::bg_light(), .icon = MyIcons::Kind::Close,
                                                       .onIconClick = [refilter] {
                                                           Fl::selected_main_group = Fl::selected_sub_group = 0;
                                                           refilter();
                                                       }});
        group->setObjectName(QStringLiteral("filterGroup"));
        flow->addWidget(group);
    }
    if (QWidget *tags = CatalogChips::getTagsWidget(Fl::selected_tags, {.showCloseIcon = true, .onCloseTag = [refilter](qint64 id) {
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
        const int c = code;
        rows.append({.title = text, .onClick = [self, c] {
                         ProductListData::setLastSort(c);
                         MyPopup::closeTopmost();
                         if (self)
                             self->loadData();
                     },
                     .selected = c == m_data.getLastSort()});
    }
    MyPopup::listAlert(rows, {.title = QStringLiteral("مرتب سازی براساس: ")});
}

void ActivityListProduct::filterMenu()
{
    QPointer<ActivityListProduct> self(this);
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("گروه کالایی"), .onClick = [self] {
                     MyPopup::closeTopmost();
                     Common::openActivity(new ActivitySelectProductCategory(
                         [self](qint64 main, qint64 sub, const QList<qint64> &tags) {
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
                         QList<BottomSheetStruct> stores;
                         for (qint64 id : Store::getStoresId())
                             stores.append({.title = Store::getName(id), .onClick = [self, id] {
                                                Fl::selected_store = id;
                                                MyPopup::closeTopmost();
                                                if (self)
                                                    self->filter();
                                            },
                                            .selected = Fl::selected_store == id});
                         MyPopup::listAlert(stores, {.title = QStringLiteral("انبار")});
                     }});
    }
    auto *box = new MyCheckBox({.value = Fl::only_available, .onChanged = [self](bool v) {
                                    Fl::only_available = v;
                                    if (self)
                                        self->filter();
                                }});
    box->setObjectName(QStringLiteral("onlyAvailable"));
    rows.append({.title = QStringLiteral("فقط کالاهای موجود"), .checkBox = box});
    MyPopup::listAlert(rows, {.title = QStringLiteral("فیلتر براساس")});
}

void ActivityListProduct::toolsMenu()
{
    QPointer<ActivityListProduct> self(this);
    // Returning from these tools reloads the list: they change what it shows.
    const auto reload = [self] { if (self) self->loadData(); };
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("افزودن گروهی کالا"), .onClick = [reload] {
                     ScreenHooks::open(QStringLiteral("ActivityBulkAdd.open"), {}, reload);
                 }});
    rows.append({.title = QStringLiteral("ویرایش گروهی کالاها"), .onClick = [reload] {
                     MyPopup::closeTopmost();
                     if (!Access::isAdmin()) {
                         MyPopup::noPermision();
                         return;
                     }
                     MyPopup::message(QStringLiteral("انتخاب کالا"),
                                      {.desc = QStringLiteral("از منوی بعد کالاهای مورد نظر را انتخاب کنید."),
                                       .yes = QStringLiteral("باشه"), .onClick = [reload] {
                                           ScreenHooks::open(QStringLiteral("ActivityBulkEdit.open"), {}, reload);
                                       }});
                 }});
    rows.append({.title = QStringLiteral("ویرایش گروهی قیمت کالاها"), .onClick = [reload] {
                     ScreenHooks::open(QStringLiteral("ActivityChangeProductPrice"), {}, reload);
                 }});
    rows.append({.title = QStringLiteral("انبارها"), .onClick = [] {
                     MyPopup::closeTopmost();
                     ScreenHooks::open(QStringLiteral("ActivityStoreList"));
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
    MyPopup::listAlert(rows, {.title = QStringLiteral("بیشتر")});
}

void ActivityListProduct::viewSettingPopup()
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    const QList<QPair<QString, QString>> boxes = {
        {QStringLiteral("نمایش گروه کالا"), QStringLiteral("_show_product_category")},
        {QStringLiteral("نمایش موجودی"), QStringLiteral("_show_product_inventory")},
        {QStringLiteral("نمایش قیمت خرید"), QStringLiteral("_show_product_buy_price")},
        {QStringLiteral("نمایش قیمت فروش"), QStringLiteral("_show_product_sell_price")},
        {QStringLiteral("نمایش قیمت فروش دوم"), QStringLiteral("_show_product_sell_price_2")},
    };
    for (const auto &[text, suffix] : boxes) {
        const QString key = suffix;
        auto *b = new MyCheckBox({.text = text, .value = ProductListData::showSetting(key), .color = QColor(Qt::white),
                                  .onChanged = [key](bool v) { ProductListData::setShowSetting(key, v); }});
        b->setObjectName(key);
        col->addWidget(b);
    }
    QPointer<ActivityListProduct> self(this);
    MyPopup::AlertOptions o;
    o.yes = QStringLiteral("اعمال تغییرات");
    o.extraWidget = body;
    o.yes_work = [self] { if (self) self->loadData(); };
    MyPopup::dialogAlert(QStringLiteral("تنظیمات نمایش"), o);
}

void ActivityListProduct::startCreateNewPoroduct(std::function<void()> done)
{
    MyPopup::listAlert(QList<BottomSheetStruct>{{.title = QStringLiteral("کالای ساده"), .icon = MyIcons::Kind::Cart,
                                                 .onClick = [done] {
                                                     MyPopup::closeTopmost();
                                                     ScreenHooks::open(QStringLiteral("ActivityAddOrEditProduct_normal"),
                                                                       {{Product::ID, 0}}, done);
                                                 }}},
                       {.title = QStringLiteral("کالای جدید")});
}

void ActivityListProduct::openProduct(qint64 productId)
{
    QPointer<ActivityListProduct> self(this);
    const QString screen = Product::isAdvanced(productId) ? QStringLiteral("ActivityViewProduct_advanced")
                                                          : QStringLiteral("ActivityViewProduct_normal");
    ScreenHooks::open(screen, {{Product::ID, productId}}, [self] { if (self) self->loadData(); });
    const QString search = m_bar ? m_bar->text() : QString();
    if (!search.trimmed().isEmpty())
        SearchTable::addKeyWord(QStringLiteral("ActivityListProduct"), search);
}

void ActivityListProduct::openBottomSheet(qint64 productId)
{
    QPointer<ActivityListProduct> self(this);
    const auto changed = [self] {
        if (!self)
            return;
        if (self->m_refresh)
            self->m_refresh();
        self->loadData();
    };
    const bool advanced = Product::isAdvanced(productId);
    const QString sheet = advanced ? QStringLiteral("ActivityViewProduct_advanced.openBottomSheet")
                                   : QStringLiteral("ActivityViewProduct_normal.openBottomSheet");
    if (ScreenHooks::has(sheet)) {
        ScreenHooks::open(sheet, {{Product::ID, productId}}, changed);
        return;
    }
    // Until the product views are part of the program: the editor's own entries and the
    // movements (an advanced product picks its variant in the form).
    QList<BottomSheetStruct> items;
    for (const bool input : {true, false})
        items.append({.title = input ? QStringLiteral("ثبت ورودی جدید") : QStringLiteral("ثبت خروجی جدید"),
                      .icon = MyIcons::Kind::Add, .onClick = [productId, input, changed] {
                          MyBottomSheet::closeShown();
                          ScreenHooks::open(QStringLiteral("ActivityAddOrEditInputOutput"),
                                            {{Product::ID, productId}, {QStringLiteral("input"), input}}, changed);
                      }});
    items.append({.title = QStringLiteral("انتقال جدید کالا"), .icon = MyIcons::Kind::CompareArrows, .onClick = [productId, changed] {
                      MyBottomSheet::closeShown();
                      ScreenHooks::open(QStringLiteral("ActivityAddOrEditProductTransfer"), {{Product::ID, productId}}, changed);
                  }});
    items.append({.title = QStringLiteral("لیست انتقالات کالا"), .icon = MyIcons::Kind::ListNumbered, .onClick = [productId, changed] {
                      MyBottomSheet::closeShown();
                      ScreenHooks::open(QStringLiteral("ActivityTransferList"), {{Product::ID, productId}}, changed);
                  }});
    if (advanced)
        items.append({.title = QStringLiteral("تنوع‌ها"), .icon = MyIcons::Kind::ListNumbered, .onClick = [productId, changed] {
                          MyBottomSheet::closeShown();
                          ScreenHooks::open(QStringLiteral("ActivitySKUList"), {{Product::ID, productId}}, changed);
                      }});
    // Until invoice lines carry formulas, the product's own stored formula is edited here.
    items.append({.title = QStringLiteral("فرمول ساخت"), .icon = MyIcons::Kind::Box, .onClick = [productId] {
                      MyBottomSheet::closeShown();
                      const QString key = Product::TABLE + QString::number(productId);
                      if (!ProductionForm::storedFormula(key)) {
                          MyPopup::message(QStringLiteral("فرمول ساخت"), {.desc = QStringLiteral("فرمول ساخت این کالا قابل خواندن نیست.")});
                          return;
                      }
                      ScreenHooks::open(QStringLiteral("ActivityProduction"),
                                        {{QStringLiteral("key"), key},
                                         {QStringLiteral("formula"), Tables::getStringValue(Product::TABLE, Product::FORMULA, productId)}});
                  }});
    if (!advanced) {
        items.append({.title = QStringLiteral("ویرایش"), .onClick = [productId, changed] {
                          MyBottomSheet::closeShown();
                          ScreenHooks::open(QStringLiteral("ActivityAddOrEditProduct_normal"), {{Product::ID, productId}}, changed);
                      }});
        items.append({.title = QStringLiteral("کپی کالا"), .icon = MyIcons::Kind::Copy, .onClick = [productId, changed] {
                          MyBottomSheet::closeShown();
                          ScreenHooks::open(QStringLiteral("ActivityAddOrEditProduct_normal"),
                                            {{Product::ID, productId}, {QStringLiteral("copy"), true}}, changed);
                      }});
    }
    MyBottomSheet(this, items).show();
}

void ActivityListProduct::toggleSelection(qint64 productId)
{
    if (m_selected.contains(productId))
        m_selected.removeAll(productId);
    else
        m_selected.append(productId);
    repaintList();
}

void ActivityListProduct::togglePinnedSelected()
{
    if (!m_data.togglePinned(m_selected)) {
        Common::showSnackBar(QStringLiteral("برای سنجاق‌کردن این موارد، ابتدا باید جای خالی ایجاد کنید."));
        return;
    }
    m_selected.clear();
    filter();
}
