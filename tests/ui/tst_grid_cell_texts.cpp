// The grid cells' kept texts draw as drawText draws, and a kept text never outlives its font.
#include "ui/grid/GridCellTexts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

QImage gridCellTextsCanvas()
{
    // Wide enough for the rightmost cell drawn below, which runs from x 867 to 1015.
    QImage img(1040, 60, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be filled before images can be compared
    // whole.
    img.fill(Qt::white);
    return img;
}

QFont gridCellTextsFont(int pixels)
{
    // The size is set in pixels rather than points, so the screen's resolution does not change
    // what the rows measure.
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    return f;
}

} // namespace

// The reference in these tests is what QPainter and QFontMetrics give directly, and the images
// must match in every pixel. One GridCellTexts object paints more than once in a test, so both the
// first drawing and the drawing from kept data are compared.
class TstGridCellTexts : public QObject
{
    Q_OBJECT
private slots:
    void drawsAsDrawText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("pixels");
        // The fractional width and height make the alignment land between whole pixels, where a
        // rounding difference would show.
        const QRectF cell(11, 6, 180.5, 35.25);
        const int rtl = int(Qt::RightToLeft), ltr = int(Qt::LeftToRight);
        const int vRight = int(Qt::AlignRight | Qt::AlignVCenter), vLeft = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("persian, right") << QStringLiteral("پیراهن طرح\u200Cدار طرح 3 ، اندازه 4") << vRight << rtl
                                        << cell << 13;
        // The leading edge depends on the text direction, so this row fails if the direction of
        // the option is lost.
        QTest::newRow("persian, leading")
            << QStringLiteral("کالای نمونه") << int(Qt::AlignLeading | Qt::AlignVCenter) << rtl << cell << 13;
        QTest::newRow("persian, centred") << QStringLiteral("عدد") << int(Qt::AlignCenter) << rtl << cell << 13;
        QTest::newRow("persian digits") << QStringLiteral("۱۲٬۵۰۰") << vLeft << ltr << cell << 13;
        QTest::newRow("mixed") << QStringLiteral("Shirt پیراهن 42") << vRight << rtl << cell << 13;
        QTest::newRow("elided") << QStringLiteral("پیراهن طرح\u200Cدار طرح 0 ، …") << vRight << rtl << cell << 13;
        // A cut text may stand a fraction of a pixel wider than the width it was cut to.
        const QString cut = QFontMetrics(gridCellTextsFont(13))
                                .elidedText(QStringLiteral("پیراهن طرح‌دار طرح 1 ، اندازه 4"),
                                            Qt::ElideRight, 148);
        // The cell is exactly the 148 pixels the text was cut to above, so the least excess width
        // counts here.
        QTest::newRow("cut to the width") << cut << vRight << rtl << QRectF(867, 6, 148, 36) << 13;
        // At 90 pixels the text overflows its cell, and the overflow must be treated just as
        // drawText treats it.
        QTest::newRow("wider than the cell") << QStringLiteral("پیراهن طرح\u200Cدار طرح 3 ، اندازه 4 ، رنگ آبی تیره")
                                             << vRight << rtl << QRectF(20, 10, 90, 30) << 13;
        // A cell 8 pixels high is lower than a line of the 13 pixel font, so the text overflows
        // vertically.
        QTest::newRow("taller than the cell") << QStringLiteral("کالا") << vRight << rtl << QRectF(20, 10, 90, 8) << 13;
        QTest::newRow("edge space (drawn by drawText)") << QStringLiteral(" کالا ") << vRight << rtl << cell << 13;
        // This row and the next repeat one text at other sizes, so a result that holds only at 13
        // pixels is not enough.
        QTest::newRow("persian, 11 px") << QStringLiteral("پیراهن طرح\u200Cدار") << vRight << rtl << cell << 11;
        QTest::newRow("persian, 16 px") << QStringLiteral("پیراهن طرح\u200Cدار") << vRight << rtl << cell << 16;
        QTest::newRow("tab (drawn by drawText)") << QStringLiteral("کالا\tنمونه") << vRight << rtl << cell << 13;
    }
    void drawsAsDrawText()
    {
        QFETCH(QString, text);
        QFETCH(int, align);
        QFETCH(int, direction);
        QFETCH(QRectF, rect);
        QFETCH(int, pixels);
        QTextOption opt{Qt::Alignment(align)};
        // QTextOption wraps at words by default, which would put a text wider than its cell on a
        // second line.
        opt.setWrapMode(QTextOption::NoWrap);
        opt.setTextDirection(Qt::LayoutDirection(direction));
        const QFont font = gridCellTextsFont(pixels);
        QImage want = gridCellTextsCanvas(), got = gridCellTextsCanvas(), again = gridCellTextsCanvas();
        {
            // The painter lives in a scope of its own so that it has finished with the image
            // before the comparison.
            QPainter p(&want);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(rect, text, opt);
        }
        // Declared outside the loop: the second pass must find what the first one kept.
        GridCellTexts texts;
        for (QImage *img : {&got, &again}) {
            QPainter p(img);
            p.setFont(font);
            p.setPen(Qt::black);
            texts.draw(&p, rect, text, opt); // the second time from the kept line
        }
        // Guards the two comparisons after it. If the reference drew nothing, blank images would
        // match and prove nothing.
        QVERIFY(want != gridCellTextsCanvas());
        QCOMPARE(got, want);
        QCOMPARE(again, want);
    }

    // A text cut to its cell only when its rounded width exceeds the cell, drawn to the pixel as
    // the measured, cut and drawn text; the second paint from what the first kept.
    void fittedDrawsAsMeasuredAndCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("over"); // the cell's width against the text's rounded width
        // The same name serves several rows, so those differ only in the width of the cell.
        const QString name = QStringLiteral("پیراهن طرح\u200Cدار طرح 3 ، اندازه 4");
        const int rtl = int(Qt::RightToLeft), ltr = int(Qt::LeftToRight);
        QTest::newRow("fits") << name << rtl << 40;
        QTest::newRow("fits to its rounded width") << name << rtl << 0;
        // A text a fraction of a pixel wider than its rounded width is not cut at that width:
        // one of wide Latin letters and one of Persian letters.
        const QFontMetricsF exact(gridCellTextsFont(13));
        // Returns the first candidate whose exact width lies above its rounded one. A width of
        // 40.3 rounds to 40 and qualifies; 40.6 rounds to 41 and does not.
        const auto fraction = [&](const QStringList &candidates) {
            for (const QString &t : candidates) {
                const qreal w = exact.horizontalAdvance(t);
                if (w > qRound(w))
                    return t;
            }
            // Empty when no candidate qualifies.
            return QString();
        };
        const QString wide = fraction({"WWWWW", "WWW", "WMWM", "MWM", "WWWWWWW"});
        const QString persian = fraction({QStringLiteral("کالای نمونه"), QStringLiteral("پیراهن طرح\u200Cدار طرح 3"),
                                          QStringLiteral("پیراهن آبی"), name});
        // Which candidates qualify depends on the installed font. If none does, the test stops
        // here instead of running a row that no longer shows the edge case.
        QVERIFY(!wide.isEmpty() && !persian.isEmpty());
        QTest::newRow("wide letters, a fraction wider than the cell") << wide << ltr << 0;
        QTest::newRow("persian, a fraction wider than the cell") << persian << rtl << 0;
        QTest::newRow("wide letters, fit") << QStringLiteral("WWWWWW") << ltr << 3;
        // Five pixels too narrow, against three to spare in the row before: the same letters on
        // both sides of the limit.
        QTest::newRow("wide letters, cut") << QStringLiteral("WWWWWW") << ltr << -5;
        // Together with the row of width 0 this pins the limit: equal to the rounded width stays
        // whole, one pixel less is cut.
        QTest::newRow("a pixel wider: cut") << name << rtl << -1;
        QTest::newRow("cut") << name << rtl << -60;
        QTest::newRow("latin, cut") << QStringLiteral("Shirt with stripes, size XL") << ltr << -40;
        QTest::newRow("mixed, fits") << QStringLiteral("Shirt پیراهن 42") << rtl << 5;
        QTest::newRow("edge space (drawn by drawText)") << QStringLiteral(" کالای نمونه ") << rtl << -10;
    }
    void fittedDrawsAsMeasuredAndCut()
    {
        QFETCH(QString, text);
        QFETCH(int, direction);
        QFETCH(int, over);
        const QFont font = gridCellTextsFont(13);
        // The cell's width is derived from the text. A text rounded to 200 pixels with over at -60
        // gets a cell 140 wide.
        const QRectF rect(11, 6, QFontMetrics(font).horizontalAdvance(text) + over, 35.25);
        QTextOption opt(Qt::AlignRight | Qt::AlignVCenter);
        opt.setWrapMode(QTextOption::NoWrap);
        opt.setTextDirection(Qt::LayoutDirection(direction));
        QImage want = gridCellTextsCanvas(), got = gridCellTextsCanvas(), again = gridCellTextsCanvas();
        {
            QPainter p(&want);
            p.setFont(font);
            p.setPen(Qt::black);
            const QFontMetrics m(font);
            // The rule drawFitted has to reproduce. The comparison uses the whole-pixel width, so
            // a text of 40.3 pixels counts as 40 and stays whole in a cell of 40. Only a greater
            // rounded width leads to the cut.
            p.drawText(rect,
                       m.horizontalAdvance(text) > rect.width() ? m.elidedText(text, Qt::ElideRight, int(rect.width()))
                                                                : text,
                       opt);
        }
        GridCellTexts texts;
        for (QImage *img : {&got, &again}) {
            QPainter p(img);
            p.setFont(font);
            p.setPen(Qt::black);
            // The font is handed over as well as set on the painter, and both must be the same for
            // the measuring to match the drawing.
            texts.drawFitted(&p, rect, text, opt, font);
        }
        QVERIFY(want != gridCellTextsCanvas());
        QCOMPARE(got, want);
        QCOMPARE(again, want);
    }

    // A text that fitted in one font is measured again in the next: the larger font cuts it.
    void fittedMeasuresInTheNewFont_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wide letters") << QStringLiteral("WWWWWW");
        QTest::newRow("persian") << QStringLiteral("پیراهن طرح\u200Cدار طرح 3");
    }
    void fittedMeasuresInTheNewFont()
    {
        QFETCH(QString, name);
        const QFont small = gridCellTextsFont(12), big = gridCellTextsFont(16);
        // Two pixels to spare in the small font, so the text is drawn whole there.
        const QRectF rect(4, 4, QFontMetrics(small).horizontalAdvance(name) + 2, 50);
        // The precondition of the test: without this overflow the big font would not need a cut,
        // and a stale measurement would go unnoticed.
        QVERIFY(QFontMetrics(big).horizontalAdvance(name) > rect.width());
        QTextOption opt(Qt::AlignRight | Qt::AlignVCenter);
        opt.setWrapMode(QTextOption::NoWrap);
        opt.setTextDirection(Qt::RightToLeft);
        GridCellTexts texts;
        // Paints one image, either through the shared texts object or as the plain reference. In
        // the reference elidedText returns a text that fits unchanged, so one line serves both
        // fonts.
        const auto paint = [&](const QFont &font, bool kept) {
            QImage img = gridCellTextsCanvas();
            QPainter p(&img);
            p.setFont(font);
            p.setPen(Qt::black);
            if (kept)
                texts.drawFitted(&p, rect, name, opt, font);
            else
                p.drawText(rect, QFontMetrics(font).elidedText(name, Qt::ElideRight, int(rect.width())), opt);
            return img;
        };
        QCOMPARE(paint(small, true), paint(small, false));
        QCOMPARE(paint(big, true), paint(big, false));
        // Back to the small font: the cut made for the big one must not stay behind either.
        QCOMPARE(paint(small, true), paint(small, false));
    }

    // Widths and cuts as the font's metrics give them, kept per font; another font (a changed
    // size or a new theme's font) lays its texts out anew.
    void keptPerFont()
    {
        GridCellTexts texts;
        const QString name = QStringLiteral("پیراهن طرح\u200Cدار طرح 3 ، اندازه 4");
        const QFont small = gridCellTextsFont(12), big = gridCellTextsFont(16);
        // Two fonts are asked in turn for the same text, so an answer kept without regard to the
        // font would be wrong on the second line.
        QCOMPARE(texts.width(small, name), QFontMetrics(small).horizontalAdvance(name));
        QCOMPARE(texts.width(big, name), QFontMetrics(big).horizontalAdvance(name));
        QCOMPARE(texts.elided(small, name, 60), QFontMetrics(small).elidedText(name, Qt::ElideRight, 60));
        QCOMPARE(texts.elided(big, name, 60), QFontMetrics(big).elidedText(name, Qt::ElideRight, 60));
        // The two cuts have to differ, or the comparisons above could not tell one font's result
        // from the other's.
        QVERIFY(texts.elided(big, name, 60) != texts.elided(small, name, 60));

        QTextOption opt(Qt::AlignRight | Qt::AlignVCenter);
        opt.setWrapMode(QTextOption::NoWrap);
        opt.setTextDirection(Qt::RightToLeft);
        const QRectF rect(4, 4, 390, 50);
        QImage first = gridCellTextsCanvas();
        {
            QPainter p(&first);
            p.setFont(small);
            texts.draw(&p, rect, name, opt);
        }
        // Only the drawn line counts here. The widths and cuts asked for above, in two fonts, have
        // not added to the size.
        QCOMPARE(texts.size(), 1);
        QImage want = gridCellTextsCanvas(), got = gridCellTextsCanvas();
        {
            QPainter p(&want);
            p.setFont(big);
            p.drawText(rect, name, opt);
        }
        {
            QPainter p(&got);
            p.setFont(big);
            texts.draw(&p, rect, name, opt);
        }
        QCOMPARE(got, want);
        // Had the small font's line been drawn again, the image would equal the first one.
        QVERIFY(got != first);
        QCOMPARE(texts.size(), 1); // the small font's line went with it
        texts.clear();
        QCOMPARE(texts.size(), 0);
    }
};

QTEST_MAIN(TstGridCellTexts)
#include "tst_grid_cell_texts.moc"
