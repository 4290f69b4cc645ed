/*
 * Carries a product from its stored row to editor texts and back to column values. load fills the
 * texts and records in m_shown what each number field displayed; the screen then changes texts
 * with setText. Before a write, check is called until it returns Ok, and insertValues or
 * updateValues builds the row, with openingStockRows adding the first stock movements of a new
 * product. Number fields are written through number(), so that an untouched field does not lose
 * the digits its display rounded away.
 */
#include "product/NormalProductForm.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/InputFormatters.h"
#include "core/Test.h"
#include "db/JsonDetails.h"
#include "product/OnlineFeatures.h"
#include "product/Product.h"

#include <stdexcept>

NormalProductForm::NormalProductForm() = default;

NormalProductForm NormalProductForm::load(qint64 productId, bool hideBuyPrices)
{
    NormalProductForm f;
    const Product_i p = Product::getInstance(productId);
    f.m_text[Name] = p.NAME;
    f.m_text[Code] = p.PRODUCT_CODE;
    f.m_text[Barcode] = p.BAR_CODE;
    f.m_text[Unit] = p.UNIT;
    f.m_text[UnitSub] = p.UNIT_SUB;
    f.m_text[Info] = p.INFO;
    f.m_text[InvoiceInfo] = p.INVOICE_INFO;
    f.m_text[OnlineInfo] = p.ONLINE_INFO;
    // Sets the text and registers the stored value in one step. Filling m_text alone would make
    // number() read the rounded display text back as the value. The column name fetches the text
    // kept for that column in LONG_AMOUNTS; CartonQty passes none.
    const auto shown = [&f, &p](Field field, double stored, const QString &column = {}) {
        f.m_text[field] = f.m_shown.show(field, stored, p.LONG_AMOUNTS.text(column));
    };
    // Skipped fields stay empty and unregistered. An update of such a form must pass
    // writeBuyPrices as false, or the empty texts would replace the stored prices.
    if (!hideBuyPrices) {
        shown(BuyPrice, p.BUY_PRICE, Product::BUY_PRICE);
        shown(BuyPriceSub, p.BUY_PRICE_SUB, Product::BUY_PRICE_SUB);
    }
    shown(SellPrice, p.SELL_PRICE, Product::SELL_PRICE);
    shown(SellPriceSub, p.SELL_PRICE_SUB, Product::SELL_PRICE_SUB);
    shown(SellPrice2, p.SELL_PRICE2, Product::SELL_PRICE2);
    shown(SellPriceSub2, p.SELL_PRICE_SUB2, Product::SELL_PRICE_SUB2);
    shown(Zarib, p.ZARIB, Product::ZARIB);
    shown(Tax, p.TAX, Product::TAX);
    shown(MinExpire, p.MIN_EXPIRE, Product::MIN_EXPIRE);
    shown(MinInventory, p.MIN_INVENTORY, Product::MIN_INVENTORY);
    shown(CartonQty, p.CARTON_QTY);
    shown(Weight, p.WEIGHT, Product::WEIGHT);
    shown(Width, p.WIDTH, Product::WIDTH);
    shown(Height, p.HEIGHT, Product::HEIGHT);
    shown(Length, p.LENGTH, Product::LENGTH);
    shown(OnlineOff, p.ONLINE_OFF, Product::ONLINE_OFF);
    f.mainGroup = p.MAIN_GROUP;
    f.subGroup = p.SUB_GROUP;
    f.tags = p.TAGS;
    f.type = p.TYPE;
    f.isOnline = p.IS_ONLINE;
    // The stored factor alone decides this: a factor of 12 turns the sub-unit on, 0 leaves it off
    // even if a sub-unit name is stored.
    f.hasSubUnit = p.ZARIB > 0;
    // Text that cannot be parsed does not stop the load; it is kept so that featuresText can write
    // it back.
    f.readFeatures(p.ONLINE_KEY_VALUE);
    return f;
}

QString NormalProductForm::number(Field f) const { return m_shown.number(f, m_text[f]); }

QString NormalProductForm::barcodeColumn() const { return Common::faToEn(m_text[Barcode]); }

QString NormalProductForm::tagsText() const { return Product::tagsText(tags); }

// The quantity passes through a double so that it is stored as a JSON number, not as a quoted
// text.
QString NormalProductForm::detailsText() const
{
    JsonDetails::Map m;
    m.set(QStringLiteral("qty"), JsonValue(Test::tDouble(number(CartonQty))));
    return m.encode();
}

// A typed unit name wins. Without one the label says "main unit" when there is a sub-unit to tell
// it from, and otherwise just "piece". The leading space lets the caller append it directly to a
// label.
QString NormalProductForm::mainUnitSuffix() const
{
    if (!m_text[Unit].isEmpty())
        return QStringLiteral(" (") + m_text[Unit] + u')';
    return hasSubUnit ? QStringLiteral(" (واحد اصلی)") : QStringLiteral(" (عدد)");
}

QString NormalProductForm::subUnitSuffix() const
{
    if (!m_text[UnitSub].isEmpty())
        return QStringLiteral(" (") + m_text[UnitSub] + u')';
    return QStringLiteral(" (واحد فرعی)");
}

// Empty unless the factor and both unit names are given. With the unit "box", the sub-unit "piece"
// and a factor of 12 it says that each box equals 12 piece, the 12 in bold.
QString NormalProductForm::unitExplanation() const
{
    const double factor = Test::tDouble(m_text[Zarib]);
    if (factor == 0 || m_text[Unit].isEmpty() || m_text[UnitSub].isEmpty())
        return {};
    QString line = QStringLiteral("هر # معادل است با @ %");
    line.replace(u'#', m_text[Unit]);
    line.replace(u'%', m_text[UnitSub]);
    line.replace(u'@', Test::bold(Formater::formater(factor)));
    return line;
}

namespace {
// The number fields and the names they are shown under.
const QList<QPair<NormalProductForm::Field, QString>> &numberFields()
{
    using F = NormalProductForm;
    // The order decides which field is named when several are wrong. A number field left out of
    // this list is never judged by numberRefusal, so check would let its text through.
    static const QList<QPair<F::Field, QString>> fields{
        {F::Zarib, QStringLiteral("ضریب واحد فرعی")},
        {F::CartonQty, QStringLiteral("تعداد در کارتن")},
        {F::OpeningMain, QStringLiteral("موجودی اولیه")},
        {F::OpeningSub, QStringLiteral("موجودی اولیه واحد فرعی")},
        {F::BuyPrice, QStringLiteral("قیمت خرید")},
        {F::BuyPriceSub, QStringLiteral("قیمت خرید واحد فرعی")},
        {F::SellPrice, QStringLiteral("قیمت فروش")},
        {F::SellPriceSub, QStringLiteral("قیمت فروش واحد فرعی")},
        {F::SellPrice2, QStringLiteral("قیمت فروش دوم")},
        {F::SellPriceSub2, QStringLiteral("قیمت فروش دوم واحد فرعی")},
        {F::MinExpire, QStringLiteral("حداقل روز برای هشدار تاریخ انقضا")},
        {F::MinInventory, QStringLiteral("حداقل موجودی")},
        {F::Tax, QStringLiteral("درصد مالیات بر ارزش افزوده")},
        {F::Weight, QStringLiteral("وزن")},
        {F::Length, QStringLiteral("طول")},
        {F::Width, QStringLiteral("عرض")},
        {F::Height, QStringLiteral("ارتفاع")},
        {F::OnlineOff, QStringLiteral("تخفیف فروش آنلاین")},
    };
    return fields;
}
} // namespace

QString NormalProductForm::numberRefusal() const
{
    for (const auto &[field, name] : numberFields()) {
        // A field still showing its loaded text is not judged, because the stored value is what
        // gets written. Otherwise an old value that the rules refuse, such as a negative one,
        // would block a save that never touched it.
        if (m_shown.isShown(field, m_text[field]))
            continue;
        const AmountField::Refusal r = AmountField::judge(m_text[field]);
        if (r != AmountField::Refusal::None)
            return AmountField::message(r, name);
    }
    return {};
}

// Stops at the first problem, so the caller runs it again after each answer. When the user accepts
// a duplicate name, the caller clears that switch and the next run goes on to the zero buy price.
// EmptyName, BadNumber and ZeroFactor have no switch and must be corrected.
NormalProductForm::Check NormalProductForm::check(qint64 productId, bool editMode, const Switches &s) const
{
    const QString &name = m_text[Name];
    if (name.isEmpty())
        return Check::EmptyName;
    if (!numberRefusal().isEmpty())
        return Check::BadNumber;
    // The switch is tested first, so an accepted warning costs no further lookup.
    if (s.name && Product::isProductExistByName(name, productId))
        return Check::DuplicateName;
    // The price is taken through number() because the display may be rounded: a stored 0.4 shown
    // as "0" is still a price and raises no warning. Without opening stock in the main unit the
    // question is not asked.
    if (s.zeroBuyPrice && Test::tDouble(m_text[OpeningMain]) > 0 && Test::tDouble(number(BuyPrice)) == 0)
        return Check::ZeroBuyPrice;
    if (!m_text[Code].isEmpty() && s.code && Product::isProductExistByCode(m_text[Code], productId))
        return Check::DuplicateCode;
    if (s.barcode && !m_text[Barcode].isEmpty() && Product::isProductExistByBarCode(m_text[Barcode], productId, 0))
        return Check::DuplicateBarcode;
    // Applies to new products, copies included; an edit is not stopped by a zero factor.
    if (!editMode && hasSubUnit && Test::tDouble(m_text[Zarib]) == 0)
        return Check::ZeroFactor;
    return Check::Ok;
}

// These four are the results that have a member in Switches. A new warning needs both, or the user
// could not get past it.
bool NormalProductForm::isWarning(Check c)
{
    return c == Check::DuplicateName || c == Check::ZeroBuyPrice || c == Check::DuplicateCode
           || c == Check::DuplicateBarcode;
}

QString NormalProductForm::checkTitle(Check c)
{
    return c == Check::DuplicateBarcode ? Test::red(QStringLiteral("هشدار")) : QStringLiteral("توجه");
}

QString NormalProductForm::checkText(Check c)
{
    switch (c) {
    case Check::EmptyName:
        return QStringLiteral("نام کالا وارد نشده است.");
    case Check::DuplicateName:
        return QStringLiteral("قبلاً کالایی با این اسم ثبت شده است. آیا مایل هستید ذخیره شود؟");
    case Check::ZeroBuyPrice:
        return QStringLiteral(
            "قیمت خرید کالا وارد نشده است. در این صورت سود با قیمت خرید صفر محاسبه خواهد شد.\n"
            "  در صورتی که با آگاهی از این مورد قیمت خرید را صفر وارد کرده اید این پیغام را نادیده بگیرید.\n"
            "  در غیر اینصورت قیمت خرید کالا را وارد کنید.\n  ");
    case Check::DuplicateCode:
        return QStringLiteral("کد کالا قبلاً استفاده شده است. آیا مایل هستید ذخیره شود؟");
    case Check::DuplicateBarcode:
        return QStringLiteral("قبلاً کالایی با این بارکد ثبت شده است. آیا مایل هستید ذخیره شود؟");
    case Check::ZeroFactor:
        return QStringLiteral("ضریب واحد فرعی نمی‌تواند صفر باشد.");
    // A general text; numberRefusal gives the one that names the field.
    case Check::BadNumber:
        return QStringLiteral("عدد یکی از خانه‌ها قابل ذخیره نیست.");
    case Check::Ok:
        break;
    }
    return {};
}

// The columns an insert and an update end with, in the same order.
void NormalProductForm::appendTail(KeyValues &v) const
{
    // One of the two columns is written, never both: the factor for a product with a sub-unit, the
    // carton quantity inside the details text for one without.
    if (hasSubUnit)
        v.append({Product::ZARIB, number(Zarib)});
    else
        v.append({Product::DETAILS, detailsText()});
    v.append({Product::MAIN_GROUP, QString::number(mainGroup)});
    v.append({Product::SUB_GROUP, QString::number(subGroup)});
    v.append({Product::TAGS, tagsText()});
    v.append({Product::INVOICE_INFO, m_text[InvoiceInfo]});
    v.append({Product::MIN_INVENTORY, number(MinInventory)});
    v.append({Product::MIN_EXPIRE, number(MinExpire)});
    v.append({Product::TAX, number(Tax)});
    v.append({Product::INFO, m_text[Info]});
}

// Unlike an update, this sets the product id and marks the row as not advanced, and it includes
// the buy prices whatever the user may see. Opening quantities are not product columns; they go
// into openingStockRows.
KeyValues NormalProductForm::insertValues(qint64 productId) const
{
    KeyValues v{
        {Product::ID, productId},
        {Product::NAME, m_text[Name]},
        {Product::PRODUCT_CODE, m_text[Code]},
        {Product::BAR_CODE, barcodeColumn()},
        {Product::BUY_PRICE, number(BuyPrice)},
        {Product::BUY_PRICE_SUB, number(BuyPriceSub)},
        {Product::SELL_PRICE, number(SellPrice)},
        {Product::SELL_PRICE_SUB, number(SellPriceSub)},
        {Product::SELL_PRICE2, number(SellPrice2)},
        {Product::SELL_PRICE_SUB2, number(SellPriceSub2)},
        {Product::UNIT, m_text[Unit]},
        {Product::UNIT_SUB, m_text[UnitSub]},
        {Product::IS_ADVANCED_PRODUCT, QStringLiteral("0")},
        {Product::WEIGHT, number(Weight)},
        {Product::WIDTH, number(Width)},
        {Product::HEIGHT, number(Height)},
        {Product::LENGTH, number(Length)},
        {Product::IS_ONLINE, QString::number(isOnline)},
        {Product::ONLINE_OFF, number(OnlineOff)},
        {Product::ONLINE_INFO, m_text[OnlineInfo]},
        {Product::ONLINE_KEY_VALUE, featuresText()},
    };
    appendTail(v);
    return v;
}

// The product id is not among the values, so the caller has to select the row.
KeyValues NormalProductForm::updateValues(bool writeBuyPrices) const
{
    KeyValues v{
        {Product::NAME, m_text[Name]},
        {Product::PRODUCT_CODE, m_text[Code]},
        {Product::BAR_CODE, barcodeColumn()},
    };
    // Left out, the two columns keep what is stored. This is the counterpart of hideBuyPrices in
    // load.
    if (writeBuyPrices) {
        v.append({Product::BUY_PRICE, number(BuyPrice)});
        v.append({Product::BUY_PRICE_SUB, number(BuyPriceSub)});
    }
    v.append({Product::SELL_PRICE, number(SellPrice)});
    v.append({Product::SELL_PRICE_SUB, number(SellPriceSub)});
    v.append({Product::SELL_PRICE2, number(SellPrice2)});
    v.append({Product::SELL_PRICE_SUB2, number(SellPriceSub2)});
    v.append({Product::UNIT, m_text[Unit]});
    v.append({Product::UNIT_SUB, m_text[UnitSub]});
    v.append({Product::IS_ONLINE, QString::number(isOnline)});
    v.append({Product::WEIGHT, number(Weight)});
    v.append({Product::WIDTH, number(Width)});
    v.append({Product::HEIGHT, number(Height)});
    v.append({Product::LENGTH, number(Length)});
    v.append({Product::ONLINE_OFF, number(OnlineOff)});
    v.append({Product::ONLINE_INFO, m_text[OnlineInfo]});
    v.append({Product::ONLINE_KEY_VALUE, featuresText()});
    appendTail(v);
    return v;
}

QList<KeyValues> NormalProductForm::openingStockRows(qint64 productId, qint64 storeId, const QString &dateTime) const
{
    QList<KeyValues> rows;
    const auto row = [&](Field qty, Field price, const char *isSub) {
        // Written as a negated comparison so that a NaN is skipped along with zero and negative
        // quantities.
        if (!(Test::tDouble(m_text[qty]) > 0))
            return;
        // The buy price goes into both price and fee, and the info text marks the movement as
        // opening stock.
        rows.append({{QStringLiteral("product_id"), productId},
                     {QStringLiteral("store_id"), storeId},
                     {QStringLiteral("input"), number(qty)},
                     {QStringLiteral("is_sub"), QString::fromLatin1(isSub)},
                     {QStringLiteral("price"), number(price)},
                     {QStringLiteral("fee"), number(price)},
                     {QStringLiteral("date_time"), dateTime},
                     {QStringLiteral("info"), QStringLiteral("موجودی اولیه")}});
    };
    // Each unit has its own movement with its own buy price, told apart by is_sub. An opening
    // stock of 5 main units and no sub-units gives a single row with input 5 and is_sub 0.
    row(OpeningMain, BuyPrice, "0");
    row(OpeningSub, BuyPriceSub, "1");
    return rows;
}
