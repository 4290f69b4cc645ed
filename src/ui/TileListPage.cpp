/*
 * Gives list pages their common frame and reload cycle. A subclass calls build once to make the
 * bar, the rows area and the add button, then fills the tiles in loadData, calling clearTiles
 * first. Screens opened through openThenReload lead back to loadData by way of reloader.
 */
#include "ui/TileListPage.h"

#include "core/ScreenHooks.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TileListPage::TileListPage(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, objectName);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
}

QVBoxLayout *TileListPage::column() const { return static_cast<QVBoxLayout *>(layout()); }

void TileListPage::build(const QString &title, const QString &addTip, const QString &addName,
                         std::function<void()> onAdd)
{
    // The titled bar: no search on these short lists.
    column()->addWidget(new MyAppBar(PageLook::titledBar(this, title)));
    // Sets m_tiles and m_listHost, so clearTiles must not run before build.
    column()->addWidget(PageLook::rowsArea(&m_tiles, &m_listHost), 1);
    m_add = PageLook::addButton(this, addTip, addName);
    connect(m_add, &QPushButton::clicked, this, std::move(onAdd));
}

bool TileListPage::clearTiles(bool none)
{
    while (QLayoutItem *item = m_tiles->takeAt(0)) {
        // Deleting a layout item leaves its widget alive. The widget goes through deleteLater, so
        // a reload started by a tile's own click does not destroy that tile while its handler
        // runs.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (none)
        m_tiles->addWidget(Common::emptyUi());
    return none;
}

std::function<void()> TileListPage::reloader()
{
    return PageLook::withView(this, [](TileListPage *page) { page->loadData(); });
}

void TileListPage::openThenReload(const QString &screen, const QVariantMap &args)
{
    ScreenHooks::open(screen, args, reloader());
}

void TileListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PageLook::placeAddButton(m_add);
}
