/*
 * Fills the shared catalogue list page with invoice costs and answers its events. The constructor
 * hands the page its texts, icon and colours in a Frame and then loads; loading reads the records
 * into m_loaded, and the search derives m_shown and the displayed rows from them. The row handlers
 * take an index into m_shown, so the rows have to be rebuilt whenever m_shown changes.
 */
#include "product/screens/ActivityListInvoiceCost.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "product/screens/ActivityViewInvoiceCost.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyText.h"

ActivityListInvoiceCost::ActivityListInvoiceCost(QWidget *parent)
    : CatalogListPage(QStringLiteral("ActivityListInvoiceCost"), parent)
{
    MyText::Options to;
    to.color = MyColors::text_black();
    auto *help = new MyText(
        QStringLiteral(
            "از این قسمت می‌توانید هزینه‌های مربوط به فاکتور را تعریف کنید. برای مثال هزینه ارسال یا ... "),
        to);
    help->setObjectName(QStringLiteral("invoiceCostHelp"));
    Frame f;
    f.title = QStringLiteral("هزینه‌های فاکتور");
    f.hint = QStringLiteral("جستجو در هزینه");
    f.picturePrefix = InvoiceCost::preImageName;
    f.icon = MyIcons::Kind::LongReceipt;
    f.above = MyPadding::padding_all(help, 12);
    f.counter = false;
    f.addTip = QStringLiteral("هزینه جدید");
    f.addColor = MyColors::color_primary();
    build(f);
    // Runs after build, because loading goes on to search, which reads the app bar's text.
    loadData();
}

void ActivityListInvoiceCost::loadData()
{
    m_loaded = InvoiceCost::listInvoiceCosts();
    m_shown = m_loaded;
    search();
}

void ActivityListInvoiceCost::search()
{
    InvoiceCost::search(m_loaded, m_shown, appBar()->text());
    QList<CatalogRow> rows;
    for (const InvoiceCost_i &c : std::as_const(m_shown))
        rows.append({c.ID, c.NAME, c.PRICE, {}});
    // The currency is read at each redraw.
    showRows(rows, G::currency());
}

void ActivityListInvoiceCost::openItem(int shownIndex)
{
    // An index outside the shown list, such as -1 or one past the last row, opens nothing.
    if (shownIndex >= 0 && shownIndex < m_shown.size())
        openAndReload(QStringLiteral("ActivityViewInvoiceCost"), {{InvoiceCost::ID, m_shown.at(shownIndex).ID}});
}

void ActivityListInvoiceCost::openSheet(int shownIndex)
{
    if (shownIndex >= 0 && shownIndex < m_shown.size())
        ActivityViewInvoiceCost::openBottomSheet(this, m_shown.at(shownIndex), reloader(), reloader());
}

void ActivityListInvoiceCost::addItem()
{
    openAndReload(QStringLiteral("ActivityAddOrEditInvoiceCost"), {{InvoiceCost::ID, qint64(0)}});
}
