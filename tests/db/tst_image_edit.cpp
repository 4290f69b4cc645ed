/*
 * Checks ImageEdit by building small pictures in memory, laying strokes over them and reading
 * single pixels back from the rendered result. The tests share no state: each builds its own
 * ImageEdit::State from white() and stroke(), then passes it to render(), erase() or layerAt().
 * Expected colours are given as ranges, because edges and half-transparent paint don't give exact
 * values. The crop test compares ImageCrop::apply() with the transform from ImageEdit, so the two
 * must agree on turning, mirroring and cropping.
 */
#include "db/ImageEdit.h"

#include <QtTest>

using ImageEdit::Paint;

namespace {

QImage white(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

bool isWhite(QRgb p) { return qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250; }

ImageEdit::Layer stroke(Paint tool, const QList<QPointF> &pts, int id)
{
    ImageEdit::Layer l = ImageEdit::makeStroke(tool, pts, Qt::red, 6, 1, false);
    // The id is set here by hand and is separate from the layer's position in State::layers; erase
    // and indexOf tests rely on telling the two apart.
    l.id = id;
    return l;
}

} // namespace

class TestImageEdit : public QObject
{
    Q_OBJECT

private slots:
    // A marked pixel of the opened picture lands where the map says, however the picture is
    // turned, mirrored and cropped.
    void shownToPictureFollowsTheCrop_data()
    {
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QRectF>("crop");
        for (int t = 0; t < 4; ++t)
            for (bool m : {false, true}) {
                QTest::addRow("turns %d mirrored %d", t, int(m)) << t << m << QRectF(0, 0, 1, 1);
                // The crop is in fractions of the picture. Unturned, it keeps x 6 to 48 and y 8 to
                // 32 of the 60 by 40 picture, and the mark at 25,17 stays inside in the turned and
                // mirrored rows too.
                QTest::addRow("turns %d mirrored %d cropped", t, int(m)) << t << m << QRectF(0.1, 0.2, 0.7, 0.6);
            }
    }
    void shownToPictureFollowsTheCrop()
    {
        QFETCH(int, turns);
        QFETCH(bool, mirrored);
        QFETCH(QRectF, crop);
        QImage img = white(60, 40);
        const QPoint mark(25, 17);
        img.setPixel(mark, qRgb(255, 0, 0));
        ImageCrop::Edit e;
        e.quarterTurns = turns;
        e.mirrored = mirrored;
        e.crop = crop;
        const QImage out = ImageCrop::apply(img, e);
        QCOMPARE(out.size(), ImageEdit::shownSize(img.size(), e));
        // shownToPicture() maps from the shown picture back to the opened one, so it is inverted
        // to follow the mark forwards.
        const QTransform toShown = ImageEdit::shownToPicture(img.size(), e).inverted();
        // The centre of the marked pixel maps into the centre of a shown pixel.
        const QPointF c = toShown.map(QPointF(mark) + QPointF(0.5, 0.5));
        // Floor rather than a plain cast: a point just outside at -0.5 becomes -1 and fails the
        // contains check, where a cast would give 0 and hide it. Unturned and cropped, 25.5,17.5
        // maps to 19.5,9.5 and so to pixel 19,9.
        const QPoint shown(int(std::floor(c.x())), int(std::floor(c.y())));
        QVERIFY(out.rect().contains(shown));
        QCOMPARE(out.pixel(shown), qRgb(255, 0, 0));
    }

    void strokesOnlyNearTheirPath()
    {
        ImageEdit::State s;
        s.layers << stroke(Paint::Free, {{20, 50}, {100, 50}, {180, 50}}, 1);
        const QImage out = ImageEdit::render(white(200, 100), s);
        QVERIFY(qRed(out.pixel(100, 50)) > 200 && qGreen(out.pixel(100, 50)) < 60);
        // Rows 45 to 55 between columns 15 and 185 are left out, which gives room for the stroke's
        // thickness and its ends past 20 and 180.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (std::abs(y - 50) > 5 || x < 15 || x > 185)
                    QVERIFY2(isWhite(out.pixel(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void shapesAndFill()
    {
        ImageEdit::State s;
        ImageEdit::Layer box = stroke(Paint::Rectangle, {{20, 20}, {80, 80}}, 1);
        s.layers << box;
        QImage out = ImageEdit::render(white(100, 100), s);
        // 20,50 lies on the left edge of the box and 50,50 in its middle, so an unfilled box must
        // colour the first and leave the second white.
        QVERIFY(!isWhite(out.pixel(20, 50)));
        QVERIFY(isWhite(out.pixel(50, 50)));
        s.layers[0].fill = true;
        out = ImageEdit::render(white(100, 100), s);
        QVERIFY(!isWhite(out.pixel(50, 50)));
        QVERIFY(ImageEdit::fillable(Paint::Polygon) && !ImageEdit::fillable(Paint::Line));
        QVERIFY(ImageEdit::fillable(Paint::Custom2) && !ImageEdit::fillable(Paint::FreeArrowBoth));
        // Half opacity lets the picture through.
        s.layers[0].opacity = 0.5;
        // Red at half opacity over white leaves green near 128, as red adds none and white gives
        // half of 255.
        const QRgb half = ImageEdit::render(white(100, 100), s).pixel(50, 50);
        QVERIFY(qGreen(half) > 100 && qGreen(half) < 160);
    }

    void censorStrokesShowThePictureChanged()
    {
        // Stripes one pixel wide: pixelation under the stroke averages them; elsewhere they stay.
        QImage img(120, 60, QImage::Format_ARGB32);
        for (int x = 0; x < 120; ++x)
            for (int y = 0; y < 60; ++y)
                img.setPixel(x, y, x % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        for (Paint tool : {Paint::Pixelate, Paint::Blur}) {
            ImageEdit::State s;
            ImageEdit::Layer l = stroke(tool, {{10, 30}, {110, 30}}, 1);
            l.width = 20;
            s.layers << l;
            const QImage out = ImageEdit::render(img, s);
            const int mid = qRed(out.pixel(60, 30));
            // Column 60 is white in the source, so an untouched pixel would read 255 and fail; an
            // even mix of the stripes is near 127.
            QVERIFY2(mid > 40 && mid < 215, qPrintable(QString::number(mid)));
            QCOMPARE(out.pixel(60, 2), img.pixel(60, 2));
        }
    }

    void eraserTakesStrokesOnly()
    {
        ImageEdit::State s;
        s.layers << stroke(Paint::Free, {{10, 10}, {90, 10}}, 1) << stroke(Paint::Line, {{10, 80}, {90, 80}}, 2);
        ImageEdit::Layer text;
        text.kind = ImageEdit::Layer::Text;
        text.text = QStringLiteral("x");
        text.pos = {50, 10};
        text.id = 3;
        s.layers << text;
        QPainterPath across;
        // The rectangle crosses both strokes, which run from x 10 to 90, and also holds the text's
        // position at 50,10. Only the text, id 3, may remain.
        across.addRect(QRectF(45, 0, 10, 100));
        const ImageEdit::State erased = ImageEdit::erase(s, across);
        QCOMPARE(erased.layers.size(), 1);
        QCOMPARE(erased.layers[0].id, 3);
        QPainterPath aside;
        aside.addRect(QRectF(0, 40, 5, 5));
        // This path ends at x 5, short of both strokes, so the state must come back equal in full.
        QCOMPARE(ImageEdit::erase(s, aside), s);
    }

    void layersAreFoundWhereTheyAreDrawn()
    {
        ImageEdit::State s;
        s.layers << stroke(Paint::Line, {{0, 50}, {100, 50}}, 1);
        ImageEdit::Layer turned = stroke(Paint::Rectangle, {{40, 40}, {60, 60}}, 2);
        turned.fill = true;
        s.layers << turned;
        // layerAt() answers with an index into layers, not an id. Both layers cover 50,50, and the
        // later one wins because it is drawn over the other.
        QCOMPARE(ImageEdit::layerAt(s, {50, 50}), 1); // the top one
        QCOMPARE(ImageEdit::layerAt(s, {10, 50}), 0);
        QCOMPARE(ImageEdit::layerAt(s, {10, 58}), -1);
        // The point is 8 from the middle of the line, so a reach of 6 finds it only with the
        // line's own thickness counted in.
        QCOMPARE(ImageEdit::layerAt(s, {10, 58}, 6), 0); // within reach
        s.layers[1].angle = 45;
        // Half the box's side is 10, doubled 20, so turned by 45 degrees its corner reaches about
        // 28 above the centre, to y 22. Without the doubling it would stop near y 36 and miss
        // 50,30.
        s.layers[1].scale = 2;
        QCOMPARE(ImageEdit::layerAt(s, {50, 30}), 1); // the turned, doubled box reaches 50,30
        QCOMPARE(ImageEdit::indexOf(s, 2), 1);
        QCOMPARE(ImageEdit::indexOf(s, 9), -1);
    }
};

QTEST_MAIN(TestImageEdit)
#include "tst_image_edit.moc"
