/*
 * Holds the state behind the form that adds or edits one in_out row: the constructor fills it from
 * a stored row, a SKU or a product, and the typed texts come in later as arguments. Each amount
 * keeps its displayed text beside its exact value, so a field left alone loses no precision. Call
 * check before save, because save writes what it is given without validating it. After a first
 * save the object is in edit mode, and further saves update the same row.
 */
#include "stock/InOutForm.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/InputFormatters.h"
#include "core/Test.h"
#include "db/DB.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Buy_Sell.h"
#include "records/Inventory.h"
#include "records/InvoiceCost.h"
#include "records/ProductHelper.h"
#include "records/Service.h"
#include "records/Store.h"

// Text equal to what was shown counts as untouched and gives back the stored value. If formatting
// had shortened 2.3456 to 2.35, leaving the field alone would still save 2.3456.
double InOutForm::Number::read(const QString &typed) const { return typed == shown ? value : Test::tDouble(typed); }

// An empty result means the text is accepted. Untouched text skips the judgement, so a stored
// value is never refused for the way it was formatted.
QString InOutForm::Number::refusal(const QString &typed, const QString &fieldName) const
{
    if (typed == shown)
        return {};
    const AmountField::Refusal r = AmountField::judge(typed);
    // A text that reads as no amount at all is left to the form's own "not entered" check.
    if (r == AmountField::Refusal::NotANumber && Test::tDouble(typed) == 0)
        return {};
    return AmountField::message(r, fieldName);
}

InOutForm::Number InOutForm::priceNumber(double value) const { return {Formater::formater(value), value}; }

// The first positive id decides the source: an existing movement, then a SKU, then a product. For
// a movement, the ids and the direction come from the row and replace whatever the arguments held.
InOutForm::InOutForm(const Args &args) : InOutFormArgs(args)
{
    if (movementId > 0) {
        edit = true;
        row = InOut::getInstance(movementId);
        productId = row.PRODUCT_ID;
        skuId = row.SKU_ID;
        serviceId = row.SERVICE_ID;
        invoiceCostId = row.INVOICE_COST_ID;
        input = row.INPUT > 0;
        if (skuId <= 0)
            zarib = Product::getZarib(productId);
        if (skuId > 0) {
            name = Product::getName(productId);
            skuName = SKU::getName(skuId);
        } else if (productId > 0) {
            name = Product::getName(productId);
        } else if (serviceId > 0) {
            name = Service::getName(serviceId);
        } else if (invoiceCostId > 0) {
            name = InvoiceCost::getName(invoiceCostId);
        }
        // Falls back to the name saved on the row when no product, service or cost supplies one.
        if (name.isEmpty())
            name = row.NAME;
        // One side is 0 in a row inserted by save, so the larger is the quantity: INPUT 0 and
        // OUTPUT 5 give 5.
        const double quantity = std::max(row.INPUT, row.OUTPUT);
        count = {Formater::formater(quantity), quantity};
        fee = priceNumber(row.FEE);
        off = priceNumber(row.OFF);
        offPercent = {Formater::formater(row.OFF_PERCENT), row.OFF_PERCENT};
        dateTime = row.DATE_TIME;
        info = row.INFO;
        expiry = row.EXPIRY_DATE;
        expiryType = int(row.EXPIRY_DATE_TYPE);
        storeId = row.STORE_ID;
        buySellId = row.BUY_SELL_ID;
        noBenefit = row.NO_BENEFIT == 1;
        hasSub = Product::getZarib(productId) != 0;
        advanced = Product::isAdvanced(productId);
        isSub = row.IS_SUB == 1;
    } else if (skuId > 0) {
        const SKU_i sku = SKU::getInstance(skuId);
        // Must be set before the fee is chosen, because buyPriceHidden checks the right against
        // productId.
        productId = sku.PRODUCT_ID;
        skuName = sku.NAME;
        name = Product::getName(productId);
        fee = buyPriceHidden() ? Number{} : priceNumber(input ? sku.BUY_PRICE : sku.SELL_PRICE);
        advanced = true;
        storeId = Store::defStore();
    } else if (productId > 0) {
        const Product_i p = Product::getInstance(productId);
        name = p.NAME;
        zarib = p.ZARIB;
        hasSub = zarib != 0;
        fee = buyPriceHidden() ? Number{} : priceNumber(input ? p.BUY_PRICE : p.SELL_PRICE);
        advanced = p.IS_ADVANCED_PRODUCT;
        storeId = Store::defStore();
    }
    // Runs last because itemPrice depends on the ids, the direction and isSub settled above. This
    // is the item's stored price, which can differ from the fee of an edited row.
    refPrice = itemPrice();
}

// The right to change a line follows the document it belongs to, with a buy or sell document
// tested before a return. A line with neither document is not denied here.
bool InOutForm::documentDenied(const InOut_i &line)
{
    if (line.BUY_SELL_ID > 0) {
        // A seller id of -1 marks the document as a sale; any other seller makes it a purchase.
        const bool sale = Buy_Sell::get_seller_id(line.BUY_SELL_ID) == -1;
        return Access::isDeny(sale ? QStringLiteral("edit_sell") : QStringLiteral("edit_buy"), line.BUY_SELL_ID);
    }
    if (line.BACK_BUY_SELL_ID > 0) {
        // Goods a customer brings back come in; goods sent back to a supplier go out.
        return Access::isDeny(line.INPUT > 0 ? QStringLiteral("edit_back_sell") : QStringLiteral("edit_back_buy"),
                              line.BACK_BUY_SELL_ID);
    }
    return false;
}

// The row goes first so that the inventory and document updates work without it. The commit closes
// all of these steps as one unit.
void InOutForm::removeRow(const InOut_i &line)
{
    Transaction unit;
    InOut::remove(line.ID);
    if (line.PRODUCT_ID > 0)
        Inventory::update(line.PRODUCT_ID);
    if (line.BUY_SELL_ID > 0)
        Buy_Sell::update(line.BUY_SELL_ID);
    unit.commit();
}

// The right's name is put together from mode and direction, for example edit_ and input give
// edit_input. Editing also needs the right to the line's document.
bool InOutForm::mayOpen() const
{
    const QString right = QString(edit ? QStringLiteral("edit_") : QStringLiteral("add_"))
                          + (input ? QStringLiteral("input") : QStringLiteral("output"));
    if (Access::isDeny(right, movementId))
        return false;
    return !edit || !documentDenied(row);
}

QString InOutForm::title() const
{
    QString t = edit ? (input ? QStringLiteral("ویرایش ورودی کالا") : QStringLiteral("ویرایش خروجی کالا"))
                     : (input ? QStringLiteral("ورودی جدید کالا") : QStringLiteral("خروجی جدید کالا"));
    // Service and cost titles replace the goods title, and a cost wins if both ids are set.
    if (serviceId > 0)
        t = edit ? QStringLiteral("ویرایش خدمت") : QStringLiteral("خدمت جدید");
    if (invoiceCostId > 0)
        t = edit ? QStringLiteral("ویرایش هزینه") : QStringLiteral("هزینه جدید");
    return t;
}

QString InOutForm::unitName() const
{
    if (productId > 0)
        return isSub ? Product::getSubUnit(productId, {}) : Product::getUnit(productId, QStringLiteral("عدد"));
    if (serviceId > 0)
        return Service::getUnit(serviceId, QStringLiteral("عدد"));
    if (invoiceCostId > 0)
        return InvoiceCost::getUnit(invoiceCostId, QStringLiteral("عدد"));
    return {};
}

QString InOutForm::countLabel() const
{
    // Before a product is chosen there is no unit to name.
    const QString unit = unitName();
    return unit.isEmpty() ? QStringLiteral("تعداد") : QStringLiteral("تعداد (") + unit + QStringLiteral(")");
}

// Empty for incoming goods and for rows without a product, since stock matters here only when
// goods leave.
QString InOutForm::stockText() const
{
    if (input || productId <= 0)
        return {};
    QString stock;
    // The SKU figure is asked for one store, while the product figure is asked for without naming
    // a store.
    if (skuId > 0) {
        stock = Formater::formaterBold(Inventory::getSkuInevntorySlow(skuId, storeId)) + QLatin1Char(' ') + unitName();
    } else {
        const inventory_i inv = Inventory::getProductInventorySlow(productId);
        stock = ProductHelper::getproductInventoryAsString(Product::getUnit(productId, QStringLiteral("عدد")),
                                                           Product::getSubUnit(productId, {}), inv.INVENTORY,
                                                           inv.SUB_INVENTORY, zarib, true);
    }
    return QStringLiteral("موجودی: ") + stock;
}

bool InOutForm::buyPriceHidden() const { return Access::isDeny(QStringLiteral("view_buy_price"), productId); }

// A SKU takes precedence over its product, and a sub unit has price columns of its own. An empty
// result means there is no stored price to update, which keeps priceButtonShown false.
QString InOutForm::priceColumn() const
{
    if (skuId > 0)
        return input ? SKU::BUY_PRICE : SKU::SELL_PRICE;
    if (productId > 0) {
        if (isSub)
            return input ? Product::BUY_PRICE_SUB : Product::SELL_PRICE_SUB;
        return input ? Product::BUY_PRICE : Product::SELL_PRICE;
    }
    if (serviceId > 0)
        return QStringLiteral("price");
    return {};
}

// Tests the ids in the same order as priceColumn, so the column name belongs to the item being
// asked.
double InOutForm::itemPrice() const
{
    if (skuId > 0)
        return SKU::getPrice(skuId, priceColumn());
    if (productId > 0)
        return Product::getPrice(productId, priceColumn());
    if (serviceId > 0)
        return Service::getPrice(serviceId, priceColumn());
    return 0;
}

QString InOutForm::toggleUnit()
{
    // Flipped before the price lookup, because priceColumn chooses between main and sub unit
    // columns by this flag.
    isSub = !isSub;
    fee = buyPriceHidden() ? Number{} : priceNumber(Product::getPrice(productId, priceColumn()));
    // The field must show exactly this text, or read will treat it as typed and parse it instead
    // of returning the exact value.
    return fee.shown;
}

QString InOutForm::chooseVariant(qint64 sku)
{
    // Set first so that priceColumn picks the SKU's column rather than the product's.
    skuId = sku;
    skuName = SKU::getName(sku);
    fee = buyPriceHidden() ? Number{QStringLiteral("0"), 0} : priceNumber(SKU::getPrice(sku, priceColumn()));
    return fee.shown;
}

// With a reference price of 500, a typed 500 or 0 hides the button, while 550 goes on to the
// rights checks.
bool InOutForm::priceButtonShown(const QString &typedFee) const
{
    if (invoiceCostId > 0 || priceColumn().isEmpty())
        return false;
    const double typed = fee.read(typedFee);
    if (typed == refPrice || typed == 0)
        return false;
    // The button writes the stored price: offered only to whom may change it, and for a buy
    // price to whom may see it (showing and hiding as the typed price meets it would tell it).
    if (productId > 0 || skuId > 0) {
        if (Access::isDeny(QStringLiteral("edit_product"), productId))
            return false;
        return !input || !buyPriceHidden();
    }
    // Only services get this far: costs and items without a price column have already returned.
    return !Access::isDeny(QStringLiteral("edit_service"), serviceId);
}

void InOutForm::updatePrice(const QString &typedFee)
{
    // Repeats the button's own conditions, so a call made while the button should be hidden writes
    // nothing.
    if (!priceButtonShown(typedFee))
        return;
    const double typed = fee.read(typedFee);
    if (skuId > 0)
        SKU::updatePrice(skuId, priceColumn(), typed);
    else if (productId > 0)
        Product::updatePrice(productId, priceColumn(), typed);
    else if (serviceId > 0)
        Service::updatePrice(serviceId, priceColumn(), typed);
    // Makes the saved price the new reference, so the same text no longer brings the button up.
    refPrice = typed;
}

// Text that reads as 0 passes Number::refusal and gets its "not entered" message here.
QString InOutForm::quantityRefusal(double quantity)
{
    if (quantity == 0)
        return QStringLiteral("مقدار وارد نشده است.");
    // A negative quantity would turn the row around (input > 0 decides its direction) or send
    // a transfer's goods back into its source.
    if (quantity < 0)
        return QStringLiteral("مقدار نمی‌تواند منفی باشد.");
    return {};
}

// An advanced product is recounted for the given SKU, a normal one as a whole.
void InOutForm::recount(bool advanced, qint64 productId, qint64 skuId)
{
    if (advanced)
        Inventory::updateSKUInventory(productId, skuId);
    else
        Inventory::updateNormalProduct(productId);
}

// Returns the first objection found, or an empty string when save may go ahead. The raw texts are
// judged before any of them is used as a number.
QString InOutForm::check(const Typed &typed) const
{
    for (const QString &refused :
         {count.refusal(typed.count, QStringLiteral("مقدار")), fee.refusal(typed.fee, QStringLiteral("قیمت")),
          off.refusal(typed.off, QStringLiteral("تخفیف")),
          offPercent.refusal(typed.offPercent, QStringLiteral("درصد تخفیف"))})
        if (!refused.isEmpty())
            return refused;
    if (const QString refused = quantityRefusal(count.read(typed.count)); !refused.isEmpty())
        return refused;
    if (advanced && skuId <= 0)
        return QStringLiteral("تنوع کالا انتخاب نشده است.");
    const double percent = offPercent.read(typed.offPercent);
    // A larger percentage would turn the price negative: 150 percent off a fee of 200 leaves -100.
    if (percent > 100)
        return QStringLiteral("درصد تخفیف نمی‌تواند بالای ۱۰۰ باشد.");
    // save would apply only the percentage, yet still store the amount beside it.
    if (off.read(typed.off) > 0 && percent > 0)
        return QStringLiteral("\nلطفا یکی از موارد را حذف نمایید. تخفیف درصدی و تخفیف مبلغی همزمان قابل اعمال نیست.");
    if (edit && typed.name.isEmpty())
        return QStringLiteral("نام کالا وارد نشده است.");
    return {};
}

qint64 InOutForm::save(const Typed &typed, Img::TakenPicture &picture)
{
    const double quantity = count.read(typed.count);
    const double typedFee = fee.read(typed.fee);
    const double amountOff = off.read(typed.off);
    const double percent = offPercent.read(typed.offPercent);
    // A fee of 200 with 10 percent off gives a discount of 20 and a price of 180. Without a
    // percentage the typed amount is taken off directly. Quantity plays no part, so both are per
    // unit.
    const double unitOff = percent > 0 ? Common::devide(Common::multiply(typedFee, percent), 100) : amountOff;
    double price = Common::sum2(typedFee, -unitOff);
    const qint64 sub = isSub ? 1 : 0;
    const qint64 finish = noBenefit ? 1 : 0;

    // Opened before either branch writes, so that the row and the figures recomputed from it are
    // committed together.
    Transaction unit;
    if (!edit) {
        const qint64 id = DB::generateRandomNumber(InOut::TABLE);
        KeyValues values{{InOut::ID, id},
                         {InOut::NAME, typed.name},
                         {InOut::INPUT, input ? quantity : 0.0},
                         {InOut::OUTPUT, input ? 0.0 : quantity},
                         {InOut::IS_SUB, sub},
                         {InOut::PRICE, price},
                         {InOut::PRODUCT_ID, productId},
                         {InOut::SKU_ID, skuId},
                         {InOut::FEE, typedFee},
                         {InOut::OFF, amountOff},
                         {InOut::OFF_PERCENT, percent},
                         {InOut::STORE_ID, storeId},
                         {InOut::EXPIRY_DATE_TYPE, qint64(expiryType)},
                         {InOut::EXPIRY_DATE, typed.expiry},
                         {InOut::DATE_TIME, typed.dateTime},
                         {InOut::INFO, typed.info},
                         {InOut::NO_BENEFIT, finish}};
        DB::insert(InOut::TABLE, values, true);
        // Comes after the insert so that the recount includes the new row.
        if (productId > 0)
            recount(advanced, productId, skuId);
        unit.commit();
        // From here on the object stands for the stored row. Without this change a second save
        // would insert a duplicate, and the picture below would not get the new id.
        movementId = id;
        edit = true;
    } else {
        // Tax is not typed in this form, so the rate is read from the stored row and added after
        // the discount: 180 with a tax of 10 becomes 198.
        const double tax = InOut::getTax(movementId);
        if (tax > 0)
            price = Common::sum2(price, Common::devide(Common::multiply(tax, price), 100));
        // Writes only the quantity column of the row's own direction, so an edit cannot switch
        // incoming to outgoing. The product id is left as it was.
        DB::update(InOut::TABLE,
                   {{InOut::NAME, typed.name},
                    {input ? InOut::INPUT : InOut::OUTPUT, quantity},
                    {InOut::IS_SUB, sub},
                    {InOut::PRICE, price},
                    {InOut::FEE, typedFee},
                    {InOut::OFF, amountOff},
                    {InOut::OFF_PERCENT, percent},
                    {InOut::STORE_ID, storeId},
                    {InOut::SKU_ID, skuId},
                    {InOut::EXPIRY_DATE_TYPE, qint64(expiryType)},
                    {InOut::EXPIRY_DATE, typed.expiry},
                    {InOut::DATE_TIME, typed.dateTime},
                    {InOut::INFO, typed.info},
                    {InOut::NO_BENEFIT, finish}},
                   {{InOut::ID, movementId}}, true);
        // Must follow the row update, so that the document is refreshed from the new quantity and
        // price.
        if (buySellId > 0)
            Buy_Sell::update(buySellId);
        // The party's stored sums and a return's amount follow the line at the next recomputation.
        if (row.PERSON_ID != 0)
            Tables::mustUpdate(QStringLiteral("person"), row.PERSON_ID);
        if (row.BACK_BUY_SELL_ID > 0)
            Tables::mustUpdate(QStringLiteral("back_buy_sell"), row.BACK_BUY_SELL_ID);
        if (productId > 0) {
            // An edit can change the row's SKU, and the advanced update is given the whole product
            // rather than one SKU.
            if (skuId < 1)
                Inventory::updateNormalProduct(productId);
            else
                Inventory::updateAdvancedProduct(productId);
        }
        unit.commit();
    }
    // Runs after the commit in both modes, when movementId is known even for a new row. The
    // picture is therefore not part of the transaction.
    Img::saveImage(picture, InOut::preImageName, movementId);
    return movementId;
}
