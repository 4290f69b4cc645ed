/*
 * Builds and runs the dialog for one line of a return, with its name, count, store, return price
 * and row sum. Edits go into m_form, and refresh() redraws what depends on it; the steps inside
 * open() must keep their order, as the dialog is made from the built widget. After a save or an
 * add-all, finish() goes on to the next waiting source row or item, if the outcome names one.
 */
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
    // The request's id is handed over as the inout id, next to the key and the line. The request's
    // state is dereferenced, so it must not be null.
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
    const auto edit = LinePopupFrame::editing(this, &ReturnLinePopup::refresh);
    const auto later = LinePopupFrame::later(this);

    QList<QWidget *> nameIcons = LinePopupFrame::productNameIcons(this, &m_unitSwitch);
    v->addWidget(LinePopupFrame::field(
        {.label = QStringLiteral("نام کالا"), .text = l.name, .readOnly = true, .icons = nameIcons},
        QStringLiteral("name")));
    v->addLayout(LinePopupFrame::countAndStore(this, &ReturnLinePopup::refresh, &m_count, &m_store));
    m_fee = LinePopupFrame::field(
        {.label = QStringLiteral("قیمت برگشت") + QStringLiteral(" (") + G::currency() + QStringLiteral(") "),
         .text = m_form.fee.text,
         .price = true,
         .onChanged = edit(&ReturnLineForm::editFee)},
        QStringLiteral("fee"));
    v->addWidget(m_fee);
    m_rowSum = LinePopupFrame::text(QString(), QStringLiteral("rowSum"));
    v->addWidget(m_rowSum);

    // Two selections can be waiting at once, and each counts from two entries on. With 3 rows and
    // 1 item the list is {3}; with 2 rows and 4 items it is {2, 4}, rows first.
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
    // Needs the widgets created above, so it stays at the end. m_dialog is still null in this
    // first call.
    refresh();
}

void ReturnLinePopup::refresh()
{
    LinePopupFrame::showProductParts(m_form, m_count, m_unitSwitch, m_fee, m_store);
    LinePopupFrame::showRowSum(m_dialog, m_rowSum, m_form);
}

void ReturnLinePopup::finish(const LinePopupForm::Outcome &outcome)
{
    // Fetched before the dialog is finished, so that going on to the next line does not need this
    // popup any more.
    ListMakerState &state = m_form.state();
    if (!LinePopupFrame::finish(m_dialog, outcome))
        return;
    // A next inout id wins over a next key, and the argument that is not used is passed as an
    // empty string or 0. With neither set, the work ends with this dialog.
    if (outcome.nextInout > 0)
        state.loadProductInPopup_only_back_product(QString(), outcome.nextInout);
    else if (!outcome.nextKey.isEmpty())
        state.loadProductInPopup_only_back_product(outcome.nextKey, 0);
}

void ReturnLinePopup::save() { finish(m_form.save()); }

void ReturnLinePopup::addAll() { finish(m_form.addAll()); }

void ReturnLinePopup::removeRow() { LinePopupFrame::removeRow(this); }

void ReturnLinePopup::switchUnit() { LinePopupFrame::switchUnit(this, &ReturnLinePopup::refresh); }

void ReturnLinePopup::pickStore() { LinePopupFrame::pickStore(this, &ReturnLinePopup::refresh); }
