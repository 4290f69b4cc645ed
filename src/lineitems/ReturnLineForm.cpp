#include "lineitems/ReturnLineForm.h"

#include "core/Formater.h"
#include "core/Test.h"
#include "lineitems/ListMakerState.h"
#include "product/Product.h"
#include "records/InOut.h"
#include "records/Store.h"

ReturnLineForm::ReturnLineForm(ListMakerState &state, const QString &key, qint64 inoutId,
                               std::shared_ptr<ListStruct> line)
    : LinePopupForm(state, std::move(line)), m_key(key), m_inoutId(inoutId)
{
    ListStruct &l = *m_line;
    if (m_isNew) {
        bool fromRow = false;
        if (inoutId > 0) {
            const InOut_i row = InOut::getInstance(inoutId);
            if (row.ID != 0) {
                fromRow = true;
                m_key = row.SKU_ID < 1 ? QStringLiteral("product") + QString::number(row.PRODUCT_ID)
                                       : QStringLiteral("sku") + QString::number(row.SKU_ID);
                // A row counted in the sub-unit is returned in it, at its price per sub-unit.
                l.isSub = row.SKU_ID < 1 && row.IS_SUB == 1;
                l.fee = row.PRICE;
                l.longAmounts.set(ListStruct::FEE, Tables::getStringValue(InOut::TABLE, InOut::PRICE, inoutId));
                l.back_attach_id = inoutId;
            }
        }
        const double rowPrice = l.fee;
        const QString rowPriceText = l.longText(ListStruct::FEE);
        const bool isSub = l.isSub;
        // A variant is priced from its own first sale column whatever the preference.
        if (state.readItem(l, m_key, QStringLiteral("تعداد"), QStringLiteral("تعداد"))) {
            if (l.sku_id >= 1 && !isBuyPrice())
                l.selectedPriceColumName = QStringLiteral("sell_price");
            if (rowPrice != 0) {
                l.fee = rowPrice;
                l.longAmounts.set(ListStruct::FEE, rowPriceText);
            } else {
                ListMakerState::setCatalogueFee(l, l.selectedPriceColumName);
            }
            if (isBuyPrice() && ListMakerState::buyPriceHidden(l.product_id))
                l.fee = 0;
        } else {
            l.fee = fromRow ? rowPrice : 0;
            l.longAmounts.set(ListStruct::FEE, fromRow ? rowPriceText : QString());
            l.isSub = isSub && l.haveSubProduct;
        }
        l.count = 1;
        l.store_id = Store::defStore();
    }
    count.show(Formater::amount(l.count, l.longText(ListStruct::COUNT)));
    store.show(Store::getName(l.store_id));
    fee.show(Formater::amount(l.fee, l.longText(ListStruct::FEE)));
    calculateRowSum();
}

void ReturnLineForm::calculateRowSum()
{
    if (fee.edited)
        m_line->setAmountText(ListStruct::FEE, fee.text);
    if (count.edited)
        m_line->setAmountText(ListStruct::COUNT, count.text);
    showRowSum(true, true);
}

void ReturnLineForm::editCount(const QString &text)
{
    count.edit(text);
    calculateRowSum();
}

void ReturnLineForm::editFee(const QString &text)
{
    fee.edit(text);
    calculateRowSum();
}

void ReturnLineForm::switchUnit()
{
    if (!canSwitchUnit())
        return;
    ListStruct &l = *m_line;
    l.isSub = !l.isSub;
    l.selectedPriceColumName = m_state.priceColumnFor(l);
    if (isBuyPrice() && ListMakerState::buyPriceHidden(l.product_id))
        l.fee = 0;
    else
        ListMakerState::setCatalogueFee(l, l.selectedPriceColumName);
    m_state.loadHistoryPrice(l);
    fee.show(Formater::amount(l.fee, l.longText(ListStruct::FEE)));
    calculateRowSum();
}

void ReturnLineForm::chooseStore(qint64 storeId)
{
    m_line->store_id = storeId;
    store.show(Store::getName(storeId));
}

LinePopupForm::Outcome ReturnLineForm::save()
{
    if (const auto refusal = refuseTyped({{&count, countLabel()}, {&fee, QStringLiteral("قیمت برگشت")}}))
        return {.refusal = *refusal};
    if (const auto refusal = refuseNegative())
        return {.refusal = *refusal};
    commit();
    Outcome out;
    QList<qint64> &rows = m_state.selected_inouts;
    if (!rows.isEmpty()) {
        rows.removeOne(m_inoutId);
        if (!rows.isEmpty()) {
            out.nextInout = rows.first();
            return out;
        }
    }
    QStringList &keys = m_state.selected_products;
    if (!keys.isEmpty()) {
        keys.removeOne(m_key);
        if (!keys.isEmpty())
            out.nextKey = keys.first();
    }
    return out;
}

LinePopupForm::Outcome ReturnLineForm::addAll()
{
    if (const auto refusal = refuseNegative())
        return {.refusal = *refusal};
    const QList<qint64> rows = m_state.selected_inouts;
    const QStringList keys = m_state.selected_products;
    m_state.selected_inouts.clear();
    m_state.selected_products.clear();
    for (const qint64 row : rows)
        m_state.loadProductToListFast(QString(), row);
    for (const QString &k : keys)
        m_state.loadProductToListFast(k);
    return {};
}
