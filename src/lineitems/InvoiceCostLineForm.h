#pragma once

#include "lineitems/LinePopupForm.h"

// The rules of the invoice-cost line popup: quantity, price, discount per unit and remark. Each
// edit reaches the embedding editor's totals at once; opening writes nothing into an existing
// line. A percent discount the line has is kept and not shown.
class InvoiceCostLineForm : public PricedLineForm
{
public:
    InvoiceCostLineForm(ListMakerState &state, qint64 invoiceCostId, std::shared_ptr<ListStruct> line = {});

    QString countLabel() const { return m_line->unit.isEmpty() ? QStringLiteral("مقدار - تعداد") : m_line->unit; }

    void editFee(const QString &text) { editField(fee, text); }

    Outcome save();

private:
    void calculateRowSum() override;
};
