#include "lineitems/screens/ReturnLinePopup.h"

#include "core/G.h"
#include "lineitems/ListMaker.h"
#include "lineitems/screens/LinePopupFrame.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Store.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QToolButton>
#include <QVBoxLayout>

ReturnLinePopup::ReturnLinePopup(ListMakerState &state, const QString &key, qint64 inoutId,
                                 std::shared_ptr<ListStruct> line)
    : m_form(state, key, inoutId, std::move(line))
{
    setObjectName(QStringLiteral("ReturnLinePopup"));
}

ReturnLinePopup *ReturnLinePopup::open(const ListMakerState::PopupRequest &request)
{
    auto *popup = new ReturnLinePopup(*request.state, request.key, request.id, request.line);
    popup->build();
    popup->m_dialog = LinePopupFrame::openBuilt(popup, popup->m_form);
    return popup;
}

void ReturnLinePopup::build()
{
    const ListStruct &l = *m_form.line();
    QVBoxLayout *v = LinePopupFrame::column(this);
    QPointer<ReturnLinePopup> self(this);
    const auto later = [self](void (ReturnLinePopup::*action)()) {
        return [self, action] {
            if (self)
                (self->*action)();
        };
    };

    QList<QWidget *> nameIcons;
    nameIcons << LinePopupFrame::iconButton(MyIcons::Kind::Eye, QStringLiteral("مشاهده کالا"), [self] {
        if (!self)
            return;
        const ListStruct &line = *self->m_form.line();
        if (line.sku_id >= 1)
            SKU::view(line.sku_id);
        else
            Product::view(line.product_id);
    });
    if (m_form.canSwitchUnit()) {
        m_unitSwitch =
            LinePopupFrame::iconButton(MyIcons::Kind::CompareArrows, QString(), later(&ReturnLinePopup::switchUnit));
        m_unitSwitch->setObjectName(QStringLiteral("unitSwitch"));
        nameIcons << m_unitSwitch;
    }
    v->addWidget(LinePopupFrame::field(
        {.label = QStringLiteral("نام کالا"), .text = l.name, .readOnly = true, .icons = nameIcons},
        QStringLiteral("name")));
    m_count = LinePopupFrame::field({.label = m_form.countLabel(),
                                     .text = m_form.count.text,
                                     .price = true,
                                     .onChanged =
                                         [self](const QString &t) {
                                             if (self) {
                                                 self->m_form.editCount(t);
                                                 self->refresh();
                                             }
                                         }},
                                    QStringLiteral("count"));
    m_store = LinePopupFrame::field({.label = QStringLiteral("انبار - موجودی"),
                                     .text = m_form.store.text,
                                     .readOnly = true,
                                     .onTap = later(&ReturnLinePopup::pickStore)},
                                    QStringLiteral("store"));
    v->addLayout(LinePopupFrame::pair(m_count, m_store));
    m_fee = LinePopupFrame::field(
        {.label = QStringLiteral("قیمت برگشت") + QStringLiteral(" (") + G::currency() + QStringLiteral(") "),
         .text = m_form.fee.text,
         .price = true,
         .onChanged =
             [self](const QString &t) {
                 if (self) {
                     self->m_form.editFee(t);
                     self->refresh();
                 }
             }},
        QStringLiteral("fee"));
    v->addWidget(m_fee);
    m_rowSum = LinePopupFrame::text(QString(), QStringLiteral("rowSum"));
    v->addWidget(m_rowSum);

    const int rows = int(m_form.state().selected_inouts.size());
    const int items = int(m_form.state().selected_products.size());
    QList<int> waiting;
    if (rows >= 2)
        waiting << rows;
    if (items >= 2)
        waiting << items;
    v->addWidget(LinePopupFrame::buttons(
        {.saveText = m_form.isNew() ? QStringLiteral("افزودن به لیست") : QStringLiteral("ذخیره"),
         .existing = !m_form.isNew(),
         .addAll = rows >= 2 || items >= 2,
         .waiting = waiting,
         .onSave = later(&ReturnLinePopup::save),
         .onRemove = later(&ReturnLinePopup::removeRow),
         .onAddAll = later(&ReturnLinePopup::addAll)}));
    refresh();
}

void ReturnLinePopup::refresh()
{
    const ListStruct &l = *m_form.line();
    m_count->setLabelText(m_form.countLabel());
    if (m_unitSwitch)
        m_unitSwitch->setToolTip(l.isSub ? QStringLiteral("تغییر به واحد اصلی") : QStringLiteral("تغییر به واحد فرعی"));
    if (!m_form.fee.edited && m_fee->text() != m_form.fee.text)
        m_fee->setText(m_form.fee.text);
    m_store->setText(m_form.store.text);
    LinePopupFrame::showRowSum(m_dialog, m_rowSum, m_form);
}

void ReturnLinePopup::finish(const LinePopupForm::Outcome &outcome)
{
    ListMakerState &state = m_form.state();
    if (!LinePopupFrame::finish(m_dialog, outcome))
        return;
    if (outcome.nextInout > 0)
        state.loadProductInPopup_only_back_product(QString(), outcome.nextInout);
    else if (!outcome.nextKey.isEmpty())
        state.loadProductInPopup_only_back_product(outcome.nextKey, 0);
}

void ReturnLinePopup::save() { finish(m_form.save()); }

void ReturnLinePopup::addAll() { finish(m_form.addAll()); }

void ReturnLinePopup::removeRow()
{
    m_form.removeRow();
    if (m_dialog)
        m_dialog->dismiss();
}

void ReturnLinePopup::switchUnit()
{
    m_form.switchUnit();
    refresh();
    if (m_form.state().widget().refresh)
        m_form.state().widget().refresh();
}

void ReturnLinePopup::pickStore()
{
    QPointer<ReturnLinePopup> self(this);
    Store::selectPopup([self](qint64 storeId) {
        if (!self)
            return;
        self->m_form.chooseStore(storeId);
        self->refresh();
    });
}
