// A product whose stored price has more digits than a double holds, put on a sale line: the
// line's fee, its sum and the invoice's total are shown with every digit and stored as exact
// texts; the invoice opened again and saved unchanged writes the same texts, its view shows
// them whole, and a return of the line stores them whole too. A long document discount is kept
// whole the same way, in the stored row, the total, the view and the printed invoice.
#include "TestAccount.h"
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Markup.h"
#include "core/TextController.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/WideLineTable.h"
#include "printing/MState.h"
#include "core/Test.h"
#include "records/BackBuySell.h"
#include "records/Buy_Sell.h"
#include "records/ListStruct.h"
#include "returns/ReturnSave.h"
#include "sales/ActivityAddOrEditBuySellState.h"
#include "sales/screens/ActivityViewBuySell.h"
#include "schema/DBHelper.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"

#include "db/DbWorker.h"
#include <QtTest>

using namespace testdb;

namespace {

class Answers : public BuySellPrompts
{
public:
    QStringList messages;
    void message(const QString &text) override { messages << text; }
    // The stock question (nothing is in stock) is answered yes.
    void ask(const QString &, const QString &, const QString &, const QString &, std::function<void()> onYes) override
    {
        onYes();
    }
    void snack(const QString &) override { }
};

using Form = ActivityAddOrEditBuySellState;

std::unique_ptr<Form> open(Answers &a, BuySellArgs args)
{
    auto f = std::make_unique<Form>(std::move(args), &a);
    f->popPage = [](std::function<void()> after) {
        if (after)
            after();
    };
    f->initState();
    return f;
}

void save(Form &f)
{
    QTRY_VERIFY_WITH_TIMEOUT(f.attachmentsReady, 10000);
    f.save();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    DbWorker::waitForAll();
}

QString plain(const QString &marked) { return Markup::stripTags(marked).trimmed(); }

// The texts of the sale's live movement rows, in their order.
struct StoredLine
{
    QString fee, price, output;
};
QList<StoredLine> storedLines(qint64 invoice)
{
    QList<StoredLine> out;
    const QString live = QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(invoice);
    for (const QString &n : column(QStringLiteral("SELECT invoice_row_id FROM in_out WHERE ") + live
                                   + QStringLiteral(" ORDER BY invoice_row_id"))) {
        const QVariantMap r = row(QStringLiteral("in_out"), live + QStringLiteral(" AND invoice_row_id = ") + n);
        out.append({r.value("fee").toString(), r.value("price").toString(), r.value("output").toString()});
    }
    return out;
}

QString storedAmount(qint64 invoice)
{
    return row(QStringLiteral("buy_sell"), QStringLiteral("buy_sell_id = %1").arg(invoice)).value("amount").toString();
}

QString cellText(QWidget *root, int row, int column)
{
    auto *cell = root->findChild<QWidget *>(QStringLiteral("cell_%1_%2").arg(row).arg(column));
    auto *text = cell ? cell->findChild<MyText *>() : nullptr;
    return text ? plain(text->sourceText()) : QStringLiteral("<absent>");
}

QString tableValue(QWidget *root, const QString &title)
{
    for (MyTableLine *l : root->findChildren<MyTableLine *>())
        if (l->row().title == title && l->row().value)
            return plain(*l->row().value);
    return QStringLiteral("<absent>");
}

} // namespace

class TestLongLineAmounts : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;

private slots:
    void init()
    {
        Form::removeDrafts = [](qint64 id, bool image) { DBHelper::removeDrafts(id, image); };
    }
    void cleanup() { Form::_openEditInvoiceIds.clear(); }

    void saleLineKeepsEveryDigit_data()
    {
        QTest::addColumn<QString>("price"); // as stored in the catalogue
        QTest::addColumn<QString>("shownFee");
        QTest::addColumn<QString>("shownSum"); // of two
        QTest::addColumn<QString>("storedSum");
        QTest::newRow("23 nines") << "99999999999999999999999.0"
                                  << "99,999,999,999,999,999,999,999"
                                  << "199,999,999,999,999,999,999,998"
                                  << "199999999999999999999998.0";
        QTest::newRow("18 digits with decimals") << "9999999999999999.99"
                                                 << "9,999,999,999,999,999.99"
                                                 << "19,999,999,999,999,999.98"
                                                 << "19999999999999999.98";
        QTest::newRow("a half") << "0.5"
                                << "0.5"
                                << "1"
                                << "1.0";
        QTest::newRow("1500") << "1500.0"
                              << "1,500"
                              << "3,000"
                              << "3000.0";
        QTest::newRow("zero") << "0.0"
                              << "0"
                              << "0"
                              << "0.0";
    }
    void saleLineKeepsEveryDigit()
    {
        QFETCH(QString, price);
        QFETCH(QString, shownFee);
        QFETCH(QString, shownSum);
        QFETCH(QString, storedSum);
        TestAccount account(QStringLiteral("long_lines_%1").arg(++serial));
        const qint64 customer = DB::insert("person", {{"name", QStringLiteral("مشتری")}}, true);
        // The price as the server would have stored it: its text, not a double.
        const qint64 watch = DB::insert("product", {{"name", QStringLiteral("ساعت")}, {"sell_price", price}}, true);
        const qint64 strap = DB::insert("product", {{"name", QStringLiteral("بند")}, {"sell_price", 1500.0}}, true);
        const Decimal exactSum = *Decimal::fromText(QStringView(storedSum));
        const QString invoiceTotal = (exactSum + Decimal::fromInt(1500)).toAmountText();

        Answers answers;
        QString feeText, sumText;
        qint64 id = 0;
        {
            auto f = open(answers, {.buy_sell_id = 0, .buyer_id = customer, .seller_id = -1});
            ListMakerState &state = f->listMaker->state();
            const auto line = state.loadProductToListFast(QStringLiteral("product") + QString::number(watch), 0, 2);
            state.loadProductToListFast(QStringLiteral("product") + QString::number(strap));
            QCOMPARE(line->feeText->text(), shownFee);

            // The line table: the line's fee and sum, and the totals row.
            LineTableModel model(*f->listMaker);
            model.sync();
            const auto cell = [&](int row, LineTableModel::Column c) {
                return model.data(model.index(row, model.columnOf(c))).toString();
            };
            QCOMPARE(cell(0, LineTableModel::Fee), shownFee);
            QCOMPARE(cell(0, LineTableModel::Sum), shownSum);
            // A sum longer than its column shows is told whole in the cell's tip.
            const QVariant tip = model.data(model.index(0, model.columnOf(LineTableModel::Sum)), Qt::ToolTipRole);
            QCOMPARE(tip.toString(), price.size() > 15 ? shownSum : QString());
            const QString shownTotal =
                Formater::format(*Decimal::fromText(QStringView(invoiceTotal)), Formater::currentStyle());
            QCOMPARE(cell(model.totalsRow(), LineTableModel::Sum), shownTotal);
            // The editor's remainder.
            QVERIFY2(plain(f->bottomText).contains(shownTotal + u' ' + G::currency()), qPrintable(f->bottomText));

            save(*f);
            QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.messages.join(u'\n')));
            id = f->widget.buy_sell_id;
        }
        QVERIFY(id > 0);
        QList<StoredLine> stored = storedLines(id);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].fee, price);
        QCOMPARE(stored[0].price, price);
        QCOMPARE(stored[0].output, QStringLiteral("2.0"));
        QCOMPARE(storedAmount(id), invoiceTotal);

        // Opened again and saved unchanged: the same texts.
        {
            auto f = open(answers, {.buy_sell_id = id});
            QCOMPARE(f->listMaker->lines.size(), 2);
            QCOMPARE(f->listMaker->lines[0]->feeText->text(), shownFee);
            save(*f);
            QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.messages.join(u'\n')));
        }
        stored = storedLines(id);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].fee, price);
        QCOMPARE(stored[0].price, price);
        QCOMPARE(storedAmount(id), invoiceTotal);

        // The view: the sale's amount, the line's fee and sum, the table's total.
        ActivityViewBuySell view(id);
        drive::settle();
        const QString money = Formater::format(*Decimal::fromText(QStringView(invoiceTotal)), Formater::currentStyle())
                              + u' ' + G::currency();
        QCOMPARE(tableValue(&view, QStringLiteral("مبلغ فروش")), money);
        QCOMPARE(cellText(&view, 1, 3), shownFee); // fee
        QCOMPARE(cellText(&view, 1, 5), shownSum); // sum (no tax column)
        QCOMPARE(cellText(&view, 3, 5),
                 Formater::format(*Decimal::fromText(QStringView(invoiceTotal)), Formater::currentStyle()));
        DbWorker::waitForAll();

        // One of the two returned: the return line takes the sold price whole, and the return's
        // stored amount, recomputed from its lines, is exact too.
        const qint64 soldRow = Test::tInt(
            column(QStringLiteral("SELECT in_out_id FROM in_out WHERE buy_sell_id = %1 AND invoice_row_id = 1").arg(id))
                .value(0));
        ListMaker returns(5, {.buyer_id = customer, .seller_id = -1});
        const auto back = returns.state().loadProductToListFast(QString(), soldRow, 1);
        QCOMPARE(back->feeText->text(), shownFee);
        ReturnSave::Request r;
        r.buyer = customer;
        r.seller = -1;
        r.dateTime = QStringLiteral("1405/09/25 - 10:00:00");
        for (const auto &l : returns.lines)
            r.lines.append(*l);
        const qint64 returnId = ReturnSave::write(r);
        BackBuySell::update(returnId);
        const QVariantMap returned =
            row(QStringLiteral("in_out"), QStringLiteral("back_buy_sell_id = %1 AND remove = 0").arg(returnId));
        QCOMPARE(returned.value("fee").toString(), price);
        QCOMPARE(returned.value("price").toString(), price);
        QCOMPARE(row(QStringLiteral("back_buy_sell"), QStringLiteral("back_buy_sell_id = %1").arg(returnId))
                     .value("amount")
                     .toString(),
                 price);
    }

    // The settle-and-save button pays the remainder of a sale whose line is long: the payment
    // stores the remainder exactly, the invoice's stored payments are exact, and nothing remains,
    // in the editor, in the editor opened again and in the view. A short sale is settled as before.
    void settleLongRemainder_data()
    {
        QTest::addColumn<QString>("price"); // as stored in the catalogue; the sale is of one
        QTest::addColumn<QString>("shown");
        QTest::newRow("23 nines") << "99999999999999999999999.0"
                                  << "99,999,999,999,999,999,999,999";
        QTest::newRow("18 digits with decimals") << "9999999999999999.99"
                                                 << "9,999,999,999,999,999.99";
        QTest::newRow("1500") << "1500.0"
                              << "1,500";
    }
    void settleLongRemainder()
    {
        QFETCH(QString, price);
        QFETCH(QString, shown);
        TestAccount account(QStringLiteral("long_settle_%1").arg(++serial));
        const qint64 customer = DB::insert("person", {{"name", QStringLiteral("مشتری")}}, true);
        const qint64 watch = DB::insert("product", {{"name", QStringLiteral("ساعت")}, {"sell_price", price}}, true);
        const QString money = shown + u' ' + G::currency();
        const auto settled = [](const Form &f) {
            return plain(f.bottomText).contains(QStringLiteral("تسویه شد")) && !f.calculateCheckOutBtn();
        };

        Answers answers;
        qint64 id = 0;
        {
            auto f = open(answers, {.buy_sell_id = 0, .buyer_id = customer, .seller_id = -1});
            f->listMaker->state().loadProductToListFast(QStringLiteral("product") + QString::number(watch));
            QVERIFY(f->calculateCheckOutBtn());
            // The settle button: the quick payment row takes the whole remainder.
            f->tasviye();
            QCOMPARE(f->payRows.size(), 1);
            QCOMPARE(f->payAmountController(f->payRows.first().id)->text(), shown);
            QVERIFY2(settled(*f), qPrintable(f->bottomText));
            QVERIFY2(plain(f->bottomText).contains(money), qPrintable(f->bottomText)); // the payments' sum
            // Settle-and-save settles nothing more.
            QTRY_VERIFY_WITH_TIMEOUT(f->attachmentsReady, 10000);
            f->save(false, true);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            DbWorker::waitForAll();
            QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.messages.join(u'\n')));
            id = f->widget.buy_sell_id;
        }
        QVERIFY(id > 0);
        const QStringList payments =
            column(QStringLiteral("SELECT amount FROM pay_recive WHERE remove = 0 AND buy_sell_id = %1").arg(id));
        QCOMPARE(payments, QStringList{price});
        const QVariantMap invoice = row(QStringLiteral("buy_sell"), QStringLiteral("buy_sell_id = %1").arg(id));
        QCOMPARE(invoice.value("amount").toString(), price);
        QCOMPARE(invoice.value("pay").toString(), price);
        // The deposit the payment made into the cash box is whole too.
        QCOMPARE(column(QStringLiteral("SELECT price FROM deposit WHERE remove = 0")), QStringList{price});

        {
            auto f = open(answers, {.buy_sell_id = id});
            QTRY_VERIFY_WITH_TIMEOUT(f->attachmentsReady, 10000);
            f->calculateSum();
            QCOMPARE(f->payRows.size(), 1);
            QCOMPARE(f->payAmountController(f->payRows.first().id)->text(), shown);
            QVERIFY2(settled(*f), qPrintable(f->bottomText));
            save(*f);
            QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.messages.join(u'\n')));
        }
        QCOMPARE(column(QStringLiteral("SELECT amount FROM pay_recive WHERE remove = 0 AND buy_sell_id = %1").arg(id)),
                 QStringList{price});

        ActivityViewBuySell view(id);
        drive::settle();
        QCOMPARE(tableValue(&view, QStringLiteral("جمع دریافتی‌ها")), money);
        bool settledShown = false;
        for (MyText *t : view.findChildren<MyText *>())
            settledShown = settledShown || plain(t->sourceText()) == QStringLiteral("تسویه شده");
        QVERIFY(settledShown);
        DbWorker::waitForAll();
    }

    // A document discount longer than a double holds: stored as its exact text (a short one as
    // before), taken off the total with every digit, shown whole when the
    // sale is opened again, written back unchanged, and shown whole in the view and on the
    // printed invoice.
    void longDocumentDiscount_data()
    {
        QTest::addColumn<QString>("price"); // as stored in the catalogue; the sale is of one
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedOff");
        QTest::addColumn<QString>("storedAmount");
        QTest::addColumn<QString>("shownOff");
        QTest::addColumn<QString>("shownTotal");
        QTest::addColumn<QString>("reopenedOff"); // the field's text when opened again; empty: shownOff
        QTest::newRow("23 nines") << "199999999999999999999998.0"
                                  << "99999999999999999999999"
                                  << "99999999999999999999999.0"
                                  << "99999999999999999999999.0"
                                  << "99,999,999,999,999,999,999,999"
                                  << "99,999,999,999,999,999,999,999" << QString();
        QTest::newRow("18 digits with decimals, typed grouped") << "19999999999999999.98"
                                                                << "9,999,999,999,999,999.99"
                                                                << "9999999999999999.99"
                                                                << "9999999999999999.99"
                                                                << "9,999,999,999,999,999.99"
                                                                << "9,999,999,999,999,999.99" << QString();
        QTest::newRow("a long discount off a short price") << "10000000000000000000.0"
                                                           << "12345678901234567.25"
                                                           << "12345678901234567.25"
                                                           << "9987654321098765432.75"
                                                           << "12,345,678,901,234,567.25"
                                                           << "9,987,654,321,098,765,432.75" << QString();
        QTest::newRow("short") << "1500.0"
                               << "250"
                               << "250.0"
                               << "1250.0"
                               << "250"
                               << "1,250" << QString();
        // Opened again, the field shows every decimal stored, more than the account shows
        // elsewhere, so that saving unchanged writes the discount back as it was.
        QTest::newRow("more decimals than shown") << "10000000000000000000.0"
                                                  << "12345678901234567.125"
                                                  << "12345678901234567.125"
                                                  << "9987654321098765432.875"
                                                  << "12,345,678,901,234,567.13"
                                                  << "9,987,654,321,098,765,432.88"
                                                  << "12,345,678,901,234,567.125";
    }
    void longDocumentDiscount()
    {
        QFETCH(QString, price);
        QFETCH(QString, typed);
        QFETCH(QString, storedOff);
        QFETCH(QString, storedAmount);
        QFETCH(QString, shownOff);
        QFETCH(QString, shownTotal);
        QFETCH(QString, reopenedOff);
        TestAccount account(QStringLiteral("long_off_%1").arg(++serial));
        const qint64 customer = DB::insert("person", {{"name", QStringLiteral("مشتری")}}, true);
        const qint64 watch = DB::insert("product", {{"name", QStringLiteral("ساعت")}, {"sell_price", price}}, true);
        const auto stored = [](qint64 id) {
            return row(QStringLiteral("buy_sell"), QStringLiteral("buy_sell_id = %1").arg(id));
        };

        Answers answers;
        qint64 id = 0;
        {
            auto f = open(answers, {.buy_sell_id = 0, .buyer_id = customer, .seller_id = -1});
            f->listMaker->state().loadProductToListFast(QStringLiteral("product") + QString::number(watch));
            f->edtOff->setText(typed);
            f->calculateSum();
            QVERIFY2(plain(f->bottomText).contains(shownTotal + u' ' + G::currency()), qPrintable(f->bottomText));
            save(*f);
            QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.messages.join(u'\n')));
            id = f->widget.buy_sell_id;
        }
        QVERIFY(id > 0);
        QCOMPARE(stored(id).value("off").toString(), storedOff);
        QCOMPARE(stored(id).value("amount").toString(), storedAmount);

        // Opened again: the discount whole; saved unchanged: the same stored texts.
        {
            auto f = open(answers, {.buy_sell_id = id});
            QCOMPARE(f->edtOff->text(), reopenedOff.isEmpty() ? shownOff : reopenedOff);
            f->calculateSum();
            QVERIFY2(plain(f->bottomText).contains(shownTotal + u' ' + G::currency()), qPrintable(f->bottomText));
            save(*f);
            QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.messages.join(u'\n')));
        }
        QCOMPARE(stored(id).value("off").toString(), storedOff);
        QCOMPARE(stored(id).value("amount").toString(), storedAmount);

        ActivityViewBuySell view(id);
        drive::settle();
        QCOMPARE(tableValue(&view, QStringLiteral("تخفیف کلی")), shownOff + u' ' + G::currency());
        QCOMPARE(tableValue(&view, QStringLiteral("مبلغ فروش")), shownTotal + u' ' + G::currency());
        DbWorker::waitForAll();

        MState print;
        print.buySellId = id;
        bool loaded = false;
        print.initState([&loaded] { loaded = true; });
        QVERIFY(QTest::qWaitFor([&loaded] { return loaded; }, 10000));
        QCOMPARE(print.otherOff, shownOff);
        QCOMPARE(print.payable, shownTotal);
    }

    // A long cheque attached to a long sale: the settle button pays exactly what the cheque
    // leaves, and the save stores the cheque whole beside the payment.
    void settleBesideLongCheque()
    {
        TestAccount account(QStringLiteral("long_settle_%1").arg(++serial));
        const qint64 customer = DB::insert("person", {{"name", QStringLiteral("مشتری")}}, true);
        const qint64 watch = DB::insert(
            "product", {{"name", QStringLiteral("ساعت")}, {"sell_price", QStringLiteral("99999999999999999999999.0")}},
            true);
        Answers answers;
        auto f = open(answers, {.buy_sell_id = 0, .buyer_id = customer, .seller_id = -1});
        f->listMaker->state().loadProductToListFast(QStringLiteral("product") + QString::number(watch));
        DB::insert("cheque_draft",
                   {{"buy_sell_id", f->widget.buy_sell_id},
                    {"payer_id", customer},
                    {"receiver_id", qint64(-1)},
                    {"is_passed", qint64(1)},
                    {"amount", QStringLiteral("9999999999999999.99")}},
                   false);
        f->calculateSum();
        QVERIFY2(plain(f->bottomText).contains(QStringLiteral("99,999,989,999,999,999,999,999.01")),
                 qPrintable(f->bottomText));
        f->tasviye();
        QVERIFY2(plain(f->bottomText).contains(QStringLiteral("تسویه شد")), qPrintable(f->bottomText));
        save(*f);
        QVERIFY2(answers.messages.isEmpty(), qPrintable(answers.messages.join(u'\n')));
        const qint64 id = f->widget.buy_sell_id;
        QCOMPARE(column(QStringLiteral("SELECT amount FROM pay_recive WHERE remove = 0 AND buy_sell_id = %1").arg(id)),
                 QStringList{QStringLiteral("99999989999999999999999.01")});
        QCOMPARE(column(QStringLiteral("SELECT amount FROM cheque WHERE remove = 0 AND buy_sell_id = %1").arg(id)),
                 QStringList{QStringLiteral("9999999999999999.99")});
    }
};

QTEST_MAIN(TestLongLineAmounts)
#include "tst_long_line_amounts.moc"
