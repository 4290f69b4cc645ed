/*
 * Fills the popup of an invoice-cost line from the stored cost or from the line itself, then takes
 * quantity, price, discount and remark back into the line on each recalculation.
 */
#include "lineitems/InvoiceCostLineForm.h"

#include "core/Formater.h"
#include "core/Test.h"
#include "lineitems/ListMakerState.h"
#include "records/InvoiceCost.h"

InvoiceCostLineForm::InvoiceCostLineForm(ListMakerState &state, qint64 invoiceCostId, std::shared_ptr<ListStruct> line)
    : PricedLineForm(state, std::move(line))
{
    ListStruct &l = *m_line;
    // An existing line is linked to the given cost too, but keeps its own name, price and count;
    // only a new one is filled from the stored cost.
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
    showAmount(count, ListStruct::COUNT);
    showAmount(fee, ListStruct::FEE);
    showAmount(off, ListStruct::OFF);
    remark.show(l.invoice_info);
    // Run at opening, so the row's sum is there before the first edit.
    calculateRowSum();
}

void InvoiceCostLineForm::calculateRowSum()
{
    takeAmount(fee, ListStruct::FEE);
    takeAmount(count, ListStruct::COUNT);
    takeAmount(off, ListStruct::OFF);
    takeText(remark, m_line->invoice_info);
    showRowSum(true, true);
}

LinePopupForm::Outcome InvoiceCostLineForm::save()
{
    if (const auto refusal =
            refuseSave({{&count, countLabel()}, {&fee, QStringLiteral("قیمت")}, {&off, QStringLiteral("تخفیف")}}))
        return {.refusal = *refusal};
    commit();
    return {};
}
