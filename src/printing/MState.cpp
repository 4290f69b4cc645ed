/*
 * Gathers what a printed invoice shows into plain fields and rows: parties, lines, totals, balance
 * and pictures. initState() reads preferences and switches, starts refreshing both persons'
 * balances and calls load(), which settles the parties and then runs the loader for the document's
 * kind. Since a step may wait for a worker or a server reply, the next step travels along as a
 * callback. Amounts are summed as Decimal and become text in amount(), which needs the digit
 * settings read earlier. Each loader emits rebuild once its fields are set.
 */
#include "printing/MState.h"

#include "core/Connectivity.h"
#include "core/CustomHttpClient.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/JsonText.h"
#include "core/LongAmounts.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/RequestParams.h"
#include "core/ServerAddress.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/LogoUtils.h"
#include "db/Settings.h"
#include "person/Person.h"
#include "printing/InvoicePrefKeys.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/FundAcc.h"
#include "records/InvoiceCost.h"
#include "records/ListStruct.h"
#include "records/PreInvoice.h"
#include "records/Service.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The unit printed on invoice lines whose product has no unit text, and the fallback passed for
// services and costs there.
const QString kEach = QStringLiteral("عدد");

// A double that has no Decimal form counts as zero, so one bad figure does not stop the page from
// loading.
Decimal printDecimal(double v) { return Decimal::fromDouble(v).value_or(Decimal()); }

// The person's balance (Person::getDebitTotal) with every digit of a long cached sum or cheque
// amount: while none is long, the very double Person::getDebitOnly gives.
Decimal personBalance(qint64 personId)
{
    // One total answers both cases, so the check for long amounts and the value come from the same
    // reading.
    const AmountTotal t = Person::getDebitTotal(personId);
    return t.hasLong() ? t.exact() : printDecimal(t.value());
}

// A picture of a synchronised setting row, handed out only when the safe decoder reads it.
std::optional<QByteArray> printablePicture(std::optional<QByteArray> (*read)())
{
    // A reader that throws, a missing picture and bytes that fail the decoder all end as "no
    // picture", so the invoice still loads without it.
    std::optional<QByteArray> bytes;
    try {
        bytes = read();
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!bytes || !ImageDecode::isPicture(*bytes, ImageDecode::Source::Network))
        return std::nullopt;
    return bytes;
}

// Runs `then` once the worker has ended, whatever it answered, unless `context` has gone.
void afterWorker(QFuture<bool> future, QObject *context, std::function<void()> then)
{
    // The watcher is a child of the context and the context also guards the connection, so when
    // the context is destroyed both go and the callback does not run.
    auto *watcher = new QFutureWatcher<bool>(context);
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, context, [watcher, then] {
        // Deleted later, because the watcher is still emitting the signal that runs this code.
        watcher->deleteLater();
        then();
    });
    // Set after the connection is made, so that a future that has already ended is still noticed.
    watcher->setFuture(future);
}

// Removes white space inside the text as well as at its ends: "0912 345 6789" becomes
// "09123456789".
QString withoutBlanks(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

} // namespace

MState::MState(QObject *parent) : QObject(parent) { }

MState::~MState() = default;

// Uses decimalCount and isFaNum as they are at the call, so both must be set before a loader runs;
// texts already made do not follow a later change.
QString MState::amount(const Decimal &value) const
{
    return Formater::format(value, Formater::Style{decimalCount, isFaNum});
}

// The ids are tested in a fixed order, so if several are set the invoice wins over the return and
// the return over the pre-invoice. With no positive id nothing is loaded.
MState::Kind MState::kind() const
{
    if (buySellId >= 1)
        return Kind::Invoice;
    if (backBuySellId > 0)
        return Kind::Return;
    if (preInvoiceId > 0)
        return Kind::PreInvoice;
    return Kind::None;
}

// The column headings travel as an ordinary row marked isFirstRow. Each loader puts it at the
// front, so the document's lines start at index 1 of rows.
RowStruct MState::getFirstRow()
{
    RowStruct r;
    r.isFirstRow = true;
    r.name = QStringLiteral("نام کالا یا خدمات");
    r.unit = QStringLiteral("واحد");
    r.count = QStringLiteral("تعداد");
    r.countInCarton = QStringLiteral("تعداد در کارتن");
    r.fee = QStringLiteral("فی");
    r.sum = QStringLiteral("جمع");
    r.off = QStringLiteral("تخفیف");
    r.sumAfterOff = QStringLiteral("جمع با کسر تخفیف");
    r.tax = QStringLiteral("مالیات");
    r.rowSum = QStringLiteral("جمع ردیف") + G::currencyParantez();
    r.code = QStringLiteral("کد");
    r.invoiceInfo = QStringLiteral("شرح");
    return r;
}

// Cuts the text at its first '-' when the hour is switched off: "1403/02/10-14:30" becomes
// "1403/02/10". A date without '-' stays whole. It must run after invoiceDate is assigned.
void MState::checkTime()
{
    if (!invoiceShowHour && invoiceDate.contains(u'-'))
        invoiceDate = invoiceDate.left(invoiceDate.indexOf(u'-'));
}

// Delivery notes and returns have no carton column; cartonText() asks here too, so their cells
// stay empty.
bool MState::shouldShowQuantityPerCartonColumn() const
{
    return showQuantityPerCarton && !havale && (buySellId > 0 || preInvoiceId > 0);
}

// Only the hour is on by default; the other switches are off until stored. The loaders and load()
// may change some of these fields afterwards, so this must run before them, not after.
void MState::readSwitches()
{
    isFaNum = Settings::getBoolean(QStringLiteral("isFaNum"), false);
    invoiceShowHour = Settings::getBoolean(QStringLiteral("invoice_show_hour"), true);
    showPreviosDebt = Settings::getBoolean(QStringLiteral("show_previos_debt"), false);
    showInvoicePaymentDetails = Settings::getBoolean(QStringLiteral("show_invoice_payment_details"), false);
    showQuantityPerCarton = Settings::getBoolean(QStringLiteral("show_quantity_per_carton"), false);
    showProductInfo = Settings::getBoolean(QStringLiteral("show_product_info"), false);
    showProductCode = Settings::getBoolean(QStringLiteral("show_product_code"), false);
    showProductImage = Settings::getBoolean(QStringLiteral("show_product_image"), false);
    showLastPriceAsWord = Settings::getBoolean(QStringLiteral("show_last_price_as_word"), false);
    showInvoiceInfo = Settings::getBoolean(QStringLiteral("show_invoice_info"), false);
    showMarketerName = Settings::getBoolean(QStringLiteral("show_marketer_name"), false);
    hideOff = Settings::getBoolean(QStringLiteral("hide_off"), false);
    hideMelliNotRasmi = Settings::getBoolean(QStringLiteral("hide_melli_not_rasmi"), false);
}

// The order matters. The switches must be known before load(), which decides by them, and
// updatePersonDebit() must have marked its refresh as running before load() asks to wait for it.
// Otherwise the previous balance could be read before the refresh has stored it.
void MState::initState(std::function<void()> loaded)
{
    // Read first, as amount() formats with it.
    decimalCount = G::minDecimal();
    PrefStore &prefs = MyPreferences::getPrefrences();
    // Preferences that are not stored fall back to A4, orientation 1, theme 0 and a margin of 8.
    paper.paperType = prefs.getString(InvoicePrefKeys::selectedPaperSize()).value_or(QStringLiteral("A4"));
    paper.paperOriation = prefs.getInt(InvoicePrefKeys::selectedPaperOriation()).value_or(1);
    selectedTheme = prefs.getInt(InvoicePrefKeys::selectedTheme()).value_or(0);
    margin = prefs.getDouble(InvoicePrefKeys::margin()).value_or(8);
    loadColors();
    _loadLogoStampSignSizes();
    readSwitches();
    loadLogoStamp();
    updatePersonDebit();
    load(std::move(loaded));
}

// The three pictures are read separately, so one that cannot be read leaves the other two in
// place.
void MState::loadLogoStamp()
{
    logo = printablePicture(&LogoUtils::getLogo);
    stamp = printablePicture(&LogoUtils::getStamp);
    sign = printablePicture(&LogoUtils::getSign);
}

// Refreshes the buyer, then the seller, in workers, one after the other. Callbacks gathered by
// afterPersonRefresh() run when both have ended, and `done` runs last.
void MState::updatePersonDebit(std::function<void()> done)
{
    // Returns and pre-invoices have no buySellId, so there is nothing to refresh and `done` runs
    // before this method returns.
    if (buySellId == 0) {
        if (done)
            done();
        return;
    }
    buyerId = Buy_Sell::get_buyer_id(buySellId);
    sellerId = Buy_Sell::get_seller_id(buySellId);
    // Raised before the first worker starts and lowered after the second ends. The callbacks run
    // on this object's thread, so the flag and the waiting list need no lock.
    m_refreshRunning = true;
    // Copied now, because sellerId is a field that may be assigned again while the first worker
    // runs.
    const qint64 seller = sellerId;
    afterWorker(Person::update_by_thread(buyerId, false), this, [this, seller, done] {
        afterWorker(Person::update_by_thread(seller, false), this, [this, done] {
            m_refreshRunning = false;
            // The list is emptied before its callbacks run, so a callback that starts another
            // refresh and waits again adds to a new list, not to the one being walked.
            const auto waiting = std::exchange(m_afterRefresh, {});
            for (const auto &f : waiting)
                f();
            if (done)
                done();
        });
    });
}

// Runs `then` at once when no refresh is under way, otherwise after both persons are stored. A
// caller must therefore be ready for either an immediate or a later call.
void MState::afterPersonRefresh(std::function<void()> then)
{
    if (m_refreshRunning)
        m_afterRefresh << std::move(then);
    else
        then();
}

void MState::load(std::function<void()> done)
{
    // The page font first (read once per state); its outcome waits for getLargeInvoice. Fonts
    // need a graphical application: a program without one has no page to build.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        _ensureInvoiceFontLoaded();
    // The lines are loaded inside the callback because the parties may have to wait for a server
    // reply, and loadInvoice() needs buyerId and sellerId to choose the balance and the footer.
    getSellerBuyerInformations([this, done] {
        switch (kind()) {
        case Kind::Invoice:
            // The previous balance counts this invoice once the persons' refresh has stored it.
            if (showPreviosDebt) {
                afterPersonRefresh([this, done] {
                    loadInvoice();
                    if (done)
                        done();
                });
                // The waiting branch calls `done` itself; without this return it would run a
                // second time below, and too early.
                return;
            }
            loadInvoice();
            break;
        case Kind::Return:
            // A previous balance is worked out for invoices alone, so the switch is turned off
            // here and for pre-invoices.
            showPreviosDebt = false;
            loadBackBuySellInvoice();
            break;
        case Kind::PreInvoice:
            showPreviosDebt = false;
            loadPreInvoice();
            break;
        // With no document `done` still runs, so a caller waiting for the end is not left hanging.
        case Kind::None:
            break;
        }
        if (done)
            done();
    });
}

// --- Parties ---

void MState::getSellerBuyerInformations(std::function<void()> done)
{
    // Finds the two party ids, then fills both sets of fields. The id -1 stands for the shop,
    // whose details come from the settings; another id is looked up as a person.
    QString enteredBy;
    PreInvoice_i pre;
    switch (kind()) {
    case Kind::Invoice:
        buyerId = Buy_Sell::get_buyer_id(buySellId);
        sellerId = Buy_Sell::get_seller_id(buySellId);
        enteredBy = Tables::getStringValue(Buy_Sell::TABLE, QStringLiteral("insert_by_user"), buySellId);
        break;
    case Kind::Return:
        buyerId = Tables::getIntValue(BackBuySell::TABLE, BackBuySell::BUYER_ID, backBuySellId);
        sellerId = Tables::getIntValue(BackBuySell::TABLE, BackBuySell::SELLER_ID, backBuySellId);
        enteredBy = Tables::getStringValue(BackBuySell::TABLE, QStringLiteral("insert_by_user"), backBuySellId);
        break;
    case Kind::PreInvoice:
        buyerId = PreInvoice::getPersonId(preInvoiceId);
        // A pre-invoice is issued by the shop, so its seller is fixed.
        sellerId = -1;
        enteredBy = Tables::getStringValue(PreInvoice::TABLE, QStringLiteral("insert_by_user"), preInvoiceId);
        pre = PreInvoice::getInstance(preInvoiceId);
        break;
    case Kind::None:
        break;
    }

    // Both helpers write into whichever set of fields they are given, so the shop and the person
    // can change sides between a sale and a purchase.
    const auto shopInto = [](QString &name, QString &phone, QString &address, QString &postal, QString &melli,
                             QString &eghtesadi) {
        name = Settings::getString(QStringLiteral("seller_name"));
        phone = Settings::getString(QStringLiteral("seller_phone"));
        address = Settings::getString(QStringLiteral("seller_address"));
        postal = Settings::getString(QStringLiteral("seller_postal_code"));
        melli = Settings::getString(QStringLiteral("seller_code_melli"));
        eghtesadi = Settings::getString(QStringLiteral("seller_shomare_eghtesadi"));
    };
    const auto personInto = [](qint64 id, QString &name, QString &phone, QString &address, QString &postal,
                               QString &melli, QString &eghtesadi) {
        const Person_i p = Person::getInstance(id);
        name = p.name;
        phone = p.phone;
        address = p.address;
        postal = p.postal_code;
        melli = p.code_shenase_meli;
        eghtesadi = p.code_eghtesadi;
    };

    // The shop is the buyer here, so the other party is the seller. This path ends early: the name
    // of the employee can replace the shop's name only where the shop sells.
    if (buyerId == -1) {
        shopInto(buyerName, buyerPhone, buyerAddress, buyerPostalCode, buyerCodeMelli, buyerShomareEghtesadi);
        personInto(sellerId, sellerName, sellerPhone, sellerAddress, sellerPostalCode, sellerCodeMelli,
                   sellerShomareEghtesadi);
        finishParties(std::move(done));
        return;
    }
    personInto(buyerId, buyerName, buyerPhone, buyerAddress, buyerPostalCode, buyerCodeMelli, buyerShomareEghtesadi);
    // A pre-invoice without a stored person carries the buyer's name, phone and address itself.
    // They replace what the lookup of id 0 gave, so this must come after personInto().
    if (kind() == Kind::PreInvoice && buyerId == 0) {
        buyerName = pre.name;
        buyerPhone = pre.phone;
        buyerAddress = pre.address;
    }
    shopInto(sellerName, sellerPhone, sellerAddress, sellerPostalCode, sellerCodeMelli, sellerShomareEghtesadi);

    // The server is asked only when the switch is on, the shop is the seller, and a user other
    // than the signed-in one entered the document. It must follow shopInto(), which would
    // overwrite the answer.
    if (showMarketerName && sellerId == -1 && !enteredBy.isEmpty() && enteredBy != Login::getLoginUserName()) {
        askEmployeeName(enteredBy, [this, done] { finishParties(done); });
        return;
    }
    finishParties(std::move(done));
}

// Puts the employee's name and phone in place of the shop's when the server gives them. Offline,
// on failure and on success alike `finish` is called, so the load goes on in each case.
void MState::askEmployeeName(const QString &enteredBy, std::function<void()> finish)
{
    Common::isConnectingToInternet(this, [this, enteredBy, finish](bool online) {
        if (!online) {
            finish();
            return;
        }
        // The message is closed in finishParties(), which `finish` leads to.
        if (showWait)
            showWait(QStringLiteral("درحال دریافت اطلاعات"));
        RequestFields fields = Common::params();
        fields.insert(QStringLiteral("action"), QStringLiteral("getMarketerName"));
        fields.insert(QStringLiteral("username"), Login::getLoginUserName());
        fields.insert(QStringLiteral("password"), Login::getLoginPassword());
        fields.insert(QStringLiteral("marketerUserName"), enteredBy);
        RequestOptions options;
        // After five seconds the request counts as failed and the invoice goes on with the shop's
        // own details.
        options.timeoutMs = 5000;
        const QUrl url =
            ServerAddress::httpsUrl(Login::getServer().trimmed(), QStringLiteral("/app/zolvani/actions.php"));
        CustomHttpClient::postForm(
            url, fields, this,
            [this, finish](const HttpReply &reply) {
                // Anything but a 200 with a JSON object (a time-out, a refused or broken connection, a
                // page of another kind) keeps the shop's own name and phone.
                if (reply.isOk()) {
                    const QJsonDocument doc = JsonText::readDocument(reply.body);
                    const QJsonValue name =
                        doc.isObject() ? doc.object().value(QLatin1String("marketer_name")) : QJsonValue();
                    // The name decides whether the reply is used: if it is absent or null, the
                    // phone is not looked at either.
                    if (!name.isUndefined() && !name.isNull()) {
                        // A value that is not a JSON string, such as a number, is turned into its
                        // text.
                        const QString nameText = name.isString() ? name.toString() : name.toVariant().toString();
                        if (!nameText.isEmpty())
                            sellerName = nameText;
                        // An absent or null phone clears the shop's number, while an empty text
                        // keeps it.
                        const QJsonValue phone = doc.object().value(QLatin1String("marketer_phone"));
                        if (phone.isUndefined() || phone.isNull())
                            sellerPhone.clear();
                        else {
                            const QString phoneText =
                                phone.isString() ? phone.toString() : phone.toVariant().toString();
                            if (!phoneText.isEmpty())
                                sellerPhone = phoneText;
                        }
                    }
                }
                finish();
            },
            options);
    });
}

// The common end of the paths through getSellerBuyerInformations(). It announces the parties
// before `done` starts loading the lines, so a view can show them while the rows are still to
// come.
void MState::finishParties(std::function<void()> done)
{
    if (dismissWait)
        dismissWait();
    buyerPhone = withoutBlanks(buyerPhone);
    sellerPhone = withoutBlanks(sellerPhone);
    emit rebuild();
    if (done)
        done();
}

// --- Lines ---

QString MState::cartonText(qint64 productId, qint64 skuId, bool isSub) const
{
    // Lines sold in the sub-unit get no carton figure.
    if (!shouldShowQuantityPerCartonColumn() || isSub)
        return {};
    // A variant line may lack its product id; the carton size is kept on the product, so the owner
    // is looked up first.
    if (productId <= 0 && skuId > 0)
        productId = SKU::getProuctId(skuId);
    if (productId <= 0)
        return {};
    const Product_i p = Product::getInstance(productId);
    // ZARIB is preferred and CARTON_QTY is used when it is zero. With 0 and 12 the cell shows 12;
    // with 6 and 12 it shows 6.
    double perCarton = p.ZARIB;
    if (perCarton == 0)
        perCarton = p.CARTON_QTY;
    // Written as a negated test so that a value that is not a number leaves the cell empty along
    // with zero and negative ones.
    if (!(perCarton > 0))
        return {};
    return amount(printDecimal(perCarton));
}

namespace {

// What one sale, purchase or pre-invoice line prints, from its unit figures.
struct PricedLine
{
    // The quantity, then the gross amount, discount, tax, net amount and amount after discount,
    // each for the whole line and not for one unit.
    Decimal q, feeTimesQ, offTimesQ, taxTimesQ, netTimesQ, afterOffTimesQ;
};

// Takes the unit fee f, quantity q, unit discount d0, discount percent p and tax percent t. Tax is
// charged on the fee after discount. For f 1000, q 3, p 10 and t 9 the unit discount is 100, the
// tax 81 and the net 981, so the line gives 3000 gross, 300 off, 243 tax, 2943 net and 2700 after
// discount.
PricedLine priceLine(const Decimal &f, const Decimal &q, const Decimal &d0, const Decimal &p, const Decimal &t,
                     bool haveTax)
{
    const Decimal zero;
    const Decimal hundred = Decimal::fromInt(100);
    // A positive percentage replaces the fixed discount; the two are not added.
    const Decimal d = p > zero ? p / hundred * f : d0;
    // Without the document's tax flag the line's stored tax rate is ignored.
    const Decimal a = (haveTax && t > zero) ? (f - d) * t / hundred : zero;
    const Decimal n = f - d + a;
    return PricedLine{q, f * q, d * q, a * q, n * q, (f - d) * q};
}

} // namespace

// Loads a sale, a purchase or a delivery note in one pass: texts, lines and total row, then
// document discount, payments and balance. The later steps depend on the net total summed over the
// lines.
void MState::loadInvoice()
{
    QList<RowStruct> out{getFirstRow()};
    isBuy = Buy_Sell::isBuy(buySellId);
    // Cleared because the lines are added onto these fields; a second load would otherwise double
    // them.
    feeSum = offSum = taxSum = Decimal();

    // The delivery note is tested first, so it has its own texts whether the document is a sale or
    // a purchase.
    if (havale) {
        invoiceTitle = MyPreferences::getString(InvoicePrefKeys::havaleTitle(), QStringLiteral("حواله انبار"));
        invoiceFooter = MyPreferences::getString(InvoicePrefKeys::havaleInfo());
        invoiceWatermark = MyPreferences::getString(InvoicePrefKeys::havaleWatermark());
    } else if (isBuy) {
        invoiceTitle = Settings::getString(QStringLiteral("buy_invoice_title"), QStringLiteral("فاکتور خرید"));
        invoiceFooter.clear();
        invoiceWatermark = Settings::getString(QStringLiteral("buy_invoice_number"));
    } else {
        invoiceTitle = Settings::getString(QStringLiteral("invoice_title"), QStringLiteral("فاکتور فروش"));
        invoiceFooter = Settings::getString(QStringLiteral("invoice_info"));
        invoiceWatermark = Settings::getString(QStringLiteral("invoice_watermark"));
    }
    // load() does not run readSwitches(), so these two are read again here and a change made since
    // then counts at the next load.
    showProductInfo = Settings::getBoolean(QStringLiteral("show_product_info"), false);
    showProductCode = Settings::getBoolean(QStringLiteral("show_product_code"), false);
    havaleShowBuyerInfo =
        havale
        && MyPreferences::getString(InvoicePrefKeys::havaleShowBuyerInfo(), QStringLiteral("0")) == QLatin1String("1");

    // Must be known before the lines are priced, since priceLine() drops the tax without it.
    haveTax = Buy_Sell::haveTax(buySellId);

    // The columns are read below by position from 0, so a column added in the middle shifts the
    // numbers used there. Removed lines are left out and the rest keep their order on the invoice.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT product_id, sku_id, service_id, invoice_cost_id, fee, off, off_percent, tax, invoice_info, "
        "is_sub, input, output, unit, name FROM in_out WHERE remove = 0 AND buy_sell_id = ? ORDER BY invoice_row_id"));
    st.bind(1, buySellId);
    hasLineOff = false;
    Decimal qSum, total;
    const Decimal zero;
    // A product's name, code and units, read once for all its lines in one statement (a long
    // invoice read them row by row, three statements a line).
    struct ProductTexts
    {
        QString name, code, unit, subUnit;
    };
    QHash<qint64, ProductTexts> products;
    SqlStatement productRow = DB::db().prepare(QStringLiteral("SELECT name, product_code, unit, unit_sub FROM product "
                                                              "WHERE product_id = ? LIMIT 1"));
    // Returns a reference into the hash, which a later insert may invalidate, so the caller must
    // finish with it before asking for another product.
    const auto productTexts = [&](qint64 id) -> const ProductTexts & {
        auto found = products.constFind(id);
        if (found != products.cend())
            return *found;
        ProductTexts t;
        // The one prepared statement is bound again for each product not met before. An id without
        // a product row still gets an entry, with empty name and code and the fallback units, so
        // it is not looked up twice.
        productRow.bind(1, id);
        if (productRow.step()) {
            // Text columns: a number written into one is kept as its text.
            t.name = productRow.text(0);
            t.code = productRow.text(1);
            t.unit = productRow.text(2);
            t.subUnit = productRow.text(3);
        }
        // Off its row at once: a statement left on a row keeps the reading open, and the
        // payment written after the load would wait for it.
        productRow.reset();
        if (t.unit.isEmpty())
            t.unit = kEach;
        if (t.subUnit.isEmpty())
            t.subUnit = kEach;
        return *products.insert(id, std::move(t));
    };
    while (st.step()) {
        const qint64 productId = Test::tInt(st.text(0)), skuId = Test::tInt(st.text(1));
        const qint64 serviceId = Test::tInt(st.text(2)), costId = Test::tInt(st.text(3));
        const Decimal f = Test::tDecimal(st.text(4)), d0 = Test::tDecimal(st.text(5));
        const Decimal p = Test::tDecimal(st.text(6)), t = Test::tDecimal(st.text(7));
        const bool isSub = Test::tInt(st.text(9)) == 1;
        // A purchase brings goods in and a sale takes them out, so the quantity is in `input`
        // (column 10) or `output` (column 11).
        const Decimal q = Test::tDecimal(st.text(isBuy ? 10 : 11));
        const QString storedUnit = st.text(12), storedName = st.text(13);
        if (d0 > zero || p > zero)
            hasLineOff = true;

        RowStruct r;
        // The variant is tested before the product because its line can carry both ids, and would
        // otherwise lose the variant's name and code.
        if (skuId >= 1) {
            const qint64 owner = productId > 0 ? productId : SKU::getProuctId(skuId);
            r.name = Product::getName(owner) + u' ' + SKU::getName(skuId);
            r.code = SKU::getInstance(skuId).SKU_CODE;
            // A variant keeps the unit stored with the line, while a plain product takes its unit
            // from the product row.
            r.unit = storedUnit;
        } else if (productId >= 1) {
            const ProductTexts &texts = productTexts(productId);
            r.name = texts.name;
            r.code = texts.code;
            r.unit = isSub ? texts.subUnit : texts.unit;
        } else if (serviceId >= 1) {
            r.name = Service::getName(serviceId);
            r.unit = Service::getUnit(serviceId, kEach);
        } else if (costId >= 1) {
            r.name = InvoiceCost::getName(costId);
            r.unit = InvoiceCost::getUnit(costId, kEach);
        } else {
            // A line with no id of any kind prints the name and unit that were stored with it.
            r.name = storedName;
            r.unit = storedUnit;
        }
        // Trimmed because a variant whose two names are both empty still yields the single space
        // between them. The name stored with the line then stands in for a record that no longer
        // gives one.
        if (r.name.trimmed().isEmpty())
            r.name = storedName;

        const PricedLine line = priceLine(f, q, d0, p, t, haveTax);
        // The sums take the Decimal figures and not the formatted cells, so the formatting of a
        // cell does not enter the totals.
        qSum += q;
        feeSum += line.feeTimesQ;
        offSum += line.offTimesQ;
        taxSum += line.taxTimesQ;
        total += line.netTimesQ;

        r.productId = productId;
        r.skuId = skuId;
        r.serviceId = serviceId;
        r.invoiceCostId = costId;
        r.isSub = isSub;
        r.count = amount(q);
        r.fee = amount(f);
        r.sum = amount(line.feeTimesQ);
        r.off = amount(line.offTimesQ);
        // The percentage is shown only where it set the discount; a fixed discount leaves this
        // cell empty.
        r.offPercent = p > zero ? amount(p) + QStringLiteral(" % ") : QString();
        r.sumAfterOff = amount(line.afterOffTimesQ);
        r.tax = amount(line.taxTimesQ);
        r.rowSum = amount(line.netTimesQ);
        r.invoiceInfo = st.text(8);
        r.countInCarton = cartonText(productId, skuId, isSub);
        out << r;
    }

    // The totals form the last row. Fee and unit are left unset, since a sum of unit prices would
    // mean nothing.
    RowStruct totalRow;
    totalRow.name = QStringLiteral("مجموع");
    totalRow.count = amount(qSum);
    totalRow.sum = amount(feeSum);
    totalRow.off = amount(offSum);
    totalRow.sumAfterOff = amount(feeSum - offSum);
    totalRow.tax = amount(taxSum);
    totalRow.rowSum = amount(total);
    out << totalRow;
    rows = out;

    const Buy_Sell_i doc = Buy_Sell::getInstance(buySellId);
    invoiceDate = doc.date_time;
    checkTime();
    invoiceNumber = doc.invoice_number;
    invoiceInfo = doc.invoice_info;
    // The stored text is preferred because the double may not hold all digits of a long amount.
    Decimal documentOff = doc.offText.isEmpty() ? printDecimal(doc.off) : Test::tDecimal(doc.offText);
    // A percentage replaces the fixed amount and is taken from the net total, tax included: 10
    // percent of 2943 is 294.3.
    if (doc.off_percent > 0)
        documentOff = printDecimal(doc.off_percent) * total / Decimal::fromInt(100);
    otherOff = amount(documentOff);

    // Every digit of long stored payments and cheques: the stored `pay` holds only their double.
    AmountTotal paidTotal = Cheque::passedChequeTotalForBuySell(buySellId);
    // The paid sum is made of passed cheques plus payments; cheques still waiting do not lower
    // what is due.
    paidTotal.add(Buy_Sell::checkPayes(buySellId));
    const Decimal paidSum = paidTotal.exact();
    paid = amount(paidSum);

    // Reset first, so details from an earlier load do not stay when this one finds none or does
    // not ask for them.
    paymentDetails.reset();
    if (havale)
        showInvoicePaymentDetails = false;
    if (showInvoicePaymentDetails) {
        PaymentDetails box;
        SqlStatement pays = DB::db().prepare(
            QStringLiteral(
                "SELECT fund_acc_id, method, date_time, amount FROM pay_recive WHERE buy_sell_id = ? AND remove = 0")
            + G::yearQueryBound() + QStringLiteral(" ORDER BY id"));
        pays.bind(1, buySellId);
        // The year condition appended to the query carries the second placeholder, so the invoice
        // id must stay first.
        pays.bind(2, DB::currentYear());
        while (pays.step()) {
            // The headings go in with the first payment, so an empty list means there are no
            // payments and no lone heading row is printed. The cheques below follow the same rule.
            if (box.payments.isEmpty())
                box.payments << QStringList{QStringLiteral("صندوق یا حساب بانکی"), QStringLiteral("روش پرداخت"),
                                            QStringLiteral("تاریخ"), QStringLiteral("مبلغ ") + G::currencyParantez()};
            box.payments << QStringList{FundAcc::getName(Test::tInt(pays.text(0))), pays.text(1), pays.text(2),
                                        amount(Test::tDecimal(pays.text(3)))};
        }
        SqlStatement cheques = DB::db().prepare(QStringLiteral(
            "SELECT due_date, bank_name, cheque_number, is_passed, amount FROM cheque WHERE buy_sell_id = ? AND remove = 0 "
            "ORDER BY id"));
        cheques.bind(1, buySellId);
        while (cheques.step()) {
            if (box.cheques.isEmpty())
                box.cheques << QStringList{QStringLiteral("سررسید"), QStringLiteral("بانک"), QStringLiteral("شماره چک"),
                                           QStringLiteral("وضعیت چک"),
                                           QStringLiteral("مبلغ چک ") + G::currencyParantez()};
            QString state;
            // The stored state becomes a word: 1 waiting, 2 passed, 3 not passed. Another number
            // leaves the cell empty.
            switch (Test::tInt(cheques.text(3))) {
            case 2:
                state = QStringLiteral("پاس شده");
                break;
            case 1:
                state = QStringLiteral("در انتظار");
                break;
            case 3:
                state = QStringLiteral("پاس نشده");
                break;
            default:
                break;
            }
            box.cheques << QStringList{cheques.text(0), cheques.text(1), cheques.text(2), state,
                                       amount(Test::tDecimal(cheques.text(4)))};
        }
        // The field stays unset when both lists are empty, so its presence means there is
        // something to show.
        if (!box.payments.isEmpty() || !box.cheques.isEmpty())
            paymentDetails = box;
    }

    // What this invoice alone leaves open. A total of 2943 with 1000 paid and 43 off gives 1900.
    const Decimal remaining = total - paidSum - documentOff;
    Decimal finalAmount = remaining;
    previousDebt.clear();
    if (showPreviosDebt && sellerId == -1) {
        // The person's balance already includes this invoice, so what is left after taking it out
        // is the earlier debt: a balance of 5000 with 1900 open here gives 3100. The shop's id is
        // -1, so the larger id is the person's.
        const Decimal balance = personBalance(std::max(buyerId, sellerId));
        previousDebt = amount(balance - remaining);
        finalAmount = balance;
    } else if (showPreviosDebt && buyerId == -1) {
        const Decimal balance = personBalance(sellerId);
        // For a purchase the balance runs the other way, so its sign is turned before this invoice
        // is taken out: a balance of -5000 with 1900 open gives 3100.
        previousDebt = amount(-balance - remaining);
        finalAmount = balance;
    }
    payable = amount(finalAmount);

    // Also covers the delivery note of a purchase, which got a footer from its own texts above.
    if (buySellId > 0 && buyerId == -1)
        invoiceFooter.clear();
    emit rebuild();
}

// Loads a return, whose lines have no discount or tax: a row's sum is fee times quantity, and the
// document's sum is what is payable.
void MState::loadBackBuySellInvoice()
{
    QList<RowStruct> out{getFirstRow()};
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT product_id, sku_id, fee, invoice_info, is_sub, input, output, name FROM in_out "
                       "WHERE remove = 0 AND back_buy_sell_id = ? ORDER BY invoice_row_id"));
    st.bind(1, backBuySellId);
    Decimal qSum, total;
    while (st.step()) {
        const qint64 productId = Test::tInt(st.text(0)), skuId = Test::tInt(st.text(1));
        const Decimal f = Test::tDecimal(st.text(2));
        const bool isSub = Test::tInt(st.text(4)) == 1;
        // The quantity may stand in either column, so the larger is taken: an input of 4 with an
        // output of 0 gives 4.
        const Decimal q = std::max(Test::tDecimal(st.text(5)), Test::tDecimal(st.text(6)));
        RowStruct r;
        if (skuId >= 1) {
            const qint64 owner = productId > 0 ? productId : SKU::getProuctId(skuId);
            r.name = Product::getName(owner) + u' ' + SKU::getName(skuId);
            r.code = SKU::getInstance(skuId).SKU_CODE;
            // The unit comes from the owning product here, and stays empty when the product has
            // none.
            r.unit = Product::getUnit(owner, QString());
        } else if (productId >= 1) {
            r.name = Product::getName(productId);
            r.code = Tables::getStringValue(Product::TABLE, Product::PRODUCT_CODE, productId);
            r.unit = isSub ? Product::getSubUnit(productId, QString()) : Product::getUnit(productId, QString());
        }
        // As on an invoice, the name stored with the line is used when the records give nothing
        // but blanks.
        if (r.name.trimmed().isEmpty())
            r.name = st.text(7);
        const Decimal rowTotal = f * q;
        qSum += q;
        total += rowTotal;
        r.count = amount(q);
        r.fee = amount(f);
        r.rowSum = amount(rowTotal);
        r.invoiceInfo = st.text(3);
        r.productId = productId;
        r.skuId = skuId;
        r.isSub = isSub;
        out << r;
    }
    RowStruct totalRow;
    totalRow.name = QStringLiteral("مجموع");
    totalRow.count = amount(qSum);
    totalRow.rowSum = amount(total);
    out << totalRow;
    rows = out;

    invoiceTitle = Settings::getString(QStringLiteral("back_product_invoice_title"), QStringLiteral("برگشت از فروش"));
    invoiceFooter = Settings::getString(QStringLiteral("back_product_invoice_info"));
    invoiceWatermark.clear();
    const BackBuySell_i doc = BackBuySell::getInstance(backBuySellId);
    invoiceDate = doc.date_time;
    invoiceInfo = doc.invoice_info;
    checkTime();

    payable = amount(total);
    // A return has none of the figures from here on. They are cleared so that a state which showed
    // an invoice before does not print its tax, payments or number on the return.
    haveTax = hasLineOff = isBuy = false;
    feeSum = offSum = taxSum = Decimal();
    otherOff.clear();
    paid.clear();
    previousDebt.clear();
    invoiceNumber = 0;
    paymentDetails.reset();
    emit rebuild();
}

// Loads a pre-invoice, whose lines are decoded from the record's own content and not read from
// in_out. They are priced by the same priceLine() as invoice lines, but nothing is paid and no
// balance is involved.
void MState::loadPreInvoice()
{
    QList<RowStruct> out{getFirstRow()};
    haveTax = PreInvoice::haveTax(preInvoiceId);
    invoiceDate = PreInvoice::getDateTime(preInvoiceId);
    checkTime();
    invoiceTitle = Settings::getString(QStringLiteral("pre_invoice_title"), QStringLiteral("پیش‌فاکتور"));
    invoiceFooter = Settings::getString(QStringLiteral("pre_invoice_info"));
    invoiceWatermark.clear();
    feeSum = offSum = taxSum = Decimal();

    const PreInvoice_i doc = PreInvoice::getInstance(preInvoiceId);
    // Content that cannot be decoded counts as no lines, which leaves a page with headings and
    // zero totals.
    const QList<ListStruct> lines = ListStruct::decode(doc.content).value_or(QList<ListStruct>{});
    invoiceInfo = doc.invoice_info;
    hasLineOff =
        std::any_of(lines.begin(), lines.end(), [](const ListStruct &l) { return l.off > 0 || l.off_percent > 0; });

    Decimal qSum, offs, taxes, nets;
    for (const ListStruct &l : lines) {
        // Removed lines stay in the content, so they are skipped here before they reach the rows
        // or the sums.
        if (l.is_remove)
            continue;
        RowStruct r;
        if (l.isVariant()) {
            // The same fallback as on an invoice: a variant line without a product id finds its
            // owner through the variant.
            const qint64 owner = l.product_id > 0 ? l.product_id : SKU::getProuctId(l.sku_id);
            r.name = Product::getName(owner) + u' ' + SKU::getName(l.sku_id);
            r.code = SKU::getInstance(l.sku_id).SKU_CODE;
            r.unit = Product::getUnit(owner, QString());
        } else if (l.isProduct()) {
            r.name = Product::getName(l.product_id);
            r.code = Tables::getStringValue(Product::TABLE, Product::PRODUCT_CODE, l.product_id);
            r.unit = l.isSub ? Product::getSubUnit(l.product_id, QString()) : Product::getUnit(l.product_id, QString());
        } else if (l.isService()) {
            r.name = Service::getName(l.service_id);
            r.unit = Service::getUnit(l.service_id, QString());
        } else if (l.isInvoiceCost()) {
            r.name = InvoiceCost::getName(l.invoice_cost_id);
            r.unit = InvoiceCost::getUnit(l.invoice_cost_id, QString());
        } else {
            // A line that refers to no record prints the name and unit kept in the content.
            r.name = l.name;
            r.unit = l.unit;
        }
        const Decimal p = printDecimal(l.off_percent);
        // The decoded figures are doubles, so each is turned into a Decimal before the arithmetic
        // starts.
        const PricedLine line =
            priceLine(printDecimal(l.fee), printDecimal(l.count), printDecimal(l.off), p, printDecimal(l.tax), haveTax);
        qSum += line.q;
        offs += line.offTimesQ;
        taxes += line.taxTimesQ;
        nets += line.netTimesQ;
        r.count = amount(line.q);
        r.fee = amount(printDecimal(l.fee));
        r.sum = amount(line.feeTimesQ);
        r.off = amount(line.offTimesQ);
        r.offPercent = p > Decimal() ? amount(p) + QStringLiteral(" % ") : QString();
        r.sumAfterOff = amount(line.afterOffTimesQ);
        r.tax = amount(line.taxTimesQ);
        r.rowSum = amount(line.netTimesQ);
        r.invoiceInfo = l.invoice_info;
        r.productId = l.product_id;
        r.skuId = l.sku_id;
        r.serviceId = l.service_id;
        r.invoiceCostId = l.invoice_cost_id;
        r.isSub = l.isSub;
        r.countInCarton = cartonText(l.product_id, l.sku_id, l.isSub);
        out << r;
    }
    // The gross sum is worked back from the others, as net is gross less discount plus tax: 2943 +
    // 300 - 243 gives 3000.
    feeSum = nets + offs - taxes;
    offSum = offs;
    taxSum = taxes;

    Decimal documentOff = doc.offText.isEmpty() ? printDecimal(doc.off) : Test::tDecimal(doc.offText);
    // As on an invoice, a percentage wins over the fixed amount and is taken from the net sum, tax
    // included.
    if (doc.off_percent > 0)
        documentOff = printDecimal(doc.off_percent) * nets / Decimal::fromInt(100);
    otherOff = amount(documentOff);

    RowStruct totalRow;
    totalRow.name = QStringLiteral("مجموع");
    totalRow.count = amount(qSum);
    totalRow.sum = amount(feeSum);
    totalRow.sumAfterOff = amount(feeSum - offSum);
    totalRow.off = amount(offs);
    totalRow.tax = amount(taxes);
    totalRow.rowSum = amount(nets);
    out << totalRow;
    rows = out;

    // The document discount is taken off here and not in the total row: with a net sum of 2943 and
    // 43 off, the row shows 2943 and the payable amount is 2900.
    payable = amount(nets - documentOff);
    // Payments, earlier debt and a number belong to invoices, so values left from one are cleared
    // before the view is told to rebuild.
    paid.clear();
    previousDebt.clear();
    invoiceNumber = 0;
    paymentDetails.reset();
    emit rebuild();
}
