// The bulk product entry's selection, its selection bar (bulk apply, bulk delete) and the column
// tools, on the state without a window.
#include "TestAccount.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAColumns.h"
#include "bulk/BECodes.h"
#include "core/grid/GridHistory.h"
#include "db/DB.h"

#include <QtTest>

using namespace testdb;

namespace {

BAColumn col(const QString &key) { return *BAColumns::byKey(key); }

// A grid of simple rows, then (with advanced) an advanced product and two variants of it.
struct Grid
{
    _ActivityBulkAddState s;
    QStringList notices;
    explicit Grid(int rows, const QStringList &columns = {})
    {
        s.initState();
        if (!columns.isEmpty()) {
            s._columns.clear();
            for (const QString &k : columns)
                s._columns.append(col(k));
        }
        s._addRows(rows);
        QObject::connect(&s, &_ActivityBulkAddState::notice, &s, [this](const QString &t) { notices << t; });
    }
    BARow &r(int i) { return *s.row(i); }
    void set(int i, const QString &key, const QString &text) { s._set(r(i), col(key), text); }
    QString raw(int i, const QString &key) { return s._rawKey(r(i), key); }
    void bar(const QString &key, const QString &text) { s._set(s._bulkRow, col(key), text); }
    QString barRaw(const QString &key) { return s._rawKey(s._bulkRow, key); }
    // Rows 0..2 simple, 3 advanced, 4 and 5 its variants.
    void addAdvanced()
    {
        s._addRows(3);
        BARow &p = r(3);
        p.advanced = true;
        for (int i : {4, 5}) {
            r(i).isSku = true;
            r(i).parentId = p.id;
        }
        for (int i = 0; i < 6; ++i)
            set(i, "name", QStringLiteral("کالا %1").arg(i));
    }
    void select(std::initializer_list<int> rows)
    {
        for (int i : rows)
            s._setSelected(r(i).key(), true);
    }
    QString last() const { return notices.isEmpty() ? QString() : notices.last(); }
};

} // namespace

class tst_BulkAddTools : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    std::unique_ptr<TestAccount> m_account;

private slots:
    // Each test on an account of its own: row ids are drawn against its tables.
    void init() { m_account = std::make_unique<TestAccount>(QStringLiteral("bulk_add_tools_%1").arg(++serial)); }
    void cleanup() { m_account.reset(); }
    void selection();
    void bulkApply();
    void bulkDelete();
    void targetsAndFillDown();
    void pasteColumn();
    void pasteCutAtRowLimit();
    void roundColumn_data();
    void roundColumn();
    void marginAndCopy();
    void barcodes_data();
    void barcodes();
    void barcodesSkipTaken();
    void codes();
};

void tst_BulkAddTools::selection()
{
    Grid g(4);
    QSignalSpy changed(&g.s, &_ActivityBulkAddState::selectionChanged);
    const int steps = g.s.history()->undoCount();
    g.set(0, "name", QStringLiteral("چای"));
    g.set(2, "name", QStringLiteral("قهوه"));
    // A search hides rows; select-all takes them too, and toggles back to none.
    g.s.keeper()->cancelPending();
    g.s.setSearch(QStringLiteral("چای"));
    QCOMPARE(g.s._visible().size(), 1);
    g.s._toggleSelectAll();
    QCOMPARE(g.s._selected.size(), 4);
    QVERIFY(g.s._allSelected());
    g.s._toggleSelectAll();
    QVERIFY(g.s._selected.isEmpty());
    g.s._toggleSelected(g.r(1).key());
    QVERIFY(g.s._selected.contains(g.r(1).key()) && !g.s._allSelected());
    // A partial selection becomes all, not none.
    g.s._toggleSelectAll();
    QCOMPARE(g.s._selected.size(), 4);
    QCOMPARE(changed.count(), 4);
    // No step and no draft for a selection.
    QCOMPARE(g.s.history()->undoCount(), steps);
    QVERIFY(!g.s.keeper()->pending());
    // A snapshot that replaces the rows clears it.
    g.s._loadFrom(g.s._draftData(true), false);
    QVERIFY(g.s._selected.isEmpty());
}

void tst_BulkAddTools::bulkApply()
{
    Grid g(3, {"product_code", "main_group", "buy_price", "sell_price", "zarib", "qty", "is_online"});
    g.addAdvanced();
    QSignalSpy changed(&g.s, &_ActivityBulkAddState::selectionChanged);

    // No selection: nothing. An empty bar: the notice and no step.
    g.bar("sell_price", QStringLiteral("5000"));
    QCOMPARE(g.s._applyBulk(), -1);
    QCOMPARE(g.raw(0, "sell_price"), QString());
    g.bar("sell_price", QString());
    g.select({0, 1, 2});
    const int steps = g.s.history()->undoCount();
    QCOMPARE(g.s._applyBulk(), -1);
    QCOMPARE(g.last(), QStringLiteral("موردی برای اعمال وجود ندارد."));
    QCOMPARE(g.s.history()->undoCount(), steps);

    // A sell price into three simple rows: 3 cells, the bar emptied, the selection kept.
    g.bar("sell_price", QStringLiteral("12500"));
    QCOMPARE(g.s._applyBulk(), 3);
    QCOMPARE(g.last(), QStringLiteral("عملیات برای 3 سلول انجام شد"));
    QCOMPARE(g.s.history()->undoCount(), steps + 1);
    for (int i : {0, 1, 2})
        QCOMPARE(g.raw(i, "sell_price"), QStringLiteral("12,500"));
    QCOMPARE(g.barRaw("sell_price"), QString());
    QCOMPARE(g.s._selected.size(), 3);

    // The advanced product and one variant: the code only on the product, the group only on the
    // product (variants inherit it), the buy price only on the variant (the product's is locked).
    g.s._clearSelection();
    g.select({3, 4});
    g.bar("product_code", QStringLiteral("P-1"));
    g.bar("main_group", QStringLiteral("2|5"));
    g.bar("buy_price", QStringLiteral("900"));
    QCOMPARE(g.s._applyBulk(), 3);
    QCOMPARE(g.raw(3, "product_code"), QStringLiteral("P-1"));
    QCOMPARE(g.raw(4, "product_code"), QString());
    QCOMPARE(g.raw(3, "main_group"), QStringLiteral("2|5"));
    QCOMPARE(g.raw(4, "main_group"), QString());
    QCOMPARE(g.raw(3, "buy_price"), QString());
    QCOMPARE(g.raw(4, "buy_price"), QStringLiteral("900"));
    QCOMPARE(g.raw(5, "buy_price"), QString()); // not selected

    // Both unit counts in the bar: the first shown wins, the second is then locked.
    g.s._clearSelection();
    g.select({0});
    g.bar("zarib", QStringLiteral("12"));
    g.bar("qty", QStringLiteral("24"));
    QCOMPARE(g.s._applyBulk(), 1);
    QCOMPARE(g.raw(0, "zarib"), QStringLiteral("12"));
    QCOMPARE(g.raw(0, "qty"), QString());

    // A ticked box switches on in every selected row where it is open (not on the advanced
    // product, whose shop fields are its variants'); the bar cannot switch off.
    g.s._toggleSelectAll();
    g.bar("is_online", QStringLiteral("1"));
    QCOMPARE(g.s._applyBulk(), 5);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(g.raw(i, "is_online"), i == 3 ? QString() : QStringLiteral("1"));
    QCOMPARE(g.s._applyBulk(), -1);
    QCOMPARE(g.raw(0, "is_online"), QStringLiteral("1"));

    // The cross keeps the bar's values; a column that is not shown is neither applied nor emptied.
    g.bar("sell_price", QStringLiteral("7"));
    g.bar("tax", QStringLiteral("9"));
    g.s._clearSelection();
    QCOMPARE(g.barRaw("sell_price"), QStringLiteral("7"));
    g.select({1});
    QCOMPARE(g.s._applyBulk(), 1);
    QCOMPARE(g.raw(1, "tax"), QString());
    QCOMPARE(g.barRaw("tax"), QStringLiteral("9"));
    // Undo gives the grid before the apply and clears the selection.
    g.s._undoOnce();
    QCOMPARE(g.raw(1, "sell_price"), QStringLiteral("12,500"));
    QVERIFY(g.s._selected.isEmpty());
}

void tst_BulkAddTools::bulkDelete()
{
    Grid g(3);
    g.addAdvanced();
    const QString kept = g.r(0).key();
    g.s.keeper()->cancelPending();
    g.select({3});
    g.s._deleteSelected();
    QCOMPARE(g.s.rowCount(), 3); // the advanced product and both its variants
    QCOMPARE(g.r(0).key(), kept);
    QVERIFY(g.s._selected.isEmpty());
    QVERIFY(g.s.keeper()->pending());
    // A variant alone goes alone.
    g.s._undoOnce();
    QCOMPARE(g.s.rowCount(), 6);
    g.select({5});
    g.s._deleteSelected();
    QCOMPARE(g.s.rowCount(), 5);
    QVERIFY(g.r(3).advanced && g.r(4).isSku);
    // Every row: one new empty row is left.
    g.s._toggleSelectAll();
    g.s._deleteSelected();
    QCOMPARE(g.s.rowCount(), 1);
    QVERIFY(!g.s._isRowFilled(g.r(0)));
    QCOMPARE(g.s.filledCount(), 0);
}

void tst_BulkAddTools::targetsAndFillDown()
{
    Grid g(4, {"bar_code", "sell_price"});
    for (int i = 0; i < 4; ++i)
        g.set(i, "sell_price", QString::number(100 * (i + 1)));
    g.set(0, "name", QStringLiteral("چای"));
    g.set(3, "name", QStringLiteral("قهوه"));
    // Without a selection: the rows the search shows.
    g.s.setSearch(QStringLiteral("چای"));
    QCOMPARE(g.s._targetRows(), QList<BARow *>({&g.r(0)}));
    // With one: the selected rows, also those the search hides.
    g.select({3, 1});
    QCOMPARE(g.s._targetRows(), QList<BARow *>({&g.r(1), &g.r(3)}));
    g.s._fillDown(col("sell_price"));
    QCOMPARE(g.raw(3, "sell_price"), QStringLiteral("200"));
    QCOMPARE(g.raw(0, "sell_price"), QStringLiteral("100"));
    QCOMPARE(g.last(),
             QStringLiteral("مقدار ستون «قیمت فروش» در همهٔ ردیف‌ها کپی شد."));
    // A blank first value empties the column in the targets.
    g.s._clearSelection();
    g.s.setSearch(QString());
    g.s._fillDown(col("bar_code"));
    g.set(1, "bar_code", QStringLiteral("x"));
    g.s._fillDown(col("bar_code"));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(g.raw(i, "bar_code"), QString());
    g.s._clearColumn(col("sell_price"));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(g.raw(i, "sell_price"), QString());
}

void tst_BulkAddTools::pasteColumn()
{
    Grid g(1, {"bar_code", "buy_price"});
    g.s._pasteColumnText(col("bar_code"), QStringLiteral("  \n"));
    QCOMPARE(g.last(), QStringLiteral("کلیپ‌بورد خالی است"));
    QCOMPARE(g.s.rowCount(), 1);
    // The header line equal to the title and the blank lines are dropped; digits made Latin.
    g.s._pasteColumnText(col("bar_code"), QStringLiteral("بارکد\r\n۱۲۳\r\n\r\nB-2\r\n \tx\r\nC-3\r\n"));
    QCOMPARE(g.s.rowCount(), 5); // four lines and one more empty row
    QCOMPARE(g.raw(0, "bar_code"), QStringLiteral("123"));
    QCOMPARE(g.raw(1, "bar_code"), QStringLiteral("B-2"));
    QCOMPARE(g.raw(2, "bar_code"), QString()); // a line whose first cell is blank
    QCOMPARE(g.raw(3, "bar_code"), QStringLiteral("C-3"));
    QCOMPARE(g.last(), QStringLiteral("4 سلول تکمیل شد"));
    // Rows are written by grid position, a selection notwithstanding; numbers are grouped.
    g.select({3});
    g.s._pasteColumnText(col("buy_price"), QStringLiteral("1500\n2500"));
    QCOMPARE(g.raw(0, "buy_price"), QStringLiteral("1,500"));
    QCOMPARE(g.raw(1, "buy_price"), QStringLiteral("2,500"));
    // A variant row's cell of a product-only column is skipped, yet its line counts.
    Grid v(1, {"product_code"});
    v.s._addRows(2);
    v.r(1).isSku = true;
    v.r(1).parentId = v.r(0).id;
    v.s._pasteColumnText(col("product_code"), QStringLiteral("A\nB\nC"));
    QCOMPARE(v.raw(1, "product_code"), QString());
    QCOMPARE(v.raw(2, "product_code"), QStringLiteral("C"));
    QCOMPARE(v.last(), QStringLiteral("3 سلول تکمیل شد"));
}

void tst_BulkAddTools::pasteCutAtRowLimit()
{
    Grid g(1, {"bar_code"});
    QStringList lines;
    for (int i = 0; i < 6000; ++i)
        lines << QStringLiteral("c%1").arg(i);
    g.s._pasteColumnText(col("bar_code"), lines.join(QLatin1Char('\n')));
    QCOMPARE(g.s.rowCount(), _ActivityBulkAddState::kMaxRows);
    QCOMPARE(g.raw(4999, "bar_code"), QStringLiteral("c4999"));
    // The lines placed, then the ones left out at the limit.
    QCOMPARE(g.last(),
             QStringLiteral("5000 سلول تکمیل شد") + QStringLiteral("\n⚠️ 1000")
                 + QStringLiteral(" ردیف به‌دلیل رسیدن به سقف مجاز وارد نشد."));
}

void tst_BulkAddTools::roundColumn_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("rounded");
    QTest::addColumn<int>("count");
    QTest::addRow("500") << "500" << QStringList{"1250", "1749", "0", ""} << QStringList{"1,500", "1,500", "0", ""}
                         << 2;
    QTest::addRow("tenth, exact") << "0.1" << QStringList{"1.15", "-1.25", "2.04", "1"}
                                  << QStringList{"1.2", "-1.3", "2", "1"} << 4;
    QTest::addRow("persian step") << "۱٬۰۰۰" << QStringList{"1499", "1500", "", ""}
                                  << QStringList{"1,000", "2,000", "", ""} << 2;
    QTest::addRow("zero step") << "0" << QStringList{"1250", "", "", ""} << QStringList{"1,250", "", "", ""} << -1;
    QTest::addRow("unreadable") << "abc" << QStringList{"1250", "", "", ""} << QStringList{"1,250", "", "", ""} << -1;
}

void tst_BulkAddTools::roundColumn()
{
    QFETCH(QString, step);
    QFETCH(QStringList, values);
    QFETCH(QStringList, rounded);
    QFETCH(int, count);
    Grid g(4, {"sell_price"});
    for (int i = 0; i < 4; ++i)
        g.set(i, "sell_price", values[i]);
    const int steps = g.s.history()->undoCount();
    const int written = g.s._roundColumnRun(col("sell_price"), step);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(g.raw(i, "sell_price"), rounded[i]);
    if (count < 0) { // stopped before anything: no step, no notice
        QCOMPARE(written, 0);
        QCOMPARE(g.s.history()->undoCount(), steps);
        QVERIFY(g.notices.isEmpty());
    } else {
        QCOMPARE(written, count);
        QCOMPARE(g.last(), QString::number(count) + QStringLiteral(" سلول تکمیل شد"));
    }
}

void tst_BulkAddTools::marginAndCopy()
{
    Grid g(3, {"buy_price", "sell_price", "sell_price_sub", "is_online"});
    const int steps = g.s.history()->undoCount();
    QCOMPARE(g.s._marginFromRun(col("sell_price"), QStringLiteral("20")), 0);
    QCOMPARE(g.last(), QStringLiteral("برای هیچ ردیفی قیمت خرید وارد نشده است."));
    QCOMPARE(g.s.history()->undoCount(), steps + 1); // the step comes first
    g.set(0, "buy_price", QStringLiteral("1000"));
    g.set(2, "buy_price", QStringLiteral("333.33"));
    QCOMPARE(g.s._marginFromRun(col("sell_price"), QStringLiteral("20")), 2);
    QCOMPARE(g.raw(0, "sell_price"), QStringLiteral("1,200"));
    QCOMPARE(g.raw(1, "sell_price"), QString());
    QCOMPARE(g.raw(2, "sell_price"), QStringLiteral("399.996"));
    // The sub-unit's sell price from the main buy price.
    QCOMPARE(g.s._marginFromRun(col("sell_price_sub"), QStringLiteral("-50")), 2);
    QCOMPARE(g.raw(0, "sell_price_sub"), QStringLiteral("500"));
    // Written prices are the user's: a new buy price with a margin set leaves them.
    g.s._defaults.margin = QStringLiteral("10");
    g.set(0, "buy_price", QStringLiteral("2000"));
    QCOMPARE(g.raw(0, "sell_price"), QStringLiteral("1,200"));

    // Copy: the title first, numbers in Latin digits without separators, switches as shown.
    g.set(1, "buy_price", QStringLiteral("۱۲٬۵۰۰"));
    g.set(1, "is_online", QStringLiteral("1"));
    const int before = g.s.history()->undoCount();
    QCOMPARE(g.s._copyColumnText(col("buy_price")), QStringLiteral("قیمت خرید\r\n2000\r\n12500\r\n333.33"));
    QCOMPARE(g.s._copyColumnText(col("is_online")), QStringLiteral("نمایش در فروشگاه اینترنتی\r\n\r\nروشن\r\n"));
    QCOMPARE(g.s.history()->undoCount(), before);
}

void tst_BulkAddTools::barcodes_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addRow("blank") << "" << BECodes::ean13(200, 1) << BECodes::ean13(200, 2);
    QTest::addRow("zero") << "0" << BECodes::ean13(200, 1) << BECodes::ean13(200, 2);
    QTest::addRow("negative") << "-3" << BECodes::ean13(200, 1) << BECodes::ean13(200, 2);
    QTest::addRow("one digit") << "۵" << BECodes::ean13(5, 1) << BECodes::ean13(5, 2);
    QTest::addRow("long") << "29876" << BECodes::ean13(29876, 1) << BECodes::ean13(29876, 2);
}

void tst_BulkAddTools::barcodes()
{
    QFETCH(QString, prefix);
    QFETCH(QString, first);
    QFETCH(QString, second);
    Grid g(4, {"bar_code"});
    g.set(0, "name", QStringLiteral("الف"));
    g.set(1, "name", QStringLiteral("ب"));
    g.set(1, "bar_code", QStringLiteral("keep"));
    g.set(3, "name", QStringLiteral("ج"));
    QCOMPARE(g.s._genBarcodesRun(col("bar_code"), prefix), 2);
    QCOMPARE(g.raw(0, "bar_code"), first);
    QCOMPARE(g.raw(1, "bar_code"), QStringLiteral("keep"));
    QCOMPARE(g.raw(2, "bar_code"), QString()); // not filled
    QCOMPARE(g.raw(3, "bar_code"), second);
    QCOMPARE(g.last(), QStringLiteral("2 مورد ایجاد شد"));
    if (prefix == QLatin1String("۵"))
        QVERIFY(first.startsWith(QLatin1String("225")));
    if (prefix == QLatin1String("29876"))
        QVERIFY(first.startsWith(QLatin1String("298")));
    if (prefix.isEmpty())
        QCOMPARE(first, QStringLiteral("2000000000015"));
    QCOMPARE(first.size(), 13);
    QCOMPARE(BECodes::checkDigit(first), first.right(1).toInt());
}

void tst_BulkAddTools::barcodesSkipTaken()
{
    // Serial 1 is taken by a stored variant; serial 3 stands in a row the search hides.
    DB::insert(QStringLiteral("sku"), {{QStringLiteral("bar_code"), BECodes::ean13(200, 1)}}, true);
    Grid g(3, {"bar_code"});
    g.set(0, "name", QStringLiteral("الف"));
    g.set(1, "name", QStringLiteral("ب"));
    g.set(2, "bar_code", BECodes::ean13(200, 3));
    // The stored serial counts for the start (2), and 3 is on the page.
    QCOMPARE(BECodes::nextBarcodeSerial(200), qint64(2));
    QCOMPARE(BECodes::takenBarcodes().nextBarcodeSerial(200), qint64(2));
    QCOMPARE(BECodes::takenBarcodes().nextBarcodeSerial(5), qint64(1));
    g.s.setSearch(QStringLiteral("الف"));
    g.s._setSelected(g.r(0).key(), true);
    g.s._setSelected(g.r(1).key(), true);
    QCOMPARE(g.s._genBarcodesRun(col("bar_code"), QStringLiteral("200")), 2);
    QCOMPARE(g.raw(0, "bar_code"), BECodes::ean13(200, 2));
    QCOMPARE(g.raw(1, "bar_code"), BECodes::ean13(200, 4));
    QVERIFY(g.s._codeUsedInPage(BECodes::ean13(200, 4), col("bar_code"), &g.r(0)));
    QVERIFY(!g.s._codeUsedInPage(BECodes::ean13(200, 4), col("bar_code"), &g.r(1)));
}

void tst_BulkAddTools::codes()
{
    DB::insert(QStringLiteral("product"), {{QStringLiteral("product_code"), QStringLiteral("kla7")}}, true);
    DB::insert(QStringLiteral("product"), {{QStringLiteral("product_code"), QStringLiteral("KLA12")}}, true);
    QCOMPARE(BECodes::nextCode(QStringLiteral("KLA")), qint64(13)); // the prefix in any case
    DB::insert(QStringLiteral("sku"), {{QStringLiteral("sku_code"), QStringLiteral("KLA14")}}, true);
    QCOMPARE(BECodes::nextCode(QStringLiteral("KLA")), qint64(15));
    Grid g(3, {"product_code", "sku_code"});
    g.addAdvanced(); // rows 0..2 simple, 3 advanced, 4 and 5 variants, all named
    g.set(1, "product_code", QStringLiteral("KLA16"));
    g.set(4, "sku_code", QStringLiteral("kla17")); // another case: not the same code
    QCOMPARE(g.s._genCodesRun(col("product_code"), QStringLiteral(" KLA "), 13), 3);
    QCOMPARE(g.s._lastCodePrefix, QStringLiteral("KLA"));
    // 13, then 14 stored (a variant), 15, 16 on the page, 17.
    QCOMPARE(g.raw(0, "product_code"), QStringLiteral("KLA13"));
    QCOMPARE(g.raw(2, "product_code"), QStringLiteral("KLA15"));
    QCOMPARE(g.raw(3, "product_code"), QStringLiteral("KLA17"));
    QCOMPARE(g.raw(4, "product_code"), QString());
    // The variant codes go only to the variants, past the codes now on the page.
    QCOMPARE(g.s._genCodesRun(col("sku_code"), QStringLiteral("KLA"), 0), 1);
    QCOMPARE(g.raw(5, "sku_code"), QStringLiteral("KLA1"));
    QCOMPARE(g.raw(0, "sku_code"), QString());
    QVERIFY(g.s._codeUsedInPage(QStringLiteral("KLA13"), col("sku_code"), nullptr));
    QVERIFY(!g.s._codeUsedInPage(QStringLiteral("kla13"), col("sku_code"), nullptr));
}

QTEST_GUILESS_MAIN(tst_BulkAddTools)
#include "tst_bulk_add_tools.moc"
