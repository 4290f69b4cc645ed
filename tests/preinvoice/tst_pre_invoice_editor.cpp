#include "TestAccount.h"

#include "core/Formater.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/DbWorker.h"
#include "lineitems/ListMaker.h"
#include "preinvoice/ActivityAddOrEditPreInvoiceState.h"
#include "printing/MState.h"
#include "records/PreInvoice.h"
#include "sales/ActivityAddOrEditBuySellState.h"
#include "schema/DBHelper.h"

#include <QtTest>

using namespace testdb;

namespace {

// Answers headless: records every message and question; answers yes while `yes` holds.
class PreInvoiceAnswers : public BuySellPrompts
{
public:
    QStringList messages, questions;
    bool yes = false;
    void message(const QString &text) override { messages << text; }
    void ask(const QString &, const QString &text, const QString &, const QString &,
             std::function<void()> onYes) override
    {
        questions << text;
        if (yes)
            onYes();
    }
    void snack(const QString &) override { }
};

using Form = ActivityAddOrEditPreInvoiceState;

struct Opened
{
    std::unique_ptr<Form> form;
    int closes = 0;
    QList<qint64> popups;
};

std::unique_ptr<Opened> open(PreInvoiceAnswers &a, qint64 id, qint64 person = 0)
{
    auto o = std::make_unique<Opened>();
    o->form = std::make_unique<Form>(id, person, &a);
    Opened *raw = o.get();
    o->form->popPage = [raw](std::function<void()> after) {
        ++raw->closes;
        if (after)
            after();
    };
    o->form->showChangePopup = [raw](qint64 saved) { raw->popups << saved; };
    o->form->initState();
    o->form->afterFirstFrame();
    return o;
}

std::shared_ptr<ListStruct> addLine(Form &f, double fee, double count, double off = 0, double offPercent = 0,
                                    double tax = 0)
{
    auto line = std::make_shared<ListStruct>();
    line->name = QStringLiteral("کالا");
    line->fee = fee;
    line->count = count;
    line->off = off;
    line->off_percent = offPercent;
    line->tax = tax;
    line->selectedPriceColumName = QStringLiteral("sell_price");
    line->invoice_row_id = f.listMaker->lines.size() + 1;
    f.listMaker->lines.append(line);
    return line;
}

qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }

QVariantMap stored(qint64 id) { return row(PreInvoice::TABLE, QStringLiteral("pre_invoice_id = %1").arg(id)); }

} // namespace

// The pre-invoice editor's form: its total (the invoice's arithmetic), its refusals, the values
// it stores, a re-save that changes nothing, and turning the stored pre-invoice into a sale.
class TestPreInvoiceEditor : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("pre_invoice_form_%1").arg(++serial); }

private slots:
    void init()
    {
        ActivityAddOrEditBuySellState::removeDrafts = [](qint64 id, bool image) { DBHelper::removeDrafts(id, image); };
    }
    void cleanup() { ActivityAddOrEditBuySellState::_openEditInvoiceIds.clear(); }

    void total_data()
    {
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("off");
        QTest::addColumn<double>("offPercent");
        QTest::addColumn<double>("tax");
        QTest::addColumn<bool>("haveTax");
        QTest::addColumn<int>("offType");
        QTest::addColumn<QString>("offText");
        QTest::addColumn<double>("total");
        QTest::newRow("both line discounts: the percent")
            << 1000.0 << 2.0 << 100.0 << 10.0 << 0.0 << false << 0 << "" << 1800.0;
        QTest::newRow("tax on") << 1000.0 << 1.0 << 0.0 << 0.0 << 9.0 << true << 0 << "" << 1090.0;
        QTest::newRow("tax off") << 1000.0 << 1.0 << 0.0 << 0.0 << 9.0 << false << 0 << "" << 1000.0;
        QTest::newRow("100 %") << 1000.0 << 1.0 << 0.0 << 0.0 << 0.0 << false << 1 << "100" << 0.0;
        QTest::newRow("amount above the lines")
            << 1000.0 << 1.0 << 0.0 << 0.0 << 0.0 << false << 0 << "1,500" << -500.0;
        QTest::newRow("unreadable discount") << 1000.0 << 1.0 << 0.0 << 0.0 << 0.0 << false << 0 << "abc" << 1000.0;
        // Exact: 4567.89 − 3 % = 4430.8533, + 9 % = 4829.630097, × 3.
        QTest::newRow("3 x 4,567.89 at 3 % with tax 9")
            << 4567.89 << 3.0 << 0.0 << 3.0 << 9.0 << true << 0 << "" << 14488.890291;
        QTest::newRow("invoice percent of an exact sum")
            << 4567.89 << 3.0 << 0.0 << 3.0 << 9.0 << true << 1 << "5" << 13764.44577645;
    }
    void total()
    {
        QFETCH(double, fee);
        QFETCH(double, count);
        QFETCH(double, off);
        QFETCH(double, offPercent);
        QFETCH(double, tax);
        QFETCH(bool, haveTax);
        QFETCH(int, offType);
        QFETCH(QString, offText);
        QFETCH(double, total);
        TestAccount acc(nextUser());
        PreInvoiceAnswers a;
        auto o = open(a, 0);
        Form &f = *o->form;
        addLine(f, fee, count, off, offPercent, tax);
        f.offType = offType;
        f.setHaveTax(haveTax); // recomputes at once
        f.edtOff->setText(offText);
        f.calculateSum();
        QCOMPARE(f.total, total);
    }

    void changesRecompute()
    {
        TestAccount acc(nextUser());
        PreInvoiceAnswers a;
        auto o = open(a, 0);
        Form &f = *o->form;
        addLine(f, 1000, 1, 0, 0, 10);
        f.calculateSum();
        QCOMPARE(f.total, 1000.0);
        f.setHaveTax(true);
        QCOMPARE(f.total, 1100.0);
        f.edtOff->setText("100");
        f.calculateSum();
        QCOMPARE(f.total, 1000.0);
        // Switching the kind empties the field: back to the lines' total.
        f.flipOffType();
        QCOMPARE(f.offType, 1);
        QVERIFY(f.edtOff->text().isEmpty());
        QCOMPARE(f.total, 1100.0);
        // Only removed lines: nothing to total, and nothing to save.
        f.listMaker->lines.first()->is_remove = true;
        f.calculateSum();
        QCOMPARE(f.total, 0.0);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withPerson");
        QTest::addColumn<int>("offType");
        QTest::addColumn<QString>("off");
        QTest::addColumn<bool>("allRemoved");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no person") << false << "" << false << 0 << "" << false << "شخص انتخاب نشده است.";
        QTest::newRow("walk-in without a name")
            << true << "" << false << 0 << "" << false << "نام خریدار وارد نشده است.";
        QTest::newRow("walk-in, a name alone") << true << "رهگذر" << false << 0 << "" << false << "";
        QTest::newRow("100 %") << false << "" << true << 1 << "100" << false << "";
        QTest::newRow("100.5 %") << false << "" << true << 1 << "100.5" << false
                                 << "تخفیف نمی‌تواند بالای ۱۰۰ درصد باشد.";
        QTest::newRow("an amount of any size") << false << "" << true << 0 << "99999999" << false << "";
        QTest::newRow("every line removed")
            << false << "" << true << 0 << "" << true << "لیست کالا نمی‌تواند خالی باشد.";
        // What the discount field refuses as typed, with no field in front.
        QTest::newRow("letters in the discount")
            << false << "" << true << 0 << "12a" << false << "مبلغ تخفیف کلی باید عدد باشد.";
        QTest::newRow("a negative discount") << false << "" << true << 0 << "-5" << false
                                             << "مبلغ تخفیف کلی نمی‌تواند منفی باشد.";
    }
    void refusals()
    {
        QFETCH(bool, walkIn);
        QFETCH(QString, name);
        QFETCH(bool, withPerson);
        QFETCH(int, offType);
        QFETCH(QString, off);
        QFETCH(bool, allRemoved);
        QFETCH(QString, refusal);
        TestAccount acc(nextUser());
        PreInvoiceAnswers a;
        auto o = open(a, 0, withPerson ? person("علی") : 0);
        Form &f = *o->form;
        f.setRahgozar(walkIn);
        f.edtRahgozarName->setText(name);
        addLine(f, 1000, 1)->is_remove = allRemoved;
        f.offType = offType;
        f.edtOff->setText(off);
        QCOMPARE(f.save(), refusal.isEmpty());
        QCOMPARE(a.messages, refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        QCOMPARE(count(PreInvoice::TABLE), qint64(refusal.isEmpty() ? 1 : 0));
        QCOMPARE(o->closes, refusal.isEmpty() ? 1 : 0);
        // An amount above the lines is kept: the total goes below 0 and is stored so.
        if (off == QLatin1String("99999999"))
            QCOMPARE(row(PreInvoice::TABLE, "1").value("sum").toString(), QStringLiteral("-99998999.0"));
    }

    // A line's numbers are refused as the line popups refuse them, naming the row.
    void lineValuesRefusedAsTheirFields_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("offPercent");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a negative count")
            << -1.0 << 1000.0 << 0.0 << "تعداد ردیف 2 نمی‌تواند منفی باشد.";
        QTest::newRow("no number for the price") << 1.0 << qQNaN() << 0.0 << "قیمت ردیف 2 باید عدد باشد.";
        QTest::newRow("a percentage above 100")
            << 1.0 << 1000.0 << 120.0
            << "تخفیف درصدی نمی‌تواند بالای ۱۰۰ درصد باشد. ردیف 2";
        QTest::newRow("a line that passes") << 2.0 << 1000.0 << 10.0 << "";
    }
    void lineValuesRefusedAsTheirFields()
    {
        QFETCH(double, quantity);
        QFETCH(double, fee);
        QFETCH(double, offPercent);
        QFETCH(QString, refusal);
        TestAccount acc(nextUser());
        PreInvoiceAnswers a;
        auto o = open(a, 0, person("علی"));
        Form &f = *o->form;
        addLine(f, 500, 1);
        addLine(f, fee, quantity, 0, offPercent);
        QCOMPARE(f.save(), refusal.isEmpty());
        QCOMPARE(count(PreInvoice::TABLE), qint64(refusal.isEmpty() ? 1 : 0));
        QCOMPARE(a.messages, refusal.isEmpty() ? QStringList{} : QStringList{refusal});
    }

    void savesTheValues()
    {
        TestAccount acc(nextUser());
        PreInvoiceAnswers a;
        const qint64 buyer = person("علی");
        auto o = open(a, 0, buyer);
        Form &f = *o->form;
        QVERIFY(!f.isEdit);
        QCOMPARE(f.edtPerson->text(), QStringLiteral("علی"));
        QVERIFY(!f.edtDate->text().isEmpty());
        // Walk-in fields typed and then left: the person's pre-invoice stores none of them.
        f.edtRahgozarName->setText("رهگذر");
        addLine(f, 14000, 1);
        addLine(f, 500, 2)->is_remove = true;
        f.edtOff->setText("1500");
        f.edtInvoiceInfo->setText("شرح \"ویژه\"");
        f.edtInfo->setText("بیشتر");
        acc.resetSyncStarts();
        QVERIFY(f.save());
        QCOMPARE(o->popups.size(), 1);
        const qint64 id = o->popups.first();
        QCOMPARE(f.pre_invoice_id, id);
        const QVariantMap r = stored(id);
        QCOMPARE(r.value("person_id").toLongLong(), buyer);
        QCOMPARE(r.value("name").toString(), QString());
        QCOMPARE(r.value("phone").toString(), QString());
        QCOMPARE(r.value("sum").toString(), QStringLiteral("12500.0"));
        QCOMPARE(r.value("have_tax").toString(), QStringLiteral("0"));
        QCOMPARE(r.value("info").toString(), QStringLiteral("بیشتر"));
        QCOMPARE(r.value("details").toString(),
                 QStringLiteral("{\"off\":1500.0,\"off_percent\":0,\"invoice_info\":\"شرح \\\"ویژه\\\"\"}"));
        QCOMPARE(r.value("insert_by_user").toString(), acc.user);
        QCOMPARE(r.value("send_to_server").toLongLong(), qint64(0));
        QVERIFY(acc.syncStarts() >= 1);
        // The removed line is kept, flagged.
        const auto lines = ListStruct::decode(r.value("content").toString());
        QVERIFY(lines);
        QCOMPARE(lines->size(), 2);
        QVERIFY(!lines->at(0).is_remove);
        QVERIFY(lines->at(1).is_remove);
    }

    void walkInAndPercent()
    {
        TestAccount acc(nextUser());
        PreInvoiceAnswers a;
        auto o = open(a, 0);
        Form &f = *o->form;
        f.setRahgozar(true);
        f.edtRahgozarName->setText("رهگذر");
        f.edtPhoneRahgozar->setText("09120000000");
        f.edtAddressRahgozar->setText("تهران");
        f.setHaveTax(true);
        addLine(f, 1000, 1, 0, 0, 9);
        f.flipOffType();
        f.edtOff->setText("10");
        QVERIFY(f.save());
        const qint64 id = o->popups.value(0);
        const QVariantMap r = stored(id);
        QCOMPARE(r.value("person_id").toLongLong(), qint64(0));
        QCOMPARE(r.value("name").toString(), QStringLiteral("رهگذر"));
        QCOMPARE(r.value("phone").toString(), QStringLiteral("09120000000"));
        QCOMPARE(r.value("address").toString(), QStringLiteral("تهران"));
        QCOMPARE(r.value("have_tax").toString(), QStringLiteral("1"));
        QCOMPARE(r.value("sum").toString(), QStringLiteral("981.0"));
        QCOMPARE(r.value("details").toString(),
                 QStringLiteral("{\"off\":0,\"off_percent\":10.0,\"invoice_info\":\"\"}"));

        // Opened again: the walk-in buyer and the percentage come back.
        auto again = open(a, id);
        QVERIFY(again->form->isEdit);
        QVERIFY(again->form->rahgozar);
        QCOMPARE(again->form->offType, 1);
        QCOMPARE(again->form->edtOff->text(), QStringLiteral("10"));
        QCOMPARE(again->form->haveTax, qint64(1));
        QVERIFY(again->form->listMaker->haveTax);
        QCOMPARE(again->form->total, 981.0);
    }

    void untouchedResaveChangesNothing()
    {
        TestAccount acc(nextUser());
        PreInvoiceAnswers a;
        qint64 id = 0;
        {
            auto o = open(a, 0, person("علی"));
            addLine(*o->form, 4567.89, 3, 0, 3, 9);
            o->form->setHaveTax(true);
            o->form->edtOff->setText("1500.555");
            QVERIFY(o->form->save());
            id = o->popups.value(0);
        }
        const QVariantMap before = stored(id);
        QCOMPARE(before.value("details").toString(),
                 QStringLiteral("{\"off\":1500.555,\"off_percent\":0,\"invoice_info\":\"\"}"));
        auto o = open(a, id);
        // The stored discount in full, grouped, not rounded to the account's decimals.
        QCOMPARE(o->form->edtOff->text(), QStringLiteral("1,500.555"));
        QVERIFY(o->form->save());
        QVERIFY(o->popups.isEmpty()); // no dialog after an update
        QCOMPARE(o->closes, 1);
        QCOMPARE(count(PreInvoice::TABLE), qint64(1));
        const QVariantMap after = stored(id);
        for (const char *column : {"details", "sum", "content", "date_time", "have_tax", "person_id"})
            QCOMPARE(after.value(column).toString(), before.value(column).toString());
    }

    // A discount of more digits than a double holds is stored with every digit (a number, never
    // in exponent form), taken off the total exactly, shown whole when opened again and written
    // back unchanged.
    void longDiscountKeepsEveryDigit()
    {
        TestAccount acc(nextUser());
        PreInvoiceAnswers a;
        qint64 id = 0;
        {
            auto o = open(a, 0, person("علی"));
            addLine(*o->form, 1e19, 1);
            o->form->edtOff->setText("9,999,999,999,999,999,999.5");
            o->form->calculateSum();
            QCOMPARE(o->form->total, 0.5);
            QVERIFY(o->form->save());
            id = o->popups.value(0);
        }
        const QVariantMap before = stored(id);
        QCOMPARE(before.value("details").toString(),
                 QStringLiteral("{\"off\":9999999999999999999.5,\"off_percent\":0,\"invoice_info\":\"\"}"));
        QCOMPARE(before.value("sum").toString(), QStringLiteral("0.5"));
        QCOMPARE(PreInvoice::getInstance(id).offText, QStringLiteral("9999999999999999999.5"));
        auto o = open(a, id);
        QCOMPARE(o->form->edtOff->text(), Formater::format(Test::tDecimal(QStringLiteral("9999999999999999999.5")),
                                                           {1, Formater::currentStyle().persianDigits}));
        QCOMPARE(o->form->total, 0.5);
        QVERIFY(o->form->save());
        for (const char *column : {"details", "sum"})
            QCOMPARE(stored(id).value(column).toString(), before.value(column).toString());

        // Printed: the discount with every digit, and what is left to pay of it.
        MState print;
        print.preInvoiceId = id;
        bool loaded = false;
        print.initState([&loaded] { loaded = true; });
        QVERIFY(QTest::qWaitFor([&loaded] { return loaded; }, 10000));
        QCOMPARE(print.otherOff, QStringLiteral("9,999,999,999,999,999,999.5"));
        QCOMPARE(print.payable, QStringLiteral("0.5"));
    }

    void askForClose()
    {
        TestAccount acc(nextUser());
        PreInvoiceAnswers a;
        auto o = open(a, 0);
        o->form->askForClose();
        QCOMPARE(a.questions, QStringList{"آیا برای خروج مطمئن هستید؟"});
        QCOMPARE(o->closes, 0);
        a.yes = true;
        o->form->askForClose();
        QCOMPARE(o->closes, 1);
        QCOMPARE(count(PreInvoice::TABLE), qint64(0));
    }

    // From the stored pre-invoice through the sale editor's save: the lines and the amount are
    // the pre-invoice's, and the pre-invoice stays as it was, ready to become a sale again.
    void intoASale()
    {
        TestAccount acc(nextUser());
        PreInvoiceAnswers a;
        const qint64 buyer = person("علی");
        const qint64 shirt = DB::insert("product", {{"name", "پیراهن"}, {"sell_price", 1000.0}, {"tax", 9.0}}, true);
        const qint64 blue = DB::insert("sku", {{"product_id", shirt}, {"name", "آبی"}}, true);
        const qint64 screws = DB::insert("product",
                                         {{"name", "پیچ"},
                                          {"unit", "جعبه"},
                                          {"unit_sub", "عدد"},
                                          {"zarib", 100.0},
                                          {"sell_price_sub", 300.0},
                                          {"tax", 9.0}},
                                         true);
        const qint64 paint = DB::insert("product", {{"name", "رنگ"}, {"sell_price", 4567.89}, {"tax", 9.0}}, true);
        qint64 id = 0;
        {
            auto o = open(a, 0, buyer);
            Form &f = *o->form;
            auto variant = addLine(f, 1000, 2, 50, 0, 9);
            variant->product_id = shirt;
            variant->sku_id = blue;
            auto sub = addLine(f, 300, 5, 0, 10, 9);
            sub->product_id = screws;
            sub->isSub = true;
            sub->selectedPriceColumName = QStringLiteral("sell_price_sub");
            auto plain = addLine(f, 4567.89, 3, 0, 3, 9);
            plain->product_id = paint;
            f.setHaveTax(true);
            f.flipOffType();
            f.edtOff->setText("5");
            QVERIFY(f.save());
            id = o->popups.value(0);
        }
        const QVariantMap before = stored(id);

        for (int round = 0; round < 2; ++round) {
            ActivityAddOrEditBuySellState sale({.pre_invoice_id = id}, &a);
            sale.popPage = [](std::function<void()> after) {
                if (after)
                    after();
            };
            sale.initState();
            sale.afterFirstFrame();
            sale.checkStock = false;
            QCOMPARE(sale.widget.buyer_id, buyer);
            QCOMPARE(sale.offType, 1);
            QCOMPARE(sale.total, before.value("sum").toDouble());
            sale.save();
            QCoreApplication::processEvents();
            DbWorker::waitForAll();
            QVERIFY2(a.messages.isEmpty() && a.questions.isEmpty(), qPrintable((a.messages + a.questions).join('|')));
            const qint64 invoice = sale.widget.buy_sell_id;
            QCOMPARE(row("buy_sell", QStringLiteral("buy_sell_id = %1").arg(invoice)).value("amount").toDouble(),
                     before.value("sum").toDouble());
            const QStringList lines = column(
                QStringLiteral(
                    "SELECT product_id || ':' || sku_id || ':' || is_sub || ':' || fee || ':' || output || ':' || off || ':' || "
                    "off_percent || ':' || tax FROM in_out WHERE buy_sell_id = %1 AND remove = 0 ORDER BY invoice_row_id")
                    .arg(invoice));
            QCOMPARE(lines, (QStringList{QStringLiteral("%1:%2:0:1000.0:2.0:50.0:0.0:9.0").arg(shirt).arg(blue),
                                         QStringLiteral("%1:0:1:300.0:5.0:0.0:10.0:9.0").arg(screws),
                                         QStringLiteral("%1:0:0:4567.89:3.0:0.0:3.0:9.0").arg(paint)}));
            // The pre-invoice is untouched.
            const QVariantMap after = stored(id);
            for (const char *column : {"content", "sum", "details", "remove", "update_time_milli"})
                QCOMPARE(after.value(column).toString(), before.value(column).toString());
        }
        QCOMPARE(count("buy_sell", "seller_id = -1 AND remove = 0"), qint64(2));
    }
};

QTEST_GUILESS_MAIN(TestPreInvoiceEditor)
#include "tst_pre_invoice_editor.moc"
