/*
 * Fills the tables of an open account with a fixed set of shop documents whose figures can be
 * worked out by hand. People, products and other referenced rows go in first, because the ids
 * their inserts return are written into the documents. A document's own row then comes before its
 * lines and payments, which carry its id, and Buy_Sell::update runs over the buy_sell documents
 * last. Two separate builders write a sale of a chosen length and one with figures too long for a
 * double.
 */
#include "InvoiceFixture.h"

#include "StandInServer.h"

#include "core/G.h"
#include "db/DB.h"
#include "db/LogoUtils.h"
#include "records/Buy_Sell.h"
#include "records/ListStruct.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

// The lines below name only the fields they use; the rest stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Returns the id of the new row, which later rows store as their reference to it.
qint64 put(const char *table, KeyValues values) { return DB::insert(QString::fromLatin1(table), values, false); }

void setting(const char *key, const QString &value)
{
    put("setting", {{"setting_key", QString::fromLatin1(key)}, {"setting_value", value}});
}

// Decodes the sample picture and encodes it again as PNG in memory. The buffer must be open for
// writing before save, and the format is named because there is no file suffix to take it from. If
// the sample cannot be decoded, the result is an empty string.
QString pngBase64(const QColor &color, int w, int h)
{
    const QImage img = QImage::fromData(StandInServer::samplePicture(w, h, color));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// Writes the buy_sell row only; its lines follow through line(). The shop itself is party -1, as
// buyer or as seller. `extra` is a copy, so adding to it leaves the caller's list alone, and the
// default date is added only when the caller gave none, which keeps date_time from appearing
// twice.
qint64 invoice(qint64 buyer, qint64 seller, KeyValues extra = {})
{
    extra << KeyValue(QStringLiteral("buyer_id"), buyer) << KeyValue(QStringLiteral("seller_id"), seller);
    if (!std::any_of(extra.begin(), extra.end(),
                     [](const KeyValue &kv) { return kv.name == QLatin1String("date_time"); }))
        extra << KeyValue(QStringLiteral("date_time"), QStringLiteral("1405/09/24 - 10:30:00"));
    return DB::insert(QStringLiteral("buy_sell"), extra, false);
}

// One line; `price` is the net unit price, as the invoice editor stores it.
struct Line
{
    // The initialisers below are positional, so reordering these fields would silently move values
    // between columns of the same type. Figures are text to keep their decimals exactly as typed.
    // A line with all four ids 0 is a free one, known by its name alone.
    qint64 product = 0, sku = 0, service = 0, cost = 0;
    QString quantity, fee, off, offPercent, tax, name, unit, info;
    bool sub = false, removed = false;
};

// `owner` is the column that ties the line to its document: buy_sell_id or back_buy_sell_id.
// `purchase` really means that goods come in: a quantity of 3 is stored as input 3, output 0 when
// true, and as input 0, output 3 when false. Empty discounts and tax become "0"; the other texts
// are stored as given. `price` is not computed here, so the caller must pass a figure that fits
// the line.
void line(const char *owner, qint64 ownerId, bool purchase, int rowId, const Line &l, const QString &price)
{
    KeyValues v{{QString::fromLatin1(owner), ownerId},
                {"product_id", l.product},
                {"sku_id", l.sku},
                {"service_id", l.service},
                {"invoice_cost_id", l.cost},
                {"invoice_row_id", qint64(rowId)},
                {"input", purchase ? l.quantity : QStringLiteral("0")},
                {"output", purchase ? QStringLiteral("0") : l.quantity},
                {"fee", l.fee},
                {"price", price},
                {"off", l.off.isEmpty() ? QStringLiteral("0") : l.off},
                {"off_percent", l.offPercent.isEmpty() ? QStringLiteral("0") : l.offPercent},
                {"tax", l.tax.isEmpty() ? QStringLiteral("0") : l.tax},
                {"is_sub", qint64(l.sub ? 1 : 0)},
                {"name", l.name},
                {"unit", l.unit},
                {"invoice_info", l.info},
                {"remove", qint64(l.removed ? 1 : 0)},
                {"store_id", qint64(1)}};
    DB::insert(QStringLiteral("in_out"), v, false);
}

} // namespace

// The order of the steps matters: an id must be set in `f` before a row that uses it is written,
// as the sku needs productVariants and the card payment needs bank. An id still at 0 would be
// stored without complaint by this code.
InvoiceFixture InvoiceFixture::write()
{
    InvoiceFixture f;
    // The shop as seller.
    setting("seller_name", QStringLiteral("فروشگاه نمونه"));
    setting("seller_phone", QStringLiteral("021 1234 5678"));
    setting("seller_address", QStringLiteral("تهران، خیابان آزادی، پلاک دوازده"));
    setting("seller_postal_code", QStringLiteral("1234567890"));
    setting("seller_code_melli", QStringLiteral("0012345678"));
    setting("seller_shomare_eghtesadi", QStringLiteral("411111111111"));
    LogoUtils::setLogo(pngBase64(QColor(0x2e, 0x7d, 0x6b), 120, 120));
    LogoUtils::setStamp(pngBase64(QColor(0x1a, 0x4f, 0xc0), 160, 160));
    LogoUtils::setSign(pngBase64(QColor(0x33, 0x33, 0x33), 200, 100));

    f.customer = put("person", {{"name", QStringLiteral("علی رضایی")},
                                {"phone", QStringLiteral("0912 123 4567")},
                                {"address", QStringLiteral("اصفهان، میدان نقش جهان")},
                                {"postal_code", QStringLiteral("8134567890")},
                                {"code_shenase_meli", QStringLiteral("1270000000")},
                                {"code_eghtesadi", QStringLiteral("")}});
    f.supplier = put("person", {{"name", QStringLiteral("پخش البرز")}, {"phone", QStringLiteral("026 3333 4444")}});

    f.productMain = put("product", {{"name", QStringLiteral("دفتر صد برگ")},
                                    {"product_code", QStringLiteral("P-100")},
                                    {"unit", QStringLiteral("عدد")},
                                    {"unit_sub", QStringLiteral("بسته")},
                                    {"zarib", QStringLiteral("12")}});
    f.productCarton = put("product", {{"name", QStringLiteral("خودکار آبی")},
                                      {"product_code", QStringLiteral("P-200")},
                                      {"unit", QStringLiteral("عدد")},
                                      {"zarib", QStringLiteral("0")},
                                      {"details", QStringLiteral("{\"qty\":24}")}});
    f.productVariants = put("product", {{"name", QStringLiteral("کفش")},
                                        {"product_code", QStringLiteral("P-300")},
                                        {"unit", QStringLiteral("جفت")},
                                        {"is_advanced_product", qint64(1)}});
    f.variant = put("sku", {{"product_id", f.productVariants},
                            {"name", QStringLiteral("قرمز بزرگ")},
                            {"sku_code", QStringLiteral("SKU-R42")}});
    f.service = put("service", {{"name", QStringLiteral("نصب")}, {"unit", QStringLiteral("ساعت")}});
    f.invoiceCost = put("invoice_cost", {{"name", QStringLiteral("هزینه حمل")}, {"unit", QStringLiteral("")}});
    f.bank = put("fund_acc", {{"name", QStringLiteral("بانک ملت")}, {"type", qint64(2)}});

    // The sale: quantities 18; fee total 5,350; line discounts 340; tax 284.4; total 5,294.4;
    // document discount 94.4; paid 1,000 + 500 in cash and 800 + 700 in cheques (the 900 of
    // the cheque that did not pass does not count): 3,000; left 2,200.
    f.sale = invoice(f.customer, -1,
                     {{"have_tax", qint64(1)},
                      {"off", QStringLiteral("94.4")},
                      {"invoice_number", qint64(17)},
                      {"invoice_info", QStringLiteral("تحویل درب فروشگاه")}});
    // The second string of a pair is the stored price, worked out by hand: 1000 - 100 + 81 = 981
    // for the first line and 250 - 20 + 20.7 = 250.7 for the third. The last line is marked
    // removed and has large figures, so counting it by mistake would add 9 × 9999 = 89,991 to the
    // fee total.
    const QList<QPair<Line, QString>> saleLines = {
        // percent 10 beats the amount 50: discount 100 a unit, tax 9 % of 900
        {{f.productMain, 0, 0, 0, "3", "1000", "50", "10", "9", {}, {}, QStringLiteral("جلد سخت")}, "981"},
        {{f.productMain, 0, 0, 0, "5", "100", {}, {}, {}, {}, {}, {}, true}, "100"},
        // an amount discount of 20 a unit, tax 9 % of 230
        {{f.productCarton, 0, 0, 0, "2", "250", "20", {}, "9"}, "250.7"},
        {{f.productVariants, f.variant, 0, 0, "1", "400", {}, {}, {}, {}, QStringLiteral("جفت")}, "400"},
        {{0, 0, f.service, 0, "2", "300"}, "300"},
        {{0, 0, 0, f.invoiceCost, "1", "150"}, "150"},
        {{0, 0, 0, 0, "4", "50", {}, {}, {}, QStringLiteral("بسته‌بندی ویژه"), QStringLiteral("کارتن")},
         "50"},
        {{f.productMain, 0, 0, 0, "9", "9999", {}, {}, {}, {}, {}, {}, false, true}, "9999"},
    };
    int row = 0;
    for (const auto &[l, price] : saleLines)
        line("buy_sell_id", f.sale, false, ++row, l, price);
    // Cash goes to account 1, given as a literal, and the card payment below to the bank account
    // created above.
    put("pay_recive", {{"buy_sell_id", f.sale},
                       {"fund_acc_id", qint64(1)},
                       {"payer_id", f.customer},
                       {"receiver_id", qint64(-1)},
                       {"method", QStringLiteral("نقد")},
                       {"date_time", QStringLiteral("1405/09/24 - 10:35:00")},
                       {"amount", QStringLiteral("1000")}});
    put("pay_recive", {{"buy_sell_id", f.sale},
                       {"fund_acc_id", f.bank},
                       {"payer_id", f.customer},
                       {"receiver_id", qint64(-1)},
                       {"method", QStringLiteral("کارت")},
                       {"date_time", QStringLiteral("1405/09/24 - 10:36:00")},
                       {"amount", QStringLiteral("500")}});
    // A removed payment: its 7777 must stay out of the paid sum, which is 1,500 before the
    // cheques.
    put("pay_recive", {{"buy_sell_id", f.sale},
                       {"fund_acc_id", qint64(1)},
                       {"amount", QStringLiteral("7777")},
                       {"remove", qint64(1)}});
    // States 1 and 2 count as paid, 800 + 700 = 1,500; state 3 is the cheque that did not pass.
    const struct
    {
        int state;
        const char *amount, *number;
    } cheques[] = {{1, "800", "1001"}, {2, "700", "1002"}, {3, "900", "1003"}};
    for (const auto &c : cheques)
        put("cheque", {{"buy_sell_id", f.sale},
                       {"payer_id", f.customer},
                       {"receiver_id", qint64(-1)},
                       {"is_passed", qint64(c.state)},
                       {"amount", QString::fromLatin1(c.amount)},
                       {"cheque_number", QString::fromLatin1(c.number)},
                       {"bank_name", QStringLiteral("صادرات")},
                       {"due_date", QStringLiteral("1405/10/30")}});

    f.saleNoTax = invoice(f.customer, -1, {{"have_tax", qint64(0)}});
    // The line keeps its 9 % rate but its price stays 1000; with the tax applied it would be 1090.
    line("buy_sell_id", f.saleNoTax, false, 1, {f.productMain, 0, 0, 0, "1", "1000", {}, {}, "9"}, "1000");

    // Total with tax 2,200; 10 % of it off (the stored 999 is ignored): 1,980 to pay.
    f.saleDocPercent =
        invoice(f.customer, -1,
                {{"have_tax", qint64(1)}, {"off", QStringLiteral("999")}, {"off_percent", QStringLiteral("10")}});
    // The price includes the tax: 1000 + 10 % = 1100, and 2 × 1100 gives the 2,200 from which the
    // document's 10 %, 220, is taken.
    line("buy_sell_id", f.saleDocPercent, false, 1, {f.productMain, 0, 0, 0, "2", "1000", {}, {}, "10"}, "1100");

    f.saleRounding = invoice(f.customer, -1, {{"have_tax", qint64(0)}});
    // 1.15 less 10 % is 1.15 - 0.115 = 1.035. Neither 1.15 nor 1.035 has an exact binary form, so
    // doubles may land on either side of the half when rounding to two decimals.
    line("buy_sell_id", f.saleRounding, false, 1, {0, 0, 0, 0, "1", "1.15", {}, "10", {}, QStringLiteral("نمونه")},
         "1.035");

    f.saleDeletedProduct = invoice(f.customer, -1);
    // The product id is a literal, not one returned by put, so the name stored on the line is what
    // identifies the goods.
    line("buy_sell_id", f.saleDeletedProduct, false, 1,
         {987654, 0, 0, 0, "1", "500", {}, {}, {}, QStringLiteral("کالای حذف شده")}, "500");

    f.saleByStaff = invoice(f.customer, -1, {{"insert_by_user", QString::fromLatin1(staffUser)}});
    line("buy_sell_id", f.saleByStaff, false, 1, {f.productMain, 0, 0, 0, "1", "1000"}, "1000");

    f.purchase = invoice(-1, f.supplier, {{"invoice_number", qint64(5)}});
    line("buy_sell_id", f.purchase, true, 1, {f.productMain, 0, 0, 0, "10", "800"}, "800");

    // Returns have a table of their own, so invoice(), which writes to buy_sell, cannot be used
    // and the date is given here.
    f.returnFromCustomer = put("back_buy_sell", {{"buyer_id", f.customer},
                                                 {"seller_id", qint64(-1)},
                                                 {"date_time", QStringLiteral("1405/09/25 - 09:00:00")},
                                                 {"invoice_info", QStringLiteral("معیوب")}});
    // Goods come back into the shop, hence true although the other party is a customer.
    line("back_buy_sell_id", f.returnFromCustomer, true, 1,
         {f.productMain, 0, 0, 0, "2", "1000", {}, {}, {}, {}, {}, {}, true}, "1000");
    line("back_buy_sell_id", f.returnFromCustomer, true, 2, {f.productVariants, f.variant, 0, 0, "1", "400"}, "400");
    f.returnToSupplier = put(
        "back_buy_sell",
        {{"buyer_id", qint64(-1)}, {"seller_id", f.supplier}, {"date_time", QStringLiteral("1405/09/26 - 09:00:00")}});
    // Goods leave the shop here, so the quantity 3 goes to output.
    line("back_buy_sell_id", f.returnToSupplier, false, 1, {f.productMain, 0, 0, 0, "3", "800"}, "800");

    // The walk-in buyer's pre-invoice: 2 × 1,000 and 4 × 50 printed; the removed line's
    // discount still turns the discount columns on. 100 off the whole: 2,100 to pay.
    ListStruct a, b, removed;
    a.product_id = f.productMain;
    a.count = 2;
    a.fee = 1000;
    b.name = QStringLiteral("بسته‌بندی ویژه");
    b.unit = QStringLiteral("کارتن");
    b.count = 4;
    b.fee = 50;
    // Placed between the two live lines in the encoded list. If it were counted, it would add 250
    // - 25 = 225 to the total.
    removed.product_id = f.productCarton;
    removed.count = 1;
    removed.fee = 250;
    removed.off = 25;
    removed.is_remove = true;
    // Here the lines are encoded into the row's content instead of going to in_out, and with
    // person_id 0 the buyer's name, phone and address are held in the row itself.
    f.walkInPreInvoice = put(
        "pre_invoice", {{"person_id", qint64(0)},
                        {"name", QStringLiteral("مشتری گذری")},
                        {"phone", QStringLiteral("0935 000 1111")},
                        {"address", QStringLiteral("کرج")},
                        {"have_tax", QStringLiteral("0")},
                        {"content", ListStruct::encode(QList<ListStruct>{a, removed, b})},
                        {"details", QStringLiteral("{\"off\":100,\"off_percent\":0,\"invoice_info\":\"پیش از خرید\"}")},
                        {"date_time", QStringLiteral("1405/09/27 - 18:00:00")}});

    // Runs after the lines, payments and cheques are in place. The returns and the pre-invoice are
    // left out because their ids belong to other tables.
    for (qint64 id :
         {f.sale, f.saleNoTax, f.saleDocPercent, f.saleRounding, f.saleDeletedProduct, f.saleByStaff, f.purchase})
        Buy_Sell::update(id);
    return f;
}

// Creates its own buyer, so it does not depend on write(). With `lines` at 0 the sale is still
// written, just without lines.
qint64 InvoiceFixture::writeLargeSale(int lines, bool pictures)
{
    const qint64 buyer =
        put("person", {{"name", QStringLiteral("مشتری عمده")}, {"phone", QStringLiteral("09120000001")}});
    const qint64 sale = invoice(buyer, -1, {{"have_tax", qint64(1)}, {"invoice_number", qint64(200)}});
    QDir().mkpath(G::imgDir());
    // One transaction around the loop spares a commit for every product and line.
    DB::begin();
    for (int i = 1; i <= lines; ++i) {
        const qint64 product = put("product", {{"name", QStringLiteral("کالای شماره %1").arg(i)},
                                               {"product_code", QStringLiteral("C-%1").arg(i, 4, 10, QLatin1Char('0'))},
                                               {"unit", QStringLiteral("عدد")},
                                               {"zarib", QString::number(i % 5 == 0 ? 10 : 0)}});
        if (pictures && i % 10 == 1) {
            QFile file(G::imgDir() + QStringLiteral("product_%1.jpg").arg(product));
            if (file.open(QIODevice::WriteOnly))
                file.write(StandInServer::samplePicture(96, 96, QColor::fromHsv((i * 37) % 360, 160, 200)));
        }
        const QString fee = QString::number(1000 + i * 25);
        line("buy_sell_id", sale, false, i,
             {product, 0, 0, 0, QString::number(1 + i % 7), fee, {}, i % 3 == 0 ? QStringLiteral("5") : QString(), "9"},
             fee);
    }
    DB::commit();
    Buy_Sell::update(sale);
    return sale;
}

// The buyer must already exist, as only its id is stored here. Tax is off, so the total is the
// plain sum of the two lines.
qint64 InvoiceFixture::writeLongSale(qint64 buyer)
{
    const qint64 sale = invoice(buyer, -1, {{"have_tax", qint64(0)}, {"invoice_number", qint64(300)}});
    const QString longFee = QStringLiteral("99999999999999999999999.0"); // as the invoice editor stores it
    line("buy_sell_id", sale, false, 1,
         {0, 0, 0, 0, "1", longFee, {}, {}, {}, QStringLiteral("سکه طلا"), QStringLiteral("عدد")}, longFee);
    // Near 10^23 neighbouring doubles lie 2^24 = 16,777,216 apart, so this line's 2,000 would
    // vanish from a sum kept in doubles.
    line("buy_sell_id", sale, false, 2,
         {0, 0, 0, 0, "2", "1000", {}, {}, {}, QStringLiteral("جعبه"), QStringLiteral("عدد")}, "1000");
    // The methods are Persian text and need fromUtf8 below; the amounts are plain digits, for
    // which fromLatin1 is enough.
    const struct
    {
        const char *method, *amount;
    } payments[] = {{"نقد", "1000"}, {"کارت", "49999999999999999999999.0"}};
    for (const auto &p : payments)
        put("pay_recive", {{"buy_sell_id", sale},
                           {"fund_acc_id", qint64(1)},
                           {"payer_id", buyer},
                           {"receiver_id", qint64(-1)},
                           {"method", QString::fromUtf8(p.method)},
                           {"date_time", QStringLiteral("1405/09/24 - 10:35:00")},
                           {"amount", QString::fromLatin1(p.amount)}});
    Buy_Sell::update(sale);
    return sale;
}
