// The transaction report's export tables over small fixtures: the person table with attached
// documents, invoice lines and the employee's other side; the product table's sub-stock column
// and opening row; the account's reasons; the summary rows; the products sold to a person.
#include "TempEnv.h"
#include "TestAccount.h"

#include "core/Formater.h"
#include "core/G.h"
#include "db/DB.h"
#include "reports/EntityReport.h"
#include "reports/EntityReportExport.h"

#include <QtTest>

using namespace EntityReport;

namespace {

// Returns whatever qint64 DB::insert gives back. The tests here drop it and choose their own ids
// wherever a later row or a check has to refer to the record.
qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

// Zero-pads the day to two digits, so day(2) gives "1403/01/02 - 10:00:00". Every dated fixture
// falls in this one month at the same hour, so the day alone sets the order of rows with different
// days.
QString day(int d) { return QStringLiteral("1403/01/%1 - 10:00:00").arg(d, 2, 10, QLatin1Char('0')); }

// Inserts an invoice header only; its goods come from line(). The id -1 stands for the account's
// own side, so buyer -1 with seller 5 is a purchase from person 5, and buyer 5 with seller -1 is a
// sale to them.
void invoice(qint64 id, int d, qint64 buyer, qint64 seller, double amount, const QString &user = {})
{
    // The invoice number is kept apart from the id, so a table that printed the id by mistake
    // would fail: invoice 11 must show 111.
    KeyValues v{{QStringLiteral("buy_sell_id"), id},   {QStringLiteral("buyer_id"), buyer},
                {QStringLiteral("seller_id"), seller}, {QStringLiteral("amount"), amount},
                {QStringLiteral("date_time"), day(d)}, {QStringLiteral("invoice_number"), id + 100}};
    // Without a user the column is left out of the insert altogether rather than written as an
    // empty string.
    if (!user.isEmpty())
        v.append({QStringLiteral("insert_by_user"), user});
    put(QStringLiteral("buy_sell"), v);
}

// Adds one goods line to an invoice. A positive in is stock received and a positive out is stock
// given. extra carries the columns that only some lines need, such as sku_id, is_sub or
// from_store_id. Each line gets a fee of 10 and the date of day 1, whatever the date of its
// invoice.
void line(qint64 invoiceId, qint64 product, double in, double out, KeyValues extra = {})
{
    extra.append({QStringLiteral("buy_sell_id"), invoiceId});
    extra.append({QStringLiteral("product_id"), product});
    extra.append({QStringLiteral("input"), in});
    extra.append({QStringLiteral("output"), out});
    extra.append({QStringLiteral("fee"), 10.0});
    extra.append({QStringLiteral("date_time"), day(1)});
    put(QStringLiteral("in_out"), extra);
}

// Builds a report state and loads it from the database as it stands at the call, so a test that
// inserts more rows must gather again to see them. from and to are dates written as digits, such
// as 14030102, and 0 for both means no period. With newToOld true the earliest entry ends up in
// the first data row of the export.
MState gathered(Input in, bool merge = false, qint64 from = 0, qint64 to = 0, bool newToOld = true)
{
    // Input is moved into the state, so in must not be read after this line; the entity is taken
    // from s instead.
    MState s(std::move(in));
    if (s.entity == Entity::Product)
        s.readProduct();
    // The options go in before readReport, which runs last, so that the rows are gathered with
    // them already set.
    s.merge = merge;
    s.newToOld = newToOld;
    s.fromLong = from;
    s.toLong = to;
    // Takes only the last digit of the date, so 14030102 gives "1403/01/02". That works for
    // periods starting on days 1 to 9 of this month and for no others.
    s.periodStartText = from ? QStringLiteral("1403/01/0%1").arg(from % 10) : QString();
    s.readReport();
    return s;
}

// Finds a column by the start of its header text, so a title may carry a suffix. The first match
// wins: a title that is the beginning of another, as "موجودی" is of "موجودی فرعی", resolves to
// whichever stands further left. Gives -1 when nothing matches, which the tests use to assert that
// a column is absent. The table must have its header row.
int column(const ExportTable &t, const QString &title)
{
    const QStringList titles = t.rows.first().texts();
    for (int i = 0; i < titles.size(); ++i)
        if (titles.at(i).startsWith(title))
            return i;
    return -1;
}

// Counts data rows from 0 and skips the header, so row 0 is t.rows.at(1). The title must exist,
// because the -1 from column() is not a valid index.
QString cell(const ExportTable &t, int row, const QString &title)
{
    return t.rows.at(row + 1).cells.at(column(t, title)).text;
}

} // namespace

// Each private slot is run by Qt Test as a separate test. Each one opens an account under a fresh
// user name, fills it with its own fixtures and then checks the exported tables, so ids such as
// person 5 or invoice 11 can be used again in another slot.
class tst_EntityReportExport : public QObject
{
    Q_OBJECT
    TempEnv env;
    // Lives as long as the test object and is shared by the slots, so no two calls of user()
    // return the same name.
    int serial = 0;

    QString user() { return QStringLiteral("report_export_%1").arg(++serial); }
    static void products()
    {
        // Twelve sub-units make one main unit of this product, so 6 sub-units count as 0.5 where
        // amounts are added up in the main unit.
        put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(1)},
                                        {QStringLiteral("name"), QStringLiteral("چای")},
                                        {QStringLiteral("unit"), QStringLiteral("کارتن")},
                                        {QStringLiteral("unit_sub"), QStringLiteral("عدد")},
                                        {QStringLiteral("zarib"), 12.0}});
        // This product is sold by variant: lines name it together with sku 21, and the tables then
        // show both names joined, "کفش - سفید".
        put(QStringLiteral("product"), {{QStringLiteral("product_id"), qint64(2)},
                                        {QStringLiteral("name"), QStringLiteral("کفش")},
                                        {QStringLiteral("is_advanced_product"), qint64(1)}});
        put(QStringLiteral("sku"), {{QStringLiteral("sku_id"), qint64(21)},
                                    {QStringLiteral("product_id"), qint64(2)},
                                    {QStringLiteral("name"), QStringLiteral("سفید")}});
    }

private slots:
    void personTable()
    {
        TestAccount acc(user());
        products();
        put(QStringLiteral("person"),
            {{QStringLiteral("person_id"), qint64(5)}, {QStringLiteral("name"), QStringLiteral("رضا")}});
        put(QStringLiteral("person"),
            {{QStringLiteral("person_id"), qint64(6)}, {QStringLiteral("name"), QStringLiteral("مینا")}});
        invoice(11, 2, -1, 5, 500);
        line(11, 1, 2, 0);
        // This payment names invoice 11, so a merged report shows it inside that invoice's row.
        // The next payment names no invoice and keeps a row of its own.
        put(QStringLiteral("pay_recive"), {{QStringLiteral("pay_recive_id"), qint64(21)},
                                           {QStringLiteral("payer_id"), qint64(-1)},
                                           {QStringLiteral("receiver_id"), qint64(5)},
                                           {QStringLiteral("amount"), 200.0},
                                           {QStringLiteral("buy_sell_id"), qint64(11)},
                                           {QStringLiteral("date_time"), day(3)}});
        put(QStringLiteral("pay_recive"), {{QStringLiteral("pay_recive_id"), qint64(22)},
                                           {QStringLiteral("payer_id"), qint64(-1)},
                                           {QStringLiteral("receiver_id"), qint64(5)},
                                           {QStringLiteral("amount"), 40.0},
                                           {QStringLiteral("date_time"), day(4)}});
        invoice(12, 5, 5, -1, 900);
        line(12, 2, 0, 3, {{QStringLiteral("sku_id"), qint64(21)}});
        // A return keeps the parties of the sale it undoes, buyer 5 and seller -1, while its goods
        // line below is an input because the stock comes back.
        put(QStringLiteral("back_buy_sell"), {{QStringLiteral("back_buy_sell_id"), qint64(31)},
                                              {QStringLiteral("buyer_id"), qint64(5)},
                                              {QStringLiteral("seller_id"), qint64(-1)},
                                              {QStringLiteral("amount"), 300.0},
                                              {QStringLiteral("date_time"), day(6)}});
        put(QStringLiteral("in_out"), {{QStringLiteral("back_buy_sell_id"), qint64(31)},
                                       {QStringLiteral("product_id"), qint64(2)},
                                       {QStringLiteral("sku_id"), qint64(21)},
                                       {QStringLiteral("input"), 1.0},
                                       {QStringLiteral("fee"), 300.0},
                                       {QStringLiteral("date_time"), day(6)}});

        const MState s = gathered(Input{.personId = 5}, true);
        const ExportTable t = generateArray(s);
        QCOMPARE(t.title, QStringLiteral("معاملات رضا"));
        QVERIFY(t.fileName.startsWith(QStringLiteral("معاملات رضا_")));
        // The header plus four entries: purchase, free payment, sale and return. The 200 payment
        // has no row because it is merged into invoice 11.
        QCOMPARE(t.rows.size(), 5);
        // The report is about one person, so the column naming the other side is left out;
        // employeeTable checks the case where it is present.
        QCOMPARE(column(t, QStringLiteral("شخص")), -1);
        QCOMPARE(cell(t, 0, QStringLiteral("نوع ردیف")), QStringLiteral("خرید"));
        QCOMPARE(cell(t, 0, QStringLiteral("مبلغ")), QStringLiteral("500"));
        QCOMPARE(cell(t, 0, QStringLiteral("ضمیمه شده")), QStringLiteral("200 پرداخت شده"));
        // 200 paid minus 500 bought leaves -300, negative because the account still owes the
        // person. An unpaid sale comes out positive.
        QCOMPARE(cell(t, 0, QStringLiteral("مانده این ردیف")), QStringLiteral("-300"));
        QCOMPARE(cell(t, 0, QStringLiteral("مانده کل")), QStringLiteral("-300"));
        QCOMPARE(cell(t, 0, QStringLiteral("شماره فاکتور")), QStringLiteral("111"));
        // Each row names the table and id of the record whose picture belongs to it.
        QCOMPARE(t.rows.at(1).imageTable, QStringLiteral("buy_sell"));
        QCOMPARE(t.rows.at(1).imageId, qint64(11));
        const auto lines = t.rows.at(1).cells.at(column(t, QStringLiteral("کالاها و خدمات"))).productLines;
        // QVERIFY leaves the test when it fails, so the dereference below is reached only with a
        // value present.
        QVERIFY(lines.has_value());
        // The order within a line is fee, unit, quantity, name.
        QCOMPARE(*lines, (QList<QStringList>{{QStringLiteral("10"), QStringLiteral("کارتن"), QStringLiteral("2"),
                                              QStringLiteral("چای")}}));
        // A plain payment: "0" attached, no remaining of its own.
        QCOMPARE(cell(t, 1, QStringLiteral("نوع ردیف")), QStringLiteral("پرداخت"));
        QCOMPARE(cell(t, 1, QStringLiteral("ضمیمه شده")), QStringLiteral("0"));
        QCOMPARE(cell(t, 1, QStringLiteral("مانده این ردیف")), QStringLiteral("0"));
        // An unpaid sale's remaining is its amount.
        QCOMPARE(cell(t, 2, QStringLiteral("مانده این ردیف")), QStringLiteral("900"));
        // A return carries its own lines.
        QCOMPARE(cell(t, 3, QStringLiteral("نوع ردیف")), QStringLiteral("برگشت از فروش"));
        // A return leaves the attached cell empty, unlike the plain payment above, which shows
        // "0".
        QCOMPARE(cell(t, 3, QStringLiteral("ضمیمه شده")), QString());
        const auto back = t.rows.at(4).cells.at(column(t, QStringLiteral("کالاها و خدمات"))).productLines;
        // value_or turns a missing list into an empty one, so the size check fails and ends the
        // test before back->first() could touch an absent value.
        QCOMPARE(back.value_or(QList<QStringList>{}).size(), 1);
        QCOMPARE(back->first().last(), QStringLiteral("کفش - سفید"));

        // The summary rows are the screen's figures.
        const ExportHelper::SummaryRows rows = getSummaryRowsForExport(s);
        QCOMPARE(rows.size(), 8);
        const Summary sum = summaryOf(s);
        QCOMPARE(rows.at(0).first, QStringLiteral("خرید"));
        QCOMPARE(rows.at(0).second, Formater::formater(sum.buy) + u' ' + G::currency());
        // 240 is the attached 200 plus the free 40: merging a payment into its invoice's row must
        // not drop it from the totals.
        QCOMPARE(rows.at(2).second, Formater::formater(240) + u' ' + G::currency());
        QCOMPARE(rows.at(7).first, QStringLiteral("برگشت از فروش"));

        // Without attachment the two columns are gone.
        const ExportTable plain = generateArray(gathered(Input{.personId = 5}));
        QCOMPARE(column(plain, QStringLiteral("ضمیمه شده")), -1);
        // One row more than in the merged table, since the 200 payment now stands by itself.
        QCOMPARE(plain.rows.size(), 6);

        // Products sold and bought.
        invoice(13, 7, 5, -1, 100);
        line(13, 2, 0, 3, {{QStringLiteral("sku_id"), qint64(21)}});
        line(13, 1, 0, 6, {{QStringLiteral("is_sub"), qint64(1)}});
        line(13, 1, 0, 1, {{QStringLiteral("from_store_id"), qint64(4)}}); // a transfer
        // Gathered anew because s was read before invoice 13 existed.
        const MState all = gathered(Input{.personId = 5});
        const ExportTable soldT = showProductSummury(all, true);
        QCOMPARE(soldT.title, QStringLiteral("گزارش کالاهای فروخته شده ـ رضا"));
        QCOMPARE(soldT.rows.size(), 3);
        // 3 from invoice 12 plus 3 from invoice 13 makes 6, over two lines. The returned piece is
        // not subtracted, or this would be 5.
        QCOMPARE(soldT.rows.at(1).texts(),
                 (QStringList{QStringLiteral("کفش - سفید"), QStringLiteral("6"), QStringLiteral("2")}));
        QCOMPARE(soldT.rows.at(1).imageTable, QStringLiteral("sku"));
        QCOMPARE(soldT.rows.at(1).imageId, qint64(21));
        // 6 sub-units divided by 12 give 0.5 from one line. Had the transfer line counted, the
        // amount would be 1.5 from two lines.
        QCOMPARE(soldT.rows.at(2).texts(),
                 (QStringList{QStringLiteral("چای"), QStringLiteral("0.5"), QStringLiteral("1")}));
        QCOMPARE(soldT.rows.at(2).imageTable, QStringLiteral("product"));
        const ExportTable boughtT = showProductSummury(all, false);
        QCOMPARE(boughtT.title, QStringLiteral("گزارش کالاهای خریداری شده ـ رضا"));
        // Only the tea of invoice 11 was bought. The returned shoe is also an input, but it must
        // not appear as a purchase.
        QCOMPARE(boughtT.rows.size(), 2);
        QCOMPARE(boughtT.rows.at(1).texts(),
                 (QStringList{QStringLiteral("چای"), QStringLiteral("2"), QStringLiteral("1")}));
    }

    void employeeTable()
    {
        TestAccount acc(user());
        put(QStringLiteral("person"),
            {{QStringLiteral("person_id"), qint64(6)}, {QStringLiteral("name"), QStringLiteral("مینا")}});
        // The report selects by insert_by_user, so this invoice is found through "sara", and the
        // person column must name its buyer, person 6.
        invoice(11, 2, 6, -1, 100, QStringLiteral("sara"));
        const ExportTable t = generateArray(gathered(Input{.employeeUsername = QStringLiteral("sara")}));
        QCOMPARE(cell(t, 0, QStringLiteral("شخص")), QStringLiteral("مینا"));
        QCOMPARE(t.title, QStringLiteral("معاملات کارمند sara"));
    }

    void productTable()
    {
        TestAccount acc(user());
        products();
        // Writes stock movements straight to in_out with no invoice behind them, each on its own
        // day, so the running stock has a known order.
        const auto move = [](qint64 id, int d, KeyValues extra) {
            extra.append({QStringLiteral("in_out_id"), id});
            extra.append({QStringLiteral("product_id"), qint64(1)});
            extra.append({QStringLiteral("date_time"), day(d)});
            put(QStringLiteral("in_out"), extra);
        };
        move(1, 1, {{QStringLiteral("input"), 4.0}, {QStringLiteral("price"), 50.0}});
        move(2, 3, {{QStringLiteral("output"), 1.0}});
        ExportTable t = generateArray(gathered(Input{.productId = 1}));
        // The product does have a sub-unit, yet the column stays away until some movement uses it;
        // the third movement below brings it in.
        QCOMPARE(column(t, QStringLiteral("موجودی فرعی")), -1);
        QCOMPARE(cell(t, 0, QStringLiteral("کالا / تنوع")), QStringLiteral("چای"));
        QCOMPARE(t.rows.at(1).imageTable, QStringLiteral("in_out"));
        // Quantities here are bare numbers, without the currency that the person's summary rows
        // carry.
        QCOMPARE(getSummaryRowsForExport(gathered(Input{.productId = 1})),
                 (ExportHelper::SummaryRows{{QStringLiteral("کل ورودی"), QStringLiteral("4")},
                                            {QStringLiteral("کل خروجی"), QStringLiteral("1")}}));

        move(3, 4, {{QStringLiteral("output"), 6.0}, {QStringLiteral("is_sub"), qint64(1)}});
        t = generateArray(gathered(Input{.productId = 1}));
        const int sub = column(t, QStringLiteral("موجودی فرعی"));
        QVERIFY(sub > 0);
        // An optional column has to be added to the header and to every row alike. A row left
        // short would shift its cells under the wrong titles, and cell() looks them up by header
        // position.
        for (const ExcelRow &r : t.rows)
            QCOMPARE(r.cells.size(), t.rows.first().cells.size());
        // A movement in the sub-unit is shown as entered, 6 with the sub-unit's name, not
        // converted to 0.5 of the main unit.
        QCOMPARE(cell(t, 2, QStringLiteral("تعداد")), QStringLiteral("6"));
        QCOMPARE(cell(t, 2, QStringLiteral("واحد")), QStringLiteral("عدد"));

        // A period: the opening row first, or last in the other order.
        for (bool newToOld : {true, false}) {
            const ExportTable p = generateArray(gathered(Input{.productId = 1}, false, 14030102, 14030104, newToOld));
            // cell() adds one for the header, so size - 2 addresses the very last row of the
            // table.
            const int at = newToOld ? 0 : int(p.rows.size()) - 2;
            QCOMPARE(cell(p, at, QStringLiteral("نوع ردیف")), QStringLiteral("موجودی"));
            // Only the input of 4 on day 1 lies before the period, so the opening stock is 4 in
            // both orders.
            QCOMPARE(cell(p, at, QStringLiteral("موجودی")), QStringLiteral("4"));
            QCOMPARE(cell(p, at, QStringLiteral("کالا / تنوع")), QStringLiteral("چای"));
        }
    }

    void accountStoreService()
    {
        TestAccount acc(user());
        put(QStringLiteral("person"),
            {{QStringLiteral("person_id"), qint64(5)}, {QStringLiteral("name"), QStringLiteral("رضا")}});
        put(QStringLiteral("pay_recive"), {{QStringLiteral("pay_recive_id"), qint64(9)},
                                           {QStringLiteral("payer_id"), qint64(5)},
                                           {QStringLiteral("receiver_id"), qint64(-1)},
                                           {QStringLiteral("amount"), 100.0}});
        // The link to pay_recive 9 is what gives this deposit its reason text. The withdrawal
        // below has no link, so its reason stays empty.
        put(QStringLiteral("deposit"), {{QStringLiteral("deposit_id"), qint64(1)},
                                        {QStringLiteral("fund_acc_id"), qint64(2)},
                                        {QStringLiteral("price"), 100.0},
                                        {QStringLiteral("pay_recive_id"), qint64(9)},
                                        {QStringLiteral("date_time"), day(1)}});
        put(QStringLiteral("withdrawal"), {{QStringLiteral("withdrawal_id"), qint64(2)},
                                           {QStringLiteral("fund_acc_id"), qint64(2)},
                                           {QStringLiteral("price"), 30.0},
                                           {QStringLiteral("date_time"), day(3)}});
        const ExportTable t = generateArray(gathered(Input{.fundAccId = 2}, false, 14030102, 14030105));
        // The header, the opening row and the withdrawal. The deposit of day 1 comes before the
        // period, so it shows only as the opening balance of 100.
        QCOMPARE(t.rows.size(), 3);
        // The opening row is computed and has no record behind it, so it names no picture table.
        QCOMPARE(t.rows.at(1).imageTable, QString()); // the opening row
        QCOMPARE(cell(t, 0, QStringLiteral("موجودی")), QStringLiteral("100"));
        QCOMPARE(cell(t, 1, QStringLiteral("نوع ردیف")), QStringLiteral("برداشت"));
        QCOMPARE(t.rows.at(2).imageTable, QStringLiteral("withdrawal"));
        const ExportTable all = generateArray(gathered(Input{.fundAccId = 2}));
        QVERIFY(cell(all, 0, QStringLiteral("علت")).startsWith(QStringLiteral("دریافتی از ")));
        QCOMPARE(cell(all, 1, QStringLiteral("علت")), QString());
        QCOMPARE(all.summary.size(), 2);
        QCOMPARE(all.summary.at(0).first, QStringLiteral("کل واریز"));

        // One movement carries both a service and a store id, so the same record serves the two
        // reports below. Neither of them has summary rows.
        put(QStringLiteral("in_out"), {{QStringLiteral("in_out_id"), qint64(3)},
                                       {QStringLiteral("service_id"), qint64(4)},
                                       {QStringLiteral("store_id"), qint64(7)},
                                       {QStringLiteral("product_id"), qint64(1)},
                                       {QStringLiteral("output"), 2.0},
                                       {QStringLiteral("date_time"), day(2)}});
        const ExportTable service = generateArray(gathered(Input{.serviceId = 4}));
        QCOMPARE(cell(service, 0, QStringLiteral("نوع ردیف")), QStringLiteral("ارائه خدمت"));
        QVERIFY(service.summary.isEmpty());
        const ExportTable store = generateArray(gathered(Input{.storeId = 7}));
        QCOMPARE(store.rows.size(), 2);
        QVERIFY(store.summary.isEmpty());
    }
};

// No widgets or windows are needed, so the test runs on a core application. The moc file is
// included after the class because Q_OBJECT is used inside a .cpp.
QTEST_GUILESS_MAIN(tst_EntityReportExport)
#include "tst_entity_report_export.moc"
