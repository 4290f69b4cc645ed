#include "lineitems/InvoiceCostLineForm.h"

#include "core/Formater.h"
#include "core/Test.h"
#include "lineitems/ListMakerState.h"
#include "records/InvoiceCost.h"

InvoiceCostLineForm::InvoiceCostLineForm(ListMakerState &state, qint64 invoiceCostId, std::shared_ptr<ListStruct> line)
    : LinePopupForm(state, std::move(line))
{
    ListStruct &l = *m_line;
    if (invoiceCostId > 0)
        l.invoice_cost_id = invoiceCostId;
    if (m_isNew && invoiceCostId > 0) {
        const InvoiceCost_i c = InvoiceCost::getInstance(invoiceCostId);
        l.name = c.NAME;
        l.unit = c.UNIT;
        l.fee = c.PRICE;
        l.invoice_info = c.INVOICE_INFO;
        l.count = 1;
    }
    count.show(Formater::amount(l.count, l.longText(ListStruct::COUNT)));
    fee.show(Formater::amount(l.fee, l.longText(ListStruct::FEE)));
    off.show(Formater::amount(l.off, l.longText(ListStruct::OFF)));
    remark.show(l.invoice_info);
    calculateRowSum();
}

void InvoiceCostLineForm::calculateRowSum()
{
    ListStruct &l = *m_line;
    if (fee.edited)
        l.setAmountText(ListStruct::FEE, fee.text);
    if (count.edited)
        l.setAmountText(ListStruct::COUNT, count.text);
    if (off.edited)
        l.setAmountText(ListStruct::OFF, off.text);
    if (remark.edited)
        l.invoice_info = remark.text;
    showRowSum(true, true);
}

void InvoiceCostLineForm::editCount(const QString &text)
{
    count.edit(text);
    calculateRowSum();
}

void InvoiceCostLineForm::editFee(const QString &text)
{
    fee.edit(text);
    calculateRowSum();
}

void InvoiceCostLineForm::editOff(const QString &text)
{
    off.edit(text);
    calculateRowSum();
}

void InvoiceCostLineForm::editRemark(const QString &text)
{
    remark.edit(text);
    calculateRowSum();
}

LinePopupForm::Outcome InvoiceCostLineForm::save()
{
    if (const auto refusal =
            refuseTyped({{&count, countLabel()}, {&fee, QStringLiteral("قیمت")}, {&off, QStringLiteral("تخفیف")}}))
        return {.refusal = *refusal};
    if (const auto refusal = refuseNegative())
        return {.refusal = *refusal};
    commit();
    return {};
}
