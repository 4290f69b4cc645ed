/*
 * Checks the geometry and the block logic behind selecting cells with the mouse and the keyboard.
 * The static functions turn pixel values into a scroll speed, a cell or a new scroll offset and
 * hold no state, so they are tested from tables. A GridSelection object does hold state, an anchor
 * cell extended to a block, and is taken through one sequence of calls. Columns are counted from
 * the right edge throughout.
 */
#include "core/grid/GridSelection.h"

#include <QtTest>

class TestGridSelection : public QObject
{
    Q_OBJECT
private slots:
    void autoScrollSpeed_data();
    void autoScrollSpeed();
    void cellAt_data();
    void cellAt();
    void blocks();
    void rowIntoView_data();
    void rowIntoView();
};

void TestGridSelection::autoScrollSpeed_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("speed");
    // A cell area 600 high.
    QTest::newRow("middle") << 300.0 << 0.0;
    QTest::newRow("band starts at the top") << 40.0 << 0.0;
    // The band is 40 pixels deep at both edges. The speed is 2 plus a tenth of the depth into it:
    // 20 deep gives 4, the edge gives the maximum 6, and negative values scroll up.
    QTest::newRow("20 inside the top") << 20.0 << -4.0;
    QTest::newRow("at the top edge") << 0.0 << -6.0;
    QTest::newRow("above the top") << -30.0 << -6.0;
    QTest::newRow("20 inside the bottom") << 580.0 << 4.0;
    // Depth 1 gives 2.1, so the speed jumps to about 2 on entering the band instead of growing
    // from 0.
    QTest::newRow("just inside the bottom band") << 561.0 << 2.1;
    QTest::newRow("below the bottom") << 700.0 << 6.0;
}

void TestGridSelection::autoScrollSpeed()
{
    QFETCH(double, y);
    QFETCH(double, speed);
    // Values such as 2.1 have no exact binary form, so a small difference is allowed.
    QVERIFY(qAbs(GridSelection::autoScrollSpeed(y, 600) - speed) < 1e-9);
}

void TestGridSelection::cellAt_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("h");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // An area 500 wide; columns 100, 150, 120 from the right edge; 10 rows.
    QTest::newRow("first cell at the right") << 499.0 << 0.0 << 0.0 << 0.0 << 48 << 0 << 0;
    // The distance from the right edge is 500 - 390 = 110, past the first column's 100.
    QTest::newRow("second column") << 390.0 << 47.0 << 0.0 << 0.0 << 48 << 0 << 1;
    QTest::newRow("row boundary at 48") << 450.0 << 48.0 << 0.0 << 0.0 << 48 << 1 << 0;
    QTest::newRow("rows of 68 with the old values") << 450.0 << 67.0 << 0.0 << 0.0 << 68 << 0 << 0;
    QTest::newRow("68 starts the second row") << 450.0 << 68.0 << 0.0 << 0.0 << 68 << 1 << 0;
    // The scroll offset is added first: (10 + 100) / 48 gives row 2.
    QTest::newRow("scrolled down") << 450.0 << 10.0 << 100.0 << 0.0 << 48 << 2 << 0;
    // Sideways scrolling adds to the distance from the right: 50 + 60 = 110, column 1.
    QTest::newRow("scrolled sideways") << 450.0 << 10.0 << 0.0 << 60.0 << 48 << 0 << 1;
    // Points outside the cells are clamped to the nearest row or column, so a drag that leaves the
    // area still has a target.
    QTest::newRow("beyond the columns") << 20.0 << 10.0 << 0.0 << 0.0 << 48 << 0 << 2;
    QTest::newRow("below the rows") << 450.0 << 5000.0 << 0.0 << 0.0 << 48 << 9 << 0;
    QTest::newRow("right of the area") << 600.0 << 10.0 << 0.0 << 0.0 << 48 << 0 << 0;
}

void TestGridSelection::cellAt()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, v);
    QFETCH(double, h);
    QFETCH(int, rowHeight);
    QFETCH(int, row);
    QFETCH(int, col);
    const auto c = GridSelection::cellAt(x, y, 500, v, h, rowHeight, 10, {100, 150, 120});
    QVERIFY(c.has_value());
    QCOMPARE(c->row, row);
    QCOMPARE(c->col, col);
    // With no rows or no columns there is nothing to clamp to, and the result is empty.
    QVERIFY(!GridSelection::cellAt(x, y, 500, v, h, rowHeight, 0, {100}));
    QVERIFY(!GridSelection::cellAt(x, y, 500, v, h, rowHeight, 10, {}));
}

void TestGridSelection::blocks()
{
    GridSelection s;
    QVERIFY(s.isEmpty());
    QVERIFY(!s.contains(0, 0));
    s.select(5, 3);
    s.extendTo(2, 1);
    // Calls take row then column, but the QRect has columns as x and rows as y. Extending up and
    // back still gives an ordered block: rows 2 to 5, columns 1 to 3.
    QCOMPARE(s.block(), QRect(QPoint(1, 2), QPoint(3, 5)));
    QVERIFY(s.contains(4, 2));
    QVERIFY(!s.contains(6, 2));
    s.selectColumn(2, 30);
    QCOMPARE(s.block(), QRect(QPoint(2, 0), QPoint(2, 29)));
    s.clear();
    QVERIFY(s.block().isNull());
}

void TestGridSelection::rowIntoView_data()
{
    QTest::addColumn<bool>("third");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("to"); // -1: stays
    // Rows of 48 in a view 600 high; at most 10,000 of offset.
    QTest::newRow("top rule: in the top 35 %") << false << 5 << 100 << -1;
    QTest::newRow("top rule: at the top edge") << false << 5 << 240 << -1;
    // Row 10 starts at 480, below the top 35 % (210 pixels), so the view moves to 480 - 48 and
    // leaves one row showing above it.
    QTest::newRow("top rule: lower in the view") << false << 10 << 0 << 432;
    QTest::newRow("top rule: above the view") << false << 2 << 500 << 48;
    QTest::newRow("top rule: the first row") << false << 0 << 300 << 0;
    // Row 20 starts at 960, and a third of the view is 200, hence 760.
    QTest::newRow("third rule: to a third") << true << 20 << 0 << 760;
    QTest::newRow("third rule: within 4 pixels") << true << 20 << 757 << -1;
    // 96 - 200 is negative, so the offset is held at 0.
    QTest::newRow("third rule: near the top") << true << 2 << 300 << 0;
    QTest::newRow("third rule: no row") << true << -1 << 300 << -1;
}

void TestGridSelection::rowIntoView()
{
    QFETCH(bool, third);
    QFETCH(int, index);
    QFETCH(int, offset);
    QFETCH(int, to);
    const auto r = third ? GridSelection::rowIntoViewThird(index, 48, offset, 600, 10000)
                         : GridSelection::rowIntoViewTop(index, 48, offset, 600, 10000);
    QCOMPARE(r.value_or(-1), to);
}

QTEST_GUILESS_MAIN(TestGridSelection)
#include "tst_grid_selection.moc"
