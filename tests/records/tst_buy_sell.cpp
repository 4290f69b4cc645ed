/*
 * Checks invoices against a test database: cached totals and payment sums, the next free number
 * and whether a number is taken, removal with lines, payments and cheques, three renderings of the
 * lines, and shipping statuses. Tests create rows through invoice(), line() and payment(), change
 * year or removal directly through raw(), then call a static function of Buy_Sell and compare
 * stored columns or the result. A sale has the person as buyer and -1 as seller, a purchase the
 * reverse, and the two kinds are numbered apart. In removal() a lambda takes the place of the
 * person's recomputation and records who was asked for.
 */
#include "TestAccount.h"

#include "db/Settings.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/InvoiceAmount.h"
#include "records/Pay_Recive.h"
#include "records/PersonLink.h"

#include <QtTest>

using namespace testdb;

// The invoice header: its cached totals, its numbers, and its removal with what hangs on it.
class TestBuySell : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // One object serves the tests and their data rows, so the running number keeps the accounts
    // apart.
    QString nextUser() { return QStringLiteral("buy_sell_%1").arg(++serial); }

    // A year other than the account's own. It is written with raw() because rows inserted the
    // normal way belong to the current year.
    static constexpr qint64 otherYear = 99;

    // The extra values are appended to the three basic columns, so a caller can add a number,
    // discounts or the tax setting.
    static qint64 invoice(qint64 buyer, qint64 seller, KeyValues extra = {})
    {
        KeyValues values{{"buyer_id", buyer}, {"seller_id", seller}, {"date_time", "1402/05/01 - 10:00:00"}};
        values << extra;
        return DB::insert(Buy_Sell::TABLE, values, true);
    }
    // Quantities and price are passed as text, so a test can also hand over Persian digits. With
    // product_id 0 the line names no product.
    static qint64 line(qint64 invoiceId, qint64 person, const QString &input, const QString &output,
                       const QString &price)
    {
        return DB::insert("in_out",
                          {{"buy_sell_id", invoiceId},
                           {"person_id", person},
                           {"product_id", qint64(0)},
                           {"input", input},
                           {"output", output},
                           {"price", price}},
                          true);
    }
    // The payment hangs on the invoice through buy_sell_id. With the customer as payer and -1 as
    // receiver it is a receipt for a sale.
    static qint64 payment(qint64 invoiceId, qint64 payer, qint64 receiver, const QString &amount)
    {
        return DB::insert(Pay_Recive::TABLE,
                          {{"payer_id", payer},
                           {"receiver_id", receiver},
                           {"fund_acc_id", qint64(1)},
                           {"amount", amount},
                           {"buy_sell_id", invoiceId},
                           {"date_time", "1402/05/01 - 10:00:00"}},
                          true);
    }
    static void raw(const QString &sql) { DB::db().exec(sql); }
    static QString stored(qint64 id, const QString &column)
    {
        return row(Buy_Sell::TABLE, QStringLiteral("buy_sell_id = %1").arg(id)).value(column).toString();
    }

    // "r" removes the row, "y" moves it to another fiscal year, "t" stores the number as text.
    static void writeNumbered(const QString &tokens, qint64 buyer, qint64 seller)
    {
        // The letters may stand before or after the digits, and one token can carry several: 6y
        // and y6 both give number 6 in the other year.
        for (QString t : tokens.split(u' ', Qt::SkipEmptyParts)) {
            const bool removed = t.contains(u'r'), other = t.contains(u'y'), text = t.contains(u't');
            t.remove(QRegularExpression(QStringLiteral("[ryt]")));
            // The row is first inserted as a live one of the current year with a numeric number;
            // the raw updates below then change the finished row.
            const qint64 id = invoice(buyer, seller, {{"invoice_number", t.toLongLong()}});
            const QString where = QStringLiteral(" WHERE buy_sell_id = %1").arg(id);
            if (removed)
                raw("UPDATE buy_sell SET remove = 1" + where);
            if (other)
                raw(QStringLiteral("UPDATE buy_sell SET year = %1").arg(otherYear) + where);
            if (text)
                raw("UPDATE buy_sell SET invoice_number = CAST(invoice_number AS TEXT)" + where);
        }
    }

private slots:
    void totals_data()
    {
        QTest::addColumn<QString>("lines"); // quantity x price; "r" marks a removed line, "-" an input
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("amount");
        // 2 x 1000 + 1 x 500 = 2500, less 10 percent is 2250. Several rows below start from the
        // same 2500.
        QTest::newRow("percentage") << "2x1000 1x500"
                                    << ""
                                    << "10"
                                    << "2250.0";
        // A percentage of 0 counts as none, so the fixed 300 is taken off: 2500 - 300 = 2200.
        QTest::newRow("amount") << "2x1000 1x500"
                                << "300"
                                << "0"
                                << "2200.0";
        // With both given the percentage wins and the 300 is ignored: 2250, not 2200, and not 1950
        // as both together would give.
        QTest::newRow("both: the percentage") << "2x1000 1x500"
                                              << "300"
                                              << "10"
                                              << "2250.0";
        // The quantities go to input instead of output; the total is the same positive 2250.
        QTest::newRow("purchase lines are inputs") << "-2x1000 -1x500"
                                                   << ""
                                                   << "10"
                                                   << "2250.0";
        // The removed 4 x 100 must stay out: 2500 - 300 = 2200, where counting it would give 2600.
        QTest::newRow("removed line") << "2x1000 1x500 r4x100"
                                      << "300"
                                      << ""
                                      << "2200.0";
        // The discount is not capped by the sum of the lines: 0 - 50 = -50.
        QTest::newRow("no lines") << ""
                                  << "50"
                                  << ""
                                  << "-50.0";
        // 4567.89 x 0.97 = 4430.8533, kept to the last digit: the stored amount is not rounded to
        // whole units.
        QTest::newRow("exact percentage") << "1x4567.89"
                                          << ""
                                          << "3"
                                          << "4430.8533";
        // Quantity and price are both read from Persian digits: 2 x 1000.5 = 2001.
        QTest::newRow("persian digits") << "۲x۱۰۰۰.۵"
                                        << ""
                                        << ""
                                        << "2001.0";
    }
    void totals()
    {
        QFETCH(QString, lines);
        QFETCH(QString, off);
        QFETCH(QString, percent);
        QFETCH(QString, amount);
        TestAccount a(nextUser());
        const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, true);
        const qint64 id = invoice(customer, -1, {{"off", off}, {"off_percent", percent}});
        for (QString l : lines.split(u' ', Qt::SkipEmptyParts)) {
            const bool removed = l.startsWith(u'r'), input = l.startsWith(u'-');
            // One mark at most is cut off, so a token is either a removed line or an input, not
            // both.
            l.remove(0, removed || input ? 1 : 0);
            const QStringList qp = l.split(u'x');
            const qint64 lineId = line(id, customer, input ? qp[0] : "0", input ? "0" : qp[0], qp[1]);
            if (removed)
                raw(QStringLiteral("UPDATE in_out SET remove = 1 WHERE in_out_id = %1").arg(lineId));
        }
        // Marks the header stale first, so that the later check shows update() itself setting
        // must_update back to 0.
        raw(QStringLiteral("UPDATE buy_sell SET must_update = 1 WHERE buy_sell_id = %1").arg(id));
        Buy_Sell::update(id);
        QCOMPARE(stored(id, "amount"), amount);
        QCOMPARE(stored(id, "must_update"), QStringLiteral("0"));
        // The formula called on its own must agree with the stored text: sum 4567.89, no fixed
        // discount, 3 percent.
        if (QTest::currentDataTag() == QByteArray("exact percentage"))
            QCOMPARE(InvoiceAmount::amount(4567.89, 0, 3), 4430.8533);
    }

    void paymentsCountedByYear()
    {
        TestAccount a(nextUser());
        const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, true);
        const qint64 id = invoice(customer, -1);
        payment(id, customer, -1, "300.1");
        const qint64 older = payment(id, customer, -1, "200.2");
        const qint64 removed = payment(id, customer, -1, "1000");
        raw(QStringLiteral("UPDATE pay_recive SET year = %1 WHERE pay_recive_id = %2").arg(otherYear).arg(older));
        raw(QStringLiteral("UPDATE pay_recive SET remove = 1 WHERE pay_recive_id = %1").arg(removed));
        Buy_Sell::update(id);
        // update() adds payments of the other year too but leaves the removed 1000 out: 300.1 +
        // 200.2 = 500.3.
        QCOMPARE(stored(id, "pay"), QStringLiteral("500.3"));
        Buy_Sell::checkPayes(id);
        // After checkPayes() the sum is that of the current year's payments alone, so the 200.2 is
        // gone.
        QCOMPARE(Buy_Sell::getPayes(id), 300.1);
    }

    // Both writers of the stored payment sum leave the same text for the same payments.
    void paymentSumForms_data()
    {
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QString>("pay");
        // A whole sum keeps a decimal part in the stored text, and with no payment the text is 0.0
        // rather than empty.
        QTest::newRow("whole") << "300 200"
                               << "500.0";
        QTest::newRow("fraction") << "300.1 0.2"
                                  << "300.3";
        QTest::newRow("persian digits") << "۱۲۰۰۰"
                                        << "12000.0";
        QTest::newRow("none") << ""
                              << "0.0";
    }
    void paymentSumForms()
    {
        QFETCH(QString, amounts);
        QFETCH(QString, pay);
        TestAccount a(nextUser());
        const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, true);
        const qint64 id = invoice(customer, -1);
        for (const QString &amount : amounts.split(u' ', Qt::SkipEmptyParts))
            payment(id, customer, -1, amount);
        Buy_Sell::update(id);
        QCOMPARE(stored(id, "pay"), pay);
        // Empties the sum left by update(), so a matching text afterwards has to come from
        // checkPayes(). The payments here are of the current year, where both writers agree;
        // paymentsCountedByYear() shows where they differ.
        raw(QStringLiteral("UPDATE buy_sell SET pay = '' WHERE buy_sell_id = %1").arg(id));
        Buy_Sell::checkPayes(id);
        QCOMPARE(stored(id, "pay"), pay);
    }

    void nextNumber_data()
    {
        QTest::addColumn<QString>("start"); // the start setting; "none" leaves it unset
        QTest::addColumn<QString>("sales");
        QTest::addColumn<QString>("purchases");
        QTest::addColumn<bool>("buy");
        QTest::addColumn<qint64>("expected");
        // With no number in use the start setting itself is proposed, not the one after it.
        QTest::newRow("no sale") << "100"
                                 << ""
                                 << "" << false << qint64(100);
        QTest::newRow("up to 120") << "100"
                                   << "100 110 120"
                                   << "" << false << qint64(121);
        // The higher of the start and the last number plus one is taken: 500 against 121.
        QTest::newRow("start raised") << "500"
                                      << "100 120"
                                      << "" << false << qint64(500);
        // A setting that was not written counts as 1, while the empty one in the next row reads as
        // 0.
        QTest::newRow("unset") << "none"
                               << ""
                               << "" << false << qint64(1);
        QTest::newRow("empty start") << ""
                                     << ""
                                     << "" << false << qint64(0);
        QTest::newRow("zero start") << "0"
                                    << ""
                                    << "" << false << qint64(0);
        // A used 0 is a number like any other: 0 + 1 = 1, which is above the start of 0.
        QTest::newRow("after a zero") << "0"
                                      << "0"
                                      << "" << false << qint64(1);
        // Removing the highest invoice frees its number: 119 is left, so 120 comes again.
        QTest::newRow("highest removed") << "1"
                                         << "119 r120"
                                         << "" << false << qint64(120);
        // A gap is not filled: 119 is free, but 120 is still in use and 121 follows.
        QTest::newRow("middle removed") << "1"
                                        << "118 r119 120"
                                        << "" << false << qint64(121);
        // The 200 of the other year does not count, so 110 leads to 111.
        QTest::newRow("another year") << "1"
                                      << "y200 110"
                                      << "" << false << qint64(111);
        // By value 10 is the highest, so 11 follows. Compared as text, 7 would rank above 10 and
        // the answer would be 8.
        QTest::newRow("stored as text") << "1"
                                        << "t7 t10 5"
                                        << "" << false << qint64(11);
        // A purchase looks at its own start and its own series; the sale numbered 90 does not
        // raise it.
        QTest::newRow("purchase start") << "40"
                                        << "90"
                                        << "" << true << qint64(40);
        QTest::newRow("purchases alone") << "1"
                                         << "90"
                                         << "12 30" << true << qint64(31);
        QTest::newRow("sales ignore purchases") << "1"
                                                << "12"
                                                << "90" << false << qint64(13);
    }
    void nextNumber()
    {
        QFETCH(QString, start);
        QFETCH(QString, sales);
        QFETCH(QString, purchases);
        QFETCH(bool, buy);
        QFETCH(qint64, expected);
        TestAccount a(nextUser());
        const qint64 person = DB::insert("person", {{"name", "طرف"}}, true);
        // Each kind reads only its own key: the other one holds a number that would show.
        if (start != QLatin1String("none"))
            Settings::setString(buy ? "buy_invoice_info" : "invoice_number", start);
        Settings::setString(buy ? "invoice_number" : "buy_invoice_info", "7000");
        writeNumbered(sales, person, -1);
        writeNumbered(purchases, -1, person);
        QCOMPARE(buy ? Buy_Sell::getNextBuyInvoiceNumber() : Buy_Sell::getNextSellInvoiceNumber(), expected);
    }

    void numberTaken_data()
    {
        QTest::addColumn<QString>("other"); // another invoice numbered 5: "s" sale, "b" purchase; r, y as above
        QTest::addColumn<bool>("sale");
        QTest::addColumn<bool>("purchase");
        QTest::newRow("only itself") << "" << false << false;
        QTest::newRow("another sale") << "s" << true << false;
        // A removed invoice no longer holds its number, and neither does one of another year in
        // the next row.
        QTest::newRow("that one removed") << "sr" << false << false;
        QTest::newRow("of another year") << "sy" << false << false;
        QTest::newRow("a purchase") << "b" << false << true;
    }
    void numberTaken()
    {
        QFETCH(QString, other);
        QFETCH(bool, sale);
        QFETCH(bool, purchase);
        TestAccount a(nextUser());
        const qint64 person = DB::insert("person", {{"name", "طرف"}}, true);
        // The invoice asked about holds 5 itself; its id is passed along so that it does not block
        // its own number.
        const qint64 self = invoice(person, -1, {{"invoice_number", qint64(5)}});
        if (!other.isEmpty()) {
            const bool isSale = other.startsWith(u's');
            // The first letter picks the kind and the rest are marks: sr becomes the token r5 with
            // the person as buyer.
            writeNumbered(other.mid(1) + u'5', isSale ? person : -1, isSale ? -1 : person);
        }
        QCOMPARE(Buy_Sell::isSellInvoiceNumberExist(5, self), sale);
        QCOMPARE(Buy_Sell::isBuyInvoiceNumberExist(5, self), purchase);
        QVERIFY(!Buy_Sell::isSellInvoiceNumberExist(6, self));
    }

    // An invoice of an earlier fiscal year, opened for editing, is numbered in its own year:
    // the current year's numbers neither block nor number it.
    void anEarlierYearsInvoiceIsNumberedInItsYear()
    {
        TestAccount a(nextUser());
        const qint64 person = DB::insert("person", {{"name", "طرف"}}, true);
        const qint64 self = invoice(person, -1, {{"invoice_number", qint64(5)}});
        raw(QStringLiteral("UPDATE buy_sell SET year = %1 WHERE buy_sell_id = %2").arg(otherYear).arg(self));
        // Number 5 goes to a sale of the current year, 6 to one of the other year, where self now
        // lies too.
        writeNumbered(QStringLiteral("5 6y"), person, -1);
        QVERIFY(!Buy_Sell::isSellInvoiceNumberExist(5, self));
        QVERIFY(Buy_Sell::isSellInvoiceNumberExist(6, self));
        // The highest number in that year is 6, so 7 follows; counting in the current year would
        // give 6.
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(self), 7);
        // A new invoice (no stored row) is numbered in the current year.
        QVERIFY(Buy_Sell::isSellInvoiceNumberExist(5, 0));
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(), 6);
    }

    void removal_data()
    {
        QTest::addColumn<bool>("otherYearRows");
        QTest::addColumn<bool>("failAtCheque");
        QTest::newRow("this year") << false << false;
        QTest::newRow("rows of another year") << true << false;
        QTest::newRow("failure at the cheque") << false << true;
    }
    void removal()
    {
        QFETCH(bool, otherYearRows);
        QFETCH(bool, failAtCheque);
        TestAccount a(nextUser());
        // The persons recomputed after a unit of work ended (a deposit's removal also asks
        // inside its unit, which a failure rolls back).
        QList<qint64> recomputed;
        // This records ids and changes nothing on the person, so must_update stays as the removal
        // leaves it.
        PersonLink::setUpdate([&](qint64 person) {
            if (!DB::inTransaction())
                recomputed << person;
        });
        const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, true);
        const qint64 id = invoice(customer, -1, {{"invoice_number", qint64(3)}});
        line(id, customer, "0", "2", "1000");
        line(id, customer, "0", "1", "500");
        const qint64 receipt = payment(id, customer, -1, "800");
        Pay_Recive::update(receipt);
        DB::insert(Cheque::TABLE,
                   {{"payer_id", customer},
                    {"receiver_id", qint64(-1)},
                    {"amount", "700"},
                    {"buy_sell_id", id},
                    {"is_passed", qint64(Cheque::PENDING)}},
                   true);
        // The receipt has a deposit by now, found through pay_recive_id; the removal has to take
        // it along.
        QCOMPARE(count("deposit", QStringLiteral("pay_recive_id = %1 AND remove = 0").arg(receipt)), 1);
        // The header stays in the current year while its lines, payment and cheque move away.
        // Removal must find them by the invoice id whatever their year, or they would stay live
        // without an invoice.
        if (otherYearRows)
            for (const char *table : {"in_out", "pay_recive", "cheque"})
                raw(QStringLiteral("UPDATE %1 SET year = %2 WHERE buy_sell_id = %3").arg(table).arg(otherYear).arg(id));
        // The setup may have flagged persons and recorded ids; both are cleared so that what is
        // seen later comes from the removal.
        raw("UPDATE person SET must_update = 0");
        recomputed.clear();
        // Makes the update of the cheque row abort, so the removal breaks off partway.
        if (failAtCheque)
            raw("CREATE TEMP TRIGGER cheque_fails BEFORE UPDATE ON cheque BEGIN SELECT RAISE(ABORT, 'injected'); END");

        const auto live = [id](const char *table) {
            return count(table, QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(id));
        };
        if (failAtCheque) {
            QVERIFY_THROWS_EXCEPTION(std::exception, Buy_Sell::remove(id));
            // One transaction must cover the whole removal: lines, payment, cheque, header,
            // deposit and the person's flag are as before, and no recomputation was asked for
            // outside it.
            QCOMPARE(live("in_out"), 2);
            QCOMPARE(live("pay_recive"), 1);
            QCOMPARE(live("cheque"), 1);
            QCOMPARE(live("buy_sell"), 1);
            QCOMPARE(count("deposit", QStringLiteral("pay_recive_id = %1 AND remove = 0").arg(receipt)), 1);
            QCOMPARE(count("person", "must_update = 1"), 0);
            QVERIFY(recomputed.isEmpty());
            return;
        }
        a.resetSyncStarts();
        Buy_Sell::remove(id);
        for (const char *table : {"in_out", "pay_recive", "cheque", "buy_sell"})
            QCOMPARE(live(table), 0);
        QCOMPARE(count("deposit", QStringLiteral("pay_recive_id = %1 AND remove = 0").arg(receipt)), 0);
        // Marking the header removed is also an update, so it carries the account's user.
        QCOMPARE(stored(id, "update_by_user"), a.user);
        QVERIFY(a.syncStarts() > 0);
        // Flagged inside the unit, recomputed after it.
        QCOMPARE(count("person", QStringLiteral("person_id = %1 AND must_update = 1").arg(customer)), 1);
        // The customer stands in both lines, the payment and the cheque but is recomputed once.
        QCOMPARE(recomputed, QList<qint64>{customer});
        // The freed number is proposed again.
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(), 1);

        // Id 0 means no invoice: the call returns without asking for another recomputation.
        Buy_Sell::remove(0);
        QCOMPARE(recomputed.size(), 1);
    }

    // The three renderings of one sale's lines, and the same lines read as a purchase.
    void renderings()
    {
        TestAccount a(nextUser());
        const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, true);
        const qint64 product = DB::insert("product", {{"name", "پیراهن"}, {"unit", "عدد"}, {"unit_sub", "بسته"}}, true);
        const qint64 variant = DB::insert("sku", {{"product_id", product}, {"name", "آبی"}}, true);
        const qint64 service = DB::insert("service", {{"name", "نصب"}, {"unit", "ساعت"}}, true);
        // A sale puts 3 in output and a purchase 2 in input, so the quantity shown tells which
        // column was read.
        for (const bool purchase : {false, true}) {
            const qint64 id = purchase ? invoice(-1, customer) : invoice(customer, -1);
            const auto add = [&](KeyValues v, qint64 row) {
                v << KeyValue("buy_sell_id", id) << KeyValue("invoice_row_id", row)
                  << KeyValue("input", purchase ? "2" : "0") << KeyValue("output", purchase ? "0" : "3")
                  << KeyValue("price", "100") << KeyValue("fee", "100");
                DB::insert("in_out", v, true);
            };
            // Stored out of order: every rendering follows the row numbers.
            add({{"product_id", product}, {"sku_id", variant}}, 2);
            // is_sub picks the product's second unit, and without a variant the plain product name
            // is shown.
            add({{"product_id", product}, {"is_sub", qint64(1)}}, 1);
            // No product, variant or service is given: name and unit come from the line itself.
            add({{"name", "کرایه"}, {"unit", "سرویس"}, {"is_sub", qint64(0)}}, 3);
            // The service has no second unit, so is_sub leaves the unit empty; the expected text
            // therefore has two spaces in a row there.
            add({{"service_id", service}, {"is_sub", qint64(1)}}, 4);
            const QString q = purchase ? "2" : "3";
            QCOMPARE(Buy_Sell::getBuyListAsText(id), "پیراهن " + q + " بسته فی 100\n" + "پیراهن - آبی " + q
                                                         + " عدد فی 100\n" + "کرایه " + q + " سرویس فی 100\n" + "نصب "
                                                         + q + "  فی 100\n");
            const QList<QStringList> array = Buy_Sell::getBuyListAsArray(id);
            QCOMPARE(array.size(), 4);
            // An array row runs from the amount over unit and quantity to the name. Index 1 is the
            // variant, which was stored first but is numbered 2.
            QCOMPARE(array[1], (QStringList{"100", "عدد", q, "پیراهن - آبی"}));
            const BuyListTable table = Buy_Sell::getBuyListAsTable(id, 0);
            QCOMPARE(table.rows.size(), 4);
            QCOMPARE(table.rows[0].unit, QStringLiteral("بسته"));
            QCOMPARE(table.rows[1].kind, BuyListRow::Kind::Variant);
            // For a variant line itemId is the id of the sku row, not that of its product.
            QCOMPARE(table.rows[1].itemId, variant);
            QCOMPARE(table.rows[2].kind, BuyListRow::Kind::Free);
            QCOMPARE(table.rows[2].name, QStringLiteral("کرایه"));
            QCOMPARE(table.rows[3].unit, QString());
            QCOMPARE(table.rows[3].number, qint64(4));
            // Four lines of 2 make 8 for the purchase, four of 3 make 12 for the sale.
            QCOMPARE(table.quantity, purchase ? 8.0 : 12.0);
        }
        // With neither an invoice id nor a return id the table is empty.
        QVERIFY(Buy_Sell::getBuyListAsTable(0, 0).rows.isEmpty());
    }

    void tableAmounts_data()
    {
        QTest::addColumn<bool>("isReturn");
        QTest::addColumn<qint64>("haveTax");
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("discount"); // per unit
        QTest::addColumn<QString>("taxPart"); // per unit
        QTest::addColumn<QString>("total"); // of the line, 3 units of 2000
        // 10 percent of 2000 is 200 per unit, and 3 x 1800 = 5400.
        QTest::newRow("percentage") << false << qint64(0) << ""
                                    << "10"
                                    << ""
                                    << "200"
                                    << "0"
                                    << "5400";
        // The fixed discount is per unit, not per line: 3 x (2000 - 150) = 5550.
        QTest::newRow("amount") << false << qint64(0) << "150"
                                << "0"
                                << ""
                                << "150"
                                << "0"
                                << "5550";
        // Tax is taken after the discount: 9 percent of 1800 is 162, and 3 x (1800 + 162) = 5886.
        QTest::newRow("tax") << false << qint64(1) << ""
                             << "10"
                             << "9"
                             << "200"
                             << "162"
                             << "5886";
        // The line's rate counts when the invoice's have_tax is 1; with 2 it is ignored and the
        // total stays at 5400.
        QTest::newRow("rate without the invoice's tax") << false << qint64(2) << ""
                                                        << "10"
                                                        << "9"
                                                        << "200"
                                                        << "0"
                                                        << "5400";
        QTest::newRow("return") << true << qint64(0) << ""
                                << "10"
                                << "9"
                                << "200"
                                << "0"
                                << "5400";
    }
    void tableAmounts()
    {
        QFETCH(bool, isReturn);
        QFETCH(qint64, haveTax);
        QFETCH(QString, off);
        QFETCH(QString, percent);
        QFETCH(QString, tax);
        QFETCH(QString, discount);
        QFETCH(QString, taxPart);
        QFETCH(QString, total);
        TestAccount a(nextUser());
        const qint64 customer = DB::insert("person", {{"name", "مشتری"}}, true);
        const qint64 id = invoice(customer, -1, {{"have_tax", haveTax}});
        // For a return the invoice's id is reused as the return's id. No return header is stored,
        // so the table has to come from the line.
        DB::insert("in_out",
                   {{isReturn ? "back_buy_sell_id" : "buy_sell_id", id},
                    {"name", "کالا"},
                    {"output", "3"},
                    {"fee", "2000"},
                    {"off", off},
                    {"off_percent", percent},
                    {"tax", tax},
                    {"invoice_row_id", qint64(1)}},
                   true);
        // One of the two ids is set and the other is 0, which tells the function whether an
        // invoice or a return is meant.
        const BuyListTable t = isReturn ? Buy_Sell::getBuyListAsTable(0, id) : Buy_Sell::getBuyListAsTable(id, 0);
        QCOMPARE(t.invoice, !isReturn);
        QCOMPARE(t.haveTax, haveTax == 1);
        QCOMPARE(t.rows.size(), 1);
        QCOMPARE(t.rows[0].discount.toString(), discount);
        QCOMPARE(t.rows[0].tax.toString(), taxPart);
        QCOMPARE(t.rows[0].total.toString(), total);
        // Row figures are per unit while the table's discount covers the quantity: 200 x 3 = 600
        // in the first data row.
        QCOMPARE(t.discount, t.rows[0].discount * Decimal::fromInt(3));
        QCOMPARE(t.sum.toString(), total);
    }

    void shippingStatuses()
    {
        QList<qint64> values;
        for (const ShippingStatus &s : Buy_Sell::shippingStatuses())
            values << s.value;
        QCOMPARE(values, (QList<qint64>{0, 3, 7}));
        // 5 is not a listed status and gets the colour of 7, while the three listed ones differ
        // from one another.
        QCOMPARE(Buy_Sell::getShippingStatusColor(5), Buy_Sell::getShippingStatusColor(7));
        QVERIFY(Buy_Sell::getShippingStatusColor(0) != Buy_Sell::getShippingStatusColor(3));
        QVERIFY(Buy_Sell::getShippingStatusColor(3) != Buy_Sell::getShippingStatusColor(7));
    }
};

// Runs with a QCoreApplication, so nothing called from these tests may need a window or a screen.
QTEST_GUILESS_MAIN(TestBuySell)
#include "tst_buy_sell.moc"
