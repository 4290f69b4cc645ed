/*
 * Edits and lists the movement of a quantity from one store to another. A transfer is a single
 * movement row: the quantity is its input, STORE_ID the destination and FROM_STORE_ID the source.
 * The constructor loads the state, check compares the typed quantity with the source's stock, and
 * save writes the row and rebuilds the stock cache. save does not validate, so check must have
 * passed on the same texts first.
 */
#include "stock/TransferForm.h"

#include "account/Access.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Test.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Inventory.h"
#include "records/Store.h"

namespace {

const QString kUnitDefault = QStringLiteral("عدد");

Decimal exact(double value) { return Decimal::fromDouble(value).value_or(Decimal()); }

} // namespace

// An existing transfer takes its product and variant from the stored row, whatever the arguments
// say. For a new one a variant id takes precedence and supplies the product. The source starts as
// the default store, and the destination is left to be chosen.
TransferForm::TransferForm(const Args &args) : transferId(args.transferId), productId(args.productId), skuId(args.skuId)
{
    if (transferId > 0) {
        edit = true;
        row = InOut::getInstance(transferId);
        productId = row.PRODUCT_ID;
        skuId = row.SKU_ID;
        name = Product::getName(productId);
        if (name.isEmpty())
            name = row.NAME;
        if (skuId > 0)
            skuName = SKU::getName(skuId);
        // Takes whichever column holds the quantity; input 7 and output 0 give 7. The unrounded
        // value is kept beside its display text.
        const double quantity = std::max(row.INPUT, row.OUTPUT);
        count = {Formater::formater(quantity), quantity};
        dateTime = row.DATE_TIME;
        info = row.INFO;
        toStoreId = row.STORE_ID;
        fromStoreId = row.FROM_STORE_ID;
        hasSub = Product::getZarib(productId) != 0;
        advanced = Product::isAdvanced(productId);
        isSub = row.IS_SUB == 1;
        return;
    }
    if (skuId > 0) {
        const SKU_i sku = SKU::getInstance(skuId);
        productId = sku.PRODUCT_ID;
        name = Product::getName(productId);
        skuName = sku.NAME;
        advanced = true;
    } else if (productId > 0) {
        const Product_i p = Product::getInstance(productId);
        name = p.NAME;
        hasSub = p.ZARIB != 0;
        advanced = p.IS_ADVANCED_PRODUCT;
    }
    fromStoreId = Store::defStore();
}

bool TransferForm::mayOpen() const
{
    // A transfer is stored as an input row, so the input rights apply and no output right is
    // asked.
    return !Access::isDeny(edit ? QStringLiteral("edit_input") : QStringLiteral("add_input"), transferId);
}

QString TransferForm::title() const
{
    return edit ? QStringLiteral("ویرایش انتقال کالا") : QStringLiteral("انتقال جدید کالا");
}

// Follows isSub, the same switch that decides the unit of availableExact, so label, typed quantity
// and limit agree.
QString TransferForm::unitName() const
{
    return isSub ? Product::getSubUnit(productId, kUnitDefault) : Product::getUnit(productId, kUnitDefault);
}

QString TransferForm::countLabel() const
{
    // Before a product is chosen there is no unit to name.
    const QString unit = unitName();
    return unit.isEmpty() ? QStringLiteral("تعداد") : QStringLiteral("تعداد (") + unit + QStringLiteral(")");
}

void TransferForm::chooseVariant(qint64 sku)
{
    skuId = sku;
    skuName = SKU::getName(sku);
}

double TransferForm::available() const { return availableExact().toDouble(); }

// Gives what may leave the source store, in the unit currently chosen. When a transfer of 5 is
// edited and the cache shows 3 left, 8 are available, because the 5 would be returned first.
Decimal TransferForm::availableExact() const
{
    const inventory_i stock = Inventory::getProductInventoryInStore(productId, fromStoreId, advanced ? skuId : 0);
    Decimal main = exact(stock.INVENTORY);
    Decimal sub = exact(stock.SUB_INVENTORY);
    // The cache still counts the edited quantity out of its source, as long as the row is live
    // in this fiscal year and leaves the same store for the same item.
    if (edit && row.FROM_STORE_ID == fromStoreId && row.PRODUCT_ID == productId && row.SKU_ID == skuId
        && Tables::getIntValue(InOut::TABLE, QStringLiteral("remove"), transferId) == 0
        && Tables::getIntValue(InOut::TABLE, QStringLiteral("year"), transferId) == G::year()) {
        (row.IS_SUB == 1 ? sub : main) += exact(row.INPUT);
    }
    const Decimal zarib = exact(Product::getZarib(productId));
    // With 2 main units, 6 sub units and a zarib of 12 this gives 2 * 12 + 6 = 30 sub units; in
    // main units the same stock is 2.5.
    if (isSub && !zarib.isZero())
        return main * zarib + sub;
    // Sub units held count in main units too: 24 pieces of a dozen make up for 2 boxes owed.
    if (zarib.sign() > 0)
        return main + sub / zarib;
    return main;
}

// Returns the first refusal, or an empty text when the save may go on. The quantity is checked
// first because the stock comparison at the end needs a readable number.
QString TransferForm::check(const Typed &typed) const
{
    if (const QString refused = count.refusal(typed.count, QStringLiteral("مقدار")); !refused.isEmpty())
        return refused;
    const double quantity = count.read(typed.count);
    if (const QString refused = InOutForm::quantityRefusal(quantity); !refused.isEmpty())
        return refused;
    if (fromStoreId <= 0)
        return QStringLiteral("انبار مبدأ انتخاب نشده است.");
    if (toStoreId <= 0)
        return QStringLiteral("انبار مقصد انتخاب نشده است.");
    if (fromStoreId == toStoreId)
        return QStringLiteral("انبار مبدأ و مقصد نمی‌تواند یکسان باشد.");
    if (advanced && skuId <= 0)
        return QStringLiteral("تنوع کالا انتخاب نشده است.");
    // Compared as decimals, since doubles could refuse a transfer of the whole stock: 0.7 left
    // plus 0.1 from the edited row is 0.8 here, but slightly less than 0.8 as doubles. Equal
    // amounts pass.
    if (exact(quantity) > availableExact())
        return QStringLiteral(
                   "تعداد وارد شده از موجودی انبار بیشتر می‌باشد. موجودی انبار مبدأ: ")
               + Formater::formater(available()) + QLatin1Char(' ') + unitName();
    return {};
}

qint64 TransferForm::save(const Typed &typed, Img::TakenPicture &picture)
{
    const double quantity = count.read(typed.count);
    const qint64 sub = isSub ? 1 : 0;
    // The movement row and the stock cache are committed together, so the cache does not fall
    // behind a saved transfer.
    Transaction unit;
    if (!edit) {
        const qint64 id = DB::generateRandomNumber(InOut::TABLE);
        DB::insert(InOut::TABLE,
                   {{InOut::ID, id},
                    {InOut::INPUT, quantity},
                    {InOut::IS_SUB, sub},
                    {InOut::PRODUCT_ID, productId},
                    {InOut::SKU_ID, skuId},
                    {InOut::STORE_ID, toStoreId},
                    {InOut::FROM_STORE_ID, fromStoreId},
                    {InOut::DATE_TIME, typed.dateTime},
                    {InOut::INFO, typed.info}},
                   true);
        InOutForm::recount(advanced, productId, skuId);
        unit.commit();
        // Set after the commit, so the form becomes an edit only once the row exists; a second
        // save then updates it and inserts no duplicate.
        transferId = id;
        edit = true;
    } else {
        // The product is not among the written columns: an edit can change the variant but not the
        // product.
        DB::update(InOut::TABLE,
                   {{InOut::INPUT, quantity},
                    {InOut::STORE_ID, toStoreId},
                    {InOut::IS_SUB, sub},
                    {InOut::FROM_STORE_ID, fromStoreId},
                    {InOut::SKU_ID, skuId},
                    {InOut::DATE_TIME, typed.dateTime},
                    {InOut::INFO, typed.info}},
                   {{InOut::ID, transferId}}, true);
        // With a variant, all live variants of the product are rebuilt, because the edit may have
        // switched from one to another and both then need new figures.
        if (skuId < 1)
            Inventory::updateNormalProduct(productId);
        else
            Inventory::updateAdvancedProduct(productId);
        unit.commit();
    }
    // availableExact adds back row.INPUT, so an old copy of the row would make the next check use
    // the previous quantity.
    row = InOut::getInstance(transferId);
    // Comes last because the picture is filed under the movement id, and it lies outside the
    // transaction.
    Img::saveImage(picture, InOut::preImageName, transferId);
    return transferId;
}

// Lists live transfers, newest first; a source store above 0 is what marks a row as one. A right
// of 0 or less gives nothing, 1 gives the rows userName inserted, and higher values give all.
// There is no filter on the year, unlike in the stock figures.
QList<InOut_i> TransferForm::list(qint64 productId, qint64 skuId, int right, const QString &userName)
{
    QList<InOut_i> out;
    if (right <= 0)
        return out;
    QString sql =
        QStringLiteral("SELECT in_out_id, input, COALESCE(is_sub, 0), store_id, from_store_id, insert_time_milli, "
                       "date_time, insert_by_user, product_id, sku_id FROM in_out "
                       "WHERE remove = 0 AND from_store_id > 0 AND product_id = ?");
    if (skuId > 0)
        sql += QStringLiteral(" AND sku_id = ?");
    SqlStatement st = DB::db().prepare(sql + QStringLiteral(" ORDER BY id DESC"));
    st.bind(1, productId);
    if (skuId > 0)
        st.bind(2, skuId);
    while (st.step()) {
        if (right == 1 && st.text(7) != userName)
            continue;
        InOut_i r;
        r.ID = st.int64(0);
        r.INPUT = Test::tDouble(st.text(1));
        r.IS_SUB = st.int64(2);
        r.STORE_ID = st.int64(3);
        r.FROM_STORE_ID = st.int64(4);
        r.INSERT_TIME_MILLI = Test::tInt(st.text(5));
        r.DATE_TIME = st.text(6);
        r.INSERT_BY_USER = st.text(7);
        r.PRODUCT_ID = st.int64(8);
        r.SKU_ID = st.int64(9);
        out.append(r);
    }
    return out;
}

// Removal is tied to the edit right for inputs.
bool TransferForm::removeDenied(const InOut_i &row) { return Access::isDeny(QStringLiteral("edit_input"), row.ID); }

// Uses the row's own unit flag, so listed transfers in main and sub units can stand side by side.
QString TransferForm::unitOf(const InOut_i &row)
{
    return row.IS_SUB == 1 ? Product::getSubUnit(row.PRODUCT_ID, kUnitDefault)
                           : Product::getUnit(row.PRODUCT_ID, kUnitDefault);
}
