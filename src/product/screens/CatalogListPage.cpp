/*
 * Joins the search bar, the row model, the list frame and the floating button into one page, and
 * leaves loading, searching and opening to virtual methods of the subclass. The subclass calls
 * build once and later passes its records to showRows, which needs the model and frame made there.
 * loadData is also handed on as a callback, through reloader, to run after a screen closes or a
 * synchronisation ends.
 */
#include "product/screens/CatalogListPage.h"

#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/PageLook.h"
#include "ui/RecordListFrame.h"

#include <QPointer>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

CatalogListPage::CatalogListPage(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    RecordListFrame::pageColumn(this, objectName);
}

// The handlers are bound to the base class's virtual methods, so a click or search reaches the
// subclass's override.
void CatalogListPage::build(const Frame &frame)
{
    // The cast is unchecked and relies on pageColumn, called in the constructor, having set a
    // QVBoxLayout.
    auto *col = static_cast<QVBoxLayout *>(layout());
    m_bar =
        RecordListFrame::searchBar(this, frame.title, frame.hint, RecordListFrame::on(this, &CatalogListPage::search));
    col->addWidget(m_bar);
    m_model = new CatalogRowModel(frame.picturePrefix, frame.icon, this);
    RecordListFrame::Options rows;
    rows.model = m_model;
    rows.delegate = new CatalogRowDelegate(this);
    if (frame.counter)
        rows.paged = MyList::Options{};
    else
        rows.selectable = true;
    rows.onOpen = RecordListFrame::onRow(this, &CatalogListPage::openItem);
    rows.onSheet = RecordListFrame::onRow(this, &CatalogListPage::openSheet);
    rows.sheetSpot = CatalogRowDelegate::moreRect;
    rows.onPull = RecordListFrame::on(this, &CatalogListPage::pullToRefresh);
    m_rows = new RecordListFrame(this, std::move(rows));
    col->addWidget(m_rows->refreshBar());
    if (frame.above)
        col->addWidget(frame.above);
    col->addLayout(m_rows->rows(), 1);
    m_add = CatalogRows::newButton(this, frame.addTip, frame.addColor,
                                   RecordListFrame::on(this, &CatalogListPage::addItem));
    m_rows->holdFloatingButton(m_add);
}

// These getters may be called before build and then answer false or null.
bool CatalogListPage::showsEmpty() const { return m_rows && m_rows->showsEmpty(); }
bool CatalogListPage::refreshing() const { return m_rows && m_rows->refreshing(); }
QListView *CatalogListPage::view() const { return m_rows ? m_rows->view() : nullptr; }
MyList *CatalogListPage::list() const { return m_rows ? m_rows->list() : nullptr; }

void CatalogListPage::showRows(QList<CatalogRow> rows, const QString &currency)
{
    // Read before the move below, after which the content of `rows` can no longer be relied on.
    const bool empty = rows.isEmpty();
    m_model->setRows(std::move(rows), currency);
    m_rows->showRows(!empty);
}

std::function<void()> CatalogListPage::reloader() { return RecordListFrame::on(this, &CatalogListPage::loadData); }

void CatalogListPage::openAndReload(const QString &screen, const ScreenHooks::Args &args)
{
    ScreenHooks::open(screen, args, reloader());
}

void CatalogListPage::pullToRefresh()
{
    if (m_rows)
        m_rows->syncThenReload(reloader());
}
