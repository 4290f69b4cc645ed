#pragma once

#include "lineitems/LinePopupForm.h"

// The rules of the free-row popup: a line of the user's own title, unit, quantity, price,
// discount and remark. Typing does not reach the embedding editor's totals; the title reaches
// the line at the save. Opening writes nothing into an existing line.
class FreeRowForm : public PricedLineForm
{
public:
    explicit FreeRowForm(ListMakerState &state, std::shared_ptr<ListStruct> line = {});

    LinePopupField title, unit;

    QString feeLabel() const { return isBuyPrice() ? QStringLiteral("قیمت خرید") : QStringLiteral("قیمت فروش"); }

    void editTitle(const QString &text) { title.edit(text); }
    void editUnit(const QString &text) { editField(unit, text); }
    void editFee(const QString &text) { editField(fee, text); }

    Outcome save();

private:
    void calculateRowSum() override;
};
