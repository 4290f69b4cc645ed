/*
 * Checks the data an MState holds after loading a document, before anything is drawn: table rows,
 * totals, texts, parties, payments, balances and pictures. Each test opens its own account, writes
 * the fixture, sets the document id and the delivery-note flag, and then waits in runLoad() for
 * the callback. Many tests turn the loaded rows into strings and compare them whole, so a surplus,
 * missing or reordered line fails as well. One test dumps the database around a load to prove that
 * loading changes a single stored value.
 */
#include "InvoiceFixture.h"
#include "TestAccount.h"

#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/Tables.h"
#include "product/Product.h"
#include "db/Settings.h"
#include "printing/InvoicePrefKeys.h"
#include "printing/MState.h"

#include <QtTest>

using namespace testdb;

namespace {

// Adds one row to the setting table. It has to run before runLoad() for the loaded state to
// reflect it.
void set(const char *key, const QString &value)
{
    DB::insert(QStringLiteral("setting"), {{"setting_key", QString::fromLatin1(key)}, {"setting_value", value}}, false);
}

// "name|unit|count|fee|off|offPercent|sumAfterOff|tax|rowSum|countInCarton|code"
QString lineText(const RowStruct &r)
{
    // Empty fields stay as nothing between two bars, so a missing value and "0" remain
    // distinguishable: a return ends its line in "|||||2,000||P-100", an invoice line has zeros
    // there.
    return QStringList{r.name,        r.unit, r.count,  r.fee,           r.off, r.offPercent,
                       r.sumAfterOff, r.tax,  r.rowSum, r.countInCarton, r.code}
        .join(u'|');
}

// "count|sum|off|sumAfterOff|tax|rowSum"
QString totalText(const RowStruct &r)
{
    // The total row has no unit, fee or percent, so it gets its own shorter form.
    return QStringList{r.count, r.sum, r.off, r.sumAfterOff, r.tax, r.rowSum}.join(u'|');
}

// Starts loading and runs the event loop until the callback comes; false means it did not come
// within 10 seconds. With init the state goes through initState(), otherwise straight through
// load(). The tests that switch settings on use init.
bool runLoad(MState &s, bool init = false)
{
    bool done = false;
    if (init)
        s.initState([&done] { done = true; });
    else
        s.load([&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 10000);
}

// Everything stored, table by table, row by row.
QStringList dump()
{
    // Tables are ordered by name and rows by rowid, so two dumps of the same content are equal and
    // can be compared line by line.
    QStringList out;
    for (const QString &table :
         column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        // A table name cannot be bound as a parameter, so it is joined into the statement. The
        // names come from the database's own catalogue.
        SqlStatement st =
            DB::db().prepareOnce(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
        while (st.step()) {
            QStringList cells;
            // Each cell carries its column name, so a row reads like
            // "buy_sell:buy_sell_id=1,...,pay=0,...". loadingRewritesOnlyThePayment() searches and
            // edits rows in this form.
            for (int i = 0; i < st.columnCount(); ++i)
                cells << st.columnName(i) + u'=' + st.value(i).toString();
            out << table + u':' + cells.join(u',');
        }
    }
    return out;
}

} // namespace

// The loading tests. Data rows do not share accounts, because each run of a test function takes a
// new name from nextUser().
class TestInvoicePrintData : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Raised before use, so the names run from "print_1" on and none repeats within a run.
    int serial = 0;
    QString nextUser() { return QStringLiteral("print_%1").arg(++serial); }

    // The fixture with the shop's invoice texts and the delivery-note preferences set.
    InvoiceFixture prepare()
    {
        // The account has to be open by now, as fixture, settings and preferences all go into the
        // current one. The texts differ from each other, so a test can tell from which source a
        // title, footer or watermark came.
        const InvoiceFixture f = InvoiceFixture::write();
        set("invoice_info", QStringLiteral("سپاس از خرید شما"));
        set("invoice_watermark", QStringLiteral("اصل"));
        set("buy_invoice_number", QStringLiteral("خرید"));
        set("buy_invoice_info", QStringLiteral("100"));
        MyPreferences::setString(InvoicePrefKeys::havaleTitle(), QStringLiteral("حواله خروج"));
        MyPreferences::setString(InvoicePrefKeys::havaleInfo(), QStringLiteral("امضای انباردار"));
        MyPreferences::setString(InvoicePrefKeys::havaleWatermark(), QStringLiteral("انبار"));
        // "1" asks for the buyer on delivery notes. loaders() expects the flag to be set for those
        // and to stay off for ordinary invoices.
        MyPreferences::setString(InvoicePrefKeys::havaleShowBuyerInfo(), QStringLiteral("1"));
        return f;
    }

private slots:
    void loaders_data();
    void loaders();
    void parties();
    void paymentsBox();
    void cartonColumn_data();
    void cartonColumn();
    void checkTime_data();
    void checkTime();
    void previousBalance_data();
    void previousBalance();
    void loadingRewritesOnlyThePayment();
    void picturesOnlyWhenDecodable();
    void productTextsOfAnyStoredType();
};

// The lines leave out the heading and total rows. Printed figures are rounded one by one and need
// not add up: for the fee of 1.15 the rest is 1.15 - 0.115 = 1.035, shown as 1.04, though the
// discount shows as 0.12.
void TestInvoicePrintData::loaders_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<bool>("havale");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("total");
    // feeSum, offSum, taxSum, otherOff, paid, previousDebt, payable
    QTest::addColumn<QStringList>("figures");
    // title, footer, watermark, date
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("hasLineOff");

    // The date of the fixture's sales and purchase; returns and the pre-invoice have their own.
    const QString date = QStringLiteral("1405/09/24 - 10:30:00");
    // First line: 3 x 1,000, less 10 % is 2,700, plus 9 % tax of 243 is 2,943. For the whole,
    // 5,294.4 less the other discount of 94.4 and the 3,000 paid leaves 2,200. The 3,000 are
    // payments of 1,000 and 500 and cheques of 800 and 700; the bounced cheque of 900 does not
    // count.
    QTest::newRow("sale") << "sale" << false
                          << QStringList{"دفتر صد برگ|عدد|3|1,000|300|10 % |2,700|243|2,943||P-100",
                                         "دفتر صد برگ|بسته|5|100|0||500|0|500||P-100",
                                         "خودکار آبی|عدد|2|250|40||460|41.4|501.4||P-200",
                                         "کفش قرمز بزرگ|جفت|1|400|0||400|0|400||SKU-R42",
                                         "نصب|ساعت|2|300|0||600|0|600||",
                                         "هزینه حمل|عدد|1|150|0||150|0|150||",
                                         "بسته‌بندی ویژه|کارتن|4|50|0||200|0|200||"}
                          << "18|5,350|340|5,010|284.4|5,294.4"
                          << QStringList{"5,350", "340", "284.4", "94.4", "3,000", "", "2,200"}
                          << QStringList{"فاکتور فروش", "سپاس از خرید شما", "اصل", date} << true;
    // The invoice decides about tax: without it there, the line's tax is 0 even if the line has a
    // rate.
    QTest::newRow("no tax on the invoice, whatever the line's rate")
        << "saleNoTax" << false << QStringList{"دفتر صد برگ|عدد|1|1,000|0||1,000|0|1,000||P-100"}
        << "1|1,000|0|1,000|0|1,000" << QStringList{"1,000", "0", "0", "0", "0", "", "1,000"}
        << QStringList{"فاکتور فروش", "سپاس از خرید شما", "اصل", date} << false;
    // The document's 10 % is taken after tax: 2,000 + 200 = 2,200, of which 220 is the other
    // discount, leaving 1,980. Taken before tax it would be 200.
    QTest::newRow("document percent on the taxed total")
        << "saleDocPercent" << false << QStringList{"دفتر صد برگ|عدد|2|1,000|0||2,000|200|2,200||P-100"}
        << "2|2,000|0|2,000|200|2,200" << QStringList{"2,000", "0", "200", "220", "0", "", "1,980"}
        << QStringList{"فاکتور فروش", "سپاس از خرید شما", "اصل", date} << false;
    // 10 % of 1.15 is 0.115: rounded once it is 0.12 (in doubles 0.11499… gives 0.11).
    QTest::newRow("exact discount of a small fee")
        << "saleRounding" << false << QStringList{"نمونه||1|1.15|0.12|10 % |1.04|0|1.04||"} << "1|1.15|0.12|1.04|0|1.04"
        << QStringList{"1.15", "0.12", "0", "0", "0", "", "1.04"}
        << QStringList{"فاکتور فروش", "سپاس از خرید شما", "اصل", date} << true;
    // With the product gone there is no code to show, the name comes from the line and the unit
    // falls back to the default.
    QTest::newRow("deleted product: stored name and the default unit")
        << "saleDeletedProduct" << false << QStringList{"کالای حذف شده|عدد|1|500|0||500|0|500||"} << "1|500|0|500|0|500"
        << QStringList{"500", "0", "0", "0", "0", "", "500"}
        << QStringList{"فاکتور فروش", "سپاس از خرید شما", "اصل", date} << false;
    // The expected watermark is the text prepare() stores under buy_invoice_number. The "100"
    // stored under buy_invoice_info must not turn up as a footer.
    QTest::newRow("purchase: inputs, no footer, its own watermark")
        << "purchase" << false << QStringList{"دفتر صد برگ|عدد|10|800|0||8,000|0|8,000||P-100"}
        << "10|8,000|0|8,000|0|8,000" << QStringList{"8,000", "0", "0", "0", "0", "", "8,000"}
        << QStringList{"فاکتور خرید", "", "خرید", date} << false;
    // The delivery-note title and watermark take precedence over those of a purchase, but the
    // footer stays empty although one is stored for delivery notes.
    QTest::newRow("purchase delivery note: no footer either")
        << "purchase" << true << QStringList{"دفتر صد برگ|عدد|10|800|0||8,000|0|8,000||P-100"}
        << "10|8,000|0|8,000|0|8,000" << QStringList{"8,000", "0", "0", "0", "0", "", "8,000"}
        << QStringList{"حواله خروج", "", "انبار", date} << false;
    // For a sale all three texts are replaced by the delivery-note ones. The amounts are still
    // loaded; leaving them out is up to the printing.
    QTest::newRow("sale delivery note") << "saleNoTax" << true
                                        << QStringList{"دفتر صد برگ|عدد|1|1,000|0||1,000|0|1,000||P-100"}
                                        << "1|1,000|0|1,000|0|1,000"
                                        << QStringList{"1,000", "0", "0", "0", "0", "", "1,000"}
                                        << QStringList{"حواله خروج", "امضای انباردار", "انبار", date} << false;
    // Returns have no discount or tax, and these fields are empty and not "0". The total is 2 x
    // 1,000 + 400 = 2,400, and it appears only as row sum and amount to pay.
    QTest::newRow("return from a customer")
        << "returnFromCustomer" << false
        << QStringList{"دفتر صد برگ|بسته|2|1,000|||||2,000||P-100", "کفش قرمز بزرگ|جفت|1|400|||||400||SKU-R42"}
        << "3|||||2,400" << QStringList{"0", "0", "0", "", "", "", "2,400"}
        << QStringList{"برگشت از فروش", "", "", "1405/09/25 - 09:00:00"} << false;
    QTest::newRow("return to a supplier")
        << "returnToSupplier" << false << QStringList{"دفتر صد برگ|عدد|3|800|||||2,400||P-100"} << "3|||||2,400"
        << QStringList{"0", "0", "0", "", "", "", "2,400"}
        << QStringList{"برگشت از فروش", "", "", "1405/09/26 - 09:00:00"} << false;
    // The removed line is neither listed nor counted (2 + 4 = 6), yet its discount still sets
    // hasLineOff. The document's own discount of 100 brings 2,200 down to 2,100.
    QTest::newRow("walk-in pre-invoice with a removed discounted line")
        << "walkInPreInvoice" << false
        << QStringList{"دفتر صد برگ|عدد|2|1,000|0||2,000|0|2,000||P-100",
                       "بسته‌بندی ویژه|کارتن|4|50|0||200|0|200||"}
        << "6|2,200|0|2,200|0|2,200" << QStringList{"2,200", "0", "0", "100", "", "", "2,100"}
        << QStringList{"پیش‌فاکتور", "", "", "1405/09/27 - 18:00:00"} << true;
    // An id that does not exist is no error: heading and total rows are there with zeros and the
    // shop's texts, only the date is empty.
    QTest::newRow("missing invoice") << "missing" << false << QStringList{} << "0|0|0|0|0|0"
                                     << QStringList{"0", "0", "0", "0", "0", "", "0"}
                                     << QStringList{"فاکتور فروش", "سپاس از خرید شما", "اصل", ""} << false;
}

// Loads one document and compares all that printing will take from it, using the string forms
// above.
void TestInvoicePrintData::loaders()
{
    QFETCH(QString, doc);
    QFETCH(bool, havale);
    QFETCH(QStringList, lines);
    TestAccount acc(nextUser());
    const InvoiceFixture f = prepare();
    // Documents named here are sales or purchases, which share one id field. The pre-invoice and
    // the returns go through fields of their own, and just one of the three is set.
    const QHash<QString, qint64> sales{{"sale", f.sale},
                                       {"saleNoTax", f.saleNoTax},
                                       {"saleDocPercent", f.saleDocPercent},
                                       {"saleRounding", f.saleRounding},
                                       {"saleDeletedProduct", f.saleDeletedProduct},
                                       {"purchase", f.purchase},
                                       {"missing", 424242}};
    MState s;
    s.havale = havale;
    if (sales.contains(doc))
        s.buySellId = sales.value(doc);
    else if (doc == QLatin1String("walkInPreInvoice"))
        s.preInvoiceId = f.walkInPreInvoice;
    else
        s.backBuySellId = doc == QLatin1String("returnFromCustomer") ? f.returnFromCustomer : f.returnToSupplier;
    QVERIFY(runLoad(s, true));

    // Heading and total must exist before first(), last() and the loop below may rely on them.
    QVERIFY(s.rows.size() >= 2);
    QVERIFY(s.rows.first().isFirstRow);
    QCOMPARE(s.rows.first().name, QStringLiteral("نام کالا یا خدمات"));
    QStringList got;
    // Skips the heading at 0 and the total at the end: the sale's seven lines make nine rows, of
    // which 1 to 7 are compared.
    for (qsizetype i = 1; i + 1 < s.rows.size(); ++i)
        got << lineText(s.rows.at(i));
    QCOMPARE(got, lines);
    QCOMPARE(s.rows.last().name, QStringLiteral("مجموع"));
    // Fees of different products have no meaningful sum, so this cell stays empty; the amounts
    // before discount are totalled in another field.
    QVERIFY(s.rows.last().fee.isEmpty());
    QTEST(totalText(s.rows.last()), "total");
    // The three sums are numbers and go through amount() to get their printed form; the other
    // figures are texts already. The extra parentheses keep the macro from splitting the list at
    // its commas.
    QTEST((QStringList{s.amount(s.feeSum), s.amount(s.offSum), s.amount(s.taxSum), s.otherOff, s.paid, s.previousDebt,
                       s.payable}),
          "figures");
    QTEST((QStringList{s.invoiceTitle, s.invoiceFooter, s.invoiceWatermark, s.invoiceDate}), "texts");
    QTEST(s.hasLineOff, "hasLineOff");
    // True for the delivery notes only, although the preference is on for all rows.
    QCOMPARE(s.havaleShowBuyerInfo, havale);
}

// Checks who stands on the buyer's side and who on the seller's: the shop sells in a sale and a
// pre-invoice and buys in a purchase.
void TestInvoicePrintData::parties()
{
    TestAccount acc(nextUser());
    const InvoiceFixture f = prepare();
    // Buyer first, then seller, each with name, phone and code, so that swapped sides show up in
    // one comparison.
    const auto blocks = [](const MState &s) {
        return QStringList{s.buyerName, s.buyerPhone, s.buyerCodeMelli, s.sellerName, s.sellerPhone, s.sellerCodeMelli};
    };
    MState sale;
    sale.buySellId = f.sale;
    QVERIFY(runLoad(sale));
    QCOMPARE(blocks(sale),
             (QStringList{"علی رضایی", "09121234567", "1270000000", "فروشگاه نمونه", "02112345678", "0012345678"}));
    QCOMPARE(sale.invoiceNumber, qint64(17));
    QCOMPARE(sale.invoiceInfo, QStringLiteral("تحویل درب فروشگاه"));

    // The shop's own details must now appear as the buyer's. The supplier has no code stored,
    // which gives an empty text.
    MState purchase;
    purchase.buySellId = f.purchase;
    QVERIFY(runLoad(purchase));
    QCOMPARE(blocks(purchase),
             (QStringList{"فروشگاه نمونه", "02112345678", "0012345678", "پخش البرز", "02633334444", ""}));

    // A customer without a code. Name, phone and address must still reach the buyer's block.
    MState walkIn;
    walkIn.preInvoiceId = f.walkInPreInvoice;
    QVERIFY(runLoad(walkIn));
    QCOMPARE(blocks(walkIn),
             (QStringList{"مشتری گذری", "09350001111", "", "فروشگاه نمونه", "02112345678", "0012345678"}));
    QCOMPARE(walkIn.buyerAddress, QStringLiteral("کرج"));
    QCOMPARE(walkIn.invoiceInfo, QStringLiteral("پیش از خرید"));
}

// Checks the box with payments and cheques, including its headings, then the cases in which there
// must be none.
void TestInvoicePrintData::paymentsBox()
{
    TestAccount acc(nextUser());
    const InvoiceFixture f = prepare();
    set("show_invoice_payment_details", QStringLiteral("true"));
    MState s;
    s.buySellId = f.sale;
    QVERIFY(runLoad(s, true));
    // The optional is dereferenced below, so its presence is checked first.
    QVERIFY(s.paymentDetails.has_value());
    // The spaces at both ends belong to the headings, which are compared exactly: after "مبلغ "
    // there are two spaces before the bracket.
    const QString currency = QStringLiteral(" (تومان) ");
    // The first entry holds the headings, then comes one per payment, here in order of time.
    QCOMPARE(s.paymentDetails->payments,
             (QList<QStringList>{{"صندوق یا حساب بانکی", "روش پرداخت", "تاریخ", "مبلغ " + currency},
                                 {"صندوق اولیه", "نقد", "1405/09/24 - 10:35:00", "1,000"},
                                 {"بانک ملت", "کارت", "1405/09/24 - 10:36:00", "500"}}));
    // Cheques are listed whatever their state. The bounced one appears here although it does not
    // count as paid.
    QCOMPARE(s.paymentDetails->cheques,
             (QList<QStringList>{{"سررسید", "بانک", "شماره چک", "وضعیت چک", "مبلغ چک " + currency},
                                 {"1405/10/30", "صادرات", "1001", "در انتظار", "800"},
                                 {"1405/10/30", "صادرات", "1002", "پاس شده", "700"},
                                 {"1405/10/30", "صادرات", "1003", "پاس نشده", "900"}}));

    // No payment and no cheque: no box. A delivery note: never one.
    MState bare;
    // The setting is on for this sale as well, so the box is missing only because there is nothing
    // to list.
    bare.buySellId = f.saleNoTax;
    QVERIFY(runLoad(bare, true));
    QVERIFY(!bare.paymentDetails.has_value());
    MState note;
    note.buySellId = f.sale;
    note.havale = true;
    QVERIFY(runLoad(note, true));
    QVERIFY(!note.paymentDetails.has_value());
    // The delivery note turns the switch itself off in the state, against the stored setting.
    QVERIFY(!note.showInvoicePaymentDetails);
}

// Lists the carton text of each line in order, heading and total left out. The "sale" rows
// therefore have seven entries, the others two.
void TestInvoicePrintData::cartonColumn_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("havale");
    QTest::addColumn<QStringList>("cartons");
    // zarib 12 on the main unit, nothing on the sub-unit line, 24 from the details' "qty"
    QTest::newRow("sale, switch on") << "sale" << true << false << QStringList{"12", "", "24", "", "", "", ""};
    // With the switch off the field itself stays empty for each line, even for products that have
    // a carton quantity.
    QTest::newRow("sale, switch off") << "sale" << false << false << QStringList{"", "", "", "", "", "", ""};
    // A delivery note ignores the switch.
    QTest::newRow("delivery note") << "sale" << true << true << QStringList{"", "", "", "", "", "", ""};
    QTest::newRow("pre-invoice") << "pre" << true << false << QStringList{"12", ""};
    // The first returned product has a carton quantity in the sale, yet a return does not show it.
    QTest::newRow("return never") << "return" << true << false << QStringList{"", ""};
}

// Writes the switch explicitly in both states, so the off case tests a stored "false" and not a
// missing setting.
void TestInvoicePrintData::cartonColumn()
{
    QFETCH(QString, doc);
    QFETCH(bool, switchOn);
    QFETCH(bool, havale);
    TestAccount acc(nextUser());
    const InvoiceFixture f = prepare();
    set("show_quantity_per_carton", switchOn ? QStringLiteral("true") : QStringLiteral("false"));
    MState s;
    s.havale = havale;
    if (doc == QLatin1String("sale"))
        s.buySellId = f.sale;
    else if (doc == QLatin1String("pre"))
        s.preInvoiceId = f.walkInPreInvoice;
    else
        s.backBuySellId = f.returnFromCustomer;
    QVERIFY(runLoad(s, true));
    QStringList got;
    for (qsizetype i = 1; i + 1 < s.rows.size(); ++i)
        got << s.rows.at(i).countInCarton;
    QTEST(got, "cartons");
}

// The hour is cut off at the dash. The space before the dash stays, hence the blank at the end of
// "1405/09/24 "; a date without a time has nothing to cut and comes back unchanged.
void TestInvoicePrintData::checkTime_data()
{
    QTest::addColumn<bool>("showHour");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("printed");
    QTest::newRow("hour off") << false << "1405/09/24 - 10:30:00"
                              << "1405/09/24 ";
    QTest::newRow("hour on") << true << "1405/09/24 - 10:30:00"
                             << "1405/09/24 - 10:30:00";
    QTest::newRow("a date alone") << false << "1405/09/24"
                                  << "1405/09/24";
}

void TestInvoicePrintData::checkTime()
{
    QFETCH(bool, showHour);
    QFETCH(QString, date);
    TestAccount acc(nextUser());
    const InvoiceFixture f = prepare();
    set("invoice_show_hour", showHour ? QStringLiteral("true") : QStringLiteral("false"));
    // Changes the stored date directly, before loading, because the fixture has only dates with a
    // time.
    DB::db().exec(QStringLiteral("UPDATE buy_sell SET date_time = '%1' WHERE buy_sell_id = %2").arg(date).arg(f.sale));
    MState s;
    s.buySellId = f.sale;
    QVERIFY(runLoad(s, true));
    QTEST(s.invoiceDate, "printed");
}

// The amounts are texts in the form the database stores them, so figures of 23 digits reach it
// unrounded. For the return and the pre-invoice the previous balance must stay empty although the
// setting is on.
void TestInvoicePrintData::previousBalance_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("earlierSale");
    QTest::addColumn<QString>("purchaseAmount");
    QTest::addColumn<QString>("previousDebt");
    QTest::addColumn<QString>("payable");
    // The customer owes 500 from before and 700 of this sale once the refresh has counted it.
    QTest::newRow("sale") << "sale"
                          << "500"
                          << "2000"
                          << "500"
                          << "1,200";
    // Nothing is open with this seller from before, so the previous balance is "0" and not empty.
    // The amount is negative because here the shop owes.
    QTest::newRow("purchase") << "purchase"
                              << "500"
                              << "2000"
                              << "0"
                              << "-2,000";
    // One piece at a fee of 300, with no balance of the buyer mixed in.
    QTest::newRow("return") << "return"
                            << "500"
                            << "2000"
                            << ""
                            << "300";
    QTest::newRow("pre-invoice") << "pre"
                                 << "500"
                                 << "2000"
                                 << ""
                                 << "2,100";
    // A balance with more digits than a double holds: every digit, before and after this invoice.
    QTest::newRow("sale, long earlier sale") << "sale"
                                             << "99999999999999999999999.0"
                                             << "2000"
                                             << "99,999,999,999,999,999,999,999"
                                             << "100,000,000,000,000,000,000,699";
    // The sign and all 23 digits have to survive on the purchase side too.
    QTest::newRow("long purchase") << "purchase"
                                   << "500"
                                   << "99999999999999999999999.0"
                                   << "0"
                                   << "-99,999,999,999,999,999,999,999";
}

// Builds a small history for two new people and loads one document from it. All documents exist in
// each data row, so the loader also has to keep apart those that belong to someone else.
void TestInvoicePrintData::previousBalance()
{
    QFETCH(QString, doc);
    QFETCH(QString, earlierSale);
    QFETCH(QString, purchaseAmount);
    TestAccount acc(nextUser());
    const InvoiceFixture f = prepare();
    set("show_previos_debt", QStringLiteral("true"));
    // New people have no documents in the fixture, so their balances come only from what is added
    // below.
    const qint64 buyer = DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("خریدار تازه")}}, false);
    const qint64 seller = DB::insert(QStringLiteral("person"), {{"name", QStringLiteral("فروشنده تازه")}}, false);
    // Adds an invoice with one line of quantity 1. The id -1 stands for the shop; goods it sells
    // are booked as output and goods it buys as input.
    const auto invoice = [](qint64 b, qint64 s, const QString &amount, bool purchase) {
        const qint64 id =
            DB::insert(QStringLiteral("buy_sell"), {{"buyer_id", b}, {"seller_id", s}, {"amount", amount}}, false);
        DB::insert(QStringLiteral("in_out"),
                   {{"buy_sell_id", id},
                    {"product_id", qint64(0)},
                    {"name", QStringLiteral("کالا")},
                    {"fee", amount},
                    {"price", amount},
                    {purchase ? "input" : "output", QStringLiteral("1")},
                    {"invoice_row_id", qint64(1)}},
                   false);
        return id;
    };
    // Added before the sale under test, so its amount is what the buyer owes from earlier.
    invoice(buyer, -1, earlierSale, false);
    const qint64 sale = invoice(buyer, -1, QStringLiteral("1000"), false);
    // Belongs to the second sale and goes from the buyer to the shop, so it lowers what is open on
    // that sale.
    DB::insert(QStringLiteral("pay_recive"),
               {{"buy_sell_id", sale},
                {"payer_id", buyer},
                {"receiver_id", qint64(-1)},
                {"fund_acc_id", qint64(1)},
                {"amount", QStringLiteral("300")}},
               false);
    const qint64 purchase = invoice(-1, seller, purchaseAmount, true);
    const qint64 back =
        DB::insert(QStringLiteral("back_buy_sell"), {{"buyer_id", buyer}, {"seller_id", qint64(-1)}}, false);
    DB::insert(QStringLiteral("in_out"),
               {{"back_buy_sell_id", back}, {"fee", QStringLiteral("300")}, {"output", QStringLiteral("1")}}, false);

    MState s;
    if (doc == QLatin1String("sale"))
        s.buySellId = sale;
    else if (doc == QLatin1String("purchase"))
        s.buySellId = purchase;
    else if (doc == QLatin1String("return"))
        s.backBuySellId = back;
    else
        s.preInvoiceId = f.walkInPreInvoice;
    QVERIFY(runLoad(s, true));
    QTEST(s.previousDebt, "previousDebt");
    QTEST(s.payable, "payable");
    // Only sales and purchases show the previous balance; for the other documents the switch is
    // off in the state although the setting is on.
    QCOMPARE(s.showPreviosDebt, s.buySellId > 0);
}

// Loading refreshes the stored payment of the invoice. The test makes that value stale, predicts
// the whole database with only it corrected, and compares after loading.
void TestInvoicePrintData::loadingRewritesOnlyThePayment()
{
    TestAccount acc(nextUser());
    const InvoiceFixture f = prepare();
    DB::db().exec(QStringLiteral("UPDATE buy_sell SET pay = '0' WHERE buy_sell_id = %1").arg(f.sale));
    // Taken after the value was made stale, so it is the exact state before loading.
    QStringList expected = dump();
    // Other tables refer to the sale by the same column name; the second filter asks for the table
    // name in front.
    const QString staleRow =
        expected.filter(QStringLiteral("buy_sell_id=%1,").arg(f.sale)).filter(QStringLiteral("buy_sell:")).value(0);
    // Makes sure the right row was found and has the expected form. Otherwise the replacement
    // below could change nothing.
    QVERIFY(staleRow.contains(QStringLiteral(",pay=0,")));
    // 1500.0 is the sum of the payments of 1,000 and 500. Cheques are not part of the stored
    // value.
    expected.replace(expected.indexOf(staleRow),
                     QString(staleRow).replace(QStringLiteral(",pay=0,"), QStringLiteral(",pay=1500.0,")));

    MState s;
    s.buySellId = f.sale;
    QVERIFY(runLoad(s));
    // Comparing everything also catches added or removed rows in any table.
    QCOMPARE(dump(), expected);
    // The figure for printing adds the cheques of 800 and 700 to the stored 1,500.
    QCOMPARE(s.paid, QStringLiteral("3,000"));
}

// Loads the three pictures, damages two and loads again into the same state. The old pictures must
// go, and the one left intact must stay.
void TestInvoicePrintData::picturesOnlyWhenDecodable()
{
    TestAccount acc(nextUser());
    InvoiceFixture::write();
    MState s;
    s.loadLogoStamp();
    // Shows that the fixture's pictures load, so a later absence is due to the changes below.
    QVERIFY(s.logo && s.stamp && s.sign);
    // Bytes that are no picture, and a text that is not Base64: none either way.
    DB::db().exec(QStringLiteral("UPDATE setting SET setting_value = '%1' WHERE setting_key = 'logo'")
                      .arg(QString::fromLatin1(QByteArray("not a picture").toBase64())));
    // Not Base64 at all, whereas the logo above decodes well but to bytes that are no picture.
    DB::db().exec(QStringLiteral("UPDATE setting SET setting_value = '***' WHERE setting_key = 'stamp'"));
    s.loadLogoStamp();
    QVERIFY(!s.logo);
    QVERIFY(!s.stamp);
    QVERIFY(s.sign);
}

// A line's product texts read as a single value of their column reads them, whatever type the
// row stores them in (numbers from the server, an empty unit).
void TestInvoicePrintData::productTextsOfAnyStoredType()
{
    TestAccount acc(nextUser());
    const qint64 sale = InvoiceFixture::writeLargeSale(3, false);
    QList<qint64> products;
    // Sorted like the printed lines, so products[i] belongs to rows.at(i + 1). Parameters are
    // counted from 1, result columns from 0.
    SqlStatement st = DB::db().prepareOnce(
        QStringLiteral("SELECT product_id FROM in_out WHERE buy_sell_id = ? ORDER BY invoice_row_id"));
    st.bind(1, sale);
    while (st.step())
        products << st.int64(0);
    QCOMPARE(products.size(), 3);
    // A whole number as name, a fraction as code and no unit at all.
    DB::db().exec(
        QStringLiteral("UPDATE product SET name = 42, product_code = 1205.5, unit = NULL WHERE product_id = %1")
            .arg(products[0]));
    // Numbers whose text form depends on how they are converted, which is why the loop below
    // compares with the single-value readers and not with fixed texts.
    DB::db().exec(
        QStringLiteral("UPDATE product SET product_code = 1e20, unit = 12.0 WHERE product_id = %1").arg(products[1]));
    // The row of the invoice remains and still refers to the product id; only the product itself
    // is gone.
    DB::db().exec(QStringLiteral("DELETE FROM product WHERE product_id = %1").arg(products[2]));
    DB::db().exec(QStringLiteral("UPDATE in_out SET name = 'کالای رفته' WHERE product_id = %1").arg(products[2]));

    MState s;
    s.buySellId = sale;
    QVERIFY(runLoad(s, true));
    // Three lines with the heading before and the total after them.
    QCOMPARE(s.rows.size(), 5);
    // Only the first two products still exist, so only they can be read back for comparison.
    for (int i = 0; i < 2; ++i) {
        const RowStruct &r = s.rows.at(i + 1);
        QCOMPARE(r.name, Product::getName(products[i]));
        QCOMPARE(r.code, Tables::getStringValue(Product::TABLE, Product::PRODUCT_CODE, products[i]));
        QCOMPARE(r.unit, Product::getUnit(products[i], QStringLiteral("عدد")));
    }
    QCOMPARE(s.rows.at(1).name, QStringLiteral("42"));
    QCOMPARE(s.rows.at(1).unit, QStringLiteral("عدد"));
    // A number stored as unit is a value and must not be taken for a missing one, which would give
    // the default unit.
    QVERIFY(s.rows.at(2).unit != QStringLiteral("عدد"));
    // A product gone: the line's own name and the default unit.
    QCOMPARE(s.rows.at(3).name, QStringLiteral("کالای رفته"));
    // Without the product there is no code, and the line has none to offer in its place.
    QCOMPARE(s.rows.at(3).code, QString());
    QCOMPARE(s.rows.at(3).unit, QStringLiteral("عدد"));
}

// Nothing is painted here and decoding pictures into QImage needs no window system, so a core
// application without GUI is enough.
QTEST_GUILESS_MAIN(TestInvoicePrintData)

#include "tst_invoice_print_data.moc"
