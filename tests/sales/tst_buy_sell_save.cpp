/*
 * Tests the invoice editor's form state with no window: lines, discounts, payments and numbers are
 * set straight on ActivityAddOrEditBuySellState, save() runs it, and the rows it wrote are read
 * back from the database. An Answers object takes the place of the dialogs and records their
 * texts, so a refusal, a question and a snack bar can be told apart. Every test makes its own
 * TestAccount and Answers before its forms, so both outlive the forms that use them. Edits open a
 * saved invoice by id, which takes a lock shared by all forms and makes working copies of its
 * payments and cheques. A few checks go below the form and call InvoiceSave directly.
 */
#include "TestAccount.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "lineitems/ListMaker.h"
#include "core/Formater.h"
#include "core/G.h"
#include "records/Buy_Sell.h"
#include "records/FundAcc.h"
#include "records/InvoiceSave.h"
#include "records/InOut.h"
#include "records/Inventory.h"
#include "records/Pay_Recive_Draft.h"
#include "sales/ActivityAddOrEditBuySellState.h"
#include "schema/DBHelper.h"

#include "db/DbWorker.h"
#include <QtTest>

#include <sqlite3.h>

#include <stdexcept>

using namespace testdb;

namespace {

// Answers the editor's questions headless: records every text, answers yes while `yes` holds.
class Answers : public BuySellPrompts
{
public:
    // The texts pile up over every form that shares this object, so a test that saves again clears
    // the lists first or expects the sum of both saves.
    QStringList messages, questions, snacks;
    bool yes = false;
    void message(const QString &text) override { messages << text; }
    // Only the second string is recorded. A "yes" calls onYes inside this call, so the form may
    // start saving again before ask() returns; otherwise nothing is called, which is what a
    // cancelled dialog amounts to.
    void ask(const QString &, const QString &text, const QString &, const QString &,
             std::function<void()> onYes) override
    {
        questions << text;
        if (yes)
            onYes();
    }
    void snack(const QString &text) override { snacks << text; }
};

using Form = ActivityAddOrEditBuySellState;

qint64 person(const QString &name) { return DB::insert("person", {{"name", name}}, true); }
qint64 product(const QString &name, double price, double tax = 0)
{
    // The purchase price is stored as half the sale price, so 1000 gives 500. The fee passed to
    // addLine() is independent of both.
    return DB::insert("product", {{"name", name}, {"sell_price", price}, {"buy_price", price / 2}, {"tax", tax}}, true);
}

// Appends the line without recalculating, so a test that reads totals or settles before saving
// calls calculateSum() itself. The returned pointer is shared with the form's list: changes made
// through it reach the form. Product id 0 gives a free-text line whose name the caller fills in.
std::shared_ptr<ListStruct> addLine(Form &f, qint64 productId, double fee, double count)
{
    auto line = std::make_shared<ListStruct>();
    line->product_id = productId;
    line->name = productId > 0 ? Tables::getStringValue("product", "name", productId) : QString();
    line->fee = fee;
    line->count = count;
    // Names the product column this line's price belongs to, which is also where a save may write
    // the price back; see pricesWrittenBack().
    line->selectedPriceColumName = f.isBuy ? QStringLiteral("buy_price") : QStringLiteral("sell_price");
    line->invoice_row_id = f.listMaker->lines.size() + 1;
    f.listMaker->lines.append(line);
    return line;
}

// The form keeps a pointer to the Answers object, which must therefore outlive it. popPage is set
// before initState(), so that it is in place for whatever that call does, and it runs the
// continuation at once because there is no page to leave.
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

// -1 marks the shop's own side: the seller of a sale, the buyer of a purchase. The other side is a
// person's id, with 0 for nobody chosen yet. The tests also use seller_id = -1 to pick the sales
// out of buy_sell.
BuySellArgs sale(qint64 buyer) { return {.buy_sell_id = 0, .buyer_id = buyer, .seller_id = -1}; }
BuySellArgs purchase(qint64 seller) { return {.buy_sell_id = 0, .buyer_id = -1, .seller_id = seller}; }
// Neither side is given; the form finds out from the stored invoice whether it is a sale or a
// purchase, as openingLines() checks.
BuySellArgs edit(qint64 id) { return {.buy_sell_id = id}; }

// Saves and lets the answers that save again run.
void save(Form &f, bool saveAndNew = false, bool tasviye = false)
{
    // A save waits for the working copies' pictures, copied in the background when the invoice
    // was opened: on a busy machine that copy can outlast the two passes of the loop below.
    QTRY_VERIFY_WITH_TIMEOUT(f.attachmentsReady, 10000);
    // Not reached when the wait above times out: the macro returns from this helper only, and the
    // calling test goes on without a save.
    f.save(saveAndNew, tasviye);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The balance workers finish before the test reads the tables.
    DbWorker::waitForAll();
}

// A net quantity that may fall below zero: 2 bought and 3 sold give -1.
double stock(qint64 productId) { return Inventory::getProductInventorySlow(productId).INVENTORY; }

// Buys `count` of the product so the stock cache holds it.
void buy(Answers &a, qint64 supplier, qint64 productId, double count)
{
    // The helper checks nothing itself. A purchase that was refused shows up in the messages of
    // `a` and in the stock the test reads later.
    auto f = open(a, purchase(supplier));
    addLine(*f, productId, 100, count);
    save(*f);
}

// The form's own id, which it has before any save too; refusals() uses that to show that no
// movement row was written under it.
qint64 savedInvoice(const Form &f) { return f.widget.buy_sell_id; }

} // namespace

// The invoice editor's form: opening, totals, checks, the save as one unit of work and the edit.
class TestBuySellSave : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    // Called inside the test functions rather than in init(), so every data row gets an account of
    // its own as well.
    QString nextUser() { return QStringLiteral("buy_sell_form_%1").arg(++serial); }

private slots:
    void init()
    {
        // removeDrafts is static and aFailureAfterTheCommitIsNoFailedSave() replaces it with one
        // that throws, so the real one is put back before each test.
        Form::removeDrafts = [](qint64 id, bool image) { DBHelper::removeDrafts(id, image); };
    }
    // The set of locked invoices is static and outlives the account, so it is emptied here and no
    // lock reaches the next test.
    void cleanup() { Form::_openEditInvoiceIds.clear(); }

    void totals_data()
    {
        QTest::addColumn<int>("haveTax");
        QTest::addColumn<int>("offType");
        QTest::addColumn<QString>("off");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("count");
        // 1000 less 10 % is 900, and 9 % tax makes 981 a unit; two units give 1962.
        QTest::newRow("line discount and tax") << 1 << 0 << "" << 1962.0 << "981.0" << 10.0 << 2.0;
        // The invoice discount halves the total from 1962 to 981 but leaves the line's stored unit
        // price alone. The two figures are equal only because half of two units is one.
        QTest::newRow("invoice discount 50 %") << 1 << 1 << "50" << 981.0 << "981.0" << 10.0 << 2.0;
        // Without tax a unit stays at 900 and two make 1800, although the test gives the line a
        // tax of 9.
        QTest::newRow("no tax: the line's tax is dropped") << 0 << 0 << "" << 1800.0 << "900.0" << 10.0 << 2.0;
        // Percentages whose floating-point share is off in the last place: the stored price and
        // amount are still the total the form showed.
        QTest::newRow("33.3 %") << 0 << 0 << "" << 667.0 << "667.0" << 33.3 << 1.0;
        // 1000 less 3 % is 970, plus 9 % is 1057.3, and three units give 3171.9.
        QTest::newRow("3 % and tax on three") << 1 << 0 << "" << 3171.9 << "1057.3" << 3.0 << 3.0;
    }
    void totals()
    {
        QFETCH(int, haveTax);
        QFETCH(int, offType);
        QFETCH(QString, off);
        QFETCH(double, total);
        QFETCH(QString, price);
        QFETCH(double, percent);
        QFETCH(double, count);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 p = product("پیچ", 1000, 9);
        auto f = open(a, sale(person("علی")));
        // Nothing was bought in this account, so with the check on the save would stop to ask
        // about missing stock.
        f->checkStock = false;
        auto line = addLine(*f, p, 1000, count);
        // Set through the shared pointer after the line was added, which is early enough because
        // the sum is calculated further down.
        line->off_percent = percent;
        line->tax = 9;
        f->setHaveTax(haveTax == 1);
        f->offType = offType;
        f->edtOff->setText(off);
        f->calculateSum();
        QCOMPARE(f->total, total);
        f->warnOverpayment = false;
        save(*f);
        QVERIFY2(a.messages.isEmpty(), qPrintable(a.messages.join('|')));
        const QVariantMap r = row("in_out", QStringLiteral("buy_sell_id = %1").arg(savedInvoice(*f)));
        // QCOMPARE is fuzzy on doubles, so the price and the quantity are compared as stored text.
        // A price off in its last digit would pass as a number but fails here.
        QCOMPARE(r.value("price").toString(), price);
        QCOMPARE(r.value("output").toString(), QString::number(count, 'f', 1));
        QCOMPARE(r.value("tax").toDouble(), haveTax ? 9.0 : 0.0);
        // The stored amount has to equal the total the form showed before the save, not merely a
        // sum worked out again from the rows.
        QCOMPARE(Tables::getDoubleValue("buy_sell", "amount", savedInvoice(*f)), total);
    }

    // Each row breaks one rule and keeps the others, so exactly one text is expected. An empty
    // number breaks none: it asks the save to draw one.
    void refusals_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<bool>("withPerson");
        QTest::addColumn<QString>("offPercent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no person") << "" << true << false << ""
                                   << "خریدار انتخاب نشده است.";
        QTest::newRow("no line") << "" << false << true << ""
                                 << "لیست کالا نمی‌تواند خالی باشد.";
        QTest::newRow("percent above 100")
            << "" << true << true << "150"
            << "درصد تخفیف نمی‌تواند از ۱۰۰ بیشتر باشد.";
        QTest::newRow("a letter") << "12a" << true << true << ""
                                  << "شماره فاکتور باید عدد باشد.";
        QTest::newRow("zero") << "0" << true << true << ""
                              << "شماره فاکتور باید بزرگتر از صفر باشد.";
        // The number in use is known only once the first sale is saved, so this word is swapped
        // for it in refusals().
        QTest::newRow("used") << "used" << true << true << ""
                              << "این شماره فاکتور قبلاً استفاده شده است.";
    }
    void refusals()
    {
        QFETCH(QString, number);
        QFETCH(bool, withLine);
        QFETCH(bool, withPerson);
        QFETCH(QString, offPercent);
        QFETCH(QString, expected);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        const qint64 p = product("پیچ", 1000);
        qint64 used = 0;
        {
            // The block ends this form's life before the one under test opens; only its number is
            // carried on.
            auto first = open(a, sale(buyer));
            first->checkStock = false;
            addLine(*first, p, 1000, 1);
            save(*first);
            used = Tables::getIntValue("buy_sell", "invoice_number", savedInvoice(*first));
        }
        // Counted after the first sale, so any increase comes from the save that should be
        // refused.
        const qint64 invoices = count("buy_sell");
        auto f = open(a, sale(withPerson ? buyer : 0));
        f->checkStock = false;
        if (withLine)
            addLine(*f, p, 1000, 1);
        if (!offPercent.isEmpty()) {
            f->offType = 1;
            f->edtOff->setText(offPercent);
        }
        f->invoice_number->setText(number == "used" ? QString::number(used) : number);
        save(*f);
        // Both lists are joined, so a second text of either kind also fails the row.
        const QStringList said = a.messages + a.questions;
        QCOMPARE(said, QStringList{expected});
        QCOMPARE(count("buy_sell"), invoices);
        QCOMPARE(count("in_out", QStringLiteral("buy_sell_id = %1").arg(savedInvoice(*f))), 0);
    }

    void overpaymentAsksThenDiscountRefuses()
    {
        TestAccount acc(nextUser());
        Answers a;
        auto f = open(a, sale(person("علی")));
        f->checkStock = false;
        addLine(*f, product("پیچ", 1962), 1962, 1);
        // A discount of 5000 on 1962 leaves -3038. That raises the question about the negative
        // remainder first; the check that the discount exceeds the price is reached only after a
        // "yes".
        f->edtOff->setText("5000");
        save(*f);
        QCOMPARE(a.questions.size(), 1); // the negative remainder, answered "خیر"
        QVERIFY(a.messages.isEmpty());
        a.yes = true;
        save(*f);
        QCOMPARE(a.messages,
                 QStringList{"مقدار تخفیف نمی‌تواند از قیمت بیشتر باشد."});
        QCOMPARE(count("buy_sell"), 0);
    }

    void stockCheck()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 supplier = person("تامین"), buyer = person("علی");
        const qint64 p = product("پیچ", 1000), q = product("مهره", 1000);
        buy(a, supplier, p, 2);
        buy(a, supplier, q, 3);
        QCOMPARE(stock(p), 2.0);

        // Two lines of one product are checked together: 2 + 2 is more than 3.
        auto twoLines = open(a, sale(buyer));
        addLine(*twoLines, q, 1000, 2);
        addLine(*twoLines, q, 1000, 2);
        save(*twoLines);
        QCOMPARE(a.questions.size(), 1);
        QVERIFY(a.questions.first().contains("مهره"));
        // The two purchases are rows of buy_sell as well, so only invoices sold by the shop are
        // counted.
        QCOMPARE(count("buy_sell", "seller_id = -1"), 0);

        // Saved anyway: the stock goes below zero and the same editor asks no more.
        a.questions.clear();
        a.yes = true;
        auto f = open(a, sale(buyer));
        addLine(*f, p, 1000, 3);
        save(*f);
        QCOMPARE(a.questions.size(), 1);
        // The "yes" switches the check off on this form, which lets the repeated save through
        // without a second question.
        QVERIFY(!f->checkStock);
        QCOMPARE(stock(p), -1.0);
        QCOMPARE(count("buy_sell", "seller_id = -1"), 1);

        // An edited sale equal to the whole stock passes: what it holds counts as available.
        a.questions.clear();
        a.yes = false;
        auto g = open(a, sale(buyer));
        // Exactly the whole stock: 3 is not more than 3, so nothing is asked.
        addLine(*g, q, 1000, 3);
        save(*g);
        QVERIFY(a.questions.isEmpty());
        auto e = open(a, edit(savedInvoice(*g)));
        // Called by hand because no page is drawing frames in this test.
        e->afterFirstFrame();
        save(*e);
        // The stock of this product is 0 by now. Without its own 3 counted as available, saving
        // the sale again unchanged would ask.
        QVERIFY2(a.questions.isEmpty() && a.messages.isEmpty(), qPrintable((a.questions + a.messages).join('|')));
    }

    // A write failing at any step leaves the database as it was and the form as it was; the
    // save then succeeds.
    void oneUnitOfWork_data()
    {
        // Each string fills the gap between the trigger's name and its BEGIN, and so picks the
        // write at which the save breaks off.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("invoice row") << "BEFORE INSERT ON buy_sell";
        // Fires on the second line only, when the first movement row has already been written and
        // has to be undone.
        QTest::newRow("second movement row") << "BEFORE INSERT ON in_out WHEN NEW.invoice_row_id = 2";
        QTest::newRow("payment") << "BEFORE INSERT ON pay_recive";
        QTest::newRow("deposit") << "BEFORE INSERT ON deposit";
        QTest::newRow("stock row") << "BEFORE UPDATE ON inventory";
        QTest::newRow("totals") << "BEFORE UPDATE OF amount ON buy_sell";
        QTest::newRow("person flag") << "BEFORE UPDATE OF must_update ON person";
        QTest::newRow("working copies' removal") << "BEFORE DELETE ON pay_recive_draft";
    }
    void oneUnitOfWork()
    {
        QFETCH(QString, trigger);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        const qint64 p = product("پیچ", 1000), q = product("مهره", 500);
        buy(a, person("تامین"), p, 10);
        auto f = open(a, sale(buyer));
        addLine(*f, p, 1000, 2);
        addLine(*f, q, 500, 1);
        // The second product was never bought, so the stock check would ask about it.
        f->checkStock = false;
        // An emptied field makes the save draw the number itself, so that step is part of the
        // failed attempt too.
        f->invoice_number->clear();
        f->calculateSum();
        // Without a payment the save would write no pay_recive or deposit row, and the triggers on
        // those tables would have nothing to stop.
        f->setPayAmount(f->quickPayDraftId, "1000");

        // Builds one text per table from all its stored columns. quote() turns NULL into a word; a
        // bare NULL joined with || would make the whole row NULL, and group_concat would then
        // leave it out unnoticed.
        auto snapshot = [] {
            QStringList all;
            for (const char *t :
                 {"buy_sell", "in_out", "pay_recive", "deposit", "inventory", "person", "product", "cheque"}) {
                QStringList quoted;
                for (const QString &c : Tables::storedColumns(QLatin1String(t)))
                    quoted << QStringLiteral("quote(%1)").arg(c);
                all << column(QStringLiteral("SELECT group_concat(%1, '|') FROM %2")
                                  .arg(quoted.join(" || ',' || "), QLatin1String(t)));
            }
            for (const char *t : {"buy_sell", "in_out", "pay_recive", "deposit"})
                all << QString::number(count(QLatin1String(t)));
            all << column("SELECT group_concat(must_update) FROM person");
            all << column("SELECT group_concat(input || ':' || output) FROM inventory");
            return all;
        };
        const QStringList before = snapshot();
        // A temporary trigger belongs to this connection and leaves the stored schema alone.
        // RAISE(ABORT) fails the one statement that fired it; undoing the earlier statements is up
        // to the save's own transaction.
        DB::db().exec(
            QStringLiteral("CREATE TEMP TRIGGER fail %1 BEGIN SELECT RAISE(ABORT, 'planted'); END").arg(trigger));
        save(*f);
        QCOMPARE(a.messages, QStringList{"ذخیره انجام نشد. لطفاً دوباره تلاش کنید."});
        QCOMPARE(snapshot(), before);
        // No working copy may point at a receipt whose row was rolled back.
        QCOMPARE(count("pay_recive_draft", "pay_recive_id > 0"), 0);
        // The field was emptied before the save; after the failure it shows a number.
        QVERIFY(!f->invoice_number->text().isEmpty());
        QCOMPARE(f->listMaker->lines.size(), 2);
        // A row id kept on the line would name a movement row that the rollback took away, and the
        // second attempt has to insert it.
        QCOMPARE(f->listMaker->lines.first()->inout_id, qint64(0));

        DB::db().exec("DROP TRIGGER fail");
        a.messages.clear();
        save(*f);
        QVERIFY2(a.messages.isEmpty(), qPrintable(a.messages.join('|')));
        QCOMPARE(count("buy_sell", "seller_id = -1"), 1);
        QCOMPARE(count("in_out", QStringLiteral("buy_sell_id = %1").arg(savedInvoice(*f))), 2);
        QCOMPARE(count("pay_recive", QStringLiteral("buy_sell_id = %1").arg(savedInvoice(*f))), 1);
        // 10 bought less 2 sold. The failed attempt must not have taken its 2 as well, which would
        // give 6.
        QCOMPARE(stock(p), 8.0);
    }

    // A save of products whose stock it recomputes leaves them unflagged, so the next sale of
    // them neither recomputes their stock in its check nor commits more than once (its working
    // copies go in the same unit). A product flagged before the save stays flagged; the cache
    // equals a full rebuild.
    void oneCommitAndStockFlags()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 supplier = person("تامین"), buyer = person("علی");
        const qint64 p = product("پیچ", 1000), q = product("مهره", 500), r = product("واشر", 200);
        buy(a, supplier, p, 10);
        buy(a, supplier, q, 10);
        buy(a, supplier, r, 10);
        // Sells one of the first product and two of the second with a part payment. A null
        // `commits` runs the sale uncounted; otherwise a hook raises the counter at each commit on
        // this connection. Checks that fail in here leave the lambda, not the test.
        auto sell = [&](int *commits) {
            auto f = open(a, sale(buyer));
            addLine(*f, p, 1000, 1);
            addLine(*f, q, 500, 2);
            f->calculateSum();
            f->setPayAmount(f->quickPayDraftId, "500");
            if (commits)
                sqlite3_commit_hook(
                    DB::db().handle(),
                    [](void *n) {
                        ++*static_cast<int *>(n);
                        // Zero lets the commit go ahead; any other value would turn it into a
                        // rollback.
                        return 0;
                    },
                    commits);
            save(*f);
            // Removed before the caller's counter goes out of scope, and so that later work is not
            // counted.
            sqlite3_commit_hook(DB::db().handle(), nullptr, nullptr);
            QVERIFY2(a.messages.isEmpty() && a.questions.isEmpty(), qPrintable((a.messages + a.questions).join('|')));
            QVERIFY(f->closed);
            QCOMPARE(count("pay_recive_draft", QStringLiteral("buy_sell_id = %1").arg(savedInvoice(*f))), 0);
        };
        // The first sale is a warm-up: after it both products are unflagged, which is the state
        // the counted sale needs.
        sell(nullptr);
        QCOMPARE(Tables::getIntValue("product", "must_update", p), qint64(0));
        QCOMPARE(Tables::getIntValue("product", "must_update", q), qint64(0));
        int commits = 0;
        // The products it recomputes were clear: their rows are not written at all.
        DB::db().exec("CREATE TEMP TABLE product_writes (product INTEGER)");
        // An update trigger fires even when the value stays the same, so writing a 0 over a 0
        // would be recorded too.
        DB::db().exec("CREATE TEMP TRIGGER product_written AFTER UPDATE ON product BEGIN "
                      "INSERT INTO product_writes VALUES (NEW.product_id); END");
        sell(&commits);
        QCOMPARE(commits, 1);
        QCOMPARE(count("product_writes"), 0);
        DB::db().exec("DROP TRIGGER product_written");

        // Flagged by a write outside the save (a movement row written behind the cache's back):
        // a purchase, which checks no stock, recomputes the product's stock but leaves the flag
        // for the cache's own recomputation; a sale's stock check recomputes the whole product
        // and clears it, so the sale after it recomputes nothing in its check.
        const qint64 store =
            column(QStringLiteral("SELECT store_id FROM in_out WHERE product_id = %1").arg(r)).value(0).toLongLong();
        // Written straight into the table, in the store the earlier purchase used. The cache knows
        // nothing of these 5 until the product is recomputed.
        DB::insert("in_out", {{"product_id", r}, {"input", 5.0}, {"output", 0.0}, {"store_id", store}}, true);
        Tables::mustUpdate("product", r);
        buy(a, supplier, r, 1);
        QCOMPARE(Tables::getIntValue("product", "must_update", r), qint64(1));
        // 10 and 1 from the purchases plus the 5 written directly: the purchase recomputed the
        // stock from the movement rows instead of adding its 1 to the old cache value.
        QCOMPARE(stock(r), 16.0);
        auto f = open(a, sale(buyer));
        addLine(*f, r, 200, 1);
        save(*f);
        QVERIFY(f->closed);
        QCOMPARE(Tables::getIntValue("product", "must_update", r), qint64(0));
        DB::db().exec("CREATE TEMP TRIGGER product_written AFTER UPDATE ON product BEGIN "
                      "INSERT INTO product_writes VALUES (NEW.product_id); END");
        // The table still exists from the first check, so it is emptied before the next sale is
        // watched.
        DB::db().exec("DELETE FROM product_writes");
        auto again = open(a, sale(buyer));
        addLine(*again, r, 200, 1);
        save(*again);
        QVERIFY(again->closed);
        QCOMPARE(count("product_writes"), 0);
        DB::db().exec("DROP TRIGGER product_written");
        // Two sales of 1 leave 8 of 10, two sales of 2 leave 6 of 10, and two sales of 1 leave 14
        // of 16.
        QCOMPARE(stock(p), 8.0);
        QCOMPARE(stock(q), 6.0);
        QCOMPARE(stock(r), 14.0);
        const QStringList cache = column("SELECT product_id || ':' || store_id || ':' || input || ':' || output FROM "
                                         "inventory ORDER BY product_id, store_id");
        // Recomputes the whole table, after which the same query must return the rows read just
        // before.
        Inventory::updateAllInventory();
        QCOMPARE(column("SELECT product_id || ':' || store_id || ':' || input || ':' || output FROM inventory ORDER BY "
                        "product_id, store_id"),
                 cache);
    }

    // The working copies' pictures go once their rows have gone with the commit: a dropped
    // receipt's picture is deleted, a saved one's is moved to its row.
    void workingPicturesAfterTheCommit()
    {
        TestAccount acc(nextUser());
        Answers a;
        auto f = open(a, sale(person("علی")));
        f->checkStock = false;
        addLine(*f, product("پیچ", 1000), 1000, 1);
        f->calculateSum();
        f->setPayAmount(f->quickPayDraftId, "300");
        const qint64 kept = f->quickPayDraftId;
        const qint64 dropped = f->addPayAsDraft(200);
        // Flags the working row as removed but leaves it in the table, so the save still finds it
        // and has its picture to clear away.
        DB::update("pay_recive_draft", {{"remove", qint64(1)}}, {{"pay_recive_draft_id", dropped}}, false);
        const QString dir = G::imgDir() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(dir));
        // Files are made under the names built from the working rows' ids, which is how the save
        // finds them.
        for (qint64 id : {kept, dropped}) {
            QFile picture(dir + QStringLiteral("pay_recive_draft_%1.jpg").arg(id));
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write("jpeg");
        }
        save(*f);
        QVERIFY2(a.messages.isEmpty() && a.snacks.isEmpty(), qPrintable((a.messages + a.snacks).join('|')));
        // The moved picture is named after the receipt row the save created, and that id is known
        // only from the table.
        const qint64 paid =
            column(QStringLiteral("SELECT pay_recive_id FROM pay_recive WHERE buy_sell_id = %1").arg(savedInvoice(*f)))
                .value(0)
                .toLongLong();
        QVERIFY(paid > 0);
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("pay_recive_%1.jpg").arg(paid)));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("pay_recive_draft_%1.jpg").arg(kept)));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("pay_recive_draft_%1.jpg").arg(dropped)));
        QCOMPARE(count("pay_recive_draft"), 0);
    }

    void numbers()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی"), p = product("پیچ", 1000);
        auto f = open(a, sale(buyer));
        auto g = open(a, sale(buyer));
        f->checkStock = g->checkStock = false;
        addLine(*f, p, 1000, 1);
        addLine(*g, p, 1000, 1);
        // Both proposed the same number; the first save takes it. A typed number taken
        // meanwhile is refused, an empty one is drawn inside the save.
        QCOMPARE(f->invoice_number->text(), g->invoice_number->text());
        save(*f);
        save(*g);
        QCOMPARE(a.messages, QStringList{"این شماره فاکتور قبلاً استفاده شده است."});
        g->invoice_number->clear();
        a.messages.clear();
        save(*g);
        QVERIFY(a.messages.isEmpty());
        // The first form kept 1 and the second, with its field emptied, drew 2.
        QCOMPARE(
            column(
                "SELECT group_concat(invoice_number) FROM (SELECT invoice_number FROM buy_sell ORDER BY invoice_number)"),
            QStringList{"1,2"});

        // Another open sale's reservation is skipped.
        auto h = open(a, BuySellArgs{.buyer_id = buyer, .seller_id = -1, .isSaleInvoiceNumberReserved = [](qint64 n) {
                                         return n == 3;
                                     }});
        h->checkStock = false;
        addLine(*h, p, 1000, 1);
        h->invoice_number->clear();
        save(*h);
        // After 1 and 2 the next number would be 3; the callback reports it as reserved, so the
        // save moves on to 4.
        QCOMPARE(Tables::getIntValue("buy_sell", "invoice_number", savedInvoice(*h)), qint64(4));
    }

    void numberTakenInsideTheUnit()
    {
        TestAccount acc(nextUser());
        const qint64 buyer = person("علی"), p = product("پیچ", 1000);
        ListStruct line;
        line.product_id = p;
        line.fee = 1000;
        line.count = 1;
        // Builds a request as the form would, with a new random id at each call. `drawn` says
        // whether the number may be replaced when it is already taken.
        auto request = [&](qint64 number, bool drawn) {
            InvoiceSave::Request r;
            r.id = DB::generateRandomNumber("buy_sell");
            r.buyer = buyer;
            r.seller = -1;
            r.number = number;
            r.drawNumber = drawn;
            r.lines = {line};
            return r;
        };
        InvoiceSave::write(request(1, false));
        // The form checked 1 before another writer took it: a typed number stops, a drawn one
        // is drawn again.
        QVERIFY_THROWS_EXCEPTION(InvoiceSave::Refused, InvoiceSave::write(request(1, false)));
        // Asks for 1, which is in use, and gets 2 back in the result instead of an exception.
        QCOMPARE(InvoiceSave::write(request(1, true)).number, qint64(2));
        QCOMPARE(count("buy_sell"), 2);
        // Never two rows with one id.
        InvoiceSave::Request twice = request(5, false);
        InvoiceSave::write(twice);
        // With a new number the repeated id is the only thing left that can clash.
        twice.number = 6;
        QVERIFY_THROWS_EXCEPTION(std::exception, InvoiceSave::write(twice));
        // The sales numbered 1, 2 and 5; neither refused write left a row behind.
        QCOMPARE(count("buy_sell"), 3);
    }

    void openingSaved_data()
    {
        QTest::addColumn<double>("off");
        QTest::addColumn<double>("offPercent");
        QTest::addColumn<QString>("shown");
        // 1 means the discount is a percentage, 0 that it is an amount.
        QTest::addColumn<int>("offType");
        QTest::newRow("percent") << 0.0 << 10.0 << "10" << 1;
        // Entered as 5000.000 and shown as 5,000: zeros at the end are dropped and thousands
        // grouped.
        QTest::newRow("amount") << 5000.0 << 0.0 << "5,000" << 0;
        QTest::newRow("amount with three decimals") << 1234.567 << 0.0 << "1,234.567" << 0;
        QTest::newRow("percent with three decimals") << 0.0 << 12.345 << "12.345" << 1;
    }
    void openingSaved()
    {
        QFETCH(double, off);
        QFETCH(double, offPercent);
        QFETCH(QString, shown);
        QFETCH(int, offType);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 p = product("پیچ", 100000);
        auto f = open(a, sale(person("علی")));
        f->checkStock = false;
        addLine(*f, p, 100000, 1);
        f->offType = offType;
        f->edtOff->setText(QString::number(offType ? offPercent : off, 'f', 3));
        save(*f);
        const qint64 id = savedInvoice(*f);
        // The first form is gone before the same invoice is opened for editing.
        f.reset();

        auto e = open(a, edit(id));
        QCOMPARE(e->edtOff->text(), shown);
        QCOMPARE(e->offType, offType);
        QCOMPARE(e->title(), QStringLiteral("ویرایش فروش"));
        // An untouched re-save keeps every digit.
        e->afterFirstFrame();
        save(*e);
        QVERIFY2(a.messages.isEmpty(), qPrintable(a.messages.join('|')));
        // Both columns are checked, so the kind of discount not in use has to stay 0 as well.
        QCOMPARE(Tables::getDoubleValue("buy_sell", "off", id), off);
        QCOMPARE(Tables::getDoubleValue("buy_sell", "off_percent", id), offPercent);
    }

    void openingLines()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 p = product("پیچ", 1000), q = product("مهره", 500);
        auto f = open(a, purchase(person("تامین")));
        auto l1 = addLine(*f, p, 1000, 1);
        l1->expire_date = "1403/01/01";
        l1->expire_date_type = 1;
        addLine(*f, q, 500, 2);
        // A line without a product: its name and unit live on the line alone and must come back
        // from the stored row.
        auto free = addLine(*f, 0, 70, 1);
        free->name = "کرایه";
        free->unit = "بار";
        save(*f);
        const qint64 id = savedInvoice(*f);
        // Stored out of order, and one removed.
        DB::db().exec(QStringLiteral("UPDATE in_out SET invoice_row_id = 9 WHERE product_id = %1").arg(p));
        DB::db().exec(QStringLiteral("UPDATE in_out SET remove = 1 WHERE product_id = %1").arg(q));
        auto e = open(a, edit(id));
        QCOMPARE(e->isBuy, true);
        // edit() passed no buyer or seller, so this was read from the invoice.
        QCOMPARE(e->listMaker->lines.size(), 2);
        // The lines had row ids 1, 2 and 3. The first now has 9 and the second is removed, so the
        // free-text line comes first and the screw last.
        QCOMPARE(e->listMaker->lines.at(0)->name, QStringLiteral("کرایه"));
        QCOMPARE(e->listMaker->lines.at(0)->unit, QStringLiteral("بار"));
        QCOMPARE(e->listMaker->lines.at(1)->name, QStringLiteral("پیچ"));
        QCOMPARE(e->listMaker->lines.at(1)->expire_date, QStringLiteral("1403/01/01"));
        QCOMPARE(e->listMaker->lines.at(1)->expire_date_type, qint64(1));
        QCOMPARE(e->listMaker->lines.at(1)->selectedPriceColumName, QStringLiteral("buy_price"));
    }

    void newSaleDefaults()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        auto plain = open(a, sale(0));
        QCOMPARE(plain->widget.buyer_id, qint64(0));
        QVERIFY(plain->buyerLabel.isEmpty());
        QCOMPARE(plain->payRows.size(), 1); // the quick payment row
        // The key is the login name followed by def_buyer_id. Set after the first form was opened,
        // it affects only the next one.
        MyPreferences::setString(Login::getLoginUserName() + "def_buyer_id", QString::number(buyer));
        auto withDefault = open(a, sale(0));
        QCOMPARE(withDefault->widget.buyer_id, buyer);
        QVERIFY(withDefault->buyerLabel.contains("علی"));
        // Neither side is -1, so this is no sale and no purchase of the shop's, and the form
        // closes instead of guessing.
        auto neither = open(a, BuySellArgs{.buyer_id = 5, .seller_id = 6});
        QCOMPARE(neither->view(), Form::View::Closed);
    }

    void lockAndRights()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 p = product("پیچ", 1000);
        auto f = open(a, sale(person("علی")));
        f->checkStock = false;
        addLine(*f, p, 1000, 1);
        save(*f);
        const qint64 id = savedInvoice(*f);

        auto first = open(a, edit(id));
        auto second = open(a, edit(id));
        // The first form still holds the lock, so the second gets no form to edit in.
        QCOMPARE(second->view(), Form::View::Refused);
        second->afterFirstFrame();
        QCOMPARE(a.snacks, QStringList{"این فاکتور هم‌اکنون در حال ویرایش است."});
        // Destroying the refused form must not release a lock it never took.
        second.reset();
        QVERIFY(Form::_openEditInvoiceIds.contains(id)); // the first keeps its lock
        first.reset();
        // Shows that the lock went with the form that held it, since nothing else released it.
        auto again = open(a, edit(id));
        QCOMPARE(again->view(), Form::View::Form);
        again.reset();

        // An employee who may edit only their own sales: no form, no lock, no working copy.
        DB::db().exec(QStringLiteral("UPDATE buy_sell SET insert_by_user = 'boss' WHERE buy_sell_id = %1").arg(id));
        const qint64 drafts = count("pay_recive_draft");
        Login::setLogAsMarketer(true);
        // With 1 the employee may edit only sales they entered themselves; the invoice was just
        // assigned to another user.
        Access::setValue("edit_sell", 1);
        auto denied = open(a, edit(id));
        QCOMPARE(denied->view(), Form::View::NotAllowed);
        QVERIFY(!Form::_openEditInvoiceIds.contains(id));
        // Opening an invoice copies its payments into working rows. A denied form must be turned
        // away before that, or the copies would stay behind.
        QCOMPARE(count("pay_recive_draft"), drafts);
        Access::setValue("edit_sell", std::nullopt);
        Login::setLogAsMarketer(false);
    }

    // Edits of a saved sale: the live rows follow the lines, kept rows keep their ids, the stock
    // cache equals a full rebuild, the amount the form's total.
    void edits_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("quantity") << "quantity";
        QTest::newRow("product replaced") << "replace";
        QTest::newRow("line deleted") << "delete";
        QTest::newRow("line added") << "add";
        QTest::newRow("new customer") << "customer";
        QTest::newRow("only the date") << "date";
        QTest::newRow("number 0") << "number0";
        QTest::newRow("unchanged") << "none";
    }
    void edits()
    {
        QFETCH(QString, change);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی"), other = person("رضا");
        // All three products are bought in tens, so none of the changes below runs into the stock
        // question.
        const qint64 p = product("پیچ", 1000), q = product("مهره", 500), r = product("واشر", 200);
        buy(a, person("تامین"), p, 10);
        buy(a, person("تامین"), q, 10);
        buy(a, person("تامین"), r, 10);
        auto f = open(a, sale(buyer));
        addLine(*f, p, 1000, 2);
        addLine(*f, q, 500, 3);
        save(*f);
        const qint64 id = savedInvoice(*f);
        f.reset();
        // Ordered by line, so the first id belongs to the first product's row and the second to
        // the other one.
        const QStringList keptIds = column(
            QStringLiteral("SELECT in_out_id FROM in_out WHERE buy_sell_id = %1 ORDER BY invoice_row_id").arg(id));

        auto e = open(a, edit(id));
        e->afterFirstFrame();
        // Which kept rows the edit writes a product or a quantity into: a column whose value
        // stays is left out, so the indices on it are not rewritten.
        DB::db().exec("CREATE TEMP TABLE written (row INTEGER, what TEXT)");
        // An UPDATE OF trigger fires when the statement names the column, even if the value does
        // not change, so it shows which columns the save wrote and not merely which ones differ.
        DB::db().exec("CREATE TEMP TRIGGER product_written AFTER UPDATE OF product_id ON in_out BEGIN "
                      "INSERT INTO written VALUES (NEW.in_out_id, 'product'); END");
        DB::db().exec("CREATE TEMP TRIGGER quantity_written AFTER UPDATE OF output ON in_out BEGIN "
                      "INSERT INTO written VALUES (NEW.in_out_id, 'quantity'); END");
        // A reference into the open form's list, so the changes below are made to the form itself.
        auto &lines = e->listMaker->lines;
        int liveLines = 2;
        if (change == "quantity")
            lines[0]->count = 4;
        else if (change == "replace")
            lines[1]->product_id = r;
        else if (change == "delete") {
            // The line stays in the list with a mark on it; the save turns the mark into remove =
            // 1 on the stored row.
            lines[0]->is_remove = true;
            liveLines = 1;
        } else if (change == "add") {
            addLine(*e, r, 200, 1);
            liveLines = 3;
        } else if (change == "customer")
            e->setPerson(other);
        else if (change == "date")
            e->edtDate->setText("1402/02/02 - 10:00:00");
        else if (change == "number0")
            e->invoice_number->setText("0");
        save(*e);
        QVERIFY2(a.messages.isEmpty() && a.questions.isEmpty(), qPrintable((a.messages + a.questions).join('|')));
        const QString live = QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(id);
        QCOMPARE(count("in_out", live), qint64(liveLines));
        // Three purchases and this sale. An edit that inserted a new invoice would make it five.
        QCOMPARE(count("buy_sell", "remove = 0"), 4);
        if (change != "delete") {
            // Both original rows must still be live under their old ids. This holds for the
            // replaced product too: its row is updated, not removed and inserted again.
            QCOMPARE(column(QStringLiteral("SELECT in_out_id FROM in_out WHERE %1 AND in_out_id IN (%2)")
                                .arg(live, keptIds.join(',')))
                         .size(),
                     2);
        } else {
            QCOMPARE(count("in_out", QStringLiteral("in_out_id = %1 AND remove = 1").arg(keptIds.first())), 1);
            // The remaining line had row id 2 and moves up to 1, leaving no gap.
            QCOMPARE(column(QStringLiteral("SELECT invoice_row_id FROM in_out WHERE %1").arg(live)), QStringList{"1"});
        }
        if (change == "customer") {
            // The buyer is stored on the movement rows as well as on the invoice, so both have to
            // follow.
            QCOMPARE(count("in_out", live + QStringLiteral(" AND person_id = %1").arg(other)), 2);
            QCOMPARE(Buy_Sell::get_buyer_id(id), other);
        }
        if (change == "date")
            QCOMPARE(count("in_out", live + " AND date_time = '1402/02/02 - 10:00:00'"), 2);
        // In a new sale a 0 is refused, see refusals(); here the edit goes through and the sale
        // ends up with number 2.
        if (change == "number0")
            QCOMPARE(Tables::getIntValue("buy_sell", "invoice_number", id), qint64(2));
        QStringList written;
        if (change == "quantity")
            written << keptIds.value(0) + ":quantity";
        else if (change == "replace")
            written << keptIds.value(1) + ":product";
        // The join looks only at live rows, so writes to a line that was deleted do not count.
        // Changes other than the quantity and the product expect an empty list.
        QCOMPARE(column(QStringLiteral("SELECT w.row || ':' || w.what FROM written w JOIN in_out m ON m.in_out_id = "
                                       "w.row WHERE m.%1 ORDER BY w.row, w.what")
                            .arg(live)),
                 written);
        QCOMPARE(Tables::getDoubleValue("buy_sell", "amount", id), e->total);
        // The stock cache equals a full rebuild.
        const QStringList cache = column(
            "SELECT group_concat(product_id || ':' || input || ':' || output) FROM (SELECT * FROM inventory ORDER BY product_id)");
        Inventory::updateAllInventory();
        QCOMPARE(
            column(
                "SELECT group_concat(product_id || ':' || input || ':' || output) FROM (SELECT * FROM inventory ORDER BY product_id)"),
            cache);
    }

    void editOfRemovedInvoiceWritesNothing()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 p = product("پیچ", 1000);
        auto f = open(a, sale(person("علی")));
        f->checkStock = false;
        addLine(*f, p, 1000, 1);
        save(*f);
        const qint64 id = savedInvoice(*f);
        auto e = open(a, edit(id));
        e->afterFirstFrame();
        e->checkStock = false;
        // An extra line gives the save something to insert, so an unchanged row count means it was
        // really stopped.
        addLine(*e, p, 1000, 1);
        // Removes the invoice in the table while the form is open, as another user could.
        DB::db().exec(QStringLiteral("UPDATE buy_sell SET remove = 1 WHERE buy_sell_id = %1").arg(id));
        const qint64 rows = count("in_out");
        save(*e);
        QCOMPARE(a.messages, QStringList{"ذخیره انجام نشد. لطفاً دوباره تلاش کنید."});
        QCOMPARE(count("in_out"), rows);
    }

    void paymentsWriteBack()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی"), p = product("پیچ", 1000);
        auto f = open(a, sale(buyer));
        f->checkStock = false;
        addLine(*f, p, 1000, 3);
        f->calculateSum();
        // The button is on because 3000 is still open; once that is settled the same call returns
        // false.
        QVERIFY(f->calculateCheckOutBtn());
        // Settling fills the empty quick row; a cheque not passed is listed but does not count.
        f->tasviye();
        // The whole remainder went into the existing row, and no second one was added.
        QCOMPARE(f->payRows.size(), 1);
        QCOMPARE(f->paySum, 3000.0);
        QVERIFY(!f->calculateCheckOutBtn());
        QVERIFY(f->bottomText.contains("تسویه شد"));
        // Added straight to the working table under the open form's id, so the form sees it only
        // when it recalculates.
        DB::insert("cheque_draft",
                   {{"buy_sell_id", f->invoiceId()},
                    {"amount", 500.0},
                    {"is_passed", "3"},
                    {"payer_id", buyer},
                    {"receiver_id", qint64(-1)}},
                   false);
        f->calculateSum();
        QCOMPARE(f->chequeSum, 0.0);
        QCOMPARE(f->chequeRows.size(), 1);
        // A new empty row is not written.
        const qint64 empty = f->addPayAsDraft(0);
        QVERIFY(empty > 0);
        save(*f);
        QVERIFY2(a.messages.isEmpty(), qPrintable(a.messages.join('|')));
        const qint64 id = savedInvoice(*f);
        // Two payment rows were open, the settled 3000 and the empty one, and only the first is
        // stored.
        QCOMPARE(count("pay_recive", QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(id)), 1);
        QCOMPARE(count("cheque", QStringLiteral("buy_sell_id = %1 AND is_passed = '3'").arg(id)), 1);
        QCOMPARE(count("deposit", "remove = 0"), 1);
        QCOMPARE(count("pay_recive_draft"), 0);
        // The cheque's 500 is not part of the stored sum, as it was not part of the form's.
        QCOMPARE(Tables::getDoubleValue("buy_sell", "pay", id), 3000.0);

        // Opened again: the working copies carry their parents; a new buyer reaches every one,
        // removed ones too; leaving without saving touches no real row.
        auto e = open(a, edit(id));
        e->afterFirstFrame();
        QCOMPARE(e->payRows.size(), 1);
        // The parent's id on a working copy is what tells the save to update the stored row
        // instead of inserting another.
        QCOMPARE(count("pay_recive_draft", "pay_recive_id > 0"), 1);
        QCOMPARE(count("cheque_draft", "cheque_id > 0"), 1);
        // The working row is only marked: it is still found by its payer after the change of buyer
        // below.
        e->removePay(e->payRows.first().id);
        const qint64 other = person("رضا");
        e->setPerson(other);
        QCOMPARE(count("pay_recive_draft", QStringLiteral("payer_id = %1").arg(other)), 1);
        QCOMPARE(count("cheque_draft", QStringLiteral("payer_id = %1").arg(other)), 1);
        a.yes = true;
        // With "yes" the form drops its working copies, and the stored receipt and cheque must
        // still carry the first buyer.
        e->askForClose();
        QCOMPARE(count("pay_recive_draft"), 0);
        QCOMPARE(
            count("pay_recive", QStringLiteral("buy_sell_id = %1 AND remove = 0 AND payer_id = %2").arg(id).arg(buyer)),
            1);
        QCOMPARE(
            count("cheque", QStringLiteral("buy_sell_id = %1 AND remove = 0 AND payer_id = %2").arg(id).arg(buyer)), 1);

        // A receipt removed elsewhere while the invoice is open is written again by its save,
        // not into the removed row.
        e.reset(); // its edit lock goes with it
        auto g = open(a, edit(id));
        g->checkStock = false;
        g->afterFirstFrame();
        // The form's working copy still names this receipt as its parent, although the row is now
        // removed.
        DB::db().exec(QStringLiteral("UPDATE pay_recive SET remove = 1 WHERE buy_sell_id = %1").arg(id));
        save(*g);
        QVERIFY2(a.messages.isEmpty(), qPrintable(a.messages.join('|')));
        // One live receipt of 3000 means the amount was inserted anew. The cast compares by value,
        // in whatever form the amount is stored.
        QCOMPARE(count("pay_recive",
                       QStringLiteral("buy_sell_id = %1 AND remove = 0 AND CAST(amount AS REAL) = 3000").arg(id)),
                 1);
        QCOMPARE(Tables::getDoubleValue("buy_sell", "pay", id), 3000.0);
    }

    void bottomText_data()
    {
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<bool>("settle");
        // The line is 2000, so a payment of 3000 leaves 1000 in the person's favour and nothing to
        // settle.
        QTest::newRow("overpaid by 1,000") << true << "3000"
                                           << "طلب شخص: " << false;
        QTest::newRow("settled") << true << "2000"
                                 << "تسویه شد" << false;
        // With no line and no payment the remainder is zero, yet the text is not the one for a
        // settled invoice.
        QTest::newRow("no line") << false << ""
                                 << "مانده از فروش: " << false;
        // 1500 is left of 2000, and only this row offers to settle it.
        QTest::newRow("remaining") << true << "500"
                                   << "مانده از فروش: " << true;
    }
    void bottomText()
    {
        QFETCH(bool, withLine);
        QFETCH(QString, paid);
        QFETCH(QString, shows);
        QFETCH(bool, settle);
        TestAccount acc(nextUser());
        Answers a;
        auto f = open(a, sale(person("علی")));
        if (withLine)
            addLine(*f, product("پیچ", 2000), 2000, 1);
        f->setPayAmount(f->quickPayDraftId, paid);
        f->calculateSum();
        QVERIFY2(f->bottomText.contains(shows), qPrintable(f->bottomText));
        QCOMPARE(f->calculateCheckOutBtn(), settle);
        QVERIFY(f->bottomText.startsWith("مجموع دریافتی‌ها: "));
        // With a line, the word for settled may appear only when exactly 2000 was paid.
        QVERIFY(!withLine || !f->bottomText.contains("تسویه شد") || paid == "2000");
        // Without any row the text starts with the line break.
        f->removePay(f->quickPayDraftId);
        QVERIFY(f->bottomText.startsWith('\n'));
    }

    void pricesWrittenBack()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 p = product("پیچ", 1000), q = product("مهره", 1000);
        // Turns on writing the prices of a sale back to its products.
        MyPreferences::setString(Login::getLoginUserName() + "update_sell_price", "1");
        auto f = open(a, sale(person("علی")));
        f->checkStock = false;
        // Sold at 1200 while the product says 1000, so a price written back can be told from the
        // old one.
        addLine(*f, p, 1200, 1);
        auto second = addLine(*f, q, 1500, 1);
        second->selectedPriceColumName = "sell_price2";
        // Uses the same product as the line before. If the column name were taken as given, the
        // price 9 would replace the product's name, which is checked below.
        auto bad = addLine(*f, q, 9, 1);
        bad->selectedPriceColumName = "name"; // not a price column: skipped
        save(*f);
        QCOMPARE(Tables::getDoubleValue("product", "sell_price", p), 1200.0);
        QCOMPARE(Tables::getDoubleValue("product", "sell_price2", q), 1500.0);
        QCOMPARE(Tables::getStringValue("product", "name", q), QStringLiteral("مهره"));

        // An employee who may edit only their own products changes only those.
        const qint64 theirs =
            DB::insert("product", {{"name", "واشر"}, {"sell_price", 1000.0}, {"insert_by_user", "boss"}}, false);
        const qint64 mine = product("پرچ", 1000);
        Login::setLogAsMarketer(true);
        Access::setValue("add_sell", 2);
        // With 1 the employee may change only products they entered. One product below belongs to
        // another user, the other was created under this login.
        Access::setValue("edit_product", 1);
        auto g = open(a, sale(person("رضا")));
        g->checkStock = false;
        // Both lines are sold at 1300 and the sale is saved without a message; only the price of
        // the employee's own product follows.
        addLine(*g, theirs, 1300, 1);
        addLine(*g, mine, 1300, 1);
        save(*g);
        Access::setValue("edit_product", std::nullopt);
        Access::setValue("add_sell", std::nullopt);
        Login::setLogAsMarketer(false);
        QVERIFY2(a.messages.isEmpty(), qPrintable(a.messages.join('|')));
        QCOMPARE(Tables::getDoubleValue("product", "sell_price", theirs), 1000.0);
        QCOMPARE(Tables::getDoubleValue("product", "sell_price", mine), 1300.0);
    }

    void closeWording_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<QString>("text");
        QTest::newRow("alone") << 1 << "آیا برای خروج مطمئن هستید؟";
        QTest::newRow("two sales open")
            << 2
            << "فقط همین فروش بسته می‌شود و فروش‌های دیگر باز می‌مانند. ادامه می‌دهید؟";
    }
    void closeWording()
    {
        QFETCH(int, sessions);
        QFETCH(QString, text);
        TestAccount acc(nextUser());
        Answers a;
        bool sessionClosed = false;
        BuySellArgs args = sale(person("علی"));
        // The form asks this callback how many sales are open and chooses its question by the
        // answer.
        args.activeSaleSessionCount = [sessions] { return sessions; };
        // Set only when other sales are open. It is how the form hands its closing over to the
        // screen that holds them.
        if (sessions > 1)
            args.onSaleSessionClosed = [&] { sessionClosed = true; };
        auto f = open(a, args);
        const qint64 id = f->invoiceId();
        f->askForClose();
        QCOMPARE(a.questions, QStringList{text});
        QCOMPARE(count("pay_recive_draft", QStringLiteral("buy_sell_id = %1").arg(id)), 1); // "لغو" keeps everything
        a.yes = true;
        f->askForClose();
        QCOMPARE(count("pay_recive_draft", QStringLiteral("buy_sell_id = %1").arg(id)), 0);
        QCOMPARE(sessionClosed, sessions > 1);
        // A sale on its own closes its page. With others open it only reports through the callback
        // and `closed` stays false, since the page has to remain for them.
        QCOMPARE(f->closed, sessions == 1);
    }

    void editOfAnotherYearKeepsItsYear()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 p = product("پیچ", 1000);
        auto f = open(a, sale(person("علی")));
        f->checkStock = false;
        addLine(*f, p, 1000, 1);
        save(*f);
        const qint64 id = savedInvoice(*f);
        // Read back from the saved row, so the test does not depend on the calendar.
        const qint64 year = Tables::getIntValue("buy_sell", "year", id);
        // Moves the current year seven ahead. The added line and payment would take that year if
        // the save did not use the invoice's own.
        DB::setCurrentYearSource([year] { return year + 7; });
        auto e = open(a, edit(id));
        e->afterFirstFrame();
        e->checkStock = false;
        addLine(*e, p, 1000, 2);
        e->setPayAmount(e->quickPayDraftId, "500");
        save(*e);
        QVERIFY2(a.messages.isEmpty(), qPrintable(a.messages.join('|')));
        // The old line and the added one, both under the invoice's year.
        QCOMPARE(count("in_out", QStringLiteral("buy_sell_id = %1 AND remove = 0 AND year = %2").arg(id).arg(year)), 2);
        QCOMPARE(count("pay_recive", QStringLiteral("buy_sell_id = %1 AND year = %2").arg(id).arg(year)), 1);
    }

    // An edited invoice of an earlier fiscal year is weighed against that year's stock, with
    // what it already holds there; the current year's stock (the cache) plays no part.
    void editOfAnEarlierYearChecksThatYearsStock_data()
    {
        // Stock bought after the change of year, which must make no difference to the answer.
        QTest::addColumn<double>("boughtThisYear");
        QTest::addColumn<double>("newCount");
        QTest::addColumn<bool>("asked");
        // The earlier year: 5 bought, 3 sold by the edited sale, so 2 left besides its 3.
        QTest::newRow("this year's stock does not cover it") << 10.0 << 6.0 << true;
        // The 2 left in that year plus the sale's own 3 cover exactly 5, though the current year
        // has nothing in stock.
        QTest::newRow("that year's stock covers it") << 0.0 << 5.0 << false;
        QTest::newRow("unchanged, nothing this year") << 0.0 << 3.0 << false;
    }
    void editOfAnEarlierYearChecksThatYearsStock()
    {
        QFETCH(double, boughtThisYear);
        QFETCH(double, newCount);
        QFETCH(bool, asked);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 supplier = person("تامین"), buyer = person("علی");
        const qint64 p = product("پیچ", 1000);
        buy(a, supplier, p, 5);
        auto f = open(a, sale(buyer));
        addLine(*f, p, 1000, 3);
        save(*f);
        QVERIFY(a.questions.isEmpty());
        const qint64 id = savedInvoice(*f);
        const qint64 year = Tables::getIntValue("buy_sell", "year", id);
        // From here on the saved sale lies one year back.
        DB::setCurrentYearSource([year] { return year + 1; });
        // Rebuilds the cache for the new current year, so it holds nothing of the 5 bought and 3
        // sold before.
        Inventory::updateAllInventory();
        if (boughtThisYear > 0)
            buy(a, supplier, p, boughtThisYear);
        QCOMPARE(stock(p), boughtThisYear);

        auto e = open(a, edit(id));
        e->afterFirstFrame();
        e->listMaker->lines.first()->count = newCount;
        save(*e);
        QCOMPARE(a.questions.size(), asked ? 1 : 0);
        QVERIFY2(a.messages.isEmpty(), qPrintable(a.messages.join('|')));
        // When the question was asked it was answered with no, so the stored quantity is still 3;
        // otherwise it is the new one.
        QCOMPARE(count("in_out", QStringLiteral("buy_sell_id = %1 AND remove = 0 AND CAST(output AS REAL) = %2")
                                     .arg(id)
                                     .arg(asked ? 3.0 : newCount)),
                 1);
    }

    // A picture that cannot be put in place after the commit is told in a snack bar; the invoice
    // stays saved and the page closes.
    void aFailedPictureLeavesTheInvoiceSaved_data()
    {
        QTest::addColumn<bool>("invoicePicture");
        QTest::newRow("the invoice's picture") << true;
        QTest::newRow("a receipt's picture") << false;
    }
    void aFailedPictureLeavesTheInvoiceSaved()
    {
        QFETCH(bool, invoicePicture);
        TestAccount acc(nextUser());
        Answers a;
        const qint64 p = product("پیچ", 1000);
        auto f = open(a, sale(person("علی")));
        f->checkStock = false;
        addLine(*f, p, 1000, 1);
        // Gives the invoice a receipt, which the second case needs as the target for its picture.
        f->setPayAmount(f->quickPayDraftId, "400");
        save(*f);
        const qint64 id = savedInvoice(*f);

        auto e = open(a, edit(id));
        e->checkStock = false;
        QTRY_VERIFY(e->attachmentsReady);
        e->afterFirstFrame();
        QCOMPARE(e->payRows.size(), 1);
        int asked = 0;
        if (invoicePicture) {
            // The text it returns reports a failure; the form is expected to go on and show a
            // snack bar. The counter proves that it was called once.
            e->saveInvoiceImage = [&asked](qint64) {
                ++asked;
                return QStringLiteral("cannot move crop.jpg");
            };
        } else {
            // The receipt's working picture cannot replace its real one: a folder is in the way.
            const qint64 draft = e->payRows.first().id;
            const qint64 parent = Tables::getIntValue("pay_recive_draft", "pay_recive_id", draft);
            QVERIFY(parent > 0);
            QFile picture(G::imgDir() + QStringLiteral("/pay_recive_draft_%1.jpg").arg(draft));
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write("jpeg");
            // Closed so that the bytes are written and no open handle gets in the way of moving
            // the file.
            picture.close();
            const QString blocked = G::imgDir() + QStringLiteral("/pay_recive_%1.jpg").arg(parent);
            // The inner folder keeps the blocking one from being empty, so it cannot simply be
            // replaced by the file.
            QVERIFY(QDir().mkpath(blocked + "/inside"));
        }
        bool popup = false;
        e->showChangePopup = [&](qint64) { popup = true; };
        save(*e);
        QCOMPARE(a.snacks, QStringList{"فاکتور ذخیره شد، اما ذخیرهٔ یکی از تصاویر انجام نشد."});
        QVERIFY2(a.messages.isEmpty(), qPrintable(a.messages.join('|')));
        QCOMPARE(asked, invoicePicture ? 1 : 0);
        QVERIFY(e->closed);
        // The saved page still goes on to its dialog after the snack bar, as after any other save.
        QVERIFY(popup);
        QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(id)), 1);
        QCOMPARE(count("pay_recive_draft"), 0);
    }

    // Each payment row's holders live while the row is listed: a removed row's go after the
    // current turn of the event loop, the rest at disposal. A holder shows what the table holds,
    // except while its field is being typed in.
    void payRowHolders()
    {
        TestAccount acc(nextUser());
        Answers a;
        auto f = open(a, sale(person("علی")));
        f->checkStock = false;
        addLine(*f, product("پیچ", 1000), 1000, 3);
        const qint64 quick = f->quickPayDraftId;
        // Settling fills the empty quick row: its field shows the remainder.
        f->calculateSum();
        f->tasviye();
        QCOMPARE(f->payAmountController(quick)->text(), Formater::formater(3000));
        const qint64 second = f->addPayAsDraft(500);
        f->calculateSum();
        // One holder for each listed row, the quick one and the added one.
        QCOMPARE(f->payAmountControllers.size(), 2);
        QCOMPARE(f->payAmountController(second)->text(), Formater::formater(500));
        // A new payment row starts with the default fund, and its field shows that fund's name.
        QVERIFY(f->payFundController(second)->text() == FundAcc::getName(FundAcc::getDefId()));
        // A field being typed in keeps its text.
        f->payAmountHasFocus = [quick](qint64 id) { return id == quick; };
        f->payAmountController(quick)->setText("2,50");
        // Changes the amount behind the form. Recalculating would normally bring the 7 into the
        // field, but the half-typed text has to survive.
        DB::update("pay_recive_draft", {{"amount", 7.0}}, {{"pay_recive_draft_id", quick}}, false);
        f->calculateSum();
        QCOMPARE(f->payAmountController(quick)->text(), QStringLiteral("2,50"));
        f->payAmountHasFocus = {};

        // A QPointer turns null when its object is deleted, which lets the test see in which turn
        // of the event loop that happens.
        QPointer<TextController> removedAmount = f->payAmountController(second);
        QPointer<TextController> removedFund = f->payFundController(second);
        QPointer<TextController> keptAmount = f->payAmountController(quick);
        QList<qint64> told;
        connect(f.get(), &Form::payRowResourcesReleased, this, [&told](const QList<qint64> &ids) { told << ids; });
        f->removePay(second);
        // The holder leaves the map at once, while the object itself lives until the loop runs, so
        // code still using it in this turn is not left with a dangling pointer.
        QVERIFY(!f->payAmountControllers.contains(second));
        QVERIFY(removedAmount && removedFund); // still in this turn
        QCoreApplication::processEvents();
        QVERIFY(!removedAmount && !removedFund);
        QCOMPARE(told, QList<qint64>{second});
        QVERIFY(keptAmount);
        f->dispose();
        QVERIFY(!keptAmount);
        // The removed row was reported once, at its removal, and disposal adds only the row that
        // was left.
        QCOMPARE(told, (QList<qint64>{second, quick}));
    }

    // Working rows are listed and written back in the order they were stored, whatever order the
    // database would hand them out in.
    void rowsInStoredOrder()
    {
        TestAccount acc(nextUser());
        Answers a;
        const qint64 buyer = person("علی");
        auto f = open(a, sale(buyer));
        f->checkStock = false;
        addLine(*f, product("پیچ", 1000), 1000, 3);
        const qint64 first = f->quickPayDraftId;
        DB::update("pay_recive_draft", {{"amount", 100.0}}, {{"pay_recive_draft_id", first}}, false);
        const qint64 second = f->addPayAsDraft(200);
        const qint64 third = f->addPayAsDraft(300);
        QList<qint64> cheques;
        for (double amount : {50.0, 60.0})
            cheques << DB::insert("cheque_draft",
                                  {{"buy_sell_id", f->invoiceId()},
                                   {"amount", amount},
                                   {"is_passed", "1"},
                                   {"payer_id", buyer},
                                   {"receiver_id", qint64(-1)}},
                                  false);
        // Makes SQLite return rows in reverse wherever a query has no ORDER BY, so a query that
        // relies on the table's natural order gives the wrong list here.
        DB::db().exec(QStringLiteral("PRAGMA reverse_unordered_selects = 1"));
        f->calculateSum();
        QList<qint64> pays, listedCheques;
        for (const auto &r : f->payRows)
            pays << r.id;
        for (const auto &c : f->chequeRows)
            listedCheques << c.id;
        QCOMPARE(pays, (QList<qint64>{first, second, third}));
        QCOMPARE(listedCheques, cheques);

        // The call normally runs inside a save's transaction, so the test opens its own and rolls
        // it back, leaving no trace of whatever the call wrote.
        Transaction unit;
        const auto transfers = InvoiceSave::activePayesAndCheques(f->invoiceId(), buyer, -1, "1403/01/01");
        unit.rollback();
        // The setting belongs to the connection, so it is switched off again for the queries that
        // follow.
        DB::db().exec(QStringLiteral("PRAGMA reverse_unordered_selects = 0"));
        QStringList from;
        for (const auto &t : transfers)
            from << t.from;
        // Cheques come before payments, and within each kind the order is that of insertion.
        QCOMPARE(from, (QStringList{QStringLiteral("cheque_draft_%1").arg(cheques[0]),
                                    QStringLiteral("cheque_draft_%1").arg(cheques[1]),
                                    QStringLiteral("pay_recive_draft_%1").arg(first),
                                    QStringLiteral("pay_recive_draft_%1").arg(second),
                                    QStringLiteral("pay_recive_draft_%1").arg(third)}));
    }

    void saveAndNewOpensAFreshPurchase()
    {
        TestAccount acc(nextUser());
        Answers a;
        auto f = open(a, purchase(person("تامین")));
        addLine(*f, product("پیچ", 1000), 1000, 1);
        // Stays empty unless the form asks for a new page, which tells "not called" from "called
        // with default values".
        std::optional<BuySellArgs> fresh;
        bool popup = false;
        f->openFresh = [&](const BuySellArgs &args) { fresh = args; };
        f->showChangePopup = [&](qint64) { popup = true; };
        save(*f, true);
        QVERIFY(fresh.has_value());
        // The new form is a purchase again, with -1 as buyer, but its supplier is open: 0 and not
        // the one just used.
        QCOMPARE(fresh->buyer_id, qint64(-1));
        QCOMPARE(fresh->seller_id, qint64(0));
        // The saved invoice's dialog is skipped, since the user goes straight on to the next
        // purchase.
        QVERIFY(!popup);
    }

    // Once the unit has committed, a failure of the tidying after it (the working copies'
    // removal) is no failed save: no "save failed" message, and the saved page goes on to its
    // dialog instead of staying open to be saved (and refused) again.
    void aFailureAfterTheCommitIsNoFailedSave()
    {
        TestAccount acc(nextUser());
        Answers a;
        auto f = open(a, sale(person("علی")));
        f->checkStock = false;
        addLine(*f, product("پیچ", 1000), 1000, 1);
        bool popup = false;
        f->showChangePopup = [&](qint64) { popup = true; };
        // Replaces the static function for this test; init() restores the real one before the
        // next.
        Form::removeDrafts = [](qint64, bool) { throw std::runtime_error("database is locked"); };
        save(*f);
        QVERIFY2(a.messages.isEmpty(), qPrintable(a.messages.join('|')));
        // The invoice row is there although the removal of the working copies threw, so the commit
        // came before it.
        QCOMPARE(count("buy_sell", QStringLiteral("buy_sell_id = %1 AND remove = 0").arg(savedInvoice(*f))), 1);
        QVERIFY(popup);
    }
};

// Runs on a QCoreApplication: the form's questions go to Answers, so no widgets or display are
// needed.
QTEST_GUILESS_MAIN(TestBuySellSave)
#include "tst_buy_sell_save.moc"
