/*
 * Builds the page that lists catalogues, paints its rows and reacts to clicks on them. readData
 * fetches the full list into m_all and filter derives a subset from it. Both hand their rows to
 * show, the one place that changes m_shown, the model and the choice between rows and empty state.
 * Clicks come back as positions in m_shown, so the open methods look the catalogue id up there.
 */
#include "catalog/screens/ActivitycatalogList.h"

#include "account/Access.h"
#include "catalog/screens/ActivityViewCatalog.h"
#include "catalog/screens/CatalogItemRows.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "product/screens/CatalogRows.h"
#include "records/Catalog.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/PageLook.h"
#include "ui/RecordListFrame.h"
#include "ui/MyList.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

// The number is wrapped together with its brackets, so a title "A" with 12 items reads "A (12
// کالا)" with all but the title small.
QString CatalogListModel::titleLine(const CatalogList::Row &row)
{
    return row.title
           + Test::small(QStringLiteral(" (") + QString::number(row.itemCount) + u' ' + QStringLiteral("کالا") + u')');
}

// Only the exact value 1 counts as online; any other number gives the inactive text, without the
// green.
QString CatalogListModel::stateLine(const CatalogList::Row &row)
{
    const QString state = row.isOnline == 1 ? Test::green(QStringLiteral("کاتالوگ آنلاین فعال"))
                                            : QStringLiteral("کاتالوگ آنلاین غیرفعال");
    return state + Common::ageNoteOfMilli(row.insertTimeMilli);
}

QVariant CatalogListModel::data(const QModelIndex &index, int role) const
{
    const CatalogList::Row *row = rowAt(index.row());
    if (!row)
        return {};
    // Plain title for the roles that want text; the delegate takes the marked-up lines from the
    // row itself.
    return RecordListFrame::titleRole(role) ? QVariant(row->title) : QVariant();
}

void CatalogListDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast holds only while the view sits directly on a CatalogListModel; a proxy model in
    // between would break it.
    const CatalogList::Row *row = static_cast<const CatalogListModel *>(index.model())->rowAt(index.row());
    if (!row)
        return;
    // The restore at the end has no save in this method: it counts on paintCard having left one
    // open.
    const QRect card = RecordListFrame::paintCard(p, option, QMargins(8, 3, 8, 3), 8);
    const QRect icon(card.right() - 12 - 24, card.center().y() - 12, 24, 24);
    MyIcons::paint(MyIcons::Kind::LongReceipt, *p, QRectF(icon), MyColors::text_gray());
    const QRect more = CatalogRowDelegate::moreRect(option.rect);
    RecordListFrame::paintMore(p, more);
    const int left = more.right() + 8;
    // The text fills the gap between the button on the left and the icon on the right: with
    // more.right() at 40 and icon.left() at 300 it starts at 48 and is 240 wide.
    const int width = icon.left() - 12 - left;
    RecordListFrame::paintLines(p, QRect(left, card.top() + 8, width, 24), CatalogListModel::titleLine(*row),
                                QRect(left, card.top() + 34, width, 22), CatalogListModel::stateLine(*row));
    p->restore();
}

ActivitycatalogList::ActivitycatalogList(QWidget *parent) : RecordListPage(parent)
{
    QVBoxLayout *col = RecordListFrame::pageColumn(this, QStringLiteral("ActivitycatalogList"));
    // On refusal the constructor stops here and m_model stays null, which is why readData and
    // filter test m_noAccess first.
    m_noAccess = RecordListFrame::refused(col, Access::getValue(QStringLiteral("catalog")) != 0);
    if (m_noAccess)
        return;
    m_bar = RecordListFrame::searchBar(this, QStringLiteral("لیست کاتالوگ ها"),
                                       QStringLiteral("جستجو در کاتالوگ‌ها"),
                                       RecordListFrame::on(this, &ActivitycatalogList::filter));
    col->addWidget(m_bar);
    col->addWidget(new MyHelpBox(
        QStringLiteral(
            "کاتالوگ، لیستی از کالاها می‌باشد که می‌توانید در بخش سفارش‌گیری استفاده کنید.")
        + u'\n'
        + QStringLiteral(
            "در این قسمت می‌توایند چندین کاتالوگ کالا ثبت کنید ")));

    m_model = new CatalogListModel(this);
    RecordListFrame::Options rows;
    rows.model = m_model;
    rows.delegate = new CatalogListDelegate(this);
    rows.onOpen = RecordListFrame::onRow(this, &ActivitycatalogList::openItem);
    rows.onSheet = RecordListFrame::onRow(this, &ActivitycatalogList::openSheet);
    // The same rectangle the delegate paints the button in, so the picture and the click area
    // agree.
    rows.sheetSpot = CatalogRowDelegate::moreRect;
    rows.onPull = RecordListFrame::on(this, &ActivitycatalogList::readData);
    m_rows = new RecordListFrame(this, std::move(rows));
    col->addLayout(m_rows->rows(), 1);
    m_add = CatalogItemRows::floatingButton(this, QStringLiteral("کاتالوگ جدید"),
                                            RecordListFrame::on(this, &ActivitycatalogList::addCatalog));
    m_rows->holdFloatingButton(m_add);
    // Comes last because show uses both m_model and m_rows.
    readData();
}

void ActivitycatalogList::readData()
{
    if (m_noAccess)
        return;
    m_all = CatalogList::readData(Access::getValue(QStringLiteral("view_order")), Login::getLoginUserName());
    // A reload shows every row, whatever the search field holds, until the text changes.
    show(m_all);
}

void ActivitycatalogList::filter()
{
    if (m_noAccess)
        return;
    show(CatalogList::filter(m_all, m_shown, m_bar->text()));
}

// Takes its rows by value, so moving them into m_shown leaves m_all whole for the next filter. The
// model gets the same list, which keeps a view row and an index in m_shown equal.
void ActivitycatalogList::show(QList<CatalogList::Row> rows)
{
    m_shown = std::move(rows);
    m_model->setRows(m_shown);
    m_rows->showRows(!m_shown.isEmpty());
}

void ActivitycatalogList::openItem(int shownRow)
{
    if (shownRow >= 0 && shownRow < m_shown.size())
        ScreenHooks::open(QStringLiteral("ActivityViewCatalog"), {{Catalog::ID, m_shown.at(shownRow).id}});
}

void ActivitycatalogList::openSheet(int shownRow)
{
    if (shownRow < 0 || shownRow >= m_shown.size())
        return;
    const auto reload = RecordListFrame::on(this, &ActivitycatalogList::readData);
    // The sheet takes one callback for a change and one for a removal; either way the list is read
    // again.
    ActivityViewCatalog::openBottomSheet(Catalog::getInstance(m_shown.at(shownRow).id), this, reload, reload);
}

void ActivitycatalogList::addCatalog()
{
    // Id 0 belongs to no listed row and asks for a new catalogue. The callback reloads the list
    // once the editor closes.
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditCatalog"), {{Catalog::ID, qint64(0)}},
                      RecordListFrame::on(this, &ActivitycatalogList::readData));
}
