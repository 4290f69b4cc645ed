/*
 * Checks the grid's table model together with the cell store, the undo history, the validation
 * marks and the tab-separated text that blocks travel in. A test builds a Fixture, hands its
 * config and the address of its store to a GridModel, writes through the model and reads the
 * result from the model, the store or a signal spy. The fixture's rules decide from the row number
 * which cells are open, so the expected rows and counts follow by arithmetic. The fixture is
 * declared before the model because the model works on its store and callbacks.
 */
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridTsv.h"
#include "core/grid/GridValidationMarks.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Rows r0 … r{n-1}; every tenth row is a header; column "code" is locked on odd rows and a dash
// on rows divisible by 7.
struct Fixture
{
    GridCellStore store;
    int rows;
    QStringList names;
    // Three of the callbacks capture this, so the fixture must stay where it is and outlive a
    // model built from the config.
    GridConfig config()
    {
        GridConfig c;
        // These five columns and the six from the loop make the 11 that columnsAndSearch expects
        // before it sets any.
        c.catalogue = {GridColumn::of("name", "نام"), GridColumn::of("code", "کد"),
                       GridColumn::of("price", "قیمت", GridKind::Price),
                       GridColumn::of("on", "فعال", GridKind::Boolean),
                       GridColumn::of("group", "گروه", GridKind::Picker)};
        for (int i = 0; i < 6; ++i)
            c.catalogue.append(
                GridColumn::of(QStringLiteral("x") + QString::number(i), QStringLiteral("ستون ") + QString::number(i)));
        c.rowCount = [this] { return rows; };
        c.rowKey = [](int r) -> QString { return QStringLiteral("r") + QString::number(r); };
        c.isHeaderRow = [](int r) { return r % 10 == 0; };
        c.headerText = [](int) { return QStringLiteral("تنوع‌های زیر"); };
        c.rowName = [this](int r) { return names.value(r); };
        c.matches = [this](int r, const QString &q) { return names.value(r).contains(q); };
        c.cellState = [](int r, const GridColumn &col) {
            GridCellState s;
            // The two rules are independent: in column "code" row 7 is both locked and a dash,
            // while row 14 is a dash alone.
            if (col.key == QLatin1String("code") && r % 2 == 1)
                s.lockReason = QStringLiteral("این فیلد از کالای اصلی به ارث می‌رسد");
            if (col.key == QLatin1String("code") && r % 7 == 0)
                s.dash = true;
            return s;
        };
        c.pickerSummary = [](const GridColumn &, const QString &v) -> QString {
            return v.isEmpty() ? QString() : "گروه " + v;
        };
        return c;
    }
    explicit Fixture(int n) : rows(n)
    {
        for (int r = 0; r < n; ++r)
            names.append(QStringLiteral("کالا ") + QString::number(r));
    }
};

} // namespace

class TestGridModel : public QObject
{
    Q_OBJECT
private slots:
    void columnsAndSearch();
    void enterGoesToTheNextOpenCell_data();
    void enterGoesToTheNextOpenCell();
    void lockedCellsRefuseEntries();
    void shownTextsAndMarks();
    void aBlockGoesOutAndComesBack();
    void aBigPasteIsOneStepAndUndoes();
};

void TestGridModel::columnsAndSearch()
{
    Fixture f(30);
    GridModel m(f.config(), &f.store);
    QCOMPARE(m.columnCount(), 11);
    // The unknown key and the repeated one are dropped, and the order asked for wins over the
    // catalogue's.
    m.setColumns({"price", "nope", "name", "price"});
    QCOMPARE(m.columnKeys(), (QStringList{"price", "name"}));
    QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("قیمت"));
    QCOMPARE(m.rowCount(), 30);
    // Names match by containment, so this finds row 2 and rows 20 to 29, header row 20 included.
    m.setSearch(QStringLiteral("کالا 2"));
    QCOMPARE(m.visibleRowKeys(),
             (QStringList{"r2", "r20", "r21", "r22", "r23", "r24", "r25", "r26", "r27", "r28", "r29"}));
    // r2 and r20 come first, which puts grid row 21 at view row 2; row 3 is filtered out and has
    // no view row.
    QCOMPARE(m.viewRowOfGridRow(21), 2);
    QCOMPARE(m.viewRowOfGridRow(3), -1);
    m.setSearch(QString());
    QCOMPARE(m.rowCount(), 30);
}

void TestGridModel::enterGoesToTheNextOpenCell_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("next");
    QTest::newRow("plain column skips the header") << "name" << 9 << 11;
    QTest::newRow("skips locked rows") << "code" << 2 << 4;
    // From 12, row 13 is locked, 14 is a dash and 15 is locked, so 16 is next.
    QTest::newRow("skips locked and a dash") << "code" << 12 << 16;
    // Row 19 is locked, 20 is a header and 21 is locked.
    QTest::newRow("skips the header") << "code" << 18 << 22;
    // Rows 27 to 29 are locked, a dash and locked, and the fixture ends at row 29.
    QTest::newRow("none left after locks and a dash") << "code" << 26 << -1;
}

void TestGridModel::enterGoesToTheNextOpenCell()
{
    QFETCH(QString, column);
    QFETCH(int, from);
    QFETCH(int, next);
    Fixture f(30);
    GridModel m(f.config(), &f.store);
    m.setColumns({"name", "code"});
    const int col = column == QLatin1String("name") ? 0 : 1;
    QCOMPARE(m.nextOpenRow(from, col), next);
    // Going back must undo the step. Should a start cell be closed itself, going back has to land
    // where it would from that start.
    if (next >= 0) {
        QVERIFY(m.cellState(next, col).enterable());
        QCOMPARE(m.previousOpenRow(next, col),
                 m.cellState(from, col).enterable() ? from : m.previousOpenRow(from, col));
    }
}

void TestGridModel::lockedCellsRefuseEntries()
{
    Fixture f(12);
    GridModel m(f.config(), &f.store);
    m.setColumns({"name", "code"});
    QVERIFY(!m.setData(m.index(1, 1), QStringLiteral("x"))); // locked
    QVERIFY(!m.setData(m.index(7, 1), QStringLiteral("x"))); // dash
    // Column "name" has no lock or dash rule, so this refusal comes from the header row.
    QVERIFY(!m.setData(m.index(10, 0), QStringLiteral("x"))); // header
    QVERIFY(!(m.flags(m.index(1, 1)) & Qt::ItemIsEditable));
    QCOMPARE(m.data(m.index(1, 1), GridModel::LockReasonRole).toString(),
             QStringLiteral("این فیلد از کالای اصلی به ارث می‌رسد"));
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QVERIFY(m.setData(m.index(2, 1), QStringLiteral("A-1")));
    QCOMPARE(changed.size(), 1);
    // Writing the value a cell already holds returns false and sends no signal, so the count stays
    // at 1.
    QVERIFY(!m.setData(m.index(2, 1), QStringLiteral("A-1")));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.store.typed(f.store.findRow("r2"), f.store.findColumn("code")), QStringLiteral("A-1"));
    QCOMPARE(m.cellKey(2, 1), QStringLiteral("r2|code"));
}

void TestGridModel::shownTextsAndMarks()
{
    Fixture f(12);
    GridModel m(f.config(), &f.store);
    GridValidationMarks marks(400);
    m.setMarks(&marks);
    m.setColumns({"group", "name"});
    QVERIFY(m.setEntry(3, 0, QStringLiteral("4")));
    // The picker cell displays its summary, while EntryRole and the store keep the bare value.
    QCOMPARE(m.data(m.index(3, 0)).toString(), QStringLiteral("گروه 4"));
    QCOMPARE(m.data(m.index(3, 0), GridModel::EntryRole).toString(), QStringLiteral("4"));
    QCOMPARE(f.store.picked(f.store.findRow("r3"), f.store.findColumn("group")), std::optional<QString>("4"));
    QCOMPARE(m.data(m.index(0, 0), GridModel::HeaderTextRole).toString(), QStringLiteral("تنوع‌های زیر"));
    // Created after the entry above, so it counts the signal of the marks alone.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    marks.setMarks({{"r3|name", "نام نمی‌تواند خالی باشد"}}, {});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m.data(m.index(3, 1), GridModel::ErrorRole).toString(),
             QStringLiteral("نام نمی‌تواند خالی باشد"));
    QCOMPARE(m.data(m.index(3, 0), GridModel::ErrorRole).toString(), QString());
}

void TestGridModel::aBlockGoesOutAndComesBack()
{
    Fixture f(12);
    GridModel m(f.config(), &f.store);
    m.setColumns({"name", "x0", "x1", "x2"});
    // Tabs and quotes inside the values would split the block wrongly if the text did not quote
    // them, so this also tests the escaping.
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.setEntry(r, c, QStringLiteral("v%1\t%2 \"q\"").arg(r).arg(c));
    // Both ends of the row and column ranges are included, giving 3 rows of 4 cells.
    const QString text = BETsv::build(m.exportBlock(1, 3, 0, 3));
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    const QList<QStringList> rows = BETsv::parse(text);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].size(), 4);
    // Pasted at row 8: the header row 10 takes nothing and counts as skipped.
    const GridModel::PasteCount n = m.pasteBlock(8, 0, rows);
    QCOMPARE(n.filled, 8);
    QCOMPARE(n.skipped, 4);
    // Row 2 of the block lands on row 9. The line meant for header row 10 is dropped, not moved
    // down: 8 filled and 4 skipped make up all 12 cells.
    QCOMPARE(m.entry(9, 2), QStringLiteral("v2\t2 \"q\""));
    QCOMPARE(m.entry(8, 3), QStringLiteral("v1\t3 \"q\""));
    QCOMPARE(m.entry(10, 0), QString());
}

void TestGridModel::aBigPasteIsOneStepAndUndoes()
{
    Fixture f(1100);
    GridModel m(f.config(), &f.store);
    m.setColumns({"name", "x0", "x1", "x2", "x3", "x4", "x5", "price", "code", "on"});
    GridHistory history(GridHistory::Mode::Diff);
    history.attach(&f.store);
    // Undo and redo write to the store without going through the model, so this link is what makes
    // the model announce them.
    connect(&history, &GridHistory::stepApplied, &m, &GridModel::entriesChanged);
    // Written outside history.history, so it adds nothing to the undo count checked below.
    m.setEntry(1, 0, QStringLiteral("kept"));
    QList<QStringList> rows;
    for (int r = 0; r < 1000; ++r) {
        QStringList line;
        for (int c = 0; c < 10; ++c)
            line.append(QString::number(r * 10 + c));
        rows.append(line);
    }
    GridModel::PasteCount n;
    history.history(QStringLiteral("چسباندن"), [&] { n = m.pasteBlock(1, 0, rows); });
    QCOMPARE(history.undoCount(), 1);
    // Rows 1 to 1000 hold 100 headers, which skip 1000 cells by themselves. The other 900 rows
    // give 7200 entries in the name, x and price columns, and the open code cells add to that.
    QVERIFY(n.filled > 7000);
    QVERIFY(n.skipped > 1000); // header rows, locked codes, check boxes without a paste rule
    const qsizetype after = f.store.size();
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QVERIFY(history.undoOnce());
    // One signal covers the whole step instead of one for each restored cell.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.store.size(), 1);
    // The paste had overwritten this cell with "0", so undo has to bring back the earlier text,
    // not just remove what was pasted.
    QCOMPARE(m.entry(1, 0), QStringLiteral("kept"));
    QVERIFY(history.redoOnce());
    QCOMPARE(f.store.size(), after);
}

QTEST_GUILESS_MAIN(TestGridModel)
#include "tst_grid_model.moc"
