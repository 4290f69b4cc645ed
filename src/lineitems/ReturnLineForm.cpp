/*
 * Fills and saves a line for returned goods, taken either from an earlier movement row or from an
 * item key. For a row, the constructor first takes its item, unit and price, then reads the item's
 * details and puts the row's price back over the catalogue's. Edits pass through calculateRowSum
 * into the line. save commits and then names what to open next, going through the remaining
 * movement rows before the queued item keys.
 */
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
                // The row decides the item, so the key passed in is replaced; product_id 12
                // without a variant gives product12. save later removes this key from the queue.
                m_key = row.SKU_ID < 1 ? QStringLiteral("product") + QString::number(row.PRODUCT_ID)
                                       : QStringLiteral("sku") + QString::number(row.SKU_ID);
                // A row counted in the sub-unit is returned in it, at its price per sub-unit.
                l.isSub = row.SKU_ID < 1 && row.IS_SUB == 1;
                l.fee = row.PRICE;
                // The price is kept as text beside the double, which holds only about 15 to 17
                // significant digits.
                l.longAmounts.set(ListStruct::FEE, Tables::getStringValue(InOut::TABLE, InOut::PRICE, inoutId));
                l.back_attach_id = inoutId;
            }
        }
        // Put aside before readItem, which fills this same line and may overwrite them.
        const double rowPrice = l.fee;
        const QString rowPriceText = l.longText(ListStruct::FEE);
        const bool isSub = l.isSub;
        // A variant is priced from its own first sale column whatever the preference.
        if (state.readItem(l, m_key, QStringLiteral("تعداد"), QStringLiteral("تعداد"))) {
            if (l.sku_id >= 1 && !isBuyPrice())
                l.selectedPriceColumName = QStringLiteral("sell_price");
            // A row price of 0 counts as no price, so the catalogue fee is used instead.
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
            // The row's sub-unit is kept only if the line has one to count in.
            l.isSub = isSub && l.haveSubProduct;
        }
        l.count = 1;
        l.store_id = Store::defStore();
    }
    showAmount(count, ListStruct::COUNT);
    store.show(Store::getName(l.store_id));
    showAmount(fee, ListStruct::FEE);
    calculateRowSum();
}

void ReturnLineForm::calculateRowSum()
{
    takeAmount(fee, ListStruct::FEE);
    takeAmount(count, ListStruct::COUNT);
    showRowSum(true, true);
}

void ReturnLineForm::switchUnit()
{
    // When the unit cannot be flipped, the fee and the history stay as they are.
    if (!flipUnit())
        return;
    m_state.loadHistoryPrice(*m_line);
    showAmount(fee, ListStruct::FEE);
    calculateRowSum();
}

void ReturnLineForm::chooseStore(qint64 storeId)
{
    m_line->store_id = storeId;
    store.show(Store::getName(storeId));
}

LinePopupForm::Outcome ReturnLineForm::save()
{
    if (const auto refusal = refuseSave({{&count, countLabel()}, {&fee, QStringLiteral("قیمت برگشت")}}))
        return {.refusal = *refusal};
    commit();
    Outcome out;
    QList<qint64> &rows = m_state.selected_inouts;
    // Rows come first: with rows 4 and 9 queued, saving 4 opens 9. The item keys are reached only
    // when no row is left.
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
