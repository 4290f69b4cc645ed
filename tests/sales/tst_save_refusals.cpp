// The saves refuse by themselves what their fields refuse: each is driven here with no widget in
// front, as a grid, an import or the synchronisation would drive it, over the texts an amount
// field never lets through.
#include "TestAccount.h"

#include "core/G.h"
#include "core/InputFormatters.h"
#include "core/TextController.h"
#include "db/DbWorker.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ProductLineForm.h"
#include "records/InvoiceSave.h"
#include "returns/ReturnSave.h"
#include "sales/ActivityAddOrEditBuySellState.h"
#include "treasury/ChequeEditing.h"
#include "treasury/CostEditing.h"
#include "treasury/MovementEditing.h"
#include "treasury/PayReciveEditing.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace testdb;

namespace {

// Takes the place of the editor's dialogs and keeps the text of each message and question in one
// list, in the order they come. A test can then compare the whole list, so an extra prompt fails
// it just as a missing one does.
class Prompts : public BuySellPrompts
{
public:
    QStringList messages;
    void message(const QString &text) override { messages << text; }
    // The callback is dropped, so a question is recorded but never confirmed: what waits for a yes
    // does not run.
    void ask(const QString &, const QString &text, const QString &, const QString &, std::function<void()>) override
    {
        messages << text;
    }
    // Snack texts are left out of the list, so the comparison of messages does not depend on them.
    void snack(const QString &) override { }
};

// The field's own message for the text, naming the field as its label does.
QString fieldRefusal(const QString &text, const QString &label) { return AmountField::typedRefusal(text, label); }

} // namespace

// One environment serves all the rows, so each row opens an account under a new name. The exact
// row counts (0 or 1) rely on this: records left by an earlier row must not be counted.
class TestSaveRefusals : public QObject
{
    Q_OBJECT
    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("save_refusals_%1").arg(++serial); }

private slots:
    void refusedAsTheFieldRefuses_data()
    {
        // The text is the only column; the expected messages are built from it by fieldRefusal(),
        // with the label each form uses.
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << "-5";
        QTest::newRow("minus after") << "5-";
        QTest::newRow("letters after digits") << "12abc";
        QTest::newRow("Persian digits and a letter") << "۱۲x";
        QTest::newRow("exponent") << "1e5";
        QTest::newRow("NaN") << "NaN";
        QTest::newRow("two points") << "1..2";
        QTest::newRow("negative Persian") << "-۱۲۰٬۰۰۰";
    }
    void refusedAsTheFieldRefuses()
    {
        QFETCH(QString, text);
        TestAccount acc(nextUser());
        // The amount field's own filter changes the text: it never lets it through as it is.
        const EditState typed = InputFilters::apply(InputFilters::FieldKind::Price, EditState(), EditState::atEnd(text),
                                                    100, G::minDecimal());
        // A condition on the row itself: a text the filter leaves unchanged could be typed in the
        // field, and would prove nothing about the saves below.
        QVERIFY2(typed.text != text, qPrintable(typed.text));

        const qint64 person = DB::insert("person", {{"name", "رضا"}}, true);
        const qint64 product = DB::insert("product", {{"name", "چای"}, {"unit", "بسته"}, {"sell_price", "100"}}, true);

        PayReciveEditing::Form payment = PayReciveEditing::open(person, -1, 0, 0, false);
        payment.amount = text;
        QCOMPARE(PayReciveEditing::refusal(payment), fieldRefusal(text, "مبلغ دریافتی"));

        ChequeEditing::Form cheque = ChequeEditing::open(0, 0, person, -1, false);
        cheque.amount = text;
        QCOMPARE(ChequeEditing::check(cheque).refusal, fieldRefusal(text, "مبلغ چک"));

        MovementEditing::Form movement = MovementEditing::open(MovementEditing::Side::Withdrawal, 0, 1);
        movement.amount = text;
        QCOMPARE(MovementEditing::refusal(movement), fieldRefusal(text, "مبلغ برداشت"));

        CostEditing::Form cost = CostEditing::open(0);
        // The name is filled in so that the amount is the only doubtful value on the form.
        cost.name = "اجاره";
        cost.amount = text;
        QCOMPARE(CostEditing::refusal(cost), fieldRefusal(text, "مبلغ هزینه"));

        // The product line popup, each of its four number fields in turn.
        for (const auto &[field, label] : {std::pair{0, "بسته"}, {1, "قیمت فروش"}, {2, "تخفیف"}, {3, "درصد تخفیف"}}) {
            // A new list and form for each field: the bad text of the field before must not
            // linger, and the list must start empty for the check after the save.
            ListMaker maker(2);
            ProductLineForm form(maker.state(), QStringLiteral("product") + QString::number(product));
            // The number in each pair above is an index into this array, so the two orders must
            // agree: 2 picks editOff and expects the label of the discount.
            void (ProductLineForm::*edit[])(const QString &) = {&ProductLineForm::editCount, &ProductLineForm::editFee,
                                                                &ProductLineForm::editOff,
                                                                &ProductLineForm::editOffPercent};
            (form.*edit[field])(text);
            QCOMPARE(form.save().refusal, fieldRefusal(text, label));
            QVERIFY(maker.lines.isEmpty());
        }

        // The invoice editor's document discount.
        Prompts prompts;
        // The state holds a pointer to prompts, which is declared first and so is destroyed after
        // it.
        ActivityAddOrEditBuySellState f({.buyer_id = person, .seller_id = -1}, &prompts);
        f.initState();
        // The product was inserted with no stock given; with the check off, stock cannot add a
        // prompt to the list compared below.
        f.checkStock = false;
        // A sound line, 1 at 100, which leaves the document discount as the one value to refuse.
        auto line = std::make_shared<ListStruct>();
        line->product_id = product;
        line->name = QStringLiteral("چای");
        line->fee = 100;
        line->count = 1;
        f.listMaker->lines.append(line);
        f.edtOff->setText(text);
        f.save();
        // Work queued on the database thread is finished before the counts, so a write made in
        // spite of the refusal would show.
        DbWorker::waitForAll();
        QCOMPARE(prompts.messages, QStringList{fieldRefusal(text, "مبلغ تخفیف کلی")});
        QCOMPARE(count("buy_sell"), qint64(0));
        // Counts are never negative, so a sum of 0 means each table is empty; this covers the four
        // treasury forms above as well.
        QCOMPARE(count("pay_recive") + count("cheque") + count("withdrawal") + count("cost"), qint64(0));
    }

    // The invoice's and the return's writes, fed numbers with no form at all: a negative or
    // unreadable count, price or discount is refused, nothing written; a count of 0 is a line
    // like any other.
    void writesRefuseWhatNoFieldHolds_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<double>("value");
        // An empty message marks a row whose write must succeed.
        QTest::addColumn<QString>("message");
        // Every ordered comparison with NaN is false, so a test for "below 0" alone would let it
        // pass; infinity, too, is not negative. Both expect the "must be a number" message
        // instead.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("negative count") << "count" << -2.0
                                        << "تعداد ردیف 1 نمی‌تواند منفی باشد.";
        QTest::newRow("NaN count") << "count" << nan << "تعداد ردیف 1 باید عدد باشد.";
        QTest::newRow("negative fee") << "fee" << -100.0
                                      << "قیمت ردیف 1 نمی‌تواند منفی باشد.";
        QTest::newRow("infinite fee") << "fee" << std::numeric_limits<double>::infinity()
                                      << "قیمت ردیف 1 باید عدد باشد.";
        QTest::newRow("negative discount")
            << "off" << -5.0 << "تخفیف ردیف 1 نمی‌تواند منفی باشد.";
        QTest::newRow("negative percentage")
            << "off_percent" << -5.0 << "درصد تخفیف ردیف 1 نمی‌تواند منفی باشد.";
        QTest::newRow("percentage above 100")
            << "off_percent" << 150.0
            << "تخفیف درصدی نمی‌تواند بالای ۱۰۰ درصد باشد. ردیف 1";
        QTest::newRow("negative document discount")
            << "document off" << -50.0 << "مبلغ تخفیف کلی نمی‌تواند منفی باشد.";
        QTest::newRow("count of 0") << "count" << 0.0 << "";
    }
    void writesRefuseWhatNoFieldHolds()
    {
        QFETCH(QString, member);
        QFETCH(double, value);
        QFETCH(QString, message);
        TestAccount acc(nextUser());
        const qint64 person = DB::insert("person", {{"name", "رضا"}}, true);
        const qint64 product = DB::insert("product", {{"name", "چای"}}, true);
        ListStruct line;
        line.product_id = product;
        line.name = "چای";
        line.fee = 100;
        line.count = 1;
        line.store_id = 1;
        InvoiceSave::Request r;
        r.id = DB::generateRandomNumber("buy_sell");
        r.buyer = person;
        r.seller = -1;
        r.drawNumber = true;
        // The word in the row picks the field to spoil. Any word not named here sets the document
        // discount, so a new row for another field needs its own branch.
        if (member == "count")
            line.count = value;
        else if (member == "fee")
            line.fee = value;
        else if (member == "off")
            line.off = value;
        else if (member == "off_percent")
            line.off_percent = value;
        else
            r.off = value;
        // The list takes a copy of the line, so the value has to be set before this.
        r.lines = {line};
        QString refusal;
        try {
            InvoiceSave::write(r);
        } catch (const InvoiceSave::Refused &e) {
            refusal = e.text;
        }
        // The refusal stays empty when the write goes through, so one comparison serves both
        // outcomes.
        QCOMPARE(refusal, message);
        // The invoice and its line are counted apart, so a write that stopped halfway is noticed:
        // 1 and 1 for the count of 0, 0 and 0 for the rest.
        QCOMPARE(count("buy_sell"), message.isEmpty() ? qint64(1) : qint64(0));
        QCOMPARE(count("in_out"), message.isEmpty() ? qint64(1) : qint64(0));

        // A return of that line, with the same count or price.
        if (member != "count" && member != "fee")
            return;
        ReturnSave::Request back;
        back.buyer = person;
        back.seller = -1;
        ListStruct returned = line;
        // Tied to no sale line, since the refused rows saved none; the return is judged on its own
        // numbers.
        returned.back_attach_id = 0;
        back.lines = {returned};
        // Still holds the invoice's refusal, which would pass for the return's if the write below
        // succeeded.
        refusal.clear();
        try {
            ReturnSave::write(back);
        } catch (const InvoiceSave::Refused &e) {
            refusal = e.text;
        }
        // The return words its price message differently, so the expected text is adapted; QFETCH
        // made a local copy, and the row's data stays as it was.
        if (member == "fee")
            message.replace(QStringLiteral("قیمت"), QStringLiteral("قیمت برگشت"));
        QCOMPARE(refusal, message);
        QCOMPARE(count("back_buy_sell"), message.isEmpty() ? qint64(1) : qint64(0));
    }
};

// Runs on a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSaveRefusals)
#include "tst_save_refusals.moc"
