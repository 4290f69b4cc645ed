/*
 * Checks how GridValidationMarks keeps error and warning texts by cell key, "row|column", and
 * derives from them which rows are marked. setMarks replaces the marks and signals only when the
 * set of marked cells changes. After an edit, touched() plans a re-check through the function
 * given to setRecheck, and recheckNow() runs it at once.
 */
#include "core/grid/GridValidationMarks.h"

#include <QSignalSpy>
#include <QtTest>

class TestGridMarks : public QObject
{
    Q_OBJECT
private slots:
    void rowsFollowCells();
    void rebuildOnlyWhenTheMarkedSetChanges();
    void keystrokesInARowRecheckOnce();
    void noRecheckWhileNothingIsMarked();
    void firstMarkedRow();
};

void TestGridMarks::rowsFollowCells()
{
    GridValidationMarks m(400);
    // The arguments are errors, warnings and rows that are wrong as a whole, such as "r9", which
    // has no marked cell.
    m.setMarks({{"sku5|name", "نام خالی است"}, {"sku5|bar_code", "تکراری"}},
               {{"r3|phone", "کوتاه"}, {"sku5|name", "w"}}, {"r9"});
    QVERIFY(m.rowHasError(QStringLiteral("sku5")));
    // Row keys are compared whole: "sku50" begins with "sku5" but is not marked.
    QVERIFY(!m.rowHasError(QStringLiteral("sku50")));
    QVERIFY(m.rowHasError(QStringLiteral("r9")));
    QVERIFY(m.rowHasWarning(QStringLiteral("r3")));
    QCOMPARE(m.warning(QStringLiteral("sku5|name")), QString()); // an error hides the warning
    QCOMPARE(m.warning(QStringLiteral("r3|phone")), QStringLiteral("کوتاه"));
    // The texts follow the order of the columns passed in, not that of the marks.
    QCOMPARE(m.rowErrorText(QStringLiteral("sku5"), {"bar_code", "name"}), QStringLiteral("تکراری\nنام خالی است"));
    QCOMPARE(GridValidationMarks::rowKeyOf(QStringLiteral("__bulk__|price")), QStringLiteral("__bulk__"));
}

void TestGridMarks::rebuildOnlyWhenTheMarkedSetChanges()
{
    GridValidationMarks m(400);
    QSignalSpy changed(&m, &GridValidationMarks::marksChanged);
    m.setMarks({{"a|x", "one"}}, {});
    QCOMPARE(changed.size(), 1);
    // The same cell with another text is no change of the marked set, so no signal comes.
    m.setMarks({{"a|x", "another text"}}, {});
    QCOMPARE(changed.size(), 1);
    m.setMarks({{"a|x", "one"}, {"b|x", "two"}}, {});
    QCOMPARE(changed.size(), 2);
    m.setMarks({{"a|x", "one"}, {"b|x", "two"}}, {{"c|y", "w"}});
    QCOMPARE(changed.size(), 3);
    m.clear();
    QCOMPARE(changed.size(), 4);
    // Clearing when nothing is marked stays silent too.
    m.clear();
    QCOMPARE(changed.size(), 4);
}

void TestGridMarks::keystrokesInARowRecheckOnce()
{
    GridValidationMarks m(400);
    int rechecks = 0;
    m.setRecheck([&] { ++rechecks; });
    m.setMarks({{"a|x", "e"}}, {});
    m.touched();
    m.touched();
    m.touched();
    QVERIFY(m.recheckPending());
    QTRY_COMPARE_WITH_TIMEOUT(rechecks, 1, 10000);
    // Gives an unwanted second re-check time to show up.
    QTest::qWait(100);
    QCOMPARE(rechecks, 1);
    // A re-check that clears every mark stops any pending one.
    m.setRecheck([&] {
        ++rechecks;
        m.clear();
    });
    m.touched();
    // Runs the re-check at once, which makes 2 in all, and the one planned by touched() is
    // dropped.
    m.recheckNow();
    QVERIFY(!m.recheckPending());
    QCOMPARE(rechecks, 2);
}

void TestGridMarks::noRecheckWhileNothingIsMarked()
{
    GridValidationMarks m(500);
    int rechecks = 0;
    m.setRecheck([&] { ++rechecks; });
    m.touched();
    QVERIFY(!m.recheckPending());
    // A warning alone is enough for touched() to plan a re-check.
    m.setMarks({}, {{"r1|phone", "w"}});
    m.touched();
    QVERIFY(m.recheckPending());
}

void TestGridMarks::firstMarkedRow()
{
    GridValidationMarks m(400);
    const QStringList rows{"r0", "r1", "r2", "r3"};
    QCOMPARE(m.firstMarkedRow(rows), -1);
    m.setMarks({{"r3|name", "e"}}, {{"r1|name", "w"}});
    QCOMPARE(m.firstMarkedRow(rows), 3); // errors first
    // Both are warnings, so the order of the rows passed in decides: "r1" at index 1 comes before
    // "r2".
    m.setMarks({}, {{"r2|name", "w"}, {"r1|code", "w"}});
    QCOMPARE(m.firstMarkedRow(rows), 1);
    // A marked row that is not in the list cannot be jumped to, so the answer is -1.
    m.setMarks({{"gone|name", "e"}}, {});
    QCOMPARE(m.firstMarkedRow(rows), -1);
}

QTEST_GUILESS_MAIN(TestGridMarks)
#include "tst_grid_marks.moc"
