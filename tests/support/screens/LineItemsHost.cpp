/*
 * Shows a line editor on a scrolling page with the document total beneath it. The editor calls
 * back through rootRefresh, which counts the call and rewrites the total from the editor's current
 * sums. The editor object is owned by this host, and the view only refers to it, so creation and
 * destruction follow that order.
 */
#include "screens/LineItemsHost.h"

#include "core/Formater.h"
#include "core/MyColors.h"
#include "lineitems/ListMaker.h"
#include "lineitems/screens/ListMakerView.h"
#include "ui/MyAppBar.h"
#include "ui/MyText.h"

#include <QScrollArea>
#include <QVBoxLayout>

LineItemsHost::LineItemsHost(const Options &options, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LineItemsHost"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#LineItemsHost{background:%1;}").arg(MyColors::bg_white().name()));
    m_maker = std::make_unique<ListMaker>(
        options.mode,
        ListMaker::Options{.buyer_id = options.buyer_id, .seller_id = options.seller_id, .rootRefresh = [this] {
                               // showTotal() uses both m_maker and m_total, so this callback is
                               // usable only once the constructor has made the label.
                               ++m_refreshes;
                               showTotal();
                           }});
    m_maker->haveTax = options.haveTax;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MyAppBar::Options bar;
    bar.title = modeTitle(options.mode);
    outer->addWidget(new MyAppBar(bar));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("LineItemsHostContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background to this widget, so the children do not inherit it. The
    // colour is written into the sheet as text and stays as it was at construction.
    content->setStyleSheet(QStringLiteral("#LineItemsHostContent{background:%1;}").arg(MyColors::bg_white().name()));
    scroll->setWidget(content);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(8);
    m_view = new ListMakerView(*m_maker);
    // This tests whether a value was given, not the value: false is passed on as a forced layout
    // too, and only an unset option leaves the choice to the view.
    if (options.forceWide)
        m_view->setForcedLayout(options.forceWide);
    v->addWidget(m_view);
    m_total = new MyText(QString(), {.bold = true});
    m_total->setObjectName(QStringLiteral("documentTotal"));
    v->addWidget(m_total);
    v->addStretch(1);
    showTotal();
}

// m_maker is a member and would be destroyed before the QWidget destructor reaches the children,
// so the view has to be deleted by hand here.
LineItemsHost::~LineItemsHost()
{
    // The frame goes before the editor it shows.
    delete m_view;
    m_view = nullptr;
}

// A mode without a case here, such as 3, gives an empty title.
QString LineItemsHost::modeTitle(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("خرید");
    case 2:
        return QStringLiteral("فروش");
    case 4:
        return QStringLiteral("برگشت به تأمین‌کننده");
    case 5:
        return QStringLiteral("برگشت از مشتری");
    default:
        return QString();
    }
}

void LineItemsHost::showTotal()
{
    m_total->setText(QStringLiteral("جمع فاکتور: ") + Formater::formater(m_maker->totals().sum));
}
