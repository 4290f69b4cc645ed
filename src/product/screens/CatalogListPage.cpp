#include "product/screens/CatalogListPage.h"

#include "core/SyncHooks.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyList.h"
#include "ui/PageLook.h"
#include "ui/PullToRefresh.h"

#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

CatalogListPage::CatalogListPage(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, objectName);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
}

void CatalogListPage::build(const Frame &frame)
{
    auto *col = static_cast<QVBoxLayout *>(layout());
    QPointer<CatalogListPage> self(this);
    MyAppBar::Options bar;
    bar.title = frame.title;
    bar.hintText = frame.hint;
    bar.className = objectName();
    bar.mChange = [self] {
        if (self)
            self->search();
    };
    m_bar = new MyAppBar(bar);
    col->addWidget(m_bar);
    m_refreshBar = PullToRefresh::indicator();
    col->addWidget(m_refreshBar);
    if (frame.above)
        col->addWidget(frame.above);

    m_model = new CatalogRowModel(frame.picturePrefix, frame.icon, this);
    QWidget *rows = nullptr;
    if (frame.counter) {
        m_list = new MyList(m_model, new CatalogRowDelegate(this), {});
        m_view = m_list->view();
        rows = m_list;
    } else {
        m_view = new QListView;
        m_view->setModel(m_model);
        m_view->setItemDelegate(new CatalogRowDelegate(m_view));
        m_view->setUniformItemSizes(true);
        m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        rows = m_view;
    }
    CatalogRows::style(m_view);
    CatalogRows::connect(
        m_view,
        [self](int row) {
            if (self)
                self->openItem(row);
        },
        [self](int row) {
            if (self)
                self->openSheet(row);
        });
    m_empty = Common::emptyUi();
    m_stack = new QStackedLayout;
    m_stack->addWidget(rows);
    m_stack->addWidget(m_empty);
    col->addLayout(m_stack, 1);
    PullToRefresh::watch(m_view, [self] {
        if (self)
            self->pullToRefresh();
    });
    PullToRefresh::watch(m_empty, [self] {
        if (self)
            self->pullToRefresh();
    });
    m_add = CatalogRows::newButton(this, frame.addTip, frame.addColor, [self] {
        if (self)
            self->addItem();
    });
}

bool CatalogListPage::showsEmpty() const { return m_stack && m_stack->currentWidget() == m_empty; }

void CatalogListPage::showRows(QList<CatalogRow> rows, const QString &currency)
{
    const bool empty = rows.isEmpty();
    m_model->setRows(std::move(rows), currency);
    m_stack->setCurrentIndex(empty ? 1 : 0);
}

std::function<void()> CatalogListPage::reloader()
{
    QPointer<CatalogListPage> self(this);
    return [self] {
        if (self)
            self->loadData();
    };
}

void CatalogListPage::openAndReload(const QString &screen, const ScreenHooks::Args &args)
{
    ScreenHooks::open(screen, args, reloader());
}

void CatalogListPage::pullToRefresh()
{
    if (m_refreshing || !m_refreshBar)
        return;
    m_refreshing = true;
    m_refreshBar->show();
    QPointer<CatalogListPage> self(this);
    Sync::start([self](bool) {
        if (!self)
            return;
        self->m_refreshing = false;
        self->m_refreshBar->hide();
        self->loadData();
    });
}

void CatalogListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    CatalogRows::placeNewButton(m_add);
}
