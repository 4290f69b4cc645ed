// The transaction report's gathering over small fixtures: which rows each kind of record gets,
// the opening row of a period, the running stock with its borrowed unit, the running balances,
// the attachment of payments and cheques to their invoices, the order and the kind filter.
#include "TempEnv.h"
#include "TestAccount.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyDate.h"
#include "db/DB.h"
#include "reports/EntityReport.h"
#include "core/Markup.h"
#include "reports/EntityReportExport.h"
#include "reports/EntityReportTexts.h"

#include <QtTest>

#include <bit>

using namespace EntityReport;

// addColumn and QFETCH carry an Input through Qt's meta-type system as the type of a data column,
// which needs this declaration outside any namespace.
Q_DECLARE_METATYPE(EntityReport::Input)

namespace {

// The single way fixture rows reach the tables in these tests. The values are column and value
// pairs, so a test can also store a form the typed helpers below can't, such as an amount as text.
qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Builds a stored time in the usual form, in the first month of 1403: day(5) gives "1403/01/05 -
// 10:00:00". The day is not checked, so keep it within the month. Two calls with the same day and
// no time give the same moment, which the tests of ties rely on.
QString day(int d, const QString &time = QStringLiteral("10:00:00"))
{
    // The day is padded to two digits, as the report's usual time form has fixed places; a
    // one-digit day would be one of the odd forms that storedTimeTexts covers separately.
    return QStringLiteral("1403/01/%1 - %2").arg(d, 2, 10, QLatin1Char('0')).arg(time);
}

// Stores a stock movement. The id and the time are appended to the caller's columns, so cols must
// not name in_out_id or date_time itself. What isn't given is left out of the insert, not written
// as 0.
void move(qint64 id, int d, KeyValues cols)
{
    cols.append({QStringLiteral("in_out_id"), id});
    cols.append({QStringLiteral("date_time"), day(d)});
    put(QStringLiteral("in_out"), cols);
}

// Stores an invoice. The shop is the side with id -1: a buyer of 5 and a seller of -1 is a sale to
// person 5, the reverse a purchase from that person. The amount is a double here, so tests of
// longer amounts write the row with put() instead.
void invoice(qint64 id, int d, qint64 buyer, qint64 seller, double amount, const QString &user = {})
{
    KeyValues v{{QStringLiteral("buy_sell_id"), id},
                {QStringLiteral("buyer_id"), buyer},
                {QStringLiteral("seller_id"), seller},
                {QStringLiteral("amount"), amount},
                {QStringLiteral("date_time"), day(d)}};
    // Without a user the column is left out altogether, which keeps the row out of an employee's
    // report.
    if (!user.isEmpty())
        v.append({QStringLiteral("insert_by_user"), user});
    put(QStringLiteral("buy_sell"), v);
}

// Stores a payment or a receipt, told apart by which side is -1: paid by 5 to -1 is a receipt from
// person 5. An invoiceId of 0 means that it belongs to no invoice, and it is stored as 0.
void payment(qint64 id, int d, qint64 payer, qint64 receiver, double amount, qint64 invoiceId = 0,
             const QString &user = {})
{
    KeyValues v{{QStringLiteral("pay_recive_id"), id},      {QStringLiteral("payer_id"), payer},
                {QStringLiteral("receiver_id"), receiver},  {QStringLiteral("amount"), amount},
                {QStringLiteral("buy_sell_id"), invoiceId}, {QStringLiteral("date_time"), day(d)}};
    if (!user.isEmpty())
        v.append({QStringLiteral("insert_by_user"), user});
    put(QStringLiteral("pay_recive"), v);
}

// Stores a cheque with defaults that the extra columns may replace or add to, such as a due date,
// a transfer to another person or a different time.
void cheque(qint64 id, int d, qint64 payer, qint64 receiver, double amount, KeyValues extra = {})
{
    KeyValues v{{QStringLiteral("cheque_id"), id},         {QStringLiteral("payer_id"), payer},
                {QStringLiteral("receiver_id"), receiver}, {QStringLiteral("amount"), amount},
                {QStringLiteral("date_time"), day(d)},     {QStringLiteral("is_passed"), qint64(0)}};
    // A default of the same name is removed before the extra column is added, so the insert names
    // each column once. For example an extra is_passed of 3 replaces the default 0 and does not
    // stand beside it.
    for (const KeyValue &kv : extra) {
        v.removeIf([&](const KeyValue &old) { return old.name == kv.name; });
        v.append(kv);
    }
    put(QStringLiteral("cheque"), v);
}

// Runs the report the way the tests need it: builds the state, reads the product if there is one,
// sets the period and the order, then gathers the rows. The bounds are dates as numbers, 14030105
// for the 5th, and 0 for both means no period. With newToOld true the rows come out with the
// oldest first.
MState gathered(Input in, qint64 from = 0, qint64 to = 0, bool merge = false, bool newToOld = true)
{
    MState s(std::move(in));
    // A variant counts as a product here too, since entityOf gives Entity::Product for a skuId.
    // The record has to be read before the rows are gathered, because the rows show its name and
    // units and borrow by its factor.
    if (s.entity == Entity::Product)
        s.readProduct();
    s.fromLong = from;
    s.toLong = to;
    // The text keeps the day alone from the number and takes the month as fixed: 14030105 % 100 is
    // 5, giving "1403/01/05". The from date of a test must therefore lie in the first month of
    // 1403; the to date may go beyond it.
    s.periodStartText = from ? QStringLiteral("1403/01/%1").arg(from % 100, 2, 10, QLatin1Char('0')) : QString();
    s.merge = merge;
    s.newToOld = newToOld;
    // This comes last because the period, the merge choice and the order set above shape the lists
    // it fills. Its result is dropped here; rangeWithOneDate calls it directly to check the
    // refusal.
    s.readReport();
    return s;
}

// Reduces rows to their ids in list order, so one comparison checks which rows are there, which
// are missing and how they are sorted. An opening row shows up as 0.
QList<qint64> ids(const QList<Struct> &rows)
{
    QList<qint64> out;
    for (const Struct &r : rows)
        out << r.id;
    return out;
}

// The same for the kinds, used where an opening row or the direction of a movement matters more
// than the id.
QList<int> kinds(const QList<Struct> &rows)
{
    QList<int> out;
    for (const Struct &r : rows)
        out << r.kind;
    return out;
}

// A person (5) with a sale of 1,000 and two receipts for it, a purchase of 500 with a payment
// of 200 for it, a receipt for an invoice of another person, cheques (one not passed, one
// received with due date and number, one passed on to the person) and a return.
void personFixture()
{
    // Sale 11 comes to 1,000 and its two receipts to 500, so half of it stays open. Purchase 12
    // below is 500 with 200 paid, which leaves 300 owed to the person.
    invoice(11, 3, 5, -1, 1000);
    payment(21, 4, 5, -1, 300, 11);
    payment(22, 5, 5, -1, 200, 11);
    invoice(12, 6, -1, 5, 500);
    // This has the same time as purchase 12, so the expected order of 12 before 23 also checks
    // that an invoice precedes its payment on a tie.
    payment(23, 6, -1, 5, 200, 12);
    // Invoice 999 is not stored in this fixture, so the receipt has nothing to join and stays a
    // row of its own even when payments are merged.
    payment(24, 7, 5, -1, 70, 999);
    // With is_passed at 3 this cheque is left out of the person's rows and balance; the tests
    // expect no id 31 in any list.
    cheque(31, 8, 5, -1, 40, {{QStringLiteral("is_passed"), qint64(3)}});
    // The due date and the number are what the row's info text is built from, one line for each.
    cheque(32, 8, 5, -1, 60,
           {{QStringLiteral("due_date"), QStringLiteral("1403/02/01")},
            {QStringLiteral("cheque_number"), QStringLiteral("778")}});
    // Person 8 gave this cheque to the shop on the 9th and the shop passed it on to person 5 on
    // the 10th. In the report of 5 it counts as paid to them, at the time of the transfer.
    cheque(33, 9, 8, -1, 25,
           {{QStringLiteral("transfer_to_id"), qint64(5)},
            {QStringLiteral("transfer_date_time"), QStringLiteral("1403/01/10")}});
    // The return is at 11:00 on the 9th, between cheque 33's own time (the 9th at 10:00) and its
    // transfer on the 10th. The row order therefore shows which of the two times the cheque was
    // sorted by.
    put(QStringLiteral("back_buy_sell"), {{QStringLiteral("back_buy_sell_id"), qint64(41)},
                                          {QStringLiteral("buyer_id"), qint64(5)},
                                          {QStringLiteral("seller_id"), qint64(-1)},
                                          {QStringLiteral("amount"), 100.0},
                                          {QStringLiteral("date_time"), day(9, QStringLiteral("11:00:00"))}});
}

} // namespace

// Each test that stores rows opens a TestAccount under a new user name for the length of the test,
// fills it with the helpers above, gathers a report and compares its rows. The ids of fixtures
// repeat between tests, so no test may count on rows stored by another.
class tst_EntityReport : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Counts the user names given out. It is a member, so it goes on over all tests and over each
    // data row of a test.
    int serial = 0;

    // Gives a name not used before in this run: entity_report_1, then entity_report_2 and so on.
    // Call it once for each account, as a second call gives another name.
    QString user() { return QStringLiteral("entity_report_%1").arg(++serial); }

private slots:
    // Cases with two ids set show which one decides the kind of report: product, then person,
    // account, service and store. The fields in the braces must stand in the order in which Input
    // declares them, or the designated initializers don't compile.
    void entityOrder_data()
    {
        QTest::addColumn<Input>("in");
        QTest::addColumn<int>("entity");
        QTest::addColumn<bool>("employee");
        QTest::newRow("product before person") << Input{.productId = 1, .personId = 2} << int(Entity::Product) << false;
        QTest::newRow("variant") << Input{.skuId = 3} << int(Entity::Product) << false;
        QTest::newRow("person before account") << Input{.personId = 2, .fundAccId = 4} << int(Entity::Person) << false;
        // An employee's report is a person's report with the employee flag on. A single letter is
        // the shortest name that still counts as one.
        QTest::newRow("one-letter user name")
            << Input{.employeeUsername = QStringLiteral("a")} << int(Entity::Person) << true;
        QTest::newRow("account before service")
            << Input{.serviceId = 1, .fundAccId = 4} << int(Entity::Account) << false;
        QTest::newRow("service before store") << Input{.serviceId = 1, .storeId = 4} << int(Entity::Service) << false;
        QTest::newRow("store") << Input{.storeId = 4} << int(Entity::Store) << false;
        QTest::newRow("nothing") << Input{} << int(Entity::None) << false;
    }
    // The entity is compared as int, the type of its data column, so Entity itself needs no
    // meta-type.
    void entityOrder()
    {
        QFETCH(Input, in);
        QFETCH(int, entity);
        QFETCH(bool, employee);
        QCOMPARE(int(entityOf(in)), entity);
        QCOMPARE(isEmployee(in), employee);
    }

    // Without documents: nothing, or with a period only the opening row at 0.
    void emptyRecord_data()
    {
        // The rows column lists the kinds expected, which are the same in the full and the shown
        // list since all boxes are at their defaults.
        QTest::addColumn<Input>("in");
        QTest::addColumn<bool>("period");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("product") << Input{.productId = 1} << false << QList<int>{};
        QTest::newRow("product, period") << Input{.productId = 1} << true << QList<int>{kindStockOpening};
        QTest::newRow("person, period") << Input{.personId = 5} << true << QList<int>{kindPersonOpening};
        QTest::newRow("account, period") << Input{.fundAccId = 2} << true << QList<int>{kindAccountOpening};
        // A store has no opening row even with a period, so its list stays empty here, unlike the
        // three cases above.
        QTest::newRow("store, period") << Input{.storeId = 2} << true << QList<int>{};
    }
    void emptyRecord()
    {
        QFETCH(Input, in);
        QFETCH(bool, period);
        QFETCH(QList<int>, rows);
        TestAccount acc(user());
        // The period runs from the 1st to the 10th, or both bounds are 0 for no period.
        const MState s = gathered(in, period ? 14030101 : 0, period ? 14030110 : 0);
        QCOMPARE(kinds(s.allRows), rows);
        QCOMPARE(kinds(s.shownRows), rows);
        // For an expected empty list this loop does nothing; for the others it looks at the one
        // opening row, whose text is "up to" followed by the first day of the period.
        for (const Struct &r : s.allRows) {
            QCOMPARE(r.goods().stockMain + r.goods().stockSub + r.balance + r.fundBalance, 0.0);
            QCOMPARE(r.dateTime.text(), QStringLiteral("تا: 1403/01/01"));
        }
    }

    // A range missing a date reads nothing and leaves the lists as they were.
    void rangeWithOneDate()
    {
        TestAccount acc(user());
        move(1, 1, {{QStringLiteral("product_id"), qint64(1)}, {QStringLiteral("input"), 2.0}});
        // The state is built by hand and not by gathered(), because the test needs the result of
        // readReport and a list filled beforehand.
        MState s(Input{.productId = 1});
        // The choice of a free range is set with a from date and no to date, which is the state of
        // a half-filled form.
        s.periodChoice = 4;
        s.fromLong = 14030101;
        // A marker row that no stored record could give. If the refused read cleared or refilled
        // the list, id 77 would be gone or movement 1 would be there.
        s.allRows = {Struct{.id = 77}};
        QVERIFY(!s.readReport());
        QCOMPARE(ids(s.allRows), QList<qint64>{77});
    }

    // Kinds, dropped rows and transfers; the stock with the borrowed main unit, carried on
    // unborrowed.
    void productStock()
    {
        TestAccount acc(user());
        // The factor is 12, so one main unit holds 12 sub units. The stock figures below are
        // worked out with it.
        put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(1)},
                                        {QStringLiteral("name"), QStringLiteral("چای")},
                                        {QStringLiteral("unit"), QStringLiteral("کارتن")},
                                        {QStringLiteral("unit_sub"), QStringLiteral("عدد")},
                                        {QStringLiteral("zarib"), 12.0}});
        // Adds product 1 in store 1 to a movement, so that the same movements serve both the
        // product's report and the store's report at the end.
        const auto p = [](KeyValues extra) {
            extra.append({QStringLiteral("product_id"), qint64(1)});
            extra.append({QStringLiteral("store_id"), qint64(1)});
            return extra;
        };
        // With both sides filled the larger one decides the direction and the quantity: 3 in
        // against 1 out is an input of 3, and the stock starts at 3, not at 2.
        move(1, 1, p({{QStringLiteral("input"), 3.0}, {QStringLiteral("output"), 1.0}})); // both: input
        // Two sub units go out while the stock holds main units alone, so the sub count falls to
        // -2 and a main unit has to be borrowed for showing.
        move(2, 2, p({{QStringLiteral("output"), 2.0}, {QStringLiteral("is_sub"), qint64(1)}}));
        move(3, 3, p({{QStringLiteral("input"), 0.0}, {QStringLiteral("output"), 0.0}})); // neither: dropped
        move(4, 4, p({{QStringLiteral("input"), 5.0}, {QStringLiteral("from_store_id"), qint64(2)}})); // a transfer
        // The link to a return is what puts the note on this row, checked below.
        move(5, 5, p({{QStringLiteral("output"), 1.0}, {QStringLiteral("back_buy_sell_id"), qint64(9)}}));
        move(6, 6, p({{QStringLiteral("input"), 1.0}}));

        const MState s = gathered(Input{.productId = 1});
        // Movement 3 moved nothing. Movement 4 is a transfer between stores, which leaves the
        // product's total as it was, so it is not listed here and its 5 is not in the stock.
        QCOMPARE(ids(s.allRows), (QList<qint64>{1, 2, 5, 6}));
        QCOMPARE(kinds(s.allRows), (QList<int>{kindInput, kindOutput, kindOutput, kindInput}));
        const Struct &sub = s.allRows.at(1);
        QVERIFY(sub.isSub);
        // The quantity of a sub-unit movement goes to its own field and the main quantity stays 0,
        // so the two are not added together by mistake.
        QCOMPARE(sub.goods().subQuantity, 2.0);
        QCOMPARE(sub.goods().quantity, 0.0);
        // 3 main and −2 sub show as 2 and 10.
        QCOMPARE(sub.goods().stockMain, 2.0);
        // The stock of 3 main and -2 sub is 3 × 12 - 2 = 34 sub units, which is 2 main and 10 sub.
        QCOMPARE(sub.goods().stockSub, 10.0);
        // The next row goes on from 3 and −2: 2 and −2, shown 1 and 10.
        QCOMPARE(s.allRows.at(2).goods().stockMain, 1.0);
        // Now 2 × 12 - 2 = 22, shown as 1 and 10. Had the walk gone on from the shown figures, the
        // sub count would be right by luck of the borrowing, so it is the raw pair in the period's
        // opening row that shows what is carried.
        QCOMPARE(s.allRows.at(2).goods().stockSub, 10.0);
        QCOMPARE(s.allRows.at(2).goods().note, QStringLiteral("برگشت کالا"));
        // The last input brings the raw pair back to 3 and -2, shown again as 2 and 10.
        QCOMPARE(s.allRows.at(3).goods().stockMain, 2.0);
        QCOMPARE(s.allRows.at(0).goods().unit, QStringLiteral("کارتن"));
        QCOMPARE(s.allRows.at(0).goods().name, QStringLiteral("چای"));

        // A period from the 5th: the opening row holds what came before (3, −2).
        const MState period = gathered(Input{.productId = 1}, 14030105, 14030105);
        // Both bounds are the 5th, so the period includes its first and last day. Movement 6 on
        // the next day is out.
        QCOMPARE(kinds(period.allRows), (QList<int>{kindStockOpening, kindOutput}));
        QCOMPARE(period.allRows.at(0).goods().stockMain, 3.0);
        // The opening row shows the raw pair without borrowing, while the row after it is borrowed
        // again: 3 - 1 = 2 and -2 give 1 and 10.
        QCOMPARE(period.allRows.at(0).goods().stockSub, -2.0);
        QCOMPARE(period.allRows.at(1).goods().stockMain, 1.0);
        // Unticking the input box keeps the opening row.
        MState filtered = gathered(Input{.productId = 1}, 14030101, 14030106);
        // Changing a box alone does nothing to the shown rows; applyCheckBox has to follow. Inputs
        // 1 and 6 then go and outputs 2 and 5 stay.
        filtered.showInput = false;
        filtered.applyCheckBox();
        QCOMPARE(kinds(filtered.shownRows), (QList<int>{kindStockOpening, kindOutput, kindOutput}));

        // The store lists the transfer that came in, with the larger quantity.
        const MState store = gathered(Input{.storeId = 1});
        // Movement 3 is dropped here as well, but transfer 4 is listed, since for one store it is
        // a real change.
        QCOMPARE(ids(store.allRows), (QList<qint64>{1, 2, 4, 5, 6}));
        QCOMPARE(store.allRows.at(0).goods().quantity, 3.0);
        // Movement 2 is in sub units, so its row carries the name of the sub unit.
        QCOMPARE(store.allRows.at(1).goods().unit, QStringLiteral("عدد"));
        QCOMPARE(store.allRows.at(2).goods().quantity, 5.0);
    }

    // The summary of a variant turns sub units into main units by the factor of the product it
    // belongs to, and sums the inputs as decimals.
    void variantSummaryInMainUnits()
    {
        TestAccount acc(user());
        put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(1)},
                                        {QStringLiteral("zarib"), 12.0},
                                        {QStringLiteral("is_advanced_product"), qint64(1)}});
        // The movements below name the variant and not the product, so the rows have to be found
        // by sku_id, and the factor through this link from variant 7 to product 1.
        put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(7)}, {QStringLiteral("product_id"), qint64(1)}});
        // Six sub units at 12 to a main unit are 6 / 12 = 0.5 in the summary.
        move(1, 1,
             {{QStringLiteral("sku_id"), qint64(7)},
              {QStringLiteral("output"), 6.0},
              {QStringLiteral("is_sub"), qint64(1)}});
        move(2, 2, {{QStringLiteral("sku_id"), qint64(7)}, {QStringLiteral("input"), 0.1}});
        move(3, 3, {{QStringLiteral("sku_id"), qint64(7)}, {QStringLiteral("input"), 0.2}});
        const MState s = gathered(Input{.skuId = 7});
        // The flag stands on the product record, though the input names the variant alone.
        QVERIFY(s.isAdvanced);
        const Summary sum = summaryOf(s);
        QCOMPARE(sum.output, 0.5);
        QCOMPARE(sum.input, 0.3); // exact, not 0.30000000000000004
    }

    // Short amounts whose sum passes 2^53 are summed exactly: a double sum would give
    // 10999999999999988.
    void shortAmountsPastTwoTo53()
    {
        TestAccount acc(user());
        // Eleven receipts of 999,999,999,999,999 make 10,999,999,999,999,989. From the tenth on
        // the sum is above 2^53, where neighbouring doubles are 2 apart, so an odd total or a half
        // has no double of its own.
        for (int i = 0; i < 11; ++i)
            payment(100 + i, 1 + i, 6, -1, 999999999999999.0);
        payment(200, 20, 6, -1, 0.5);
        const Summary sum = summaryOf(gathered(Input{.personId = 6}));
        // The text holds the exact sum with its half. The number below cannot: the literal itself
        // rounds to 10999999999999990, so display should take the text.
        QCOMPARE(sum.texts.text(QStringLiteral("receive")), QStringLiteral("10999999999999989.5"));
        QCOMPARE(sum.receive, 10999999999999989.5);
    }

    // Checks the person's report without merging: each payment and cheque has a row of its own,
    // and the invoices don't take them in.
    void personRows()
    {
        TestAccount acc(user());
        personFixture();
        const MState s = gathered(Input{.personId = 5});
        // The order is by time, with cheque 33 last because of its transfer date. Sales and
        // payments to the person raise the balance; purchases, receipts and returns from a sale
        // lower it. Over these nine rows it goes 1000, 700, 500, 0, 200, 130, 70, -30 and ends at
        // -5.
        QCOMPARE(ids(s.allRows), (QList<qint64>{11, 21, 22, 12, 23, 24, 32, 41, 33}));
        const Struct &received = s.allRows.at(6);
        QCOMPARE(received.kind, kindChequeRecive);
        QCOMPARE(received.info, QStringLiteral("سررسید: 1403/02/01\nشماره چک: 778"));
        const Struct &passed = s.allRows.at(8);
        QCOMPARE(passed.kind, kindChequePay);
        // A cheque passed on fills the paid side, although its payer is person 8 and the shop is
        // its receiver.
        QCOMPARE(passed.paid, 25.0);
        QCOMPARE(passed.info, QStringLiteral("(واگذار شده)"));
        // The transfer date was stored without a time, and the row shows it completed with
        // midnight.
        QCOMPARE(passed.dateTime.text(), QStringLiteral("1403/01/10 - 00:00:00"));
        QCOMPARE(s.allRows.at(7).kind, kindBackFromSell);
        // Sale 1000, receipts 300 + 200, payment 200, purchase 500, receipt 70, cheque 60,
        // cheque 25 passed on, return 100.
        QCOMPARE(s.allRows.last().balance, 1000.0 - 500 + 200 - 300 - 200 - 70 - 60 + 25 - 100);
        // An unpaid invoice carries its own net.
        QCOMPARE(s.allRows.at(0).docRemaining, 1000.0);
    }

    // Checks the merged report, where payments and cheques go into the row of the invoice they
    // name and lose their own row.
    void attachment()
    {
        TestAccount acc(user());
        personFixture();
        const MState s = gathered(Input{.personId = 5}, 0, 0, true);
        // Receipts 21 and 22 are in sale 11 and payment 23 is in purchase 12. What names no listed
        // invoice stays: receipt 24, the cheques 32 and 33, and the return 41.
        QCOMPARE(ids(s.allRows), (QList<qint64>{11, 12, 24, 32, 41, 33}));
        const Struct &sale = s.allRows.at(0);
        QCOMPARE(sale.received, 500.0);
        QCOMPARE(sale.docRemaining, 500.0);
        // The balance of a merged row already includes what is attached, 1000 - 500, although the
        // receipts are dated after the sale.
        QCOMPARE(sale.balance, 500.0);
        const Struct &purchase = s.allRows.at(1);
        QCOMPARE(purchase.paid, 200.0);
        // What remains of a purchase is negative, as the shop owes it: -500 + 200 = -300. The
        // balance goes on from the sale's 500 to 200.
        QCOMPARE(purchase.docRemaining, -300.0);
        QCOMPARE(purchase.balance, 200.0);
        QCOMPARE(s.allRows.at(2).kind, kindRecive); // its invoice is not listed

        // A refund attached to the sale is paid to the person: joined or not, the same balance.
        payment(25, 9, -1, 5, 50, 11);
        // The state is gathered anew because payment 25 was stored after the first gathering; s
        // keeps its old rows.
        const MState joined = gathered(Input{.personId = 5}, 0, 0, true);
        QCOMPARE(joined.allRows.at(0).paid, 50.0);
        // Money going back to the person raises what is open: 1000 - 500 + 50 = 550. The refund is
        // kept in paid, apart from the 500 in received.
        QCOMPARE(joined.allRows.at(0).docRemaining, 550.0);
        // Merging moves amounts between rows but must not change the end: -5 from personRows plus
        // the refund of 50 is 45 both ways.
        QCOMPARE(joined.allRows.last().balance, gathered(Input{.personId = 5}).allRows.last().balance);
    }

    // Rows read out of time order are ordered by time; two at the same time show by kind (the
    // input first) while the running stock goes in the order they were read (the output first).
    void sameTimeOrder()
    {
        TestAccount acc(user());
        const auto p = [](KeyValues extra) {
            extra.append({QStringLiteral("product_id"), qint64(1)});
            return extra;
        };
        // The ids run against the time on purpose: movement 1 is the latest and movement 4 the
        // earliest. Movements 2 and 3 share one time and are the tie to look at.
        move(1, 9, p({{QStringLiteral("input"), 10.0}}));
        move(2, 3, p({{QStringLiteral("output"), 2.0}}));
        move(3, 3, p({{QStringLiteral("input"), 5.0}}));
        move(4, 1, p({{QStringLiteral("input"), 4.0}}));
        const MState s = gathered(Input{.productId = 1});
        QCOMPARE(ids(s.allRows), (QList<qint64>{4, 3, 2, 1}));
        QCOMPARE(s.allRows.at(0).goods().stockMain, 4.0);
        QCOMPARE(s.allRows.at(1).goods().stockMain, 7.0); // 4 − 2 + 5
        QCOMPARE(s.allRows.at(2).goods().stockMain, 2.0); // 4 − 2
        // The row after the tie goes on from 7, the stock after both tied movements, and not from
        // the 2 shown just above it: 7 + 10 = 17.
        QCOMPARE(s.allRows.at(3).goods().stockMain, 17.0);
        const MState period = gathered(Input{.productId = 1}, 14030103, 14030109);
        // The opening row has id 0 and stands first with the 4 of movement 4. The tied rows then
        // show the same figures as without a period.
        QCOMPARE(ids(period.allRows), (QList<qint64>{0, 3, 2, 1}));
        QCOMPARE(period.allRows.at(0).goods().stockMain, 4.0);
        QCOMPARE(period.allRows.at(1).goods().stockMain, 7.0);
        QCOMPARE(period.allRows.at(2).goods().stockMain, 2.0);
    }

    // Every stored form of a time comes back as the same text, with the same time and day keys,
    // in each kind of report: the usual form is written out again from its digits (in the digit
    // set it was stored in), any other is kept as it is. Rows read in another order than they are
    // shown keep their own texts.
    void storedTimeTexts()
    {
        TestAccount acc(user());
        // The first five are the usual form in one digit set. The rest differ from it in one way
        // each: mixed or Arabic digits, a missing or short time, one-digit parts, a trailing
        // space, a letter, dashes and an empty text.
        const QStringList stored = {
            QStringLiteral("1403/01/10 - 10:00:00"), QStringLiteral("1403/12/29 - 23:59:59"),
            QStringLiteral("1402/01/01 - 00:00:00"), QStringLiteral("۱۴۰۳/۰۱/۱۰ - ۱۰:۰۰:۰۰"),
            QStringLiteral("۱۴۰۲/۱۱/۰۹ - ۰۸:۰۷:۰۶"),
            QStringLiteral("1403/۰۱/10 - 10:00:00"), // both digit sets in one text
            QStringLiteral("١٤٠٣/٠١/١٠ - ١٠:٠٠:٠٠"), QStringLiteral("1403/01/10"),
            QStringLiteral("1403/1/5 - 9:00:00"),    QStringLiteral("1403/01/10 - 10:00:00 "),
            QStringLiteral("1403/01/1x - 10:00:00"), QStringLiteral("1403-01-10 - 10:00:00"),
            QStringLiteral("1403/01/10 - 10:00"),    QString(),
        };
        // The id is 100 plus the place in the list, which lets the check find the stored text of a
        // row again after sorting. The info repeats the id, so a text that ended up on another row
        // would be noticed.
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const qint64 id = 100 + i;
            const QString info = QStringLiteral("ردیف %1").arg(id);
            // Even places become deposits and odd ones withdrawals, so the account's report has to
            // bring two tables together and keep the texts with their rows.
            put(i % 2 ? QStringLiteral("withdrawal") : QStringLiteral("deposit"),
                {{i % 2 ? QStringLiteral("withdrawal_id") : QStringLiteral("deposit_id"), id},
                 {QStringLiteral("fund_acc_id"), qint64(2)},
                 {QStringLiteral("price"), 1.0},
                 {QStringLiteral("date_time"), stored.at(i)},
                 {QStringLiteral("info"), info}});
            put(QStringLiteral("in_out"), {{QStringLiteral("in_out_id"), id},
                                           {QStringLiteral("product_id"), qint64(1)},
                                           {QStringLiteral("input"), 1.0},
                                           {QStringLiteral("date_time"), stored.at(i)},
                                           {QStringLiteral("info"), info}});
            put(QStringLiteral("buy_sell"), {{QStringLiteral("buy_sell_id"), id},
                                             {QStringLiteral("buyer_id"), qint64(5)},
                                             {QStringLiteral("seller_id"), qint64(-1)},
                                             {QStringLiteral("amount"), 1.0},
                                             {QStringLiteral("date_time"), stored.at(i)},
                                             {QStringLiteral("info"), info}});
            // The cheque gets id 1100 plus the place, clear of the invoice ids in the same
            // person's report. Its time replaces the default through the extra columns, and it is
            // stored without an info.
            cheque(1000 + id, 1, 5, -1, 1, {{QStringLiteral("date_time"), stored.at(i)}});
        }
        // Checks that each stored text came back once and unchanged. The QtTest macros return from
        // the lambda alone on failure, so later checks still run, but the failure is recorded for
        // the test.
        const auto check = [&](const MState &s, qint64 idBase, bool withInfo) {
            QCOMPARE(s.allRows.size(), stored.size());
            QSet<qint64> seen;
            for (const Struct &r : s.allRows) {
                const qint64 i = r.id - idBase;
                // The place is checked before it is used as an index, since QList::at needs a
                // valid one.
                QVERIFY(i >= 0 && i < stored.size());
                seen.insert(i);
                const QString &text = stored.at(i);
                QCOMPARE(r.dateTime.text(), text);
                QVERIFY(r.dateTime == DateText(text));
                QCOMPARE(r.dateTime.isEmpty(), text.isEmpty());
                // The keys on the row must be those that MyDate works out from the text, also for
                // forms that are not usual, because sorting and the period go by them.
                QCOMPARE(r.dateTimeLong, MyDate::convertDateToLongDate(text));
                QCOMPARE(r.dateLong, MyDate::convertOnlyDateToLongDate(text));
                if (withInfo)
                    QCOMPARE(r.info, QStringLiteral("ردیف %1").arg(r.id));
            }
            // Equal row counts alone would let one text appear twice and another be missing; the
            // set of places rules that out.
            QCOMPARE(seen.size(), stored.size());
        };
        check(gathered(Input{.fundAccId = 2}), 100, true);
        check(gathered(Input{.productId = 1}), 100, true);
        MState person = gathered(Input{.personId = 5});
        // The person's report mixes invoices and cheques, and check() expects one row for each
        // stored text. Two copies are therefore cut down to one kind each; the ids then start at
        // 100 and at 1100.
        MState invoices = person, cheques = person;
        invoices.allRows.removeIf([](const Struct &r) { return r.kind != kindSell; });
        cheques.allRows.removeIf([](const Struct &r) { return r.kind != kindChequeRecive; });
        check(invoices, 100, true);
        check(cheques, 1100, false);
        // The opening row's text is its own.
        const MState period = gathered(Input{.fundAccId = 2}, 14030101, 14031229);
        QCOMPARE(period.allRows.first().dateTime.text(), QStringLiteral("تا: 1403/01/01"));
        // The round trip through DateText alone, without a database or a report in between.
        for (const QString &text : stored)
            QCOMPARE(DateText(text).text(), text);
    }

    // Running balances of amounts with fractions are the exact sums, each rounded once: every
    // row's balance equals Common::sum2 taken over the rows in time order (whole amounts, one
    // and two decimals, three decimals and large ones mixed).
    void exactRunningBalance()
    {
        TestAccount acc(user());
        // A fixed seed gives the same amounts in each run, so a failure can be repeated.
        QRandomGenerator rng(7);
        // Fractions with no exact binary form, three decimals, large amounts with a half, a
        // negative zero and the smallest double above zero: the values where a shortcut in the
        // summing would show.
        const QList<double> odd = {0.1, 0.2, 0.3, 0.125, 1e-3, 123456789.99, 2199023255552.5, 1e15 + 0.5, -0.0, 5e-324};
        for (int i = 0; i < 400; ++i) {
            double amount = 0;
            // The shapes take turns: hundredths, tenths, whole amounts, then the list above. In
            // the last case i / 4 steps through the list, so i = 3 takes the first value, i = 7
            // the second and i = 43 the first again.
            switch (i % 4) {
            case 0:
                amount = double(rng.bounded(1, 1000000)) / 100;
                break;
            case 1:
                amount = double(rng.bounded(1, 1000000)) / 10;
                break;
            case 2:
                amount = double(rng.bounded(1, 100000));
                break;
            default:
                amount = odd.at((i / 4) % odd.size());
                break;
            }
            const bool deposit = rng.bounded(3) != 0;
            // As 7 divides 28, the days are 1, 8, 15 and 22 for i % 4 of 0 to 3. Each day thus
            // holds one shape of amount, and the running balance passes from one shape to the next
            // as the days go on.
            const int d = 1 + (i * 7) % 28;
            const QString table = deposit ? QStringLiteral("deposit") : QStringLiteral("withdrawal");
            // The id column is the table name with _id, for both tables. The minute repeats after
            // 60 rows, so there are also rows with exactly the same time.
            put(table, {{table + QStringLiteral("_id"), qint64(i + 1)},
                        {QStringLiteral("fund_acc_id"), qint64(2)},
                        {QStringLiteral("price"), amount},
                        {QStringLiteral("date_time"),
                         day(d, QStringLiteral("10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')))}});
        }
        const MState s = gathered(Input{.fundAccId = 2});
        QCOMPARE(s.allRows.size(), 400);
        // The walk below adds up from the first row on, which gives running balances only if the
        // oldest row comes first.
        QVERIFY(s.allRows.first().dateTimeLong < s.allRows.last().dateTimeLong);
        double balance = 0;
        for (const Struct &r : s.allRows) {
            balance = Common::sum2(balance, r.kind == kindDeposit ? r.price : -r.price);
            // QCOMPARE takes doubles that are nearly equal as equal, so the bit patterns are
            // compared to catch a difference in the last place.
            QCOMPARE(std::bit_cast<quint64>(r.fundBalance), std::bit_cast<quint64>(balance)); // to the last bit
        }
    }

    // An account with a period: earlier money goes into the opening row, later money is left out,
    // and another account's is not counted.
    void accountPeriod()
    {
        TestAccount acc(user());
        const auto money = [](const QString &table, qint64 id, int d, double price, qint64 account = 2) {
            put(table, {{table + QStringLiteral("_id"), id},
                        {QStringLiteral("fund_acc_id"), account},
                        {QStringLiteral("price"), price},
                        {QStringLiteral("date_time"), day(d)}});
        };
        money(QStringLiteral("deposit"), 1, 1, 100);
        money(QStringLiteral("withdrawal"), 2, 5, 30);
        money(QStringLiteral("deposit"), 3, 9, 50);
        // This lies within the period on purpose, so its absence can come from the account alone.
        money(QStringLiteral("deposit"), 4, 5, 7, 3); // another account's
        const MState s = gathered(Input{.fundAccId = 2}, 14030103, 14030106);
        // Deposit 1 is before the 3rd and makes the opening 100. Withdrawal 2 on the 5th brings it
        // to 70, and deposit 3 on the 9th is after the end.
        QCOMPARE(kinds(s.allRows), (QList<int>{kindAccountOpening, kindWithdrawal}));
        QCOMPARE(s.allRows.at(0).fundBalance, 100.0);
        QCOMPARE(s.allRows.at(1).fundBalance, 70.0);

        const MState all = gathered(Input{.fundAccId = 2});
        const Summary sum = summaryOf(all);
        QCOMPARE(sum.deposit, 150.0);
        QCOMPARE(sum.withdrawal, 30.0);
        QCOMPARE(all.allRows.last().fundBalance, 120.0);
    }

    // Deposits and withdrawals each stored in time order interleave by time, a deposit before a
    // withdrawal of the same time, with the balance running over them in that order; each row
    // keeps its own id and texts.
    void accountInterleaved()
    {
        TestAccount acc(user());
        // The info is the table name followed by the id, such as withdrawal12, so a row can be
        // checked against its own kind and id.
        const auto money = [](const QString &table, qint64 id, int d, double price) {
            put(table, {{table + QStringLiteral("_id"), id},
                        {QStringLiteral("fund_acc_id"), qint64(2)},
                        {QStringLiteral("price"), price},
                        {QStringLiteral("date_time"), day(d)},
                        {QStringLiteral("info"), table + QString::number(id)}});
        };
        money(QStringLiteral("deposit"), 1, 1, 100);
        money(QStringLiteral("deposit"), 2, 3, 50);
        money(QStringLiteral("deposit"), 3, 5, 10);
        money(QStringLiteral("withdrawal"), 11, 2, 30);
        money(QStringLiteral("withdrawal"), 12, 3, 20);
        money(QStringLiteral("withdrawal"), 13, 4, 40);
        const MState s = gathered(Input{.fundAccId = 2});
        // Deposit 2 and withdrawal 12 are both on the 3rd at 10:00, and the deposit comes first.
        QCOMPARE(ids(s.allRows), (QList<qint64>{1, 11, 2, 12, 13, 3}));
        QList<double> balances;
        for (const Struct &r : s.allRows) {
            balances << r.fundBalance;
            QCOMPARE(r.info, (r.kind == kindDeposit ? QStringLiteral("deposit") : QStringLiteral("withdrawal"))
                                 + QString::number(r.id));
        }
        // The walk is 100 - 30 = 70, + 50 = 120, - 20 = 100, - 40 = 60, + 10 = 70. With the tie
        // the other way round the third figure would be 50.
        QCOMPARE(balances, (QList<double>{100, 70, 120, 100, 60, 70}));
        QCOMPARE(s.allRows.at(2).dateTime.text(), day(3));

        // A period from the 3rd: the opening row holds the first two.
        const MState period = gathered(Input{.fundAccId = 2}, 14030103, 14030104);
        // The opening row is 100 - 30 = 70, and the three rows of the 3rd and 4th end at 60.
        // Deposit 3 on the 5th is outside.
        QCOMPARE(ids(period.allRows), (QList<qint64>{0, 2, 12, 13}));
        QCOMPARE(period.allRows.at(0).fundBalance, 70.0);
        QCOMPARE(period.allRows.at(3).fundBalance, 60.0);
        QCOMPARE(period.allRows.at(3).info, QStringLiteral("withdrawal13"));
    }

    // A row's goods and a time text of another form are kept apart from the row: a copy of a row
    // edited keeps the original as it was, and rows (and times) are equal by what they hold.
    // A movement's stored price with more digits than a double holds shows whole in its row.
    void longStoredPrice_data()
    {
        // The price is a text column, since a double literal would lose the digits before they
        // reached the database.
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("shown");
        QTest::newRow("23 nines") << "99999999999999999999999.0"
                                  << "99,999,999,999,999,999,999,999";
        QTest::newRow("18 digits with decimals") << "9999999999999999.99"
                                                 << "9,999,999,999,999,999.99";
        // A short price goes through the same check, so the ordinary display is held fixed too.
        QTest::newRow("1500") << "1500.0"
                              << "1,500";
    }
    // Stores one movement with the price as text and reads the cell at index 2 of the row, without
    // its markup.
    void longStoredPrice()
    {
        QFETCH(QString, price);
        QFETCH(QString, shown);
        TestAccount acc(user());
        put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(1)},
                                        {QStringLiteral("name"), QStringLiteral("ساعت")},
                                        {QStringLiteral("unit"), QStringLiteral("عدد")}});
        move(1, 1,
             {{QStringLiteral("product_id"), qint64(1)},
              {QStringLiteral("store_id"), qint64(1)},
              {QStringLiteral("output"), 1.0},
              {QStringLiteral("price"), price}});
        const MState s = gathered(Input{.productId = 1});
        QCOMPARE(s.allRows.size(), 1);
        QCOMPARE(Markup::stripTags(getRow(s, s.allRows.at(0)).at(2)), shown);
    }

    // A payment's, receipt's, cheque's, invoice's or return's stored amount with more digits than
    // a double holds shows whole in its row of the person's report and of its export, and in the
    // sums of its kind below them; so does a deposit's or withdrawal's price in the holder's
    // report. A short one is shown as before.
    void longStoredPaymentAmounts_data()
    {
        // The same three amounts as for the movement's price, now for records whose amounts are
        // also summed.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("23 nines") << "99999999999999999999999.0"
                                  << "99,999,999,999,999,999,999,999";
        QTest::newRow("18 digits with decimals") << "9999999999999999.99"
                                                 << "9,999,999,999,999,999.99";
        QTest::newRow("1500") << "1500.0"
                              << "1,500";
    }
    void longStoredPaymentAmounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        TestAccount acc(user());
        // Stores the amount as text, which invoice(), payment() and cheque() can't as they take a
        // double. Deposits and withdrawals keep their figure in price, the other tables in amount.
        const auto withAmount = [&](const QString &table, qint64 id, int d, KeyValues v) {
            v.append({table + QStringLiteral("_id"), id});
            v.append({table == QLatin1String("deposit") || table == QLatin1String("withdrawal")
                          ? QStringLiteral("price")
                          : QStringLiteral("amount"),
                      amount});
            v.append({QStringLiteral("date_time"), day(d)});
            put(table, v);
        };
        withAmount(QStringLiteral("buy_sell"), 11, 1, {{"buyer_id", qint64(5)}, {"seller_id", qint64(-1)}});
        withAmount(QStringLiteral("back_buy_sell"), 12, 5, {{"buyer_id", qint64(5)}, {"seller_id", qint64(-1)}});
        withAmount(QStringLiteral("pay_recive"), 21, 1, {{"payer_id", qint64(5)}, {"receiver_id", qint64(-1)}});
        withAmount(QStringLiteral("pay_recive"), 22, 2, {{"payer_id", qint64(-1)}, {"receiver_id", qint64(5)}});
        withAmount(QStringLiteral("cheque"), 31, 3, {{"payer_id", qint64(5)}, {"receiver_id", qint64(-1)}});
        withAmount(QStringLiteral("cheque"), 32, 4, {{"payer_id", qint64(-1)}, {"receiver_id", qint64(5)}});
        withAmount(QStringLiteral("deposit"), 41, 1, {{"fund_acc_id", qint64(2)}});
        withAmount(QStringLiteral("withdrawal"), 42, 2, {{"fund_acc_id", qint64(2)}});

        const MState person = gathered(Input{.personId = 5});
        // Sorted because this test is about the figures and not the order. The expected list must
        // be written in rising order of the kind constants.
        QList<int> personKinds = kinds(person.allRows);
        std::sort(personKinds.begin(), personKinds.end());
        QCOMPARE(personKinds,
                 (QList<int>{kindSell, kindPay, kindRecive, kindChequePay, kindChequeRecive, kindBackFromSell}));
        const ExportTable personExport = generateArray(person);
        // The export has one row ahead of the six records, which is why row i of the report is
        // compared with row i + 1 below.
        QCOMPARE(personExport.rows.size(), 7);
        for (int i = 0; i < person.allRows.size(); ++i) {
            QCOMPARE(Markup::stripTags(getRow(person, person.allRows.at(i)).at(1)).trimmed(), shown);
            QCOMPARE(personExport.rows.at(i + 1).cells.at(2).text, shown); // time, kind, amount
        }
        // One document of each kind but purchases and returns from a purchase.
        const auto summed = [&](const MState &s, const QStringList &labels) {
            // The same summary is taken twice, as the text shown and as the export's rows. Each
            // export label has to appear as a whole line of the text with the same figure.
            const QStringList lines = Markup::stripTags(summaryText(s)).split(u'\n');
            const ExportHelper::SummaryRows rows = getSummaryRowsForExport(s);
            for (const auto &[label, value] : rows) {
                // Each kind has one document, so its sum is that document's amount. A label not in
                // the list has no document and must show 0.
                const QString figure = labels.contains(label) ? shown : QStringLiteral("0");
                QCOMPARE(value, figure + u' ' + G::currency());
                const QString line = label + QStringLiteral(" : ") + figure
                                     + (s.entity == Entity::Person ? QStringLiteral("  ") + G::currency() : QString());
                QVERIFY2(lines.contains(line), qPrintable(line));
            }
            // This keeps the loop from passing on missing lines: a person has two labels beyond
            // the listed ones, for purchases and returns from a purchase, and an account has none.
            QCOMPARE(rows.size(), labels.size() + (s.entity == Entity::Person ? 2 : 0));
        };
        summed(person,
               {QStringLiteral("فروش"), QStringLiteral("پرداخت"), QStringLiteral("دریافت"),
                QStringLiteral("چکهای پرداختی"), QStringLiteral("چکهای دریافتی"), QStringLiteral("برگشت از فروش")});

        const MState account = gathered(Input{.fundAccId = 2});
        QCOMPARE(account.allRows.size(), 2);
        const ExportTable accountExport = generateArray(account);
        QCOMPARE(accountExport.rows.size(), 3);
        for (int i = 0; i < account.allRows.size(); ++i) {
            QCOMPARE(Markup::stripTags(getRow(account, account.allRows.at(i)).at(1)).trimmed(), shown);
            QCOMPARE(accountExport.rows.at(i + 1).cells.at(2).text, shown); // kind, time, amount
        }
        summed(account, {QStringLiteral("کل واریز"), QStringLiteral("کل برداشت")});
    }

    // A person's running balance with a long stored amount in it keeps every digit, in the rows
    // and in a period's opening row, also once it is short again; short amounts keep the plain
    // walk.
    void longRunningBalance_data()
    {
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("afterSale");
        QTest::addColumn<QString>("afterReceipt");
        // 99,999,999,999,999,999,999,999 less 1 ends in 998. Doubles of this size lie millions
        // apart, so taking off 1 in doubles would change nothing.
        QTest::newRow("23 nines") << "99999999999999999999999.0"
                                  << "1.0"
                                  << "99,999,999,999,999,999,999,999"
                                  << "99,999,999,999,999,999,999,998";
        QTest::newRow("18 digits with decimals") << "9999999999999999.99"
                                                 << "1.0"
                                                 << "9,999,999,999,999,999.99"
                                                 << "9,999,999,999,999,998.99";
        // The long amounts cancel down to 999, a short balance that is right only if the digits
        // were kept until then.
        QTest::newRow("long, then short again") << "99999999999999999999999.0"
                                                << "99999999999999999999000.0"
                                                << "99,999,999,999,999,999,999,999"
                                                << "999";
        QTest::newRow("1500") << "1500.0"
                              << "1.0"
                              << "1,500"
                              << "1,499";
    }
    // Stores a sale and a later receipt for person 5, then the same two amounts as a deposit and a
    // withdrawal, and expects the same balances from both reports.
    void longRunningBalance()
    {
        QFETCH(QString, sale);
        QFETCH(QString, receipt);
        QFETCH(QString, afterSale);
        QFETCH(QString, afterReceipt);
        TestAccount acc(user());
        put(QStringLiteral("buy_sell"), {{"buy_sell_id", qint64(11)},
                                         {"buyer_id", qint64(5)},
                                         {"seller_id", qint64(-1)},
                                         {"amount", sale},
                                         {"date_time", day(1)}});
        put(QStringLiteral("pay_recive"), {{"pay_recive_id", qint64(21)},
                                           {"payer_id", qint64(5)},
                                           {"receiver_id", qint64(-1)},
                                           {"amount", receipt},
                                           {"date_time", day(2)}});
        // Returns the balance cell of the first row of a kind, or an empty text if there is none,
        // which then fails the comparison.
        const auto balanceOf = [](const MState &s, int kind) {
            for (const Struct &r : s.allRows)
                if (r.kind == kind)
                    return Markup::stripTags(getRow(s, r).at(2)).trimmed();
            return QString();
        };
        const MState all = gathered(Input{.personId = 5});
        QCOMPARE(balanceOf(all, kindSell), afterSale);
        QCOMPARE(balanceOf(all, kindRecive), afterReceipt);
        const MState period = gathered(Input{.personId = 5}, 14030102, 14030131);
        // The period starts on the 2nd, so the sale of the 1st is found in the opening row alone,
        // and its text must have all the digits there too.
        QCOMPARE(balanceOf(period, kindPersonOpening), afterSale);
        QCOMPARE(balanceOf(period, kindRecive), afterReceipt);
        // The export's balance column (time, kind, amount, balance), one row each.
        const auto exported = [](const MState &s) {
            // Starts after the leading row and sorts the balances as text, so the comparison does
            // not depend on the order of the rows.
            const ExportTable table = generateArray(s);
            QStringList balances;
            for (qsizetype i = 1; i < table.rows.size(); ++i)
                balances << table.rows.at(i).cells.at(3).text;
            balances.sort();
            return balances;
        };
        QStringList sorted{afterSale, afterReceipt};
        sorted.sort();
        QCOMPARE(exported(all), sorted);

        // A cash box: the sale's amount deposited and the receipt's withdrawn.
        put(QStringLiteral("deposit"),
            {{"deposit_id", qint64(41)}, {"fund_acc_id", qint64(2)}, {"price", sale}, {"date_time", day(1)}});
        put(QStringLiteral("withdrawal"),
            {{"withdrawal_id", qint64(42)}, {"fund_acc_id", qint64(2)}, {"price", receipt}, {"date_time", day(2)}});
        const MState account = gathered(Input{.fundAccId = 2});
        QCOMPARE(balanceOf(account, kindDeposit), afterSale);
        QCOMPARE(balanceOf(account, kindWithdrawal), afterReceipt);
        const MState accountPeriod = gathered(Input{.fundAccId = 2}, 14030102, 14030131);
        QCOMPARE(balanceOf(accountPeriod, kindAccountOpening), afterSale);
        QCOMPARE(balanceOf(accountPeriod, kindWithdrawal), afterReceipt);
        QCOMPARE(exported(account), sorted);
    }

    // Payments and cheques joined to their invoice's row (the merge preference) add up with every
    // digit of a long stored amount: the attached total in the row and its export, what remains of
    // the invoice and the running balance (short ones add as before: attachment above).
    void longAttachedAmounts_data()
    {
        // The attached and remaining columns already include the cheque of 1 that the test adds,
        // so attached is the payment plus 1.
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<QString>("invoiceAmount");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("attached");
        QTest::addColumn<QString>("remaining");
        // Attached is 99999999999999999999000 + 1, and the sale less that leaves 998.
        QTest::newRow("long sale, long receipt") << false << "99999999999999999999999.0"
                                                 << "99999999999999999999000.0"
                                                 << "99,999,999,999,999,999,999,001"
                                                 << "998";
        // The same figures for a purchase, where what remains has the opposite sign.
        QTest::newRow("long purchase, long payment") << true << "99999999999999999999999.0"
                                                     << "99999999999999999999000.0"
                                                     << "99,999,999,999,999,999,999,001"
                                                     << "-998";
        // More is received than the invoice comes to, so the rest turns negative: 1,000 less the
        // attached sum. The invoice being short must not make the sum be taken in doubles.
        QTest::newRow("short sale, long receipt") << false << "1000.0"
                                                  << "99999999999999999999000.0"
                                                  << "99,999,999,999,999,999,999,001"
                                                  << "-99,999,999,999,999,999,998,001";
        // Here the attached total is short, 1000 + 1, while the rest stays long.
        QTest::newRow("long sale, short receipt") << false << "99999999999999999999999.0"
                                                  << "1000.0"
                                                  << "1,001"
                                                  << "99,999,999,999,999,999,998,998";
    }
    // Stores one invoice with a payment and a cheque that name it, and reads the merged row on
    // screen and in the export. With this single invoice the running balance and what remains of
    // it are the same figure.
    void longAttachedAmounts()
    {
        QFETCH(bool, purchase);
        QFETCH(QString, invoiceAmount);
        QFETCH(QString, payment);
        QFETCH(QString, attached);
        QFETCH(QString, remaining);
        TestAccount acc(user());
        // The person 5 pays a sale or is paid for a purchase: a payment and a cheque of 1.
        const qint64 from = purchase ? -1 : 5, to = purchase ? 5 : -1;
        put(QStringLiteral("buy_sell"), {{"buy_sell_id", qint64(11)},
                                         {"buyer_id", purchase ? qint64(-1) : qint64(5)},
                                         {"seller_id", purchase ? qint64(5) : qint64(-1)},
                                         {"amount", invoiceAmount},
                                         {"date_time", day(1)}});
        put(QStringLiteral("pay_recive"), {{"pay_recive_id", qint64(21)},
                                           {"payer_id", from},
                                           {"receiver_id", to},
                                           {"buy_sell_id", qint64(11)},
                                           {"amount", payment},
                                           {"date_time", day(2)}});
        // The cheque goes the same way as the payment and is attached by the extra buy_sell_id.
        // Its amount of 1 changes the last digit of the total, which a double would lose.
        cheque(31, 3, from, to, 1, {{QStringLiteral("buy_sell_id"), qint64(11)}});

        const MState s = gathered(Input{.personId = 5}, 0, 0, true);
        // Both are taken into the invoice, so one row is left.
        QCOMPARE(s.allRows.size(), 1);
        const Struct &row = s.allRows.at(0);
        QCOMPARE(row.kind, purchase ? kindBuy : kindSell);
        const QStringList cells = getRow(s, row);
        QCOMPARE(Markup::stripTags(cells.at(4)),
                 (purchase ? QStringLiteral("پرداخت:\n") : QStringLiteral("دریافت:\n")) + attached);
        QCOMPARE(Markup::stripTags(cells.at(2)).trimmed(), remaining); // the balance after the invoice
        // The export: time, kind, amount, attached, what remains of the row, the balance.
        const ExportTable table = generateArray(s);
        // The leading row and the one merged invoice.
        QCOMPARE(table.rows.size(), 2);
        const auto &exported = table.rows.at(1).cells;
        QCOMPARE(exported.at(3).text,
                 attached + (purchase ? QStringLiteral(" پرداخت شده") : QStringLiteral(" دریافت شده")));
        QCOMPARE(exported.at(4).text, remaining);
        QCOMPARE(exported.at(5).text, remaining);
        // Joined or not, the same balance.
        const MState apart = gathered(Input{.personId = 5});
        // Not merged, the invoice, the payment and the cheque are three rows, and the balance of
        // the last one must match the merged row.
        QCOMPARE(apart.allRows.size(), 3);
        QCOMPARE(Markup::stripTags(getRow(apart, apart.allRows.last()).at(2)).trimmed(), remaining);
    }

    // Checks the parts of a row that are held apart from it: a copy can be edited without touching
    // the original, and comparison looks at content.
    void rowParts()
    {
        Struct a;
        // Reading the goods of a row that has none gives a default Goods, so readers need no check
        // first.
        QCOMPARE(a.goods(), Goods{});
        Struct emptyPart;
        // Asking for the goods to edit, without changing them, must not make the row differ from
        // one that was never asked.
        emptyPart.editGoods();
        QVERIFY(emptyPart == a);
        a.editGoods().quantity = 2;
        a.editGoods().unit = QStringLiteral("عدد");
        QVERIFY(!(emptyPart == a));
        Struct b = a;
        // The copy's change of 3 must leave a at 2, while the unit set before the copy is still
        // found in b.
        b.editGoods().quantity = 3;
        QCOMPARE(a.goods().quantity, 2.0);
        QCOMPARE(b.goods().unit, QStringLiteral("عدد"));
        QVERIFY(!(a == b));
        b.editGoods().quantity = 2;
        QVERIFY(a == b);
        QList<Struct> rows{Struct{}, a};
        // indexOf goes by ==, so b finds its equal a at place 1 and passes over the empty row at
        // 0.
        QCOMPARE(rows.indexOf(b), 1);

        const DateText other(QStringLiteral("تا: 1403/01/01"));
        DateText copy = other;
        QVERIFY(copy == DateText(QStringLiteral("تا: 1403/01/01")));
        QVERIFY(!(copy == DateText(QStringLiteral("تا: 1403/01/02"))));
        // Going from a text kept as it is to the usual form must leave the value it was copied
        // from unchanged.
        copy = DateText(QStringLiteral("1403/01/01 - 10:00:00"));
        QCOMPARE(other.text(), QStringLiteral("تا: 1403/01/01"));
        // A null and an empty text count as the same time, and as empty.
        QVERIFY(DateText(QString()) == DateText(QStringLiteral("")));
        QVERIFY(DateText(QStringLiteral("")).isEmpty());
        QVERIFY(!other.isEmpty());
    }

    // The six boxes: none ticked empties the list; one brings its rows and the opening row
    // back, each in its place.
    void personFilter()
    {
        TestAccount acc(user());
        personFixture();
        // Run in both orders, because rows brought back by a box must return to their place in the
        // order chosen.
        for (bool newToOld : {true, false}) {
            MState s = gathered(Input{.personId = 5}, 14030105, 14030110, false, newToOld);
            const QList<Struct> all = s.allRows;
            // With all boxes off the opening row goes too, unlike in a product's report where it
            // stays when the inputs are hidden.
            s.setAllPersonFlags(false);
            s.applyCheckBox();
            QVERIFY(s.shownRows.isEmpty());
            // This one box covers both receipts and received cheques, and brings the opening row
            // back with them.
            s.showRecive = true;
            s.applyCheckBox();
            QList<Struct> expected = all;
            expected.removeIf([](const Struct &r) {
                return r.kind != kindRecive && r.kind != kindChequeRecive && r.kind != kindPersonOpening;
            });
            QCOMPARE(ids(s.shownRows), ids(expected));
            QCOMPARE(s.shownRows.size(), 4); // opening, receipts 22 and 24, cheque 32
            s.showBackFromSell = true;
            s.applyCheckBox();
            QCOMPARE(s.shownRows.size(), 5);
            // Return 41 is the latest of the five rows shown, so it is last with the oldest first
            // and first the other way round.
            QCOMPARE(s.shownRows.at(newToOld ? 4 : 0).id, qint64(41));
        }
    }

    // The order of the list is a matter of display: the balances are worked out in time order both
    // ways, so one list is exactly the other reversed, and the opening row moves from the first
    // place to the last.
    void orderKeepsBalances()
    {
        TestAccount acc(user());
        personFixture();
        const MState up = gathered(Input{.personId = 5}, 14030104, 14030110, false, true);
        const MState down = gathered(Input{.personId = 5}, 14030104, 14030110, false, false);
        QCOMPARE(up.allRows.first().kind, kindPersonOpening);
        QCOMPARE(down.allRows.last().kind, kindPersonOpening);
        QList<Struct> reversed = down.allRows;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(reversed, up.allRows);
        // The period starts on the 4th, so the opening balance is the sale of 1,000 on the 3rd
        // without its receipts.
        QCOMPARE(up.allRows.first().balance, 1000.0);
    }

    // An employee's payments and cheques are read from the shop's side; the other side is
    // the row's party.
    void employeeReport()
    {
        TestAccount acc(user());
        const QString clerk = QStringLiteral("sara");
        // From here on the rows carry the clerk's user name, which is what selects them; the
        // parties are persons 6 and 8.
        invoice(11, 1, 6, -1, 900, clerk);
        payment(21, 2, 6, -1, 300, 0, clerk);
        payment(22, 3, -1, 8, 120, 0, clerk);
        // Stored without a user name, so it must be in neither the rows nor the sum of receipts,
        // where 999 would stand out.
        payment(23, 3, 6, -1, 999); // someone else's
        cheque(31, 4, 6, -1, 50, {{QStringLiteral("insert_by_user"), clerk}});
        cheque(32, 5, -1, 8, 40, {{QStringLiteral("insert_by_user"), clerk}});
        const MState s = gathered(Input{.employeeUsername = clerk});
        QCOMPARE(ids(s.allRows), (QList<qint64>{11, 21, 22, 31, 32}));
        QCOMPARE(kinds(s.allRows), (QList<int>{kindSell, kindRecive, kindPay, kindChequeRecive, kindChequePay}));
        // The party is the side that is not the shop: the payer of a receipt, the receiver of a
        // payment.
        QCOMPARE(s.allRows.at(1).partyId, qint64(6));
        QCOMPARE(s.allRows.at(2).partyId, qint64(8));
        QCOMPARE(s.allRows.at(3).partyId, qint64(6));
        QVERIFY(!s.allRows.at(3).info.contains(QStringLiteral("واگذار")));
        QCOMPARE(s.allRows.at(4).partyId, qint64(8));
        const Summary sum = summaryOf(s);
        // Received cheque 31 is not part of this sum, as cheques are summed apart from payments.
        QCOMPARE(sum.receive, 300.0);
        QCOMPARE(sum.pay, 120.0);
        QCOMPARE(sum.chequePay, 40.0);
    }

    // A service's two boxes filter its rows; its period skips the rows outside.
    void serviceRows()
    {
        TestAccount acc(user());
        move(1, 1, {{QStringLiteral("service_id"), qint64(3)}, {QStringLiteral("input"), 2.0}});
        // An output of 0 is still a row of a service, and an output, whereas a product's report
        // drops a movement with nothing on both sides.
        move(2, 4, {{QStringLiteral("service_id"), qint64(3)}, {QStringLiteral("output"), 0.0}});
        MState s = gathered(Input{.serviceId = 3});
        QCOMPARE(kinds(s.allRows), (QList<int>{kindInput, kindOutput}));
        s.showOutput = false;
        s.applyCheckBox();
        QCOMPARE(ids(s.shownRows), QList<qint64>{1});
        // Movement 1 on the 1st is before the period. It is left out without an opening row to
        // stand for it, so the list holds movement 2 alone.
        QCOMPARE(ids(gathered(Input{.serviceId = 3}, 14030102, 14030105).allRows), QList<qint64>{2});
    }
};

// The guiless main runs the tests on a QCoreApplication, so none of them may use windows or
// widgets. The moc include after it is needed because the Q_OBJECT class is declared in a source
// file.
QTEST_GUILESS_MAIN(tst_EntityReport)
#include "tst_entity_report.moc"
