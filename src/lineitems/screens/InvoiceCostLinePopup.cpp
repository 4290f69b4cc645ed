/*
 * Builds the popup for an invoice cost line: a read-only name with a button to view the cost, then
 * the editable amounts and remark. open creates the popup with the requested cost id and line,
 * builds the fields and then places them in a dialog. Typed text goes to the InvoiceCostLineForm,
 * and refresh shows the resulting row sum.
 */
#include "lineitems/screens/InvoiceCostLinePopup.h"

#include "core/G.h"
#include "lineitems/screens/LinePopupFrame.h"
#include "records/InvoiceCost.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QToolButton>
#include <QVBoxLayout>

InvoiceCostLinePopup::InvoiceCostLinePopup(ListMakerState &state, qint64 invoiceCostId,
                                           std::shared_ptr<ListStruct> line)
    : m_form(state, invoiceCostId, std::move(line))
{
    setObjectName(QStringLiteral("InvoiceCostLinePopup"));
}

InvoiceCostLinePopup *InvoiceCostLinePopup::open(const ListMakerState::PopupRequest &request)
{
    // Both the id and the line are passed on, leaving the form to decide which one it opens from.
    auto *popup = new InvoiceCostLinePopup(*request.state, request.id, request.line);
    // Must come before openBuilt, which puts the body in its dialog; until then refresh sees a
    // null m_dialog and skips the relayout.
    popup->build();
    popup->m_dialog = LinePopupFrame::openBuilt(popup, popup->m_form);
    return popup;
}

void InvoiceCostLinePopup::build()
{
    // A reference into the form's line, so the name and id shown are those the form settled on,
    // not the raw request.
    const ListStruct &l = *m_form.line();
    QVBoxLayout *v = LinePopupFrame::column(this);
    const auto edit = LinePopupFrame::editing(this, &InvoiceCostLinePopup::refresh);
    const QString currency = QStringLiteral(" (") + G::currency() + QStringLiteral(") ");
    // Copied so that the button's callback holds the plain id and not a reference to this
    // function's local name for the line.
    const qint64 costId = l.invoice_cost_id;
    v->addWidget(LinePopupFrame::field(
        {.label = QStringLiteral("عنوان هزینه"),
         .text = l.name,
         .readOnly = true,
         .icons = {LinePopupFrame::iconButton(MyIcons::Kind::OpenInNew, QStringLiteral("مشاهده هزینه"),
                                              [costId] { InvoiceCost::view(costId); })}},
        QStringLiteral("name")));
    v->addWidget(LinePopupFrame::field({.label = m_form.countLabel(),
                                        .text = m_form.count.text,
                                        .price = true,
                                        .onChanged = edit(&InvoiceCostLineForm::editCount)},
                                       QStringLiteral("count")));
    v->addWidget(LinePopupFrame::field({.label = QStringLiteral("قیمت") + currency,
                                        .text = m_form.fee.text,
                                        .price = true,
                                        .onChanged = edit(&InvoiceCostLineForm::editFee)},
                                       QStringLiteral("fee")));
    v->addWidget(LinePopupFrame::field({.label = QStringLiteral("تخفیف") + currency,
                                        .text = m_form.off.text,
                                        .price = true,
                                        .onChanged = edit(&InvoiceCostLineForm::editOff)},
                                       QStringLiteral("off")));
    // Tells the user that the discount is per unit: with a count of 3, typing 100 means 100 off
    // each of the three.
    v->addWidget(LinePopupFrame::text(QStringLiteral("تخفیف بالا برای هر واحد وارد شود."), QStringLiteral("offNote")));
    v->addWidget(LinePopupFrame::field({.label = QStringLiteral("شرح در فاکتور"),
                                        .text = m_form.remark.text,
                                        .onChanged = edit(&InvoiceCostLineForm::editRemark)},
                                       QStringLiteral("remark")));
    m_rowSum = LinePopupFrame::text(QString(), QStringLiteral("rowSum"));
    v->addWidget(m_rowSum);
    v->addWidget(LinePopupFrame::saveAndRemove(this, QStringLiteral("افزودن به لیست")));
    // Last step, because it writes to the m_rowSum label created just above and gives it its first
    // text.
    refresh();
}

void InvoiceCostLinePopup::refresh() { LinePopupFrame::showRowSum(m_dialog, m_rowSum, m_form); }
