/*
 * Shows the movements of one product, variant, service or store between two dates as lines of
 * text. The first display, a change of either date and the callback of an opened movement all go
 * through loadData(), which reads the rows again and refills the model. m_rows and the model keep
 * the same order, so the place of a clicked line finds its movement. With no rows the stack shows
 * the empty notice instead of the list.
 */
#include "product/screens/ActivityReport.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/InOut.h"
#include "records/Service.h"
#include "records/Store.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyDateView.h"
#include "ui/MyList.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Without a default label the compiler can warn about a Kind that has no title; the empty return
// covers values outside the enum.
QString titleOf(const TransactionReport::Entity &e)
{
    using TransactionReport::Kind;
    switch (e.kind) {
    case Kind::Product: return QStringLiteral("گردش کالا: ") + Product::getName(e.id);
    case Kind::Sku: return QStringLiteral("گردش کالا: ") + SKU::getName(e.id);
    case Kind::Service: return QStringLiteral("لیست خدمات دریافت شده و ارائه شده: ") + Service::getName(e.id);
    case Kind::Store: return QStringLiteral("لیست ورودی و خروجی کالا: ") + Store::getName(e.id);
    }
    return {};
}

} // namespace

ActivityReport::ActivityReport(const TransactionReport::Entity &entity, QWidget *parent) : QWidget(parent), m_entity(entity)
{
    PageLook::prepare(this, QStringLiteral("ActivityReport"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<ActivityReport> self(this);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = titleOf(entity);
    bar.onClose = [self] { if (self) Common::closePage(self); };
    col->addWidget(new MyAppBar(bar));

    // Empty at first: the whole year until the user picks a date.
    MyDateView::Options o;
    o.onlyDate = true;
    o.showClearBtn = true;
    o.hintColor = MyColors::text_gray();
    m_from = new MyDateView(QString(), QStringLiteral("از تاریخ"), o);
    m_to = new MyDateView(QString(), QStringLiteral("تا تاریخ"), o);
    m_from->setObjectName(QStringLiteral("edtFrom"));
    m_to->setObjectName(QStringLiteral("edtTo"));
    // loadData() uses the model, list and stack created further down, so no date may be set before
    // those exist.
    for (MyDateView *d : {m_from, m_to})
        connect(d, &MyDateView::textChanged, this, [this] { loadData(); });
    auto *dates = new QHBoxLayout;
    dates->setContentsMargins(8, 8, 8, 4);
    dates->addWidget(m_from, 1);
    dates->addWidget(m_to, 1);
    col->addLayout(dates);

    m_model = new QStandardItemModel(this);
    m_list = new MyList(m_model, new MyListTextDelegate(60, this), {});
    m_list->view()->setFrameShape(QFrame::NoFrame);
    connect(m_list->view(), &QListView::clicked, this, [this](const QModelIndex &i) { openRow(i.row()); });
    m_empty = Common::emptyUi();
    m_stack = new QStackedLayout;
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    col->addLayout(m_stack, 1);
    loadData();
}

QListView *ActivityReport::view() const { return m_list->view(); }

bool ActivityReport::showsEmpty() const { return m_stack->currentWidget() == m_empty; }

// The index must be a place in m_rows, as at() needs. The unit brings its own leading space, so a
// row without one ends right after the quantity.
QString ActivityReport::rowTitle(int index) const
{
    const TransactionReport::Row &r = m_rows.at(index);
    QString t = r.date + QStringLiteral("    ") + Formater::formater(r.quantity);
    if (!r.unit.isEmpty())
        t += u' ' + r.unit;
    return t;
}

// Becomes the line's tooltip in loadData(); the info is added only when there is some.
QString ActivityReport::rowDetail(int index) const
{
    const TransactionReport::Row &r = m_rows.at(index);
    QString t = QStringLiteral("قیمت: ") + Formater::formater(r.price) + u' ' + G::currency();
    if (!r.info.isEmpty())
        t += QStringLiteral("    ") + r.info;
    return t;
}

void ActivityReport::loadData()
{
    m_rows = TransactionReport::rows(m_entity, m_from->text(), m_to->text());
    // clear() also deletes the old items, which the model owns, as it will own those appended
    // below.
    m_model->clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *item = new QStandardItem(rowTitle(i));
        item->setData(rowDetail(i), Qt::ToolTipRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    m_stack->setCurrentWidget(m_rows.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
}

void ActivityReport::openRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // A row changed or removed there shows as it now is.
    QPointer<ActivityReport> self(this);
    // The reload reads the date fields again, so the chosen period stays in force. The guard
    // covers a report closed in the meantime.
    InOut::view(m_rows.at(index).inOutId, [self] { if (self) self->loadData(); });
}
