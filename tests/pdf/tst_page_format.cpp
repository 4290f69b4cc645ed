/*
 * Checks the sizes and margins that MyPaper works out from a profile's paper type, orientation,
 * custom measures and own margins. Qt Test pairs formats_data() with formats() by name: the first
 * fills a table of inputs and expected results, and the second runs once a row on a fresh MyPaper,
 * so no state passes between rows. The last test starts from an untouched profile, and so pins its
 * defaults, then gives the sides different margins.
 */
#include "pdf/MyPaper.h"

#include <QtTest>

// The page formats of every paper type in both orientations, in exact points, with the
// profile's own margins raising the built-in ones; and the preview sizes in millimetres.
class TestPageFormat : public QObject
{
    Q_OBJECT

private slots:
    void formats_data();
    void formats();
    void defaultMarginsKeepTheSheetsOwn();
};

namespace {
// Points in one millimetre: 72 points and 25.4 mm to the inch, so 10 mm is about 28.35 points.
constexpr double mm = 72.0 / 25.4;
}

void TestPageFormat::formats_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSizeF>("customMm"); // paperWidth × paperHeight
    QTest::addColumn<double>("ownMarginMm"); // the profile's page margins, all four
    QTest::addColumn<QSizeF>("size"); // points, 0 unlimited
    QTest::addColumn<double>("margin"); // points, every side
    QTest::addColumn<QSizeF>("previewMm");

    const QSizeF custom(80, 200);
    const double a4w = 595.275590551181, a4h = 841.8897637795275;
    const double a5w = 419.5275590551181;
    const double a6w = 297.6377952755906, a6h = 419.52755905511816;
    // Only 1 means landscape; 0 and 2 must both come out portrait. The portrait tag carries the
    // number so that the two rows have different names.
    for (const int o : {0, 1, 2}) {
        const bool land = o == 1;
        const QString tag = land ? QStringLiteral(" landscape") : QStringLiteral(" portrait %1").arg(o);
        // Swaps the sides for landscape, in points and millimetres alike: A4 becomes 297 x 210.
        const auto sheet = [land](double w, double h) { return land ? QSizeF(h, w) : QSizeF(w, h); };
        QTest::addRow("A4%s", qPrintable(tag))
            << "A4" << o << custom << 0.0 << sheet(a4w, a4h) << 56.69291338582677 << sheet(210, 297);
        // A5 is as high as A4 is wide, 210 mm, hence a4w as its height.
        QTest::addRow("A5%s", qPrintable(tag))
            << "A5" << o << custom << 0.0 << sheet(a5w, a4w) << 20 * mm << sheet(148, 210);
        QTest::addRow("A6%s", qPrintable(tag))
            << "A6" << o << custom << 0.0 << sheet(a6w, a6h) << 28.346456692913385 << sheet(105, 148);
        // A roll has a fixed width, here 72 mm, and height 0, so turning it changes nothing.
        QTest::addRow("8cm%s", qPrintable(tag))
            << "8cm" << o << custom << 0.0 << QSizeF(204.0944881889764, 0) << 0.0 << QSizeF(72, 0);
        QTest::addRow("5cm%s", qPrintable(tag))
            << "5cm" << o << custom << 0.0 << QSizeF(161.5748031496063, 0) << 14.173228346456694 << QSizeF(57, 0);
        QTest::addRow("4cm%s", qPrintable(tag))
            << "4cm" << o << custom << 0.0 << QSizeF(113.38582677165356, 0) << 0.0 << QSizeF(40, 0);
        // Custom paper takes no orientation and has no margins of its own.
        QTest::addRow("custom 80 x 200%s", qPrintable(tag))
            << "-1" << o << custom << 0.0 << QSizeF(80 * mm, 200 * mm) << 0.0 << QSizeF(80, 200);
        // A type the program does not know prints A4 landscape; its preview keeps the profile's
        // orientation.
        QTest::addRow("B5%s", qPrintable(tag))
            << "B5" << o << custom << 0.0 << QSizeF(a4h, a4w) << 20 * mm << sheet(210, 297);
    }
    // The larger margin wins: the roll's own 5 mm against the profile's 2 gives 5, and against 8
    // in the next row gives 8.
    QTest::newRow("5cm with 2 mm margins keeps 5")
        << "5cm" << 1 << custom << 2.0 << QSizeF(161.5748031496063, 0) << 5 * mm << QSizeF(57, 0);
    QTest::newRow("5cm with 8 mm margins")
        << "5cm" << 1 << custom << 8.0 << QSizeF(161.5748031496063, 0) << 8 * mm << QSizeF(57, 0);
    QTest::newRow("8cm with the default 1 mm")
        << "8cm" << 2 << custom << 1.0 << QSizeF(204.0944881889764, 0) << mm << QSizeF(72, 0);
    QTest::newRow("A6 with 15 mm margins")
        << "A6" << 2 << custom << 15.0 << QSizeF(a6w, a6h) << 15 * mm << QSizeF(105, 148);
    QTest::newRow("custom 50 x 0: unlimited length, own margins")
        << "-1" << 1 << QSizeF(50, 0) << 3.0 << QSizeF(141.73228346456693, 0) << 3 * mm << QSizeF(50, 0);
    QTest::newRow("custom 0 x 0") << "-1" << 2 << QSizeF(0, 0) << 0.0 << QSizeF(0, 0) << 0.0 << QSizeF(0, 0);
    // Each side is limited to zero by itself: -5 x 30 gives width 0 and still 30 mm of height.
    QTest::newRow("custom negative: no size")
        << "-1" << 2 << QSizeF(-5, 30) << 0.0 << QSizeF(0, 30 * mm) << 0.0 << QSizeF(0, 30);
}

void TestPageFormat::formats()
{
    QFETCH(QString, type);
    QFETCH(int, orientation);
    QFETCH(QSizeF, customMm);
    QFETCH(double, ownMarginMm);
    QFETCH(QSizeF, size);
    QFETCH(double, margin);
    MyPaper paper;
    paper.paperType = type;
    paper.paperOriation = orientation;
    paper.paperWidth = customMm.width();
    paper.paperHeight = customMm.height();
    // One value for all four sides lets a single margin column serve every check below.
    paper.paperTop = paper.paperRight = paper.paperBottom = paper.paperLeft = ownMarginMm;
    const MyPaper::PageFormat f = paper.getPageFromat();
    QCOMPARE(f.width, size.width());
    QCOMPARE(f.height, size.height());
    QCOMPARE(f.marginLeft, margin);
    QCOMPARE(f.marginTop, margin);
    QCOMPARE(f.marginRight, margin);
    QCOMPARE(f.marginBottom, margin);
    QTEST(paper.previewSizeMm(), "previewMm");
}

// Each side is raised on its own, and a new profile's 1 mm never narrows a sheet's 20 mm.
void TestPageFormat::defaultMarginsKeepTheSheetsOwn()
{
    MyPaper paper;
    QCOMPARE(paper.getPageFromat().marginTop, 20 * mm);
    QCOMPARE(paper.getPageFromat().width, 595.275590551181);
    // This roll has no built-in margin, so the sides left alone show the profile's default 1 mm.
    paper.paperType = QStringLiteral("4cm");
    paper.paperLeft = 3;
    paper.paperBottom = 7;
    const MyPaper::PageFormat f = paper.getPageFromat();
    QCOMPARE(f.marginLeft, 3 * mm);
    QCOMPARE(f.marginBottom, 7 * mm);
    QCOMPARE(f.marginTop, 1 * mm);
    QCOMPARE(f.marginRight, 1 * mm);
}

QTEST_GUILESS_MAIN(TestPageFormat)
#include "tst_page_format.moc"
