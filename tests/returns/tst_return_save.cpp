/*
 * Checks the saving of goods returns: how much may be taken back against an earlier line, which
 * rows and totals result, and that a failed save leaves nothing behind. Every test first makes a
 * TestAccount with a fresh user name, then seeds it through Shop::write. Short text tokens become
 * lines, which go either straight to ReturnSave or into a form that is opened, filled and saved.
 * Outcomes are read back from the tables and from the texts that Answers has gathered.
 */
#include "TestAccount.h"

#include "core/S.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/DbWorker.h"
#include "lineitems/ListMaker.h"
#include "person/Person.h"
#include "records/BackBuySell.h"
#include "records/Inventory.h"
#include "returns/ActivityAddOrEditProductBackState.h"
#include "returns/ReturnSave.h"

#include <QtTest>

#include <latch>

using namespace testdb;

namespace {

// Puts messages, questions and snack texts in one list in the order they come, so comparing that
// list with an empty one proves that the user was neither told nor asked anything.
class Answers : public BuySellPrompts
{
public:
    QStringList messages;
    void message(const QString &text) override { messages << text; }
    // The callback is dropped, so whatever the question was to confirm never runs in these tests.
    void ask(const QString &, const QString &text, const QString &, const QString &, std::function<void()>) override
    {
        messages << text;
    }
    void snack(const QString &text) override { messages << text; }
};

using Form = ActivityAddOrEditProductBackState;

// A customer with two sales (a line of 3 of one product; a sub-unit line of 24 of a product 12
// to the carton), a supplier with a purchase of 5, and a removed sale of 4.
struct Shop
{
    qint64 customer = 0, other = 0, supplier = 0;
    qint64 productA = 0, productB = 0;
    qint64 lineA = 0, lineB = 0, lineP = 0, lineRemoved = 0;

    // The side of the document is told by -1: a person as buyer with -1 as seller is a sale, and
    // -1 as buyer with a person as seller is a purchase.
    static qint64 sale(qint64 buyer, qint64 seller, bool removed = false)
    {
        return DB::insert("buy_sell", {{"buyer_id", buyer}, {"seller_id", seller}, {"remove", qint64(removed ? 1 : 0)}},
                          true);
    }
    // The column name decides the direction, "output" for goods sold and "input" for goods bought.
    // With sub set, the quantity is a number of sub-units, so "24" of a 12-unit product is 2 main
    // units.
    static qint64 line(qint64 invoice, qint64 product, const char *column, const QString &quantity, bool sub = false,
                       bool removed = false)
    {
        return DB::insert("in_out",
                          {{"buy_sell_id", invoice},
                           {"product_id", product},
                           {"store_id", qint64(1)},
                           {column, quantity},
                           {"price", "1500"},
                           {"is_sub", qint64(sub ? 1 : 0)},
                           {"remove", qint64(removed ? 1 : 0)}},
                          true);
    }

    // Persons and products go in first because the invoices and lines below need their ids.
    static Shop write()
    {
        Shop s;
        s.customer = DB::insert("person", {{"name", "مشتری"}}, true);
        s.other = DB::insert("person", {{"name", "مشتری دوم"}}, true);
        s.supplier = DB::insert("person", {{"name", "تأمین‌کننده"}}, true);
        s.productA = DB::insert("product", {{"name", "چای"}, {"sell_price", "1500"}}, true);
        // The 12 in zarib is what the mixed-unit cases rest on: the 24 sub-units sold equal 2 main
        // units.
        s.productB =
            DB::insert("product", {{"name", "کبریت"}, {"zarib", "12"}, {"unit", "بسته"}, {"unit_sub", "عدد"}}, true);
        s.lineA = line(sale(s.customer, -1), s.productA, "output", "3");
        s.lineB = line(sale(s.customer, -1), s.productB, "output", "24", true);
        s.lineP = line(sale(-1, s.supplier), s.productA, "input", "5");
        // Both the sale and its line carry the removed flag. The 4 units are still in the table
        // but must not count as sold, so even 1 unit returned against them is refused.
        s.lineRemoved = line(sale(s.customer, -1, true), s.productA, "output", "4", false, true);
        return s;
    }

    // A key without a line, such as "-", gives 0, which leaves the return line unlinked.
    qint64 lineOf(QChar key) const
    {
        switch (key.unicode()) {
        case 'a':
            return lineA;
        case 'b':
            return lineB;
        case 'p':
            return lineP;
        case 'r':
            return lineRemoved;
        default:
            return 0;
        }
    }
    // Every key but "b" means the first product, so an unlinked "-" line still carries a real
    // product.
    qint64 productOf(QChar key) const { return key == u'b' ? productB : productA; }
};

// A return line: the item's key ("a", "b", "p", "r", "-" for none), then its quantity; "s"
// after it counts it in sub-units.
ListStruct lineFor(const Shop &shop, const QString &token, double fee = 1500)
{
    // Example: "b24s" gives the key "b" and the rest "24s"; the suffix sets isSub and is cut off,
    // leaving a count of 24.
    ListStruct l;
    const QChar key = token.at(0);
    QString rest = token.mid(1);
    l.isSub = rest.endsWith(u's');
    if (l.isSub)
        rest.chop(1);
    l.product_id = shop.productOf(key);
    // The name is read from the table because a refusal names the product, and the tests compare
    // that text in full.
    l.name = Tables::getStringValue("product", "name", l.product_id);
    l.back_attach_id = shop.lineOf(key);
    l.count = rest.toDouble();
    l.fee = fee;
    l.store_id = 1;
    return l;
}

// Builds a request without any form. The return keeps the sides of the document it undoes: the
// customer stays the buyer for a sale, the supplier the seller for a purchase.
ReturnSave::Request requestFor(const Shop &shop, const QString &lines, bool ofPurchase = false)
{
    ReturnSave::Request r;
    r.buyer = ofPurchase ? -1 : shop.customer;
    r.seller = ofPurchase ? shop.supplier : -1;
    r.dateTime = "1405/09/01 - 10:00:00";
    for (const QString &t : lines.split(u' ', Qt::SkipEmptyParts))
        r.lines << lineFor(shop, t);
    return r;
}

// Does by hand what a page would do around the form. The form gets the address of the caller's
// Answers, so each test declares that object first and it is destroyed last.
std::unique_ptr<Form> open(Answers &a, ProductBackArgs args)
{
    auto f = std::make_unique<Form>(args, &a);
    // With no page stack to pop, leaving only runs the follow-up step, and at once, so a test can
    // look at the result right after save().
    f->popPage = [](std::function<void()> after) {
        if (after)
            after();
    };
    f->initState();
    return f;
}

// Appends to whatever the form already holds, which lets a test add lines again after a refused
// save.
void addLines(Form &f, const Shop &shop, const QString &lines, double fee = 1500)
{
    for (const QString &t : lines.split(u' ', Qt::SkipEmptyParts)) {
        auto l = std::make_shared<ListStruct>(lineFor(shop, t, fee));
        ListMaker::loadControllers(*l);
        f.listMaker->lines << l;
    }
}

// The "#" in the message template stands for the product name; ofSale picks the wording for goods
// sold or goods bought.
QString refusal(const QString &name, bool ofSale = true)
{
    return QString(ofSale ? S::back_count_large_then_sell() : S::back_count_large_then_buy()).replace(u'#', name);
}

// Lines taken out by an edit stay in the table with remove = 1, so a plain count of the return's
// rows would be too high.
qint64 liveLines(qint64 back)
{
    return count("in_out", QStringLiteral("back_buy_sell_id = %1 AND remove = 0").arg(back));
}
QVariantMap lineRow(const QString &where) { return row("in_out", where); }

} // namespace

// The return editor's save: what may be taken back, what is written, and that it is written whole.
class TestReturnSave : public QObject
{
    Q_OBJECT

    TempEnv env;
    // QtTest runs all slots and data rows on one object, so the counter keeps rising and each call
    // yields a new user name.
    int serial = 0;
    QString nextUser() { return QStringLiteral("return_save_%1").arg(++serial); }

private slots:
    void overReturn_data()
    {
        QTest::addColumn<QString>("earlier"); // returns saved before, each "|"-separated
        QTest::addColumn<QString>("lines"); // this return's lines
        QTest::addColumn<bool>("editFirst"); // the lines replace the first earlier return's
        QTest::addColumn<QString>("refused"); // the line named in the message; "" saved
        QTest::newRow("3 of 3") << ""
                                << "a3" << false << "";
        QTest::newRow("4 of 3") << ""
                                << "a4" << false << "چای";
        // The limit covers all returns of a line together: 2 + 2 = 4 is more than the 3 sold.
        QTest::newRow("2 after an earlier 2") << "a2"
                                              << "a2" << false << "چای";
        QTest::newRow("1 after it") << "a2"
                                    << "a1" << false << "";
        QTest::newRow("1 after 1 and 1") << "a1|a1"
                                         << "a1" << false << "";
        // Lines of one return add up as well. Each 2 would fit on its own, so a check made line by
        // line would let 4 of 3 through.
        QTest::newRow("2 + 2 on one line of 3") << ""
                                                << "a2 a2" << false << "چای";
        QTest::newRow("a line of the removed sale") << ""
                                                    << "r1" << false << "چای";
        // The return being edited must not count against itself. Adding its stored 2 to the new 3
        // would make 5 and refuse a valid edit.
        QTest::newRow("an edit raising its line from 2 to 3") << "a2"
                                                              << "a3" << true << "";
        QTest::newRow("an edit raising it to 4") << "a2"
                                                 << "a4" << true << "چای";
        // Only its own quantity is set aside: the other return's 1 plus the new 3 makes 4 of 3.
        QTest::newRow("an edit beside another return") << "a2|a1"
                                                       << "a3" << true << "چای";
        // Units are converted before comparing: 2 × 12 = 24, exactly what was sold.
        QTest::newRow("2 main units of 24 sub-units") << ""
                                                      << "b2" << false << "";
        QTest::newRow("3 main units of 24 sub-units") << ""
                                                      << "b3" << false << "کبریت";
        // 1 × 12 already returned plus 24 makes 36 of 24; the next case, 12 + 12 = 24, just fits.
        QTest::newRow("24 sub-units after 1 main unit") << "b1"
                                                        << "b24s" << false << "کبریت";
        QTest::newRow("12 sub-units after 1 main unit") << "b1"
                                                        << "b12s" << false << "";
        // Without a link to a sold line there is no limit, even though all 3 units sold of this
        // product are already back.
        QTest::newRow("an unlinked line") << "a3"
                                          << "-50" << false << "";
        // One bad line refuses the whole return: "-1" and "a1" would pass, "b3" is 36 of 24, and
        // the message names the bad line's product.
        QTest::newRow("a good line, then a bad one") << ""
                                                     << "-1 a1 b3" << false << "کبریت";
    }
    void overReturn()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, lines);
        QFETCH(bool, editFirst);
        QFETCH(QString, refused);
        TestAccount acc(nextUser());
        const Shop shop = Shop::write();
        QList<qint64> saved;
        for (const QString &e : earlier.split(u'|', Qt::SkipEmptyParts))
            saved << ReturnSave::write(requestFor(shop, e));
        // Counted after the earlier returns are written, so a refused save must leave exactly this
        // number.
        const qint64 rowsBefore = count("in_out");

        Answers a;
        std::unique_ptr<Form> f;
        if (editFirst) {
            // The form loads the stored line and only its count is replaced, which keeps the row
            // id and the link to the sold line. The lines text must therefore be a single token
            // here.
            f = open(a, {.back_buy_sell_id = saved.first()});
            QCOMPARE(f->listMaker->lines.size(), 1);
            f->listMaker->lines.first()->count = lineFor(shop, lines).count;
        } else {
            f = open(a, {.buyer_id = shop.customer, .seller_id = -1});
            addLines(*f, shop, lines);
        }
        f->save();
        if (refused.isEmpty()) {
            QCOMPARE(a.messages, QStringList());
            QVERIFY(f->closed);
            return;
        }
        QCOMPARE(a.messages, QStringList{refusal(refused)});
        QVERIFY(!f->closed);
        // Lines and return headers are both counted, since a header left without lines would also
        // be a partial write.
        QCOMPARE(count("in_out"), rowsBefore);
        QCOMPARE(count("back_buy_sell"), qint64(saved.size()));
    }

    void overReturnOfAPurchase()
    {
        TestAccount acc(nextUser());
        const Shop shop = Shop::write();
        // The check answers with an empty optional when all is well and with the message
        // otherwise: 5 of 5 bought passes, 6 of 5 does not.
        QVERIFY(!ReturnSave::checkInventorys(requestFor(shop, "p5", true)));
        QCOMPARE(ReturnSave::checkInventorys(requestFor(shop, "p6", true)).value_or(QString()), refusal("چای", false));
    }

    // Two copies of the program, each on its own connection, save 2 of a line of 3 at once.
    void twoCopiesAtOnce()
    {
        TestAccount acc(nextUser());
        const Shop shop = Shop::write();
        for (int round = 0; round < 8; ++round) {
            // Each round sells a new line of 3, because the return saved in the round before has
            // used up 2 of its own line.
            const qint64 sold = Shop::line(Shop::sale(shop.customer, -1), shop.productA, "output", "3");
            ReturnSave::Request r = requestFor(shop, "a2");
            // The "a" token links to the shop's first line, so the link is moved to the line sold
            // in this round.
            r.lines.first().back_attach_id = sold;
            // Neither save starts before both jobs have arrived, which makes them overlap. The two
            // jobs need a thread each; run one after the other on a single thread, the first would
            // wait forever.
            std::latch start(2);
            const auto copy = [&] {
                return DbWorker::run(acc.user, [&]() -> QString {
                    start.arrive_and_wait();
                    // A refusal is turned into its text, so an empty answer means that the return
                    // was saved.
                    try {
                        ReturnSave::write(r);
                        return {};
                    } catch (const InvoiceSave::Refused &refused) {
                        return refused.text;
                    }
                });
            };
            QFuture<QString> first = copy(), second = copy();
            const QStringList answers{first.result(), second.result()};
            // One copy has to win and the other be refused, as 2 + 2 is more than 3. Two empty
            // answers would mean that both had checked before either wrote.
            QCOMPARE(answers.count(QString()), 1);
            QVERIFY(answers.contains(refusal("چای")));
            QCOMPARE(count("in_out", QStringLiteral("back_attach_id = %1 AND remove = 0").arg(sold)), qint64(1));
        }
        // The refused copies leave no header behind: 8 rounds give 8 returns, not 16.
        QCOMPARE(count("back_buy_sell"), qint64(8));
        // The stock cache agrees with the lines: 5 bought, 3 × 8 + … sold, 2 × 8 back.
        QCOMPARE(Inventory::getProductInventorySlow(shop.productA).INPUT, 5.0 + 16.0);
    }

    // A failure half-way writes nothing and leaves the form as it was.
    void failureWritesNothing()
    {
        TestAccount acc(nextUser());
        const Shop shop = Shop::write();
        Inventory::updateNormalProduct(shop.productA);
        const double stockBefore = Inventory::getProductInventorySlow(shop.productA).INPUT;
        // The trigger lets the first line in and stops the second. ABORT undoes only the failing
        // statement, so taking back the header and first line is up to the save itself. A TEMP
        // trigger belongs to its connection, so the save must run on this one.
        DB::db().exec("CREATE TEMP TRIGGER second_line_fails BEFORE INSERT ON in_out WHEN NEW.invoice_row_id = 2 "
                      "BEGIN SELECT RAISE(ABORT, 'injected'); END");
        Answers a;
        auto f = open(a, {.buyer_id = shop.customer, .seller_id = -1});
        // 1 + 1 is within the 3 sold, so the quantity check passes and the trigger alone causes
        // the failure.
        addLines(*f, shop, "a1 a1");
        f->save();
        DB::db().exec("DROP TRIGGER second_line_fails");
        QCOMPARE(a.messages.size(), 1);
        QVERIFY(!f->closed);
        // The flag is down again and both lines are still listed, so the second save below starts
        // from an unchanged form.
        QVERIFY(!f->saving);
        QCOMPARE(f->listMaker->lines.size(), 2);
        QCOMPARE(count("back_buy_sell"), qint64(0));
        QCOMPARE(count("in_out", "back_buy_sell_id > 0"), qint64(0));
        QCOMPARE(Inventory::getProductInventorySlow(shop.productA).INPUT, stockBefore);
        // The same form saves once the fault is gone.
        f->save();
        QVERIFY(f->closed);
        QCOMPARE(liveLines(f->widget.back_buy_sell_id), qint64(2));
    }

    void newReturn_data()
    {
        QTest::addColumn<bool>("ofPurchase");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("count");
        QTest::addColumn<double>("amount");
        QTest::newRow("of a sale") << false << "1500"
                                   << "2" << 3000.0;
        QTest::newRow("of a purchase") << true << "1500"
                                       << "2" << 3000.0;
        // Added as doubles, 0.1 three times gives 0.30000000000000004; the stored text has to be
        // that of 0.3.
        QTest::newRow("exact") << false << "0.1"
                               << "3" << 0.3;
    }
    void newReturn()
    {
        QFETCH(bool, ofPurchase);
        QFETCH(QString, fee);
        // This local name hides the count() helper, so rows are counted through liveLines in this
        // test.
        QFETCH(QString, count);
        QFETCH(double, amount);
        TestAccount acc(nextUser());
        const Shop shop = Shop::write();
        QStringList shown;
        Answers a;
        auto f = open(a, ofPurchase ? ProductBackArgs{.buyer_id = -1, .seller_id = shop.supplier}
                                    : ProductBackArgs{.buyer_id = shop.customer, .seller_id = -1});
        QCOMPARE(f->listMaker->mode, ofPurchase ? 4 : 5);
        // Records the ids it is called with; the comparison below wants exactly one call, with the
        // id of the saved return.
        f->showChangePopup = [&](qint64 id) { shown << QString::number(id); };
        addLines(*f, shop, "-" + count, fee.toDouble());
        f->save();
        QVERIFY(f->closed);
        const qint64 id = f->widget.back_buy_sell_id;
        QCOMPARE(shown, QStringList{QString::number(id)});
        // The stored total is the exact sum, not the sum of doubles.
        QCOMPARE(Tables::getStringValue("back_buy_sell", "amount", id), KeyValue::doubleText(amount));
        QCOMPARE(liveLines(id), qint64(1));
        const QVariantMap l = lineRow(QStringLiteral("back_buy_sell_id = %1").arg(id));
        // Goods back from a customer come in as input, goods sent back to a supplier go out as
        // output, and the opposite column must stay 0.
        QCOMPARE(Test::tDouble(l.value(ofPurchase ? "output" : "input").toString()), count.toDouble());
        QCOMPARE(Test::tDouble(l.value(ofPurchase ? "input" : "output").toString()), 0.0);
        QCOMPARE(Test::tDouble(l.value("fee").toString()), fee.toDouble());
        QCOMPARE(Test::tDouble(l.value("price").toString()), fee.toDouble());
        QCOMPARE(l.value("invoice_row_id").toLongLong(), qint64(1));
        QCOMPARE(l.value("person_id").toLongLong(), ofPurchase ? shop.supplier : shop.customer);
        QCOMPARE(l.value("update_by_user").toString(), acc.user);
        // The person's totals followed.
        QVERIFY(DbWorker::waitForAll());
        QCOMPARE(Tables::getDoubleValue("person", ofPurchase ? "back_from_buy" : "back_from_sell",
                                        ofPurchase ? shop.supplier : shop.customer),
                 amount);
    }

    void rowNumbersAndNoPerson()
    {
        TestAccount acc(nextUser());
        const Shop shop = Shop::write();
        Answers a;
        // A buyer of 0 means that nobody is chosen yet, while the -1 as seller already makes this
        // the return of a sale.
        auto nobody = open(a, {.buyer_id = 0, .seller_id = -1});
        addLines(*nobody, shop, "a1");
        nobody->save();
        QCOMPARE(a.messages, QStringList{"شخص انتخاب نشده است."});
        QCOMPARE(count("back_buy_sell"), qint64(0));
        // Picking the customer is enough.
        nobody->setPerson(shop.customer);
        QCOMPARE(nobody->listMaker->buyer_id, shop.customer);

        // A removed line first: the others keep their list positions.
        nobody->listMaker->lines.first()->is_remove = true;
        addLines(*nobody, shop, "a2");
        nobody->save();
        QVERIFY(nobody->closed);
        const qint64 id = nobody->widget.back_buy_sell_id;
        QCOMPARE(liveLines(id), qint64(1));
        // Numbers are the positions in the whole list, counted from 1 with removed lines included:
        // the removed "a1" holds 1, so "a2" is stored as 2.
        QCOMPARE(lineRow(QStringLiteral("back_buy_sell_id = %1").arg(id)).value("invoice_row_id").toLongLong(),
                 qint64(2));
        QCOMPARE(BackBuySell::getBuyerId(id), shop.customer);
    }

    // An edit rewrites every line it keeps (price following the fee), removes the one taken out,
    // and moves the return, its lines and both balances to another person.
    void edit()
    {
        TestAccount acc(nextUser());
        const Shop shop = Shop::write();
        // (1 + 2 + 3) × 1500 = 9000, the customer's total before the edit.
        const qint64 id = ReturnSave::write(requestFor(shop, "-1 -2 -3"));
        Person::update(shop.customer);
        QCOMPARE(Tables::getDoubleValue("person", "back_from_sell", shop.customer), 9000.0);

        Answers a;
        auto f = open(a, {.back_buy_sell_id = id});
        QCOMPARE(f->title(), QStringLiteral("ویرایش برگشت کالا"));
        QCOMPARE(f->widget.buyer_id, shop.customer);
        QCOMPARE(f->edtBuyer, QStringLiteral("مشتری"));
        QCOMPARE(f->listMaker->lines.size(), 3);
        // The row id is noted before saving, as the test looks up that row's removed flag
        // afterwards.
        const qint64 second = f->listMaker->lines.at(1)->inout_id;
        f->listMaker->lines.at(1)->is_remove = true;
        f->listMaker->lines.at(0)->fee = 1700;
        f->setPerson(shop.other);
        f->save();
        QVERIFY(f->closed);
        QCOMPARE(a.messages, QStringList());

        QCOMPARE(Tables::getIntValue("in_out", "remove", second), qint64(1));
        // The kept lines are not renumbered to close the gap: 1 and 3 stay, 2 is gone.
        QCOMPARE(column(QStringLiteral("SELECT invoice_row_id FROM in_out WHERE back_buy_sell_id = %1 AND remove = 0 "
                                       "ORDER BY invoice_row_id")
                            .arg(id)),
                 (QStringList{"1", "3"}));
        const QVariantMap first = lineRow(QStringLiteral("back_buy_sell_id = %1 AND invoice_row_id = 1").arg(id));
        QCOMPARE(Test::tDouble(first.value("price").toString()), 1700.0);
        QCOMPARE(
            count("in_out",
                  QStringLiteral("back_buy_sell_id = %1 AND remove = 0 AND person_id = %2").arg(id).arg(shop.other)),
            qint64(2));
        QCOMPARE(BackBuySell::getBuyerId(id), shop.other);
        // 1 × 1700 for the changed line plus 3 × 1500 for the untouched one makes 6200; the
        // removed 2 units no longer count.
        QCOMPARE(Tables::getDoubleValue("back_buy_sell", "amount", id), 1700.0 + 4500.0);
        QVERIFY(DbWorker::waitForAll());
        // Both balances must move. The old customer drops from 9000 to 0, or the return would be
        // counted for two persons.
        QCOMPARE(Tables::getDoubleValue("person", "back_from_sell", shop.customer), 0.0);
        QCOMPARE(Tables::getDoubleValue("person", "back_from_sell", shop.other), 6200.0);
    }
};

// This main creates no GUI application, so the form under test has to work without making a
// widget.
QTEST_GUILESS_MAIN(TestReturnSave)
#include "tst_return_save.moc"
