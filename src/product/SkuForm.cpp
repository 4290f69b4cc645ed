/*
 * Holds the state of the variant editor, from opening to the values a save writes. open() fills
 * the texts, the shown numbers and one entry per attribute of the product; check() then gives the
 * first reason against saving. After that insertValues() or updateValues() builds the sku row, and
 * openingStockRow() the first stock document of a new variant. m_edit and m_skuId steer the
 * duplicate checks and the opening stock, so they must be right before check() runs.
 */
#include "product/SkuForm.h"

#include "core/InputFormatters.h"
#include "core/Test.h"
#include "db/DB.h"
#include "product/AttributeStruct.h"
#include "product/OnlineFeatures.h"
#include "product/Product.h"
#include "product/SKU.h"

#include <stdexcept>

// For a stored variant the productId argument gives way to the variant's own product. Entries
// follow the product's attributes, not the stored pairs: with attributes 1 and 5 and stored pairs
// (1,12) and (7,40), the entries become (1,12) and (5,0), and the pair for 7 is dropped.
SkuForm SkuForm::open(qint64 productId, qint64 skuId, bool copy, bool hideBuyPrice)
{
    SkuForm f;
    f.m_productId = skuId > 0 ? SKU::getProuctId(skuId) : productId;
    f.m_skuId = skuId;
    for (qint64 id : Product::idList(Product::getVariables(f.m_productId)))
        f.entries.append({id, 0});
    if (skuId > 0) {
        f.m_edit = true;
        const SKU_i s = SKU::getInstance(skuId);
        f.m_productId = s.PRODUCT_ID;
        f.m_text[Name] = s.NAME;
        f.m_text[Code] = s.SKU_CODE;
        f.m_text[Info] = s.INFO;
        f.m_text[InvoiceInfo] = s.INVOICE_INFO;
        f.m_text[Barcode] = s.BAR_CODE;
        f.m_text[OnlineInfo] = s.ONLINE_INFO;
        // Keeps the shown text beside the stored value, so an untouched field is later written
        // back unrounded.
        const auto shown = [&f, &s](Field field, double stored, const QString &column) {
            f.m_text[field] = f.m_shown.show(field, stored, s.LONG_AMOUNTS.text(column));
        };
        // A hidden buy price leaves its field empty and unremembered. The update must then be
        // built with writeBuyPrice false, or the empty field would replace the stored price.
        if (!hideBuyPrice)
            shown(BuyPrice, s.BUY_PRICE, SKU::BUY_PRICE);
        shown(SellPrice, s.SELL_PRICE, SKU::SELL_PRICE);
        shown(SellPrice2, s.SELL_PRICE2, SKU::SELL_PRICE2);
        shown(MinExpire, s.MIN_EXPIRE, SKU::MIN_EXPIRE);
        shown(MinInventory, s.MIN_INVENTORY, SKU::MIN_INVENTORY);
        shown(OnlineOff, s.ONLINE_OFF, SKU::ONLINE_OFF);
        shown(Weight, s.WEIGHT, SKU::WEIGHT);
        shown(Length, s.LENGTH, SKU::LENGTH);
        shown(Width, s.WIDTH, SKU::WIDTH);
        shown(Height, s.HEIGHT, SKU::HEIGHT);
        f.isOnline = s.IS_ONLINE;
        f.readFeatures(s.ONLINE_KEY_VALUE);
        try {
            for (const AttributeStruct &pair : AttributeStruct::decode(s.ATTRIBUTES)) {
                for (Entry &e : f.entries) {
                    if (e.attributeId == pair.a)
                        e.valueId = pair.b;
                }
            }
        } catch (const std::exception &) {
            // With unreadable pairs every entry returns to "nothing chosen", and the flag lets the
            // screen say so. It matters because a save rebuilds the column from the entries and
            // would replace the stored text.
            for (Entry &e : f.entries)
                e.valueId = 0;
            f.attributesUnreadable = true;
        }
    }
    // Runs after the reading, so a copy keeps the source's texts and exact amounts but counts as
    // new. With id 0 the duplicate checks count the source too, so an unchanged name or code is
    // reported when its switch is on.
    if (copy) {
        f.m_skuId = 0;
        f.m_edit = false;
    }
    f.m_unit = Product::getUnit(f.m_productId, QStringLiteral("عدد"));
    return f;
}

QString SkuForm::unitSuffix() const { return QStringLiteral(" (") + m_unit + u')'; }

// Writes one pair per entry in the product's attribute order, handing those with value 0 to the
// encoder as well.
QString SkuForm::attributesJson() const
{
    QList<AttributeStruct> pairs;
    for (const Entry &e : entries)
        pairs.append({e.attributeId, e.valueId});
    return AttributeStruct::encode(pairs);
}

QString SkuForm::unreadableAttributesNotice()
{
    return QStringLiteral("مقادیر ویژگی‌های این تنوع قابل خواندن نیست.");
}

// If product 7 has code "A1", a variant of 7 may use it but a variant of 9 may not. Among variants
// the code must be unique across all products.
bool SkuForm::codeUsedElsewhere(const QString &code) const
{
    // A product counts only when it is not the variant's own product: a variant may carry its
    // product's code.
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT 1 FROM product WHERE product_code = ? AND remove = 0 AND product_id IS NOT ? LIMIT 1"));
    st.bind(1, code);
    st.bind(2, m_productId);
    return st.step() || SKU::isSKUExistByCode(code, m_skuId);
}

// Returns the message for the first refused field in table order, or an empty text when all pass.
// The first inventory is never filled by open(), so it is always judged as typed.
QString SkuForm::numberRefusal() const
{
    static const QList<QPair<Field, QString>> fields = {
        {FirstInventory, QStringLiteral("موجودی اولیه")},
        {BuyPrice, QStringLiteral("قیمت خرید")},
        {SellPrice, QStringLiteral("قیمت فروش")},
        {SellPrice2, QStringLiteral("قیمت فروش دوم")},
        {MinInventory, QStringLiteral("حداقل موجودی")},
        {MinExpire, QStringLiteral("حداقل روز برای هشدار تاریخ انقضا")},
        {Weight, QStringLiteral("وزن")},
        {Length, QStringLiteral("طول")},
        {Width, QStringLiteral("عرض")},
        {Height, QStringLiteral("ارتفاع")},
        {OnlineOff, QStringLiteral("تخفیف فروش آنلاین")},
    };
    for (const auto &[field, name] : fields) {
        // A stored long amount shown rounded is written back as stored.
        if (m_shown.isShown(field, m_text[field]))
            continue;
        const AmountField::Refusal r = AmountField::judge(m_text[field]);
        // A text that reads as no amount at all is stored as none, as the stock forms take it.
        if (r == AmountField::Refusal::NotANumber && Test::tDouble(m_text[field]) == 0)
            continue;
        if (r != AmountField::Refusal::None)
            return AmountField::message(r, name);
    }
    return {};
}

// The empty name and bad number checks always run; the others only when their switch is on. The
// order decides which single problem the user sees, and the number check comes before any amount
// is used below.
SkuForm::Check SkuForm::check(const Switches &s) const
{
    const QString &name = m_text[Name];
    if (name.isEmpty())
        return Check::EmptyName;
    if (!numberRefusal().isEmpty())
        return Check::BadNumber;
    if (s.name && SKU::isSkuExistByName(name, m_productId, m_skuId))
        return Check::DuplicateName;
    // Editing never creates opening stock, so it counts as 0 there. A new variant with opening
    // stock 5 and buy price 0 gives ZeroBuyPrice; with opening stock 0 it passes.
    const double opening = m_edit ? 0 : Test::tDouble(m_text[FirstInventory]);
    if (s.zeroBuyPrice && opening > 0 && Test::tDouble(number(BuyPrice)) == 0)
        return Check::ZeroBuyPrice;
    // An empty code skips the query, so variants without a code do not clash with each other.
    if (s.code && !m_text[Code].isEmpty() && codeUsedElsewhere(m_text[Code]))
        return Check::DuplicateCode;
    if (s.barcode && !m_text[Barcode].isEmpty() && Product::isProductExistByBarCode(m_text[Barcode], 0, m_skuId))
        return Check::DuplicateBarcode;
    return Check::Ok;
}

// Insert and update share this list, so a field added here reaches both. Type, formula and archive
// are not in it, and an update leaves them as stored.
void SkuForm::appendShared(KeyValues &v, bool writeBuyPrice) const
{
    v.append({SKU::NAME, m_text[Name]});
    v.append({SKU::SKU_CODE, m_text[Code]});
    v.append({SKU::BAR_CODE, m_text[Barcode]});
    if (writeBuyPrice)
        v.append({SKU::BUY_PRICE, number(BuyPrice)});
    v.append({SKU::SELL_PRICE, number(SellPrice)});
    v.append({SKU::SELL_PRICE2, number(SellPrice2)});
    v.append({SKU::ONLINE_OFF, number(OnlineOff)});
    v.append({SKU::MIN_INVENTORY, number(MinInventory)});
    v.append({SKU::MIN_EXPIRE, number(MinExpire)});
    v.append({SKU::ATTRIBUTES, attributesJson()});
    v.append({SKU::IS_ONLINE, QString::number(isOnline)});
    v.append({SKU::ONLINE_INFO, m_text[OnlineInfo]});
    v.append({SKU::ONLINE_KEY_VALUE, featuresText()});
    v.append({SKU::WEIGHT, number(Weight)});
    v.append({SKU::WIDTH, number(Width)});
    v.append({SKU::HEIGHT, number(Height)});
    v.append({SKU::LENGTH, number(Length)});
    v.append({SKU::INVOICE_INFO, m_text[InvoiceInfo]});
    v.append({SKU::INFO, m_text[Info]});
}

// A new row has no earlier buy price to keep, so the price is always written.
KeyValues SkuForm::insertValues(qint64 newSkuId) const
{
    KeyValues v{{SKU::ID, newSkuId}, {SKU::PRODUCT_ID, m_productId}};
    appendShared(v, true);
    return v;
}

// Carries neither sku_id nor product_id: the caller has to pick the row, and an edit cannot move a
// variant to another product.
KeyValues SkuForm::updateValues(bool writeBuyPrice) const
{
    KeyValues v;
    appendShared(v, writeBuyPrice);
    return v;
}

// Needs the same newSkuId as insertValues(), so that the stock belongs to the new variant. A
// quantity of 5 at buy price 2000 gives input 5, with price and fee both 2000.
std::optional<KeyValues> SkuForm::openingStockRow(qint64 newSkuId, qint64 storeId, const QString &dateTime) const
{
    // Written as "not above 0", so a NaN also gives no row, as do zero and negative amounts.
    if (m_edit || !(Test::tDouble(m_text[FirstInventory]) > 0))
        return std::nullopt;
    const QString price = number(BuyPrice);
    return KeyValues{{QStringLiteral("product_id"), m_productId},
                     {QStringLiteral("sku_id"), newSkuId},
                     {QStringLiteral("store_id"), storeId},
                     {QStringLiteral("input"), number(FirstInventory)},
                     {QStringLiteral("price"), price},
                     {QStringLiteral("fee"), price},
                     {QStringLiteral("date_time"), dateTime},
                     {QStringLiteral("info"), QStringLiteral("موجودی اولیه")}};
}
