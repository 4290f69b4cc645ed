/*
 * Checks the messages a shop sends to a person about a payment, a balance, an invoice or a
 * tracking code, and the sms: link that carries such a text. Cases that need records open a new
 * account and then build a Fixture in it. The data tables name those records by short words,
 * because they are filled before any row exists, and Fixture::id() turns the words into ids.
 * Drafts and the digit preference must be stored before a text is composed, since both shape the
 * result.
 */
#include "../person/PersonDocs.h"
#include "TestAccount.h"
#include "core/Common.h"
#include "core/MyPreferences.h"
#include "core/S.h"
#include "core/UrlCheck.h"
#include "db/Settings.h"
#include "records/Buy_Sell.h"
#include "records/Pay_Recive.h"
#include "shop/DraftMessages.h"
#include "shop/SendTextComposer.h"

#include <QUrlQuery>
#include <QtTest>

using namespace persontest;

namespace {

// Two persons, payments and invoices with lines and cheques. Ali's balance is 0, Reza's
// -1,500 (the shop owes him). Two more hold cached sums longer than a double holds.
struct Fixture
{
    // In the payer, receiver, buyer and seller fields of these records -1 is the shop itself and 0
    // is nobody.
    qint64 ali = 0, reza = 0, longDebtor = 0, longCreditor = 0;
    qint64 between = 0, receipt = 0, shopPays = 0;
    qint64 sale = 0, purchase = 0, walkIn = 0;

    // Needs an open TestAccount, whose database takes the rows. Persons come first because
    // payments and invoices refer to their ids.
    Fixture()
    {
        ali = person(QStringLiteral("علی"), {{"phone", QStringLiteral("09120000001")}});
        // A balance is "sell" less "buy", so 1500 under "buy" alone gives -1,500. The payments and
        // invoices added below do not change these sums: the expected texts still show 0 for Ali
        // and 1,500 for Reza.
        reza =
            person(QStringLiteral("رضا"), {{"phone", QStringLiteral("09120000002")}, {"buy", QStringLiteral("1500")}});
        // This sum has 24 digits before the point and a double keeps about 16, so the final 1
        // survives only if the value is never turned into a double.
        longDebtor = person(QStringLiteral("دارا"), {{"sell", QStringLiteral("100000000000000000000001.0")}});
        longCreditor = person(QStringLiteral("سارا"), {{"buy", QStringLiteral("99999999999999999999999.0")}});
        // Three kinds of payment: between two persons, from a person to the shop, and from the
        // shop to a person. payReciveTarget() treats them differently.
        between = payment(ali, reza, QStringLiteral("250000"), {{"date_time", QStringLiteral("1405/09/24 10:30")}});
        receipt = payment(ali, -1, QStringLiteral("1000"), {{"date_time", QStringLiteral("1405/09/20 08:00")}});
        shopPays = payment(-1, reza, QStringLiteral("700"));

        // 10.555 less 0.5 paid and a passed cheque of 0.05 leaves exactly 10.005, written 10.01;
        // subtracting doubles gives 10.00499… and 10.
        sale = invoice(ali, -1, QStringLiteral("10.555"),
                       {{"pay", QStringLiteral("0.5")}, {"date_time", QStringLiteral("1405/09/22 12:00")}});
        DB::insert(QStringLiteral("cheque"),
                   {{"buy_sell_id", sale}, {"receiver_id", qint64(-1)}, {"is_passed", 2}, {"amount", "0.05"}}, false);
        // This cheque must not count as paid. With its 7 the paid figure would be 7.55 instead of
        // 0.55.
        DB::insert(QStringLiteral("cheque"),
                   {{"buy_sell_id", sale}, {"receiver_id", qint64(-1)}, {"is_passed", 3}, {"amount", "7"}}, false);
        const qint64 sugar = DB::insert(
            QStringLiteral("product"),
            {{"name", QStringLiteral("قند")}, {"unit", QStringLiteral("کیلو")}, {"unit_sub", QStringLiteral("گرم")}},
            false);
        const qint64 white =
            DB::insert(QStringLiteral("sku"), {{"name", QStringLiteral("سفید")}, {"product_id", sugar}}, false);
        const qint64 fitting = DB::insert(QStringLiteral("service"),
                                          {{"name", QStringLiteral("نصب")}, {"unit", QStringLiteral("ساعت")}}, false);
        // The lines are inserted with invoice_row_id 1, 3, 2, 4, while kSaleList has them as 1, 2,
        // 3, 4. The list must therefore be sorted by that column and not by the order of
        // insertion.
        line(QStringLiteral("buy_sell_id"), sale, "0", "2", "500", {{"product_id", sugar}, {"invoice_row_id", 1}});
        // With is_sub set the smaller unit of the product is written, and a variant's name follows
        // the product's after a dash: 250 of the sub unit at 2 each.
        line(QStringLiteral("buy_sell_id"), sale, "0", "250", "2",
             {{"product_id", sugar}, {"sku_id", white}, {"is_sub", 1}, {"invoice_row_id", 3}});
        // A line without product or service brings its own name and unit.
        line(QStringLiteral("buy_sell_id"), sale, "0", "1", "300",
             {{"name", QStringLiteral("حمل")}, {"unit", QStringLiteral("سرویس")}, {"invoice_row_id", 2}});
        // The service has a main unit but no sub unit, so is_sub leaves the unit empty. That is
        // why the last line of kSaleList has two blanks after the 1.
        line(QStringLiteral("buy_sell_id"), sale, "0", "1", "80",
             {{"service_id", fitting}, {"is_sub", 1}, {"invoice_row_id", 4}});
        // A removed line, which must not appear in the list.
        line(QStringLiteral("buy_sell_id"), sale, "0", "9", "9",
             {{"product_id", sugar}, {"invoice_row_id", 5}, {"remove", 1}});

        purchase = invoice(-1, reza, QStringLiteral("1000"));
        // On this purchase the quantity is the first of the two numbers and the second is 0, the
        // other way round from the sale. The list text must find the 3 here as it finds the 2
        // there.
        line(QStringLiteral("buy_sell_id"), purchase, "3", "0", "100", {{"product_id", sugar}, {"invoice_row_id", 1}});
        // Has neither customer, date nor lines: its list is empty and its time is left blank.
        walkIn = invoice(0, -1, QStringLiteral("50"));
    }

    // Turns a word from the data tables into the id it has in this account. QHash::value() gives 0
    // for an unknown key, the same as "none", so a misspelt word would pass for "no person"
    // instead of failing at once.
    qint64 id(const QString &name) const
    {
        const QHash<QString, qint64> ids{{"ali", ali},
                                         {"reza", reza},
                                         {"between", between},
                                         {"receipt", receipt},
                                         {"shopPays", shopPays},
                                         {"sale", sale},
                                         {"purchase", purchase},
                                         {"walkIn", walkIn},
                                         {"none", 0},
                                         {"shop", -1},
                                         {"longDebtor", longDebtor},
                                         {"longCreditor", longCreditor}};
        return ids.value(name);
    }
};

const QString kSaleList =
    QStringLiteral("قند 2 کیلو فی 500\nحمل 1 سرویس فی 300\nقند - سفید 250 گرم فی 2\nنصب 1  فی 80\n");
// Paid is 0.5 plus the passed cheque of 0.05. The total 10.555 and the rest 10.005 are each
// rounded half up to two places, 10.56 and 10.01, and the rounding comes after the subtraction.
const QString kSaleFigures = QStringLiteral("\nزمان : 1405/09/22 12:00\nمبلغ خرید : 10.56 تومان\nپرداختی : 0.55 تومان\n"
                                            "مبلغ مانده از خرید : 10.01 تومان");
// The purchase has no date, so the time label stays with nothing after it.
const QString kPurchaseFigures =
    QStringLiteral("\nزمان : \nمبلغ خرید : 1,000 تومان\nپرداختی : 0 تومان\nمبلغ مانده از خرید : 1,000 تومان");

} // namespace

class TestSendText : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // Called once for each data row, so stored drafts and switches of one row cannot reach the
    // next.
    QString nextUser() { return QStringLiteral("compose_%1").arg(++serial); }

private slots:
    // composed() can leave this preference at "1", and the cases that compare plain Latin digits
    // need it off again.
    void init() { MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("0")); }

    void readers()
    {
        TestAccount a(nextUser());
        Fixture f;
        const Pay_Recive_i p = Pay_Recive::getInstance(f.between);
        QCOMPARE(p.pay_recive_id, f.between);
        QCOMPARE(p.payer_id, f.ali);
        QCOMPARE(p.receiver_id, f.reza);
        QCOMPARE(p.amount, 250000.0);
        QCOMPARE(p.date_time, QStringLiteral("1405/09/24 10:30"));
        // An id without a row gives an empty record, with zero ids, zero amount and empty text,
        // rather than an error. The composer meets this in the "missing row" case.
        const Pay_Recive_i none = Pay_Recive::getInstance(12345);
        QCOMPARE(none.payer_id + none.receiver_id, qint64(0));
        QCOMPARE(none.amount, 0.0);
        QCOMPARE(none.date_time, QString());

        DB::softDelete(QStringLiteral("buy_sell"), {{"buy_sell_id", f.sale}}, false);
        const Buy_Sell_i b = Buy_Sell::getInstance(f.sale); // removed rows are still read
        QCOMPARE(b.buyer_id, f.ali);
        QCOMPARE(b.seller_id, qint64(-1));
        QCOMPARE(b.amount, 10.555);
        QCOMPARE(b.pay, 0.5);
        QCOMPARE(Buy_Sell::getInstance(999).buyer_id, qint64(0));
        // An invoice is a purchase when the shop is the buyer and a person the seller. A missing
        // invoice counts as no purchase.
        QVERIFY(Buy_Sell::isBuy(f.purchase));
        QVERIFY(!Buy_Sell::isBuy(f.sale));
        QVERIFY(!Buy_Sell::isBuy(999));
        // The sale was removed above, and its lines are still listed in full.
        QCOMPARE(Buy_Sell::getBuyListAsText(f.sale), kSaleList);
        QCOMPARE(Buy_Sell::getBuyListAsText(f.purchase), QStringLiteral("قند 3 کیلو فی 100\n"));
        QCOMPARE(Buy_Sell::getBuyListAsText(f.walkIn), QString());
    }

    // The rule in the table: a person given by the caller is taken as is. Otherwise the one side
    // that is a person is addressed, and only when both sides are persons does the user have to
    // choose. A missing row gives nobody and asks nothing.
    void payReciveTarget_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("person");
        QTest::newRow("two persons ask") << "between"
                                         << "none" << true << "none";
        QTest::newRow("two persons, given") << "between"
                                            << "reza" << false << "reza";
        QTest::newRow("receipt goes to the payer") << "receipt"
                                                   << "none" << false << "ali";
        QTest::newRow("payment goes to the receiver") << "shopPays"
                                                      << "none" << false << "reza";
        QTest::newRow("missing row") << "none"
                                     << "none" << false << "none";
    }
    void payReciveTarget()
    {
        QFETCH(QString, record);
        QFETCH(QString, given);
        QFETCH(bool, ask);
        QFETCH(QString, person);
        TestAccount a(nextUser());
        Fixture f;
        const SendTextComposer::PayReciveTarget t = SendTextComposer::payReciveTarget(f.id(record), f.id(given));
        QCOMPARE(t.mustAsk, ask);
        QCOMPARE(t.personId, f.id(person));
        // The only row that asks is the payment from Ali to Reza, so the two sides offered can be
        // compared with fixed persons.
        if (ask) {
            QCOMPARE(t.payerId, f.ali);
            QCOMPARE(t.receiverId, f.reza);
        }
    }

    // kind, record, the person addressed, stored drafts (key name → text), attach, Persian
    // digits → the text put into the dialog.
    void composed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QVariantMap>("drafts");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("expected");
        // The S:: texts are the default drafts, expected wherever a row stores none of its own.
        // These figures follow them for the payment between Ali and Reza.
        const QString payFigures = QStringLiteral("\nزمان : 1405/09/24 10:30\nپرداختی : 250,000 تومان");
        const QVariantMap none;

        // Which side the addressed person is on picks the draft: the payer gets the receipt text,
        // the receiver the payment text.
        QTest::newRow("receipt draft for the payer")
            << "pay"
            << "between"
            << "ali" << none << false << false << S::draft_recive() + payFigures;
        QTest::newRow("payment draft for the receiver, with balance")
            << "pay"
            << "between"
            << "reza" << QVariantMap{{"includeBalanceForPay", "true"}} << false << false
            << S::draft_pay() + payFigures + QStringLiteral("\nطلب شما : 1,500 تومان");
        // Each draft has its own balance switch. Reza is the receiver, so the switch for receipts
        // adds no balance line for him.
        QTest::newRow("receipt switch does not serve the receiver")
            << "pay"
            << "between"
            << "reza" << QVariantMap{{"includeBalanceForRecive", "true"}} << false << false
            << S::draft_pay() + payFigures;
        // Reza has no part in this payment, so the figures stand alone, without any draft before
        // them.
        QTest::newRow("a person on neither side gets no draft")
            << "pay"
            << "receipt"
            << "reza" << none << false << false << QStringLiteral("\nزمان : 1405/09/20 08:00\nپرداختی : 1,000 تومان");
        // Name, one blank, suffix, draft: with no suffix stored, the blank alone parts the name
        // from the draft.
        QTest::newRow("name with empty suffix")
            << "pay"
            << "between"
            << "ali" << QVariantMap{{"insertPersonName", "true"}, {"reciveDebit", "رسید"}} << false << false
            << QStringLiteral("علی رسید") + payFigures;
        // The suffix is used as stored, with its line break, and no further blank is put before
        // the draft.
        QTest::newRow("name and suffix") << "debt"
                                         << "ali"
                                         << "ali"
                                         << QVariantMap{{"insertPersonName", "true"}, {"extensionName", "عزیز\n"}}
                                         << false << false
                                         << QStringLiteral("علی عزیز\n") + S::draft_debt()
                                                + QStringLiteral("\nبدهی شما : 0 تومان");
        // The stored value must be exactly "true"; "True" leaves the name out.
        QTest::newRow("name switch stored True is off")
            << "debt"
            << "ali"
            << "ali" << QVariantMap{{"insertPersonName", "True"}} << false << false
            << S::draft_debt() + QStringLiteral("\nبدهی شما : 0 تومان");
        // A balance of 0 is worded as a debt of 0. A balance below zero changes the label to a
        // credit and drops the minus sign, as the next row shows.
        QTest::newRow("balance 0") << "debt"
                                   << "ali"
                                   << "ali" << none << false << false
                                   << S::draft_debt() + QStringLiteral("\nبدهی شما : 0 تومان");
        QTest::newRow("balance -1500") << "debt"
                                       << "reza"
                                       << "reza" << none << false << false
                                       << S::draft_debt() + QStringLiteral("\nطلب شما : 1,500 تومان");
        QTest::newRow("long debt keeps every digit")
            << "debt"
            << "longDebtor"
            << "longDebtor" << none << false << false
            << S::draft_debt() + QStringLiteral("\nبدهی شما : 100,000,000,000,000,000,000,001 تومان");
        QTest::newRow("long credit keeps every digit")
            << "debt"
            << "longCreditor"
            << "longCreditor" << none << false << false
            << S::draft_debt() + QStringLiteral("\nطلب شما : 99,999,999,999,999,999,999,999 تومان");
        QTest::newRow("sale") << "invoice"
                              << "sale"
                              << "ali" << none << false << false << S::draft_sell() + kSaleFigures;
        QTest::newRow("sale with balance") << "invoice"
                                           << "sale"
                                           << "ali" << QVariantMap{{"includeBalanceForSell", "true"}} << false << false
                                           << S::draft_sell() + kSaleFigures + QStringLiteral("\nبدهی شما : 0 تومان");
        // The switch set here is the one for purchases, so a sale gets no balance line. The list
        // still ends with its own line break and the one that would part it from the balance.
        QTest::newRow("sale, list, no balance: two breaks at the end")
            << "invoice"
            << "sale"
            << "ali" << QVariantMap{{"includeBalanceForBuy", "true"}} << true << false
            << S::draft_sell() + kSaleFigures + QStringLiteral("\n\nکالا و خدمات : \n") + kSaleList
                   + QStringLiteral("\n");
        QTest::newRow("sale, list and balance")
            << "invoice"
            << "sale"
            << "ali" << QVariantMap{{"includeBalanceForSell", "true"}} << true << false
            << S::draft_sell() + kSaleFigures + QStringLiteral("\n\nکالا و خدمات : \n") + kSaleList
                   + QStringLiteral("\nبدهی شما : 0 تومان");
        // A purchase uses "buyDebit" and the purchase switch, where a sale uses the draft and
        // switch for sales. Reza's balance is negative, so the last line is a credit.
        QTest::newRow("purchase, own draft and switch")
            << "invoice"
            << "purchase"
            << "reza"
            << QVariantMap{{"includeBalanceForBuy", "true"}, {"buyDebit", "خرید از شما"}, {"insertPersonName", "true"}}
            << true << false
            << QStringLiteral("رضا خرید از شما") + kPurchaseFigures
                   + QStringLiteral("\n\nکالا و خدمات : \nقند 3 کیلو فی 100\n")
                   + QStringLiteral("\nطلب شما : 1,500 تومان");
        // The name is empty without a customer, but the blank after it stays, hence the text
        // starts with one.
        QTest::newRow("invoice without a customer")
            << "invoice"
            << "walkIn"
            << "none" << QVariantMap{{"insertPersonName", "true"}} << false << false
            << QStringLiteral(" ") + S::draft_sell()
                   + QStringLiteral(
                       "\nزمان : \nمبلغ خرید : 50 تومان\nپرداختی : 0 تومان\nمبلغ مانده از خرید : 50 تومان");
        // Each "#" in the draft is replaced by the code, not just the first.
        QTest::newRow("tracking code twice") << "tracking"
                                             << "AB-12"
                                             << "ali" << QVariantMap{{"TrackingCodeDraft", "کد # و باز #"}} << false
                                             << false << QStringLiteral("کد AB-12 و باز AB-12");
        QTest::newRow("tracking draft without a mark")
            << "tracking"
            << "AB-12"
            << "ali" << QVariantMap{{"TrackingCodeDraft", "ارسال شد"}} << false << false << QStringLiteral("ارسال شد");
        // The name switch is on here and still no name is expected: tracking texts go without it.
        QTest::newRow("tracking default") << "tracking"
                                          << "77"
                                          << "ali" << QVariantMap{{"insertPersonName", "true"}} << false << false
                                          << QString(S::draft_tracking_code()).replace(u'#', QStringLiteral("77"));
        // Digits change in the draft as well as in the figures, and the grouping comma becomes the
        // Persian separator.
        QTest::newRow("Persian digits everywhere")
            << "pay"
            << "between"
            << "reza" << QVariantMap{{"includeBalanceForPay", "true"}, {"payDebit", "شماره 12"}} << false << true
            << QStringLiteral("شماره ۱۲\nزمان : ۱۴۰۵/۰۹/۲۴ ۱۰:۳۰\nپرداختی : ۲۵۰٬۰۰۰ تومان\nطلب شما : ۱٬۵۰۰ تومان");
        // The code is converted too: its 7 becomes a Persian digit, while the letter A stays.
        QTest::newRow("Persian digits in a tracking code")
            << "tracking"
            << "A7"
            << "ali" << QVariantMap{{"TrackingCodeDraft", "کد 1: #"}} << false << true << QStringLiteral("کد ۱: A۷");
    }
    void composed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, record);
        QFETCH(QString, person);
        QFETCH(QVariantMap, drafts);
        QFETCH(bool, attach);
        QFETCH(bool, persian);
        QFETCH(QString, expected);
        TestAccount a(nextUser());
        Fixture f;
        // The table uses short draft names and DraftMessages::key() gives the names they are
        // stored under. This has to follow the opening of the account, or the drafts would not be
        // set for it.
        for (auto it = drafts.cbegin(); it != drafts.cend(); ++it)
            Settings::setString(DraftMessages::key(it.key()), it.value().toString());
        MyPreferences::setString(QStringLiteral("showFaNum"), persian ? QStringLiteral("1") : QStringLiteral("0"));

        QString text;
        qint64 to = 0;
        if (kind == QLatin1String("pay")) {
            const SendTextComposer::Composed c = SendTextComposer::payReciveText(f.id(record), f.id(person));
            text = c.text;
            to = c.personId;
        } else if (kind == QLatin1String("debt")) {
            // A debt text depends on the person alone; the record column is not used for it.
            const SendTextComposer::Composed c = SendTextComposer::debtText(f.id(person));
            text = c.text;
            to = c.personId;
        } else if (kind == QLatin1String("tracking")) {
            // For tracking texts the record column is the code itself, so it goes in as it stands
            // and not through id().
            const SendTextComposer::Composed c = SendTextComposer::trackingCodeText(f.id(person), record);
            text = c.text;
            to = c.personId;
        } else {
            const SendTextComposer::InvoiceText invoice(f.id(record));
            text = invoice.text(attach);
            // The invoice is not told whom to address; it finds the person itself, and the
            // comparison at the end checks its choice.
            to = invoice.personId();
            // Attaching the list must change the text of every invoice, including the one that has
            // no lines.
            QCOMPARE(invoice.text(!attach) == text, false);
        }
        QCOMPARE(text, expected);
        QCOMPARE(to, f.id(person));
    }

    void remainingIsExact()
    {
        TestAccount a(nextUser());
        Fixture f;
        // remaining() gives the exact decimal, 10.555 - 0.5 - 0.05 = 10.005. Only the message
        // rounds it to 10.01.
        QCOMPARE(SendTextComposer::InvoiceText(f.sale).remaining().toString(), QStringLiteral("10.005"));
        // Overpaid: 0.3 - 0.1 - 0.3 = -0.1. The rest goes below zero and is not held at 0. A
        // cheque with is_passed 1 counts as paid, as one with 2 does in the sale.
        const qint64 overpaid = invoice(f.ali, -1, QStringLiteral("0.3"), {{"pay", QStringLiteral("0.1")}});
        DB::insert(QStringLiteral("cheque"), {{"buy_sell_id", overpaid}, {"is_passed", 1}, {"amount", "0.3"}}, false);
        QCOMPARE(SendTextComposer::InvoiceText(overpaid).remaining().toString(), QStringLiteral("-0.1"));
    }

    // The link carries only "+" and the digits of the phone, and its body is the text, whatever
    // the stored phone holds; the program's URL check lets it through unchanged.
    void smsLink_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("phone");
        QTest::newRow("plain") << "09123456789"
                               << "09123456789";
        QTest::newRow("Persian digits and blanks") << "۰۹۱۲ ۳۴۵ ۶۷۸۹"
                                                   << "09123456789";
        QTest::newRow("Arabic-Indic digits") << "٠٩١٢٣٤٥٦٧٨٩"
                                             << "09123456789";
        QTest::newRow("international") << "+98 912 345 6789"
                                       << "+989123456789";
        QTest::newRow("a query in the phone") << "0912?body=x&y"
                                              << "0912";
        // A plus is kept only at the very start; one further in is dropped like any other sign.
        QTest::newRow("a plus inside") << "0912+345"
                                       << "0912345";
        // Just the digits are left, the 1 from the brackets and the 555 at the end, so nothing of
        // the foreign scheme gets into the link.
        QTest::newRow("another scheme") << "javascript:alert(1)//555"
                                        << "1555";
        QTest::newRow("letters only") << "abc"
                                      << "";
        // A plus without digits is no phone number, so it ends as empty and not as "+".
        QTest::newRow("plus only") << "+"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void smsLink()
    {
        QFETCH(QString, stored);
        QFETCH(QString, phone);
        // The text holds the signs that have a meaning in a URL. Unescaped, "&" would start a
        // second query item, "#" would cut the rest off, and the literal "%20" would come back as
        // a blank.
        const QString text = QStringLiteral("سلام & body=x?y+z #1\n۲ %20");
        QCOMPARE(SendTextComposer::smsPhone(stored), phone);
        const QString link = SendTextComposer::smsLink(stored, text);
        // Without a usable number there is no link at all, rather than one with an empty address.
        if (phone.isEmpty()) {
            QCOMPARE(link, QString());
            return;
        }
        const std::optional<QUrl> url = Common::launchableUrl(link);
        QVERIFY(url);
        QCOMPARE(url->scheme(), QStringLiteral("sms"));
        QCOMPARE(url->path(), phone);
        // Exactly one item proves that neither the phone nor the text has slipped another field
        // into the query.
        QCOMPARE(QUrlQuery(*url).queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(QUrlQuery(*url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);
    }
};

// Runs on a QCoreApplication, without a GUI; the composer returns plain values, so no window is
// needed.
QTEST_GUILESS_MAIN(TestSendText)
#include "tst_send_text.moc"
