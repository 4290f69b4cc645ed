#pragma once

#include "lineitems/LinePopupForm.h"

// The rules of the service line popup. Opening writes nothing into an existing line; the
// fields the user edits write their members, and the tax box the line's tax.
class ServiceLineForm : public PricedLineForm
{
public:
    // serviceId above 0: a new line is read from that service (a service without a row opens
    // with the id, no name, fee 0 and count 1).
    ServiceLineForm(ListMakerState &state, qint64 serviceId, std::shared_ptr<ListStruct> line = {});

    LinePopupField cost;

    QString countLabel() const;
    bool showsCost() const { return !isBuyPrice(); }
    // The tax box: the document has tax and the service is taxed.
    bool showsTax() const;
    bool taxTicked() const { return m_line->tax > 0; }
    // "بروزرسانی قیمت": the price typed differs from the service's and the employee may edit it.
    bool priceUpdateShown() const;

    void editFee(const QString &text);
    void editCost(const QString &text) { editField(cost, text); }
    void setTax(bool on);
    void updatePrice();

    Outcome save();

private:
    void calculateRowSum() override;

    bool m_serviceTaxed = false;
    bool m_priceDiffers = false;
};
