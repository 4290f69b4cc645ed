/*
 * Keeps a product or variant line in step with the text fields of its popup. The constructor fills
 * a new line from its key, then copies the line's numbers into the fields and works out the stock
 * text, the buy price note and the reference prices. An edited amount goes the other way: the
 * field's text changes first, then calculateRowSum takes it into the line and shows the sum again.
 * checkPrice leaves its result in m_priceDiffers, which priceUpdateShown and updatePrice rely on.
 * save checks the texts, commits the line and hands back the next queued key.
 */
#include "lineitems/ProductLineForm.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Inventory.h"
#include "records/ProductHelper.h"
#include "records/Store.h"

ProductLineForm::ProductLineForm(ListMakerState &state, const QString &key, std::shared_ptr<ListStruct> line)
    : PricedLineForm(state, std::move(line)), m_key(key)
{
    ListStruct &l = *m_line;
    if (m_isNew) {
        // A key naming no row still opens: its ids, no name, fee 0, count 1.
        state.readItem(l, key, QStringLiteral("عدد"), QStringLiteral("عدد"));
        l.count = 1;
        // Tax is looked up by product id, so a key that gave no product leaves it at 0.
        l.tax = l.product_id > 0 ? Product::getTax(l.product_id) : 0;
        if (isBuyPrice() && ListMakerState::buyPriceHidden(l.product_id))
            l.fee = 0;
    }
    // Has to run before showStore below, which appends the stock text this leaves in m_stockText.
    loadInventory();
    showAmount(count, ListStruct::COUNT);
    showAmount(fee, ListStruct::FEE);
    remark.show(l.invoice_info);
    showAmount(off, ListStruct::OFF);
    showAmount(offPercent, ListStruct::OFF_PERCENT);
    showStore();
    calculateRowSum();
    loadProductProfileBuyPrice();
    // History is loaded only when none of the four reference prices is set; one that is already
    // there spares the lookup.
    if (!isBuyPrice() && !l.firstPrice && !l.secondPrice && !l.lastSalePrice && !l.lastSaleToPersonPrice)
        state.loadHistoryPrice(l);
}

QString ProductLineForm::countLabel() const { return m_line->isSub ? m_line->sub_unit : m_line->unit; }

QString ProductLineForm::feeLabel() const
{
    return isBuyPrice() ? QStringLiteral("قیمت خرید") : QStringLiteral("قیمت فروش");
}

bool ProductLineForm::priceUpdateShown() const
{
    return m_priceDiffers && !Access::isDeny(QStringLiteral("edit_product"), m_line->product_id);
}

// Takes the fields into the line before the sum is shown, so the sum reflects what was just typed.
// Code that changes a member directly must show it in its field first, as takeReference does
// through showFee.
void ProductLineForm::calculateRowSum()
{
    takeAmount(fee, ListStruct::FEE);
    takeAmount(count, ListStruct::COUNT);
    takeAmount(off, ListStruct::OFF);
    takeAmount(offPercent, ListStruct::OFF_PERCENT);
    takeText(remark, m_line->invoice_info);
    showRowSum(false, false);
}

void ProductLineForm::checkPrice()
{
    // A buy price the employee may not see is never compared: the flag would tell it.
    if (isBuyPrice() && ListMakerState::buyPriceHidden(m_line->product_id)) {
        m_priceDiffers = false;
        return;
    }
    // The comparison is exact and uses the column last selected: with 12000 in the catalogue, a
    // typed 12500 sets the flag and typing 12000 again clears it.
    const double reference = ListMakerState::catalogueFee(*m_line, m_line->selectedPriceColumName);
    m_priceDiffers = reference != Test::tDouble(fee.text);
}

void ProductLineForm::loadInventory()
{
    // Cleared first, so that each early return below leaves no stock text from an earlier store.
    m_stockText.clear();
    const int right = Access::getValue(QStringLiteral("view_inventory"));
    if (right == 0)
        return;
    const ListStruct &l = *m_line;
    // A product flagged stale (an invoice removed, a movement restored) is recomputed first, as
    // the save's stock check does, so the popup never shows the figure from before. Should that
    // fail (the database busy), the cached figure is shown.
    if (l.product_id >= 1) {
        try {
            Inventory::updateIfFlagged(l.product_id);
        } catch (const std::exception &) { }
    }
    QString quantity;
    QString owner;
    // The variant is tested first, since a line may carry both ids and then the variant's own
    // stock and owner count.
    if (l.sku_id >= 1) {
        quantity = Formater::formater(Inventory::getSkuInevntorySlow(l.sku_id, l.store_id)) + u' ' + l.unit;
        owner = SKU::getInsertUserName(l.sku_id);
    } else if (l.product_id >= 1) {
        const inventory_i stock = Inventory::getProductInventorySlow(l.product_id, l.store_id);
        const double zarib = Product::getZarib(l.product_id);
        // Without a positive factor the two units cannot be combined, so only the main unit's
        // figure is shown.
        if (zarib > 0)
            quantity = ProductHelper::getproductInventoryAsString(l.unit, l.sub_unit, stock.INVENTORY,
                                                                  stock.SUB_INVENTORY, zarib);
        else
            quantity = Formater::formater(stock.INVENTORY) + u' ' + l.unit;
        owner = Product::getInsertUserName(l.product_id);
    } else {
        return;
    }
    // Right 1 shows stock only for items entered by the logged-in user; 0 has already returned,
    // and other values show it for every item.
    if (right == 1 && owner != Login::getLoginUserName())
        return;
    m_stockText = QStringLiteral(" (موجودی: ") + quantity + QStringLiteral(")");
}

void ProductLineForm::loadProductProfileBuyPrice()
{
    // Reset first, so a line that may not show the note, or has no product, ends without one.
    m_buyPriceNote.reset();
    const ListStruct &l = *m_line;
    if (isBuyPrice() || l.product_id <= 0 || ListMakerState::buyPriceHidden(l.product_id))
        return;
    // A variant reads buy_price whatever its unit, while a product picks the column by isSub. That
    // is why switchUnit calls this again.
    if (l.sku_id >= 1)
        m_buyPriceNote = SKU::getPrice(l.sku_id, QStringLiteral("buy_price"));
    else
        m_buyPriceNote =
            Product::getPrice(l.product_id, l.isSub ? QStringLiteral("buy_price_sub") : QStringLiteral("buy_price"));
}

void ProductLineForm::showStore() { store.show(Store::getName(m_line->store_id) + m_stockText); }

// Shows the fee in the popup and also in the line's own feeText control. _ensureControllers comes
// before feeText is used, because the line may not have its controls yet.
void ProductLineForm::showFee()
{
    showAmount(fee, ListStruct::FEE);
    m_line->_ensureControllers();
    m_line->feeText->setText(fee.text);
}

void ProductLineForm::editFee(const QString &text)
{
    // The text must be stored first: checkPrice reads fee.text, and calculateRowSum takes the fee
    // from the same field.
    fee.edit(text);
    checkPrice();
    calculateRowSum();
}

void ProductLineForm::switchUnit()
{
    // The new unit's catalogue price, as at opening: none for a hidden buy price.
    if (!flipUnit())
        return;
    showAmount(fee, ListStruct::FEE);
    loadProductProfileBuyPrice();
    // The reference prices are loaded again once the unit has flipped, so they belong to the unit
    // now shown.
    m_state.loadHistoryPrice(*m_line);
    calculateRowSum();
}

// Replaces the fee with one of the four reference prices. First and Second also change the
// selected column, so a later checkPrice or updatePrice works on that column; the two last-sale
// choices leave it as it was.
void ProductLineForm::takeReference(Reference which)
{
    ListStruct &l = *m_line;
    switch (which) {
    case Reference::First:
    case Reference::Second: {
        const bool second = which == Reference::Second;
        // A variant has no sub-unit columns here: Second gives sell_price_sub2 for a product
        // counted in its sub-unit, but sell_price2 for a variant even if isSub is set.
        const bool sub = l.sku_id < 1 && l.isSub;
        l.selectedPriceColumName = sub ? (second ? QStringLiteral("sell_price_sub2") : QStringLiteral("sell_price_sub"))
                                       : (second ? QStringLiteral("sell_price2") : QStringLiteral("sell_price"));
        ListMakerState::setCatalogueFee(l, l.selectedPriceColumName);
        break;
    }
    case Reference::LastSale:
        // A missing last sale price gives a fee of 0.
        l.fee = l.lastSalePrice.value_or(0);
        break;
    case Reference::LastSaleToPerson:
        l.fee = l.lastSaleToPersonPrice.value_or(0);
        break;
    }
    // The field must show the new fee before calculateRowSum takes the fields, or an earlier typed
    // fee could replace it.
    showFee();
    calculateRowSum();
}

void ProductLineForm::chooseStore(qint64 storeId)
{
    // Set before loadInventory, which counts the stock of the line's current store.
    m_line->store_id = storeId;
    loadInventory();
    showStore();
}

void ProductLineForm::updatePrice()
{
    // Tests the flag and the employee's right again, so a call made while the button is hidden
    // writes nothing.
    if (!priceUpdateShown())
        return;
    const ListStruct &l = *m_line;
    const double value = Test::tDouble(fee.text);
    if (l.sku_id >= 1)
        SKU::updatePrice(l.sku_id, l.selectedPriceColumName, value);
    else
        Product::updatePrice(l.product_id, l.selectedPriceColumName, value);
    // The catalogue now holds the typed fee, so the offer disappears until a later fee edit finds
    // a difference.
    m_priceDiffers = false;
}

void ProductLineForm::setExpireDate(const QString &text, int dateType)
{
    m_line->expire_date = text;
    m_line->expire_date_type = dateType;
}

void ProductLineForm::setFormula(const QString &formulaText) { m_line->productionFormula = formulaText; }

// All checks run on the typed texts before commit, so a refused save leaves the queue untouched
// and the popup can stay open with its values.
LinePopupForm::Outcome ProductLineForm::save()
{
    if (const auto refusal = refuseSave({{&count, countLabel()},
                                         {&fee, feeLabel()},
                                         {&off, QStringLiteral("تخفیف")},
                                         {&offPercent, QStringLiteral("درصد تخفیف")}}))
        return {.refusal = *refusal};
    // Either discount may be used alone: an amount of 500 with 10 percent is refused, 500 with 0
    // percent passes.
    if (Test::tDouble(off.text) > 0 && Test::tDouble(offPercent.text) > 0)
        return {
            .refusal = QStringLiteral(
                "تخفیف درصدی و تخفیف مبلغی همزمان قابل استفاده نیست. لطفا یکی از تخفیف‌ها را حذف کنید.")};
    // Exactly 100 percent is accepted; 100.5 is refused.
    if (Test::tDouble(offPercent.text) > 100)
        return {.refusal =
                    QStringLiteral("تخفیف درصدی نمی‌تواند بالای ۱۰۰ درصد باشد.")};
    commit();
    QStringList &queue = m_state.selected_products;
    // Drops one occurrence of the key, so a key queued twice comes up again. From product5, sku7,
    // saving product5 makes sku7 the next key; with nothing left, nextKey keeps its default.
    queue.removeOne(m_key);
    Outcome out;
    if (!queue.isEmpty())
        out.nextKey = queue.first();
    return out;
}
