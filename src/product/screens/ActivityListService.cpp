/*
 * Reads the services the user's right allows, narrows them by the search text and hands them as
 * rows to the base page. The right is read once in the constructor, and 0 puts a notice in place
 * of the list. Loading fills m_loaded and searching derives m_shown from it. An index from a tap
 * is a place in m_shown, so that list and the rows on screen must change together.
 */
#include "product/screens/ActivityListService.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "product/screens/ActivityViewService.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"

#include <QLayout>

ActivityListService::ActivityListService(QWidget *parent)
    : CatalogListPage(QStringLiteral("ActivityListService"), parent)
{
    m_currency = G::currency();
    m_user = Login::getLoginUserName();
    m_right = Access::getValue(QStringLiteral("view_service"));
    // build() is skipped here, so loadData() and search() test m_noAccess before they use the
    // page's parts.
    if (m_right == 0) {
        m_noAccess = true;
        layout()->addWidget(Common::noPermissionUi());
        return;
    }
    Frame f;
    f.title = QStringLiteral("خدمات");
    f.hint = QStringLiteral("جستجو در خدمات");
    f.picturePrefix = Service::preImageName;
    f.icon = MyIcons::Kind::Badge;
    f.addTip = QStringLiteral("خدمت جدید");
    f.addColor = MyColors::color_attention();
    build(f);
    loadData();
}

void ActivityListService::loadData()
{
    if (m_noAccess)
        return;
    m_loaded = Service::listServices(m_right, m_user);
    m_shown = m_loaded;
    search();
}

void ActivityListService::search()
{
    if (m_noAccess)
        return;
    // Searches m_loaded, not the last result, so a shorter text brings rows back.
    m_shown = Service::search(m_loaded, appBar()->text());
    QList<CatalogRow> rows;
    for (const Service_i &s : std::as_const(m_shown))
        rows.append({s.ID, s.NAME, s.PRICE, s.LONG_AMOUNTS.text(Service::PRICE)});
    showRows(rows, m_currency);
}

void ActivityListService::openItem(int shownIndex)
{
    // The index counts shown rows: with 10 loaded and 3 matching, 2 is the third match and 3 is
    // ignored.
    if (shownIndex >= 0 && shownIndex < m_shown.size())
        openAndReload(QStringLiteral("ActivityViewService"), {{Service::ID, m_shown.at(shownIndex).ID}});
}

void ActivityListService::openSheet(int shownIndex)
{
    if (shownIndex >= 0 && shownIndex < m_shown.size())
        ActivityViewService::openBottomSheet(this, reloader(), reloader(), m_shown.at(shownIndex));
}

void ActivityListService::addItem()
{
    openAndReload(QStringLiteral("ActivityAddOrEditService"), {{Service::ID, qint64(0)}});
}
