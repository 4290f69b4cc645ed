/*
 * Keeps a service line in step with its popup fields and offers to write a changed price back to
 * the service. The constructor copies name, unit, price, cost and remark from the service into a
 * new line, while an existing line is only shown. Edited fields are taken into the line by
 * calculateRowSum, which then shows the sum. Whether the service is taxed is read once, at
 * opening, and kept in m_serviceTaxed for showsTax.
 */
#include "lineitems/ServiceLineForm.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/Test.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "records/Service.h"

ServiceLineForm::ServiceLineForm(ListMakerState &state, qint64 serviceId, std::shared_ptr<ListStruct> line)
    : PricedLineForm(state, std::move(line))
{
    ListStruct &l = *m_line;
    if (serviceId > 0)
        l.service_id = serviceId;
    if (m_isNew) {
        const Service_i s = Service::getInstance(l.service_id);
        l.name = s.NAME;
        l.unit = s.UNIT;
        l.fee = s.PRICE;
        l.service_fix_price = s.FIX_PRICE;
        l.count = 1;
        l.invoice_info = s.INVOICE_INFO;
        m_serviceTaxed = s.TAX > 0;
    } else {
        // Asks the service and not the line, so the tax box can still be offered on a line whose
        // own tax is 0.
        m_serviceTaxed = Service::getTax(l.service_id) > 0;
    }
    showAmount(count, ListStruct::COUNT);
    showAmount(fee, ListStruct::FEE);
    cost.show(Formater::formater(l.service_fix_price));
    showAmount(off, ListStruct::OFF);
    remark.show(l.invoice_info);
    calculateRowSum();
}

QString ServiceLineForm::countLabel() const
{
    return m_line->unit.isEmpty() ? QStringLiteral("مقدار - تعداد") : m_line->unit;
}

bool ServiceLineForm::showsTax() const { return m_state.widget().haveTax && m_serviceTaxed; }

bool ServiceLineForm::priceUpdateShown() const
{
    return m_priceDiffers && !Access::isDeny(QStringLiteral("edit_service"), m_line->service_id);
}

void ServiceLineForm::calculateRowSum()
{
    ListStruct &l = *m_line;
    takeAmount(fee, ListStruct::FEE);
    // Only an edited cost is read back; otherwise the stored number stays and is not parsed again
    // from its formatted text.
    if (cost.edited)
        l.service_fix_price = Test::tDouble(cost.text);
    takeAmount(count, ListStruct::COUNT);
    takeAmount(off, ListStruct::OFF);
    takeText(remark, l.invoice_info);
    showRowSum(true, true);
}

void ServiceLineForm::editFee(const QString &text)
{
    // Compares the text passed in, because the fee field still holds the old text until editField
    // runs.
    m_priceDiffers = Service::getPrice(m_line->service_id, QStringLiteral("price")) != Test::tDouble(text);
    editField(fee, text);
}

void ServiceLineForm::setTax(bool on)
{
    // Ticking copies the service's current tax into the line and clearing writes 0, which is what
    // taxTicked tests.
    m_line->tax = on ? Service::getTax(m_line->service_id) : 0;
    calculateRowSum();
}

void ServiceLineForm::updatePrice()
{
    if (!priceUpdateShown())
        return;
    Service::updatePrice(m_line->service_id, QStringLiteral("price"), Test::tDouble(fee.text));
    m_priceDiffers = false;
}

LinePopupForm::Outcome ServiceLineForm::save()
{
    if (const auto refusal = refuseSave({{&count, countLabel()},
                                         {&cost, QStringLiteral("هزینه تمام شده")},
                                         {&fee, QStringLiteral("قیمت")},
                                         {&off, QStringLiteral("تخفیف")}}))
        return {.refusal = *refusal};
    commit();
    // Services have no queue here, so the outcome names nothing to open next.
    return {};
}
