// The grid's kept small pictures copy to the pixel what painting in place gives, and a new look
// (another colour, a new theme's) is painted anew.
#include "ui/MyCheckBox.h"
#include "ui/grid/GridLooks.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

QImage gridLooksCanvas()
{
    QImage img(80, 80, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(245, 246, 248));
    // A stripe under part of it, as a row's background lies under its cells.
    QPainter(&img).fillRect(QRect(0, 30, 80, 20), QColor(230, 232, 236));
    return img;
}

// The corners are antialiased, so pixels along them mix the colour with the background. A picture
// kept with a background baked in would differ there.
void gridLooksFrame(QPainter &q, const QRectF &r, const QColor &c)
{
    q.setRenderHint(QPainter::Antialiasing);
    q.setPen(Qt::NoPen);
    q.setBrush(c);
    q.drawRoundedRect(r, 12, 12);
}

} // namespace

// Each kept picture is compared with the same painting done directly on an equal canvas. GridLooks
// finds a picture by the key passed to draw, so the key has to tell apart all that changes the
// look.
class TstGridLooks : public QObject
{
    Q_OBJECT
private slots:
    void copiesAsPainted_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("box, whole pixels") << 0 << QRectF(10, 28, 16, 16);
        // Fractions of a pixel change the antialiased edges, so a copy rounded to whole pixels
        // would not match.
        QTest::newRow("box, fractions") << 0 << QRectF(10.5, 27.25, 16, 16);
        QTest::newRow("ticked box, fractions") << 1 << QRectF(31.75, 22.5, 16, 16);
        QTest::newRow("see-through frame") << 2 << QRectF(20, 24, 34, 34);
    }
    void copiesAsPainted()
    {
        QFETCH(int, kind);
        QFETCH(QRectF, rect);
        // One painter function serves the reference and the kept picture. Kind 0 is an empty box,
        // 1 a ticked one and 2 the frame.
        const auto paint = [kind](QPainter &q, const QRectF &r) {
            if (kind == 2) {
                // An alpha of 77 out of 255 lets the stripe show through, so the copy has to blend
                // as painting does.
                gridLooksFrame(q, r, QColor(33, 150, 243, 77));
                return;
            }
            MyCheckBoxOptions o;
            o.value = kind == 1;
            if (!o.value)
                o.color = QColor(117, 117, 117);
            MyCheckBox::paintSquare(q, r, o);
        };
        QImage want = gridLooksCanvas(), got = gridLooksCanvas(), again = gridLooksCanvas();
        {
            QPainter p(&want);
            paint(p, rect);
        }
        GridLooks looks;
        for (QImage *img : {&got, &again}) {
            QPainter p(img);
            looks.draw(&p, rect, QStringLiteral("look"), paint); // the second time copied
        }
        QVERIFY(want != gridLooksCanvas());
        QCOMPARE(got, want);
        QCOMPARE(again, want);
        // One picture after two draws: the second found the first by its key.
        QCOMPARE(looks.size(), 1);
    }

    void newLookPaintsAnew()
    {
        GridLooks looks;
        const QRectF rect(20, 24, 34, 34);
        const auto framed = [&](const QColor &c) {
            QImage img = gridLooksCanvas();
            QPainter p(&img);
            // The colour is part of the key. With the key "frame" alone, the second colour would
            // get the first one's picture.
            looks.draw(&p, rect, QStringLiteral("frame|") + QString::number(c.rgba()),
                       [c](QPainter &q, const QRectF &r) { gridLooksFrame(q, r, c); });
            return img;
        };
        const QImage light = framed(QColor(33, 150, 243, 77));
        const QImage dark = framed(QColor(255, 193, 7));
        QImage want = gridLooksCanvas();
        {
            QPainter p(&want);
            gridLooksFrame(p, rect, QColor(255, 193, 7));
        }
        QCOMPARE(dark, want);
        QVERIFY(dark != light);
        // The first colour's picture stays beside the new one.
        QCOMPARE(looks.size(), 2);
        // Drawn through a turned painter, in place.
        QImage turned = gridLooksCanvas(), turnedWant = gridLooksCanvas();
        for (QImage *img : {&turned, &turnedWant}) {
            QPainter p(img);
            // The origin moves to the middle of the 80 pixel canvas, so the rectangle from -17 to
            // 17 turns about its own centre.
            p.translate(40, 40);
            p.rotate(30);
            if (img == &turned)
                looks.draw(&p, QRectF(-17, -17, 34, 34), QStringLiteral("turned"),
                           [](QPainter &q, const QRectF &r) { gridLooksFrame(q, r, Qt::red); });
            else
                gridLooksFrame(p, QRectF(-17, -17, 34, 34), Qt::red);
        }
        QCOMPARE(turned, turnedWant);
        // Still two: a drawing under rotation is not kept.
        QCOMPARE(looks.size(), 2);
    }
};

QTEST_MAIN(TstGridLooks)
#include "tst_grid_looks.moc"
