#pragma once

#include "lineitems/LinePopupForm.h"

#include <optional>

// The rules of the product line popup: a product or variant line, new (from an item key) or
// existing. Opening writes nothing into an existing line: it keeps its numbers, its tax and its
// fee; only the fields the user edits write their members.
class ProductLineForm : public PricedLineForm
{
public:
    // key: "product" or "sku" + id for a new line; ignored when a line is given.
    ProductLineForm(ListMakerState &state, const QString &key, std::shared_ptr<ListStruct> line = {});

    QString key() const { return m_key; }

    // The six fields: the four priced ones, the store and the percent discount.
    LinePopupField store, offPercent;

    // The count's label: the unit the count is in.
    QString countLabel() const;
    QString feeLabel() const; // without the currency
    // The stock part of the store field; empty when stock is not shown.
    QString stockText() const { return m_stockText; }
    // The item's buy price, shown in sale modes where the employee may see it.
    std::optional<double> buyPriceNote() const { return m_buyPriceNote; }
    bool showsReferencePrices() const { return !isBuyPrice() && (m_line->product_id > 0 || m_line->sku_id > 0); }
    // "بروزرسانی قیمت": the fee typed differs from the catalogue and the employee may change it.
    bool priceUpdateShown() const;

    // What the user does.
    void editFee(const QString &text);
    void editOffPercent(const QString &text) { editField(offPercent, text); }
    void switchUnit();
    enum class Reference { First, Second, LastSale, LastSaleToPerson };
    void takeReference(Reference which);
    void chooseStore(qint64 storeId);
    void updatePrice();
    void setExpireDate(const QString &text, int dateType);
    void setFormula(const QString &formulaText);

    Outcome save();
    Outcome addAll() { return addQueued(false); }

private:
    void calculateRowSum() override;
    void checkPrice();
    void loadInventory();
    void loadProductProfileBuyPrice();
    void showStore();
    void showFee();

    QString m_key;
    bool m_priceDiffers = false;
    QString m_stockText;
    std::optional<double> m_buyPriceNote;
};
