/*
 * Checks the page size and margins, in points, that MyPaper works out for each kind of paper. Each
 * data row supplies a type, an orientation and an own left margin; formats() puts them into a
 * fresh MyPaper and compares the resulting format with the row.
 */
#include "labels/MyPaper.h"

#include <QtTest>

class TestPageFormat : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
};

void TestPageFormat::formats_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("ownMarginMm"); // the profile's own left margin
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    // Converts millimetres to points at 72 to the inch, so a 20 mm margin is 20 * 72 / 25.4 =
    // 56.69 points.
    const double mm = 72.0 / 25.4;
    QTest::newRow("A4 landscape") << "A4" << 1 << 0.0 << QSizeF(841.89, 595.28) << 20 * mm << 20 * mm;
    QTest::newRow("A5 portrait") << "A5" << 0 << 0.0 << QSizeF(419.53, 595.28) << 20 * mm << 20 * mm;
    // The own margin shows on the left alone: 15 mm there, 10 mm at the top.
    QTest::newRow("A6 with a wider own margin") << "A6" << 2 << 15.0 << QSizeF(297.64, 419.53) << 15 * mm << 10 * mm;
    QTest::newRow("8 cm roll") << "8cm" << 1 << 0.0 << QSizeF(204.09, 0) << 0.0 << 0.0;
    QTest::newRow("5 cm roll") << "5cm" << 0 << 0.0 << QSizeF(161.57, 0) << 5 * mm << 5 * mm;
    QTest::newRow("4 cm roll") << "4cm" << 0 << 3.0 << QSizeF(113.39, 0) << 3 * mm << 0.0;
    QTest::newRow("custom 80 x 200 mm") << "-1" << 1 << 0.0 << QSizeF(80 * mm, 200 * mm) << 0.0 << 0.0;
}

void TestPageFormat::formats()
{
    QFETCH(QString, type);
    QFETCH(int, orientation);
    QFETCH(double, ownMarginMm);
    QFETCH(QSizeF, size);
    MyPaper paper;
    paper.paperType = type;
    paper.orientation = orientation;
    // Set for every row though only type "-1" expects them, so the named sizes must ignore both
    // fields.
    paper.width = 80;
    paper.height = 200;
    paper.marginLeft = ownMarginMm;
    const MyPaper::PageFormat f = paper.getPageFromat();
    QCOMPARE(f.width, size.width());
    QCOMPARE(f.height, size.height());
    QTEST(f.marginLeft, "left");
    QTEST(f.marginTop, "top");
    QCOMPARE(f.marginRight, f.marginTop);
}

QTEST_GUILESS_MAIN(TestPageFormat)
#include "tst_page_format.moc"
