// The stock alerts' counts and rows: low stock (products through their sub-units, advanced
// products only through their variants, all or chosen stores) and near expiry (either
// calendar, the variant's window first, one count per item), and the recount's timing and its
// putting back of the store choice when a step fails.
#include "../stock/StockFixture.h"
#include "TempEnv.h"

#include "core/G.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "product/ProductListData.h"
#include "records/Inventory.h"
#include "reports/ProductHelper.h"
#include "reports/Report.h"

#include <QtTest>

#include <functional>
#include <map>

namespace {

using stocktest::move;
using stocktest::put;

// The day is fixed near the end of a Gregorian year, so a window of 16 days reaches over into the
// next one.
const QDate kToday(2026, 12, 16);

// Counts from the fixed day and not from the clock: 0 is today and a negative number a date
// already past. The text is always Jalali, whatever language is chosen, and the partner below is
// always Gregorian.
QString jalali(int days) { return MyDate::dateText(kToday.addDays(days), MyDate::jalali()); }
QString gregorian(int days) { return MyDate::dateText(kToday.addDays(days), MyDate::gregorian()); }

// The values with the extra ones added or put in place of those of the same name.
KeyValues with(KeyValues values, const KeyValues &extra)
{
    for (const KeyValue &kv : extra) {
        // The old value is dropped before the new one is appended, so a name appears once. The
        // product with the extra unit "کیلو" in rows(), for example, does not also carry "عدد".
        values.removeIf([&](const KeyValue &old) { return old.name == kv.name; });
        values.append(kv);
    }
    return values;
}

// The caller picks the id, so that variants, batches and checks can name it. Without extras the
// product sets no minimum stock and no expiry window.
qint64 product(qint64 id, KeyValues extra = {})
{
    KeyValues v{{QStringLiteral("product_id"), id},
                {QStringLiteral("name"), QStringLiteral("کالا %1").arg(id)},
                {QStringLiteral("unit"), QStringLiteral("عدد")}};
    return put(QStringLiteral("product"), with(v, extra));
}

qint64 variant(qint64 id, qint64 productId, KeyValues extra = {})
{
    KeyValues v{{QStringLiteral("sku_id"), id},
                {QStringLiteral("product_id"), productId},
                {QStringLiteral("name"), QStringLiteral("تنوع %1").arg(id)}};
    return put(QStringLiteral("sku"), with(v, extra));
}

// An input batch with an expiry date: 0 Jalali, 1 Gregorian.
qint64 batch(qint64 productId, qint64 skuId, const QString &expiry, int type, KeyValues extra = {})
{
    KeyValues v{{QStringLiteral("sku_id"), skuId},
                {QStringLiteral("expiry_date"), expiry},
                {QStringLiteral("expiry_date_type"), qint64(type)}};
    return move(productId, 1, 1, 0, with(v, extra));
}

// For states that the fixture's helpers do not make: a record moved to another year and a table
// renamed away.
void exec(const QString &sql) { DB::db().exec(sql); }

// The two steps are apart because counts() works out the stock between them: build writes the
// records, and choose then sets what the count should look at.
struct Case
{
    std::function<void()> build;
    std::function<void()> choose = [] {}; // a store choice before counting
};

// The map is built once and holds functions, so nothing is written until a test calls build()
// inside an open account. The keys must match the names in counts_data() letter for letter,
// because at() throws on an unknown one.
const std::map<QString, Case> &cases()
{
    static const std::map<QString, Case> c = {
        // --- low stock ---
        {"normal at min", {[] {
             product(1, {{"min_inventory", "5"}});
             move(1, 1, 5, 0);
         }}},
        {"normal above min through sub-units", {[] {
             product(1, {{"min_inventory", "5"}, {"zarib", "12"}});
             move(1, 1, 5, 0);
             move(1, 1, 6, 0, {{"is_sub", qint64(1)}});
         }}},
        {"normal at min through sub-units", {[] {
             product(1, {{"min_inventory", "5"}, {"zarib", "12"}});
             move(1, 1, 4, 0);
             move(1, 1, 12, 0, {{"is_sub", qint64(1)}});
         }}},
        {"normal without stock and negative", {[] {
             // Product 1 has no movement at all and counts as 0; product 2 has 0 - 3 = -3. Both
             // are under 5, which gives two alerts.
             product(1, {{"min_inventory", "5"}});
             product(2, {{"min_inventory", "5"}});
             move(2, 1, 0, 3);
         }}},
        {"min 0 never counts", {[] {
             // A stock of -3 is below a minimum of 0 and still raises no alert: a minimum of 0,
             // like none at all, turns the alert off.
             product(1, {{"min_inventory", "0"}});
             move(1, 1, 0, 3);
             product(2);
         }}},
        {"advanced only through its variants", {[] {
             // The product's own minimum of 5 is left out of account although its stock is 1 + 3 =
             // 4. Variant 11 has 1 of 2 and counts, variant 12 has 3 of 2 and does not, so the
             // result is 1.
             product(1, {{"is_advanced_product", "1"}, {"min_inventory", "5"}});
             variant(11, 1, {{"min_inventory", "2"}});
             variant(12, 1, {{"min_inventory", "2"}});
             move(1, 1, 1, 0, {{"sku_id", qint64(11)}});
             move(1, 1, 3, 0, {{"sku_id", qint64(12)}});
         }}},
        {"variant over all stores", {[] {
             product(1, {{"is_advanced_product", "1"}});
             variant(11, 1, {{"min_inventory", "3"}});
             move(1, 1, 2, 0, {{"sku_id", qint64(11)}});
             move(1, 2, 2, 0, {{"sku_id", qint64(11)}});
         }}},
        {"variant over chosen stores",
         {[] {
              product(1, {{"is_advanced_product", "1"}});
              variant(11, 1, {{"min_inventory", "3"}});
              move(1, 1, 2, 0, {{"sku_id", qint64(11)}});
              move(1, 2, 2, 0, {{"sku_id", qint64(11)}});
          },
          [] {
              // Both fields are needed to narrow the count: the list names the store, and the flag
              // must be off for the list to apply.
              Report::allStores = false;
              Report::selectedStores = {1};
          }}},
        {"removed rows never", {[] {
             // Both would be low with a stock of 0. The second product is itself live, so this
             // also shows that a removed variant does not count through it.
             product(1, {{"min_inventory", "5"}, {"remove", qint64(1)}});
             product(2, {{"is_advanced_product", "1"}});
             variant(21, 2, {{"min_inventory", "5"}, {"remove", qint64(1)}});
         }}},
        // --- near expiry (no minimum stock anywhere, so low stock stays 0) ---
        {"jalali within the window", {[] {
             // The window includes its last day: with 1 day allowed, a date of tomorrow counts,
             // and the day after, in the next case, does not.
             product(1, {{"min_expire", "1"}});
             batch(1, 0, jalali(1), 0);
         }}},
        {"jalali after the window", {[] {
             product(1, {{"min_expire", "1"}});
             batch(1, 0, jalali(2), 0);
         }}},
        {"gregorian within the window", {[] {
             product(1, {{"min_expire", "3"}});
             batch(1, 0, gregorian(3), 1);
         }}},
        {"gregorian after the window", {[] {
             product(1, {{"min_expire", "3"}});
             batch(1, 0, gregorian(4), 1);
         }}},
        // Days are added in the entry's own calendar: 16 days after 2026/12/16 is 2027/01/01.
        {"gregorian entry past the year's end", {[] {
             // The window ends on 2027/01/01 and the batch expires on 2027/01/02, one day too
             // late. Adding 16 to the day digits alone would give a date that does not exist.
             product(1, {{"min_expire", "16"}});
             batch(1, 0, gregorian(17), 1);
         }}},
        {"variant window before the product's", {[] {
             // Variant 11 has a window of 10 days, so its batch in 5 days counts in spite of the
             // product's 0. Variant 21 has a window of 0, which holds as it stands and does not
             // fall back to the product's 10, so the total is 1.
             product(1, {{"is_advanced_product", "1"}, {"min_expire", "0"}});
             variant(11, 1, {{"min_expire", "10"}});
             batch(1, 11, jalali(5), 0);
             product(2, {{"is_advanced_product", "1"}, {"min_expire", "10"}});
             variant(21, 2, {{"min_expire", "0"}});
             batch(2, 21, jalali(5), 0);
         }}},
        {"expired counts", {[] {
             // No window is set, and a batch 40 days past its date counts all the same. A date
             // already past needs no minimum.
             product(1);
             batch(1, 0, jalali(-40), 0);
         }}},
        // A user who now writes Gregorian dates: an entry made in Jalali is still read as Jalali.
        {"jalali entry under the gregorian choice",
         {[] {
              // Day 3 is outside the window of 2, so the Jalali batch must not count. Read as
              // Gregorian, its year in the 1400s would lie centuries back and count as expired,
              // giving 2 instead of 1.
              product(1, {{"min_expire", "2"}});
              batch(1, 0, jalali(3), 0);
              product(2, {{"min_expire", "2"}});
              batch(2, 0, gregorian(2), 1);
          },
          [] { MyPreferences::setString(QStringLiteral("selected_lang"), QStringLiteral("1")); }}},
        {"finished, removed, output and other year do not", {[] {
             // Each date here is already past, so each batch would count if not for one thing:
             // finished, removed, an output, another year, a removed product or a removed variant.
             product(1);
             batch(1, 0, jalali(-1), 0, {{"is_finish", qint64(1)}});
             batch(1, 0, jalali(-1), 0, {{"remove", qint64(1)}});
             move(1, 1, 0, 2, {{"expiry_date", jalali(-1)}});
             const qint64 other = batch(1, 0, jalali(-1), 0);
             exec(QStringLiteral("UPDATE in_out SET year = 7 WHERE in_out_id = %1").arg(other));
             product(2, {{"remove", qint64(1)}});
             batch(2, 0, jalali(-1), 0);
             product(3, {{"is_advanced_product", "1"}});
             variant(31, 3, {{"remove", qint64(1)}});
             batch(3, 31, jalali(-1), 0);
         }}},
        {"one count per variant or product", {[] {
             // Five batches make three alerts: variant 11 once for its two, product 1 once for its
             // own, and product 2 once for its two. The batch dated today counts as near expiry.
             product(1, {{"is_advanced_product", "1"}});
             variant(11, 1);
             batch(1, 11, jalali(-1), 0);
             batch(1, 11, jalali(-2), 0);
             batch(1, 0, jalali(-1), 0); // the product's own batch counts apart from its variant's
             product(2);
             batch(2, 0, jalali(-1), 0);
             batch(2, 0, jalali(0), 0);
         }}},
    };
    return c;
}

} // namespace

// Report keeps its choices, counts and last recount time in static fields, so the tests share
// them. init() sets the choices before a test, an account is opened, and the clock is fixed again
// after that.
class tst_ProductAlerts : public QObject
{
    Q_OBJECT
    TempEnv env;
    int m_users = 0;
    // A name per call keeps the data rows of one test function apart in the database.
    QString freshUser() { return QStringLiteral("alerts_%1").arg(++m_users); }

    // The account fixture puts every hook back, the clock too: the fixed day is set after it.
    static void fixClock()
    {
        MyDate::setClock([] { return QDateTime(kToday, QTime(10, 0)); });
    }

private slots:
    // Called before each test and each data row. Everything is chosen to begin with, so a test
    // states just the choice it is about.
    void init()
    {
        fixClock();
        Report::allStores = Report::allProducts = true;
        Report::selectedStores.clear();
        Report::selectedProducts.clear();
        Report::lastAlertRefreshMilli = 0;
    }
    // Whatever a case leaves in the report centre, the product filters or the theme, the next
    // account starts from the program's own start.
    void nextAccountStartsFromTheProgramsStart()
    {
        {
            // The inner block closes this account before the next one opens; two accounts alive at
            // once would not show what carries over. The values differ from the starting ones, so
            // a field left as it was is noticed.
            TestAccount account(freshUser());
            Report::allStores = false;
            Report::selectedStores = {7};
            Report::fromMilli = 5;
            Report::hasPeriod = true;
            Report::title = QStringLiteral("t");
            Report::lowInventoryCount = Report::expireSoonCount = 3;
            Report::sellTotal = Decimal::fromInt(12);
            Report::invoiceCostCount = 2;
            Report::lastAlertRefreshMilli = 99;
            ProductListFilters::selected_store = 4;
            ProductListFilters::selected_tags = {1};
            G::selected_theme_id = 1;
        }
        // Opening the account is the only step between the changed values and the checks, so the
        // return to the start is owed to changing accounts and not to init(), which runs before
        // both.
        TestAccount account(freshUser());
        QVERIFY(Report::allStores && Report::selectedStores.isEmpty());
        QCOMPARE(Report::fromMilli, qint64(0));
        QVERIFY(!Report::hasPeriod);
        QVERIFY(Report::title.isEmpty());
        QCOMPARE(Report::lowInventoryCount, 0);
        QCOMPARE(Report::expireSoonCount, 0);
        QCOMPARE(Report::sellTotal.toString(), Decimal().toString());
        QCOMPARE(Report::invoiceCostCount, qint64(0));
        QCOMPARE(Report::lastAlertRefreshMilli, qint64(0));
        QVERIFY(!ProductListFilters::any());
        QCOMPARE(G::selected_theme_id, 0);
    }

    void cleanup()
    {
        // There are two clocks: MyDate gives the day that expiry dates are compared with, and
        // Report gives the milliseconds for the recount's timing. The language goes back too
        // because one case turns it to Gregorian.
        MyDate::setClock({});
        Report::setClock({});
        MyPreferences::setString(QStringLiteral("selected_lang"), QStringLiteral("0"));
    }

    void counts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("expiring");
        // The name serves twice, as the row's tag and as the value by which counts() finds the
        // case. Passing it once keeps the two from drifting apart.
        const auto row = [](const char *name, int low, int expiring) {
            QTest::newRow(name) << QString::fromUtf8(name) << low << expiring;
        };
        row("normal at min", 1, 0);
        row("normal above min through sub-units", 0, 0); // 5 + 6/12 = 5.5
        row("normal at min through sub-units", 1, 0); // 4 + 12/12 = 5
        row("normal without stock and negative", 2, 0);
        row("min 0 never counts", 0, 0);
        row("advanced only through its variants", 1, 0);
        row("variant over all stores", 0, 0); // 4 > 3
        row("variant over chosen stores", 1, 0); // 2 in store 1
        row("removed rows never", 0, 0);
        row("jalali within the window", 0, 1);
        row("jalali after the window", 0, 0);
        row("gregorian within the window", 0, 1);
        row("gregorian after the window", 0, 0);
        row("gregorian entry past the year's end", 0, 0);
        row("variant window before the product's", 0, 1);
        row("expired counts", 0, 1);
        row("jalali entry under the gregorian choice", 0, 1);
        row("finished, removed, output and other year do not", 0, 0);
        row("one count per variant or product", 0, 3);
    }
    void counts()
    {
        QFETCH(QString, name);
        QFETCH(int, low);
        QFETCH(int, expiring);
        TestAccount account(freshUser());
        fixClock();
        // Some cases put stock into store 2, so it is made before any case is built.
        stocktest::store(2, QStringLiteral("انبار دوم"));
        const Case &c = cases().at(name);
        c.build();
        // The stock is worked out from the movements after they are all in and before anything is
        // counted; the low-stock count would otherwise read figures from before the case. The
        // store choice follows, so it bears on the count and not on this step.
        Inventory::updateAllInventory();
        c.choose();
        // Starts from 0 so that a count left by an earlier run cannot pass for this one's. The
        // calls without an argument set the counts, whereas those given a list, in rows(), leave
        // them alone.
        Report::expireSoonCount = Report::lowInventoryCount = 0;
        ProductHelper::lowInventory();
        ProductHelper::expireSoon();
        QCOMPARE(Report::lowInventoryCount, low);
        QCOMPARE(Report::expireSoonCount, expiring);
    }

    // The recount counts over every store whatever is chosen, and puts the choice back.
    void recountOverAllStores()
    {
        TestAccount account(freshUser());
        fixClock();
        stocktest::store(2);
        // Only the records of the case are used; the choice of store 1 is made below. Store 1
        // alone has 2 against a minimum of 3 and would give a count of 1, while both stores have 4
        // and give 0, so the expected 0 proves that the choice was set aside.
        cases().at(QStringLiteral("variant over chosen stores")).build();
        Inventory::updateAllInventory();
        Report::allStores = false;
        Report::selectedStores = {1};
        Report::refreshProductAlerts(true);
        QCOMPARE(Report::lowInventoryCount, 0);
        QCOMPARE(Report::allStores, false);
        QCOMPARE(Report::selectedStores, QList<qint64>{1});
    }

    void recountTiming_data()
    {
        QTest::addColumn<qint64>("after");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("recounts");
        // The limit is five minutes and includes its last millisecond: 299,999 ms after the last
        // recount nothing happens, at 300,000 ms it counts again. Force passes over the limit.
        QTest::newRow("299,999 ms") << qint64(299999) << false << false;
        QTest::newRow("300,000 ms") << qint64(300000) << false << true;
        QTest::newRow("forced at once") << qint64(1) << true << true;
    }
    void recountTiming()
    {
        QFETCH(qint64, after);
        QFETCH(bool, force);
        QFETCH(bool, recounts);
        TestAccount account(freshUser());
        fixClock();
        // Product 1 has no stock against a minimum of 5, and product 2 has a batch that expires
        // today, so a real recount gives 1 and 1.
        product(1, {{"min_inventory", "5"}});
        product(2);
        batch(2, 0, jalali(0), 0);
        const qint64 last = 1700000000000;
        Report::lastAlertRefreshMilli = last;
        Report::setClock([=] { return last + after; });
        // A recount cannot end in 9 with these records, so a 9 left at the end proves that none
        // took place.
        Report::lowInventoryCount = Report::expireSoonCount = 9;
        Report::refreshProductAlerts(force);
        QCOMPARE(Report::lowInventoryCount, recounts ? 1 : 9);
        QCOMPARE(Report::expireSoonCount, recounts ? 1 : 9);
        // The time moves on when a recount happens and otherwise stays. Were it moved by a skipped
        // call too, frequent calls would keep putting the next recount off.
        QCOMPARE(Report::lastAlertRefreshMilli, recounts ? last + after : last);
    }

    void failedRecountPutsTheStoreChoiceBack()
    {
        TestAccount account(freshUser());
        fixClock();
        product(1, {{"min_inventory", "5"}});
        Report::allStores = false;
        Report::selectedStores = {7};
        // A value that neither the clock below nor init() would give, so a change by the failed
        // run shows.
        Report::lastAlertRefreshMilli = 123;
        Report::setClock([] { return qint64(1700000000000); });
        // The variants' table is gone: the near-expiry read fails.
        exec(QStringLiteral("ALTER TABLE sku RENAME TO sku_gone"));
        bool failed = false;
        // The error must reach the caller, and the choice must be back by then. The recount widens
        // it to all stores, so a failure that left it wide would change what later reports cover.
        try {
            Report::refreshProductAlerts(true);
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(Report::allStores, false);
        QCOMPARE(Report::selectedStores, QList<qint64>{7});
        // A failed recount does not count as one: with its time unchanged, the next call is not
        // held back by the five-minute limit.
        QCOMPARE(Report::lastAlertRefreshMilli, qint64(123));
    }

    // The rows: lowest stock first, latest expiry first, the chosen products only unless all
    // are chosen (a variant batch needs its product's key and its own), the counts untouched.
    void rows()
    {
        TestAccount account(freshUser());
        fixClock();
        // The stock of product 1 is the 3 below plus 1 from each of its two batches, 5 in all,
        // exactly at its minimum. Being at the minimum is enough to be listed.
        product(1, {{"min_inventory", "5"}, {"min_expire", "2"}});
        move(1, 1, 3, 0);
        product(2, {{"min_inventory", "5"}, {"unit", "کیلو"}});
        product(3, {{"is_advanced_product", "1"}, {"unit", "جفت"}});
        variant(31, 3, {{"min_inventory", "3"}});
        const qint64 early = batch(1, 0, jalali(-3), 0);
        const qint64 late = batch(1, 0, jalali(2), 0);
        const qint64 skuBatch = batch(3, 31, jalali(-1), 0);
        Inventory::updateAllInventory();
        // Both counts get a number that the records cannot give, so a list run that touched them
        // would be seen at the end.
        Report::lowInventoryCount = Report::expireSoonCount = 42;

        QList<ReportDetailStruct> low;
        ProductHelper::lowInventory(low);
        QCOMPARE(low.size(), 3);
        QCOMPARE(low.at(0).id, qint64(2)); // 0
        QCOMPARE(low.at(0).descText(), QStringLiteral("موجودی: 0 کیلو"));
        QCOMPARE(low.at(0).imagePrefix, QStringLiteral("product_"));
        QCOMPARE(low.at(1).id, qint64(31)); // its batch: 1, under its 3
        QCOMPARE(low.at(1).imagePrefix, QStringLiteral("sku_"));
        // The unit is that of product 3; the variant is written without one.
        QCOMPARE(low.at(1).descText(), QStringLiteral("موجودی: 1 جفت"));
        QCOMPARE(low.at(2).id, qint64(1)); // 3 and its two batches: 5, at its 5
        QCOMPARE(low.at(2).name, QStringLiteral("کالا 1"));

        QList<ReportDetailStruct> expiring;
        ProductHelper::expireSoon(expiring);
        QCOMPARE(expiring.size(), 3);
        // The order is by expiry date from the latest down: 2 days ahead, 1 day past, 3 days past.
        // The id is that of the batch, so product 1 appears twice, where the count would take it
        // once.
        QCOMPARE(expiring.at(0).id, late);
        QCOMPARE(expiring.at(0).name, QStringLiteral("کالا 1 (تاریخ انقضا: ") + jalali(2) + u')');
        QCOMPARE(expiring.at(0).imagePrefix, QStringLiteral("in_out_"));
        QCOMPARE(expiring.at(1).id, skuBatch);
        // Compares the first six characters, which are the product's name, and leaves the rest of
        // the text open.
        QCOMPARE(expiring.at(1).name.left(6), QStringLiteral("کالا 3"));
        QCOMPARE(expiring.at(2).id, early);
        QCOMPARE(Report::lowInventoryCount, 42);
        QCOMPARE(Report::expireSoonCount, 42);

        Report::allProducts = false;
        // A choice is a text key: the word "product" or "sku" followed by the id. Products and
        // variants share one list, and the prefix keeps equal ids apart.
        Report::selectedProducts = {QStringLiteral("product3"), QStringLiteral("sku31"), QStringLiteral("product2")};
        low.clear();
        ProductHelper::lowInventory(low);
        QCOMPARE(low.size(), 2); // the variant by its own key, product 2; not product 1
        expiring.clear();
        ProductHelper::expireSoon(expiring);
        QCOMPARE(expiring.size(), 1);
        QCOMPARE(expiring.at(0).id, skuBatch);
        // With the variant's key but not its product's, the batch drops out. In the low-stock list
        // above, the row of a variant goes by the variant's own key.
        Report::selectedProducts = {QStringLiteral("sku31")};
        expiring.clear();
        ProductHelper::expireSoon(expiring);
        QCOMPARE(expiring.size(), 0);
    }
};

// A core application is enough, as the tests read data and open no window. The include below
// supplies the meta-object code of the class in this source file.
QTEST_GUILESS_MAIN(tst_ProductAlerts)
#include "tst_product_alerts.moc"
