/*
 * Drives a colour picker and its separate views with made-up mouse, wheel and key events, and
 * compares what they report with values worked out by hand. In the picker a gesture goes from a
 * view to the picker's state, which updates the hexadecimal field and calls the callback given at
 * construction. The slider, palette and wheel are also built alone. There they report a wanted
 * value but keep the one they were given, so each new gesture is worked out from the old value
 * unless the test sets another. Lists of reports collected by the callbacks show both the values
 * and how many reports came.
 */
#include "ui/ColorPicker.h"
#include "ui/ColorPickerViews.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <cmath>

// The colour picker and its views, driven as a user drives them: drags, presses, the wheel,
// keys and the hexadecimal field.
class TestColorPicker : public QObject
{
    Q_OBJECT
private slots:
    void createdReportsNothing();
    void fieldSubmits_data();
    void fieldSubmits();
    void fieldTypingAndEscape();
    void blackSwatchKeepsTheHue();
    void swatchGridByKeys();
    void transparentSwatchThenWheelKeepsAlpha();
    void sliderDrags();
    void zeroSizeViewsReportNothing();
    void palettePressAndEdges();
    void paletteKeys();
    void wheelGestures();
    void hsvViewTexts();
    void rgbViewSetsWholeChannel();
    void everyModeBuilds();

private:
    // Sends the event straight to the widget, so a view can be tested without being shown. The
    // position is in the widget's own coordinates and may lie outside it, as it does when a real
    // drag leaves the widget. As in Qt's own events, a move names no button as its cause and gives
    // the held ones separately.
    static void mouse(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void press(QWidget *w, QPointF at) { mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
    static void move(QWidget *w, QPointF at) { mouse(w, QEvent::MouseMove, at, Qt::LeftButton); }
    // The held buttons are none here because the left one has just been let go.
    static void release(QWidget *w, QPointF at) { mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }
    // The angle is in eighths of a degree, so 120 is one notch of an ordinary wheel.
    static void wheel(QWidget *w, QPoint angle)
    {
        QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), {}, angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    // Replaces the whole text and presses Return, which is what submits it; setting the text does
    // not.
    static void submit(ColorPicker &picker, const QString &text)
    {
        QLineEdit *field = picker.hexPicker()->field();
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

void TestColorPicker::createdReportsNothing()
{
    QList<QRgb> got;
    ColorPicker picker([&got](QRgb c) { got << c; }, 0xFF3F51B5, Picker::paletteSaturation,
                       PickerOrientation::landscape);
    picker.resize(300, 400);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QCOMPARE(picker.hexPicker()->field()->text(), QStringLiteral("3F51B5"));
    // The bytes are 63, 81 and 181, so the hue is 60 * (4 + (63 - 81) / 118) = 230.847, rounded
    // here to two places.
    QCOMPARE(std::round(picker.state().hsv().hue * 100) / 100, 230.85);
    QCOMPARE(picker.mode(), Picker::paletteSaturation);
    // Eight characters leave room for a # with six digits or for alpha with six digits.
    QVERIFY(picker.hexPicker()->field()->maxLength() == 8);
    QVERIFY(got.isEmpty());
}

void TestColorPicker::fieldSubmits_data()
{
    QTest::addColumn<quint32>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("reported");
    QTest::addColumn<QString>("shown");
    QTest::newRow("opaque") << 0xFF3F51B5u << "ff0000" << 0xFFFF0000u << "FF0000";
    // The field shows six digits without alpha, so a submitted colour takes the alpha the picker
    // already has, here 80.
    QTest::newRow("half alpha kept") << 0x803F51B5u << "ff0000" << 0x80FF0000u << "FF0000";
    QTest::newRow("with #") << 0xFF3F51B5u << "#00FF00" << 0xFF00FF00u << "00FF00";
    // The first two digits are read as alpha and dropped: FF gives way to the picker's 80.
    QTest::newRow("eight digits") << 0x803F51B5u << "FF00FF00" << 0x8000FF00u << "00FF00";
    // Text that cannot be read leaves the colour alone, puts the old digits back and still reports
    // the present colour once.
    QTest::newRow("too short") << 0xFF3F51B5u << "12345" << 0xFF3F51B5u << "3F51B5";
    QTest::newRow("not hexadecimal") << 0x803F51B5u << "GG0000" << 0x803F51B5u << "3F51B5";
}

void TestColorPicker::fieldSubmits()
{
    QFETCH(quint32, start);
    QFETCH(QString, text);
    QFETCH(quint32, reported);
    QFETCH(QString, shown);
    QList<QRgb> got;
    ColorPicker picker([&got](QRgb c) { got << c; }, start, Picker::hsv, PickerOrientation::portrait);
    submit(picker, text);
    // Comparing the whole list also proves that one submit makes exactly one report.
    QCOMPARE(got, QList<QRgb>{reported});
    QCOMPARE(picker.hexPicker()->field()->text(), shown);
    QCOMPARE(picker.state().color(), QRgb(reported));
}

void TestColorPicker::fieldTypingAndEscape()
{
    QList<QRgb> got;
    ColorPicker picker([&got](QRgb c) { got << c; }, 0xFF3F51B5, Picker::wheel, PickerOrientation::portrait);
    QLineEdit *field = picker.hexPicker()->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("00ff00"));
    QVERIFY(got.isEmpty()); // typing alone reports nothing
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->text(), QStringLiteral("3F51B5"));
    QVERIFY(got.isEmpty());
    // Text being typed gives way when the colour changes through the view.
    field->setText(QStringLiteral("12"));
    auto *wheelView = qobject_cast<WheelPicker *>(picker.view());
    // The centre of the wheel: the area is 240 by 228 and begins 12 below the top, so this is
    // (120, 126).
    const QPointF c = wheelView->area().topLeft() + QPointF(120, 114);
    press(wheelView, c + QPointF(0, 90));
    move(wheelView, c + QPointF(0, 90));
    // The press reports nothing and the move reports once, even though it stays on the same point.
    QCOMPARE(got.size(), 1);
    QCOMPARE(field->text(), Hex::colorToString(got.last()));
}

// Black has no hue or saturation of its own. If the state were rebuilt from the reported colour,
// both would be lost and a later rise in value would give grey instead of blue.
void TestColorPicker::blackSwatchKeepsTheHue()
{
    QList<QRgb> got;
    ColorPicker picker([&got](QRgb c) { got << c; }, 0xFF0000FF, Picker::swatches, PickerOrientation::portrait);
    picker.resize(300, 400);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    auto *swatches = qobject_cast<SwatchesPicker *>(picker.view());
    QVERIFY(swatches);
    SwatchGrid *grid = swatches->grid();
    QVERIFY(grid->width() > 0);
    // The second swatch, black; a press alone is no tap.
    const QPoint black = grid->cellRect(1).center();
    press(grid, black);
    QVERIFY(got.isEmpty());
    release(grid, black);
    QCOMPARE(got, QList<QRgb>{0xFF000000});
    // Starting from blue, hue 240 and saturation 1 survive and only the value drops to 0.
    QCOMPARE(picker.state().hsv().hue, 240.0);
    QCOMPARE(picker.state().hsv().saturation, 1.0);
    QCOMPARE(picker.state().hsv().value, 0.0);
    QCOMPARE(picker.hexPicker()->field()->text(), QStringLiteral("000000"));
    // Pressed on one cell and let go on another: nothing.
    press(grid, grid->cellRect(8).center());
    release(grid, grid->cellRect(9).center());
    // A tap needs press and release on the same cell, so the count stays at the one report from
    // the black swatch.
    QCOMPARE(got.size(), 1);
}

void TestColorPicker::swatchGridByKeys()
{
    QList<QRgb> got;
    QWidget host;
    // The direction is set on the host before the picker is made, so the grid inherits it and both
    // its layout and its arrow keys are mirrored.
    host.setLayoutDirection(Qt::RightToLeft);
    auto *picker =
        new ColorPicker([&got](QRgb c) { got << c; }, 0xFF3F51B5, Picker::swatches, PickerOrientation::portrait, &host);
    host.resize(300, 400);
    picker->resize(300, 400);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    SwatchGrid *grid = qobject_cast<SwatchesPicker *>(picker->view())->grid();
    // Rows fill from the right in a right-to-left window.
    QVERIFY(grid->cellRect(0).left() > grid->cellRect(1).left());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Left); // in right-to-left, the next swatch
    QCOMPARE(grid->current(), 1);
    QTest::keyClick(grid, Qt::Key_Down);
    // Down moves one row, which is four cells: 1 + 4 = 5.
    QCOMPARE(grid->current(), 5);
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->current(), 4);
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Space);
    // Moving the current cell reported nothing; Return and Space each choose it, which gives the
    // same colour twice.
    QCOMPARE(got, (QList<QRgb>{ColorModel::swatches().at(4), ColorModel::swatches().at(4)}));
    // Walking to the end scrolls the last row into the box.
    QTest::keyClick(grid, Qt::Key_End);
    // The last index, so there are 304 swatches in 76 rows of four.
    QCOMPARE(grid->current(), 303);
    QScrollArea *scroll = qobject_cast<SwatchesPicker *>(picker->view())->scrollArea();
    // Retried because the scroll bar may not have moved by the time the key press returns.
    QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0);
    // The grid must be exactly as tall as its rows need at this width, or the scroll area would
    // cut rows off or leave empty space.
    QVERIFY(grid->heightForWidth(grid->width()) == grid->height());
}

void TestColorPicker::transparentSwatchThenWheelKeepsAlpha()
{
    // The transparent swatch, then the field: alpha 0 stays.
    QList<QRgb> got;
    ColorPicker swatches([&got](QRgb c) { got << c; }, 0xFF3F51B5, Picker::swatches, PickerOrientation::portrait);
    swatches.resize(300, 400);
    swatches.show();
    QVERIFY(QTest::qWaitForWindowExposed(&swatches));
    SwatchGrid *grid = qobject_cast<SwatchesPicker *>(swatches.view())->grid();
    press(grid, grid->cellRect(0).center());
    release(grid, grid->cellRect(0).center());
    // The transparent swatch sets alpha as well, unlike the field, so everything becomes 0.
    QCOMPARE(got.last(), QRgb(0));
    submit(swatches, QStringLiteral("ff0000"));
    // Red with alpha 0 is invisible, yet it must be reported that way, because the field keeps the
    // alpha it finds.
    QCOMPARE(got.last(), QRgb(0x00FF0000));
    // A picker on black 54 % reports the wheel's colours with that alpha.
    ColorPicker wheelPicker([&got](QRgb c) { got << c; }, 0x8A000000, Picker::wheel, PickerOrientation::portrait);
    auto *w = qobject_cast<WheelPicker *>(wheelPicker.view());
    const QPointF c = w->area().topLeft() + QPointF(120, 114);
    // This point lies inside the square, so the drag changes saturation and value. Both become
    // about 0.07, which lifts the colour off black while alpha stays as it was.
    press(w, c + QPointF(-60, 60));
    move(w, c + QPointF(-60, 60));
    QCOMPARE(qAlpha(got.last()), 0x8A);
}

void TestColorPicker::sliderDrags()
{
    QList<double> got;
    SliderPicker s(90, 0, 360, {0xFFFF0000, 0xFF0000FF}, [&got](double v) { got << v; });
    s.resize(300, 40);
    press(&s, {150, 20});
    release(&s, {150, 20});
    QVERIFY(got.isEmpty()); // a tap without movement
    press(&s, {150, 20});
    QVERIFY(got.isEmpty()); // nor a press
    move(&s, {150, 20});
    move(&s, {-40, 90}); // past the left end, and off the track downwards
    move(&s, {900, 20});
    move(&s, {14, 20});
    release(&s, {14, 20});
    // The position is divided by the width and scaled to the range: 150 / 300 * 360 = 180. Points
    // past an end are held at 0 or 360, the height is ignored, and 14 gives 16.8.
    QCOMPARE(got, (QList<double>{180, 0, 360, 14 / 300.0 * 360}));
    move(&s, {150, 20}); // no button held
    // The helper still marks the left button as down in this move, so the slider must go by the
    // release it has seen.
    QCOMPARE(got.size(), 4);
    // Still 90 / 360: the reports did not move the slider, whose position changes when its owner
    // sets it.
    QCOMPARE(s.getRatio(), 0.25);
}

void TestColorPicker::zeroSizeViewsReportNothing()
{
    int reports = 0;
    SliderPicker s(0.5, 0, 1, {}, [&reports](double v) {
        // A position divided by a width of 0 is infinite or not a number, and neither may reach
        // the callback.
        QVERIFY(std::isfinite(v));
        ++reports;
    });
    // Without this a minimum size could keep the width above 0, and the case would not be tested.
    s.setMinimumSize(0, 0);
    s.resize(0, 40);
    QCOMPARE(s.width(), 0);
    press(&s, {0, 20});
    move(&s, {0, 20});
    move(&s, {5, 20});
    QCOMPARE(reports, 0);

    // The four numbers are the values at the left, right, top and bottom edges, so y runs from 1
    // at the top down to 0.
    PalettePicker p({180, 0.5}, {0, 360, 1, 0}, {}, {}, [&reports](QPointF) { ++reports; });
    p.resize(0, 240);
    press(&p, {0, 10});
    move(&p, {3, 10});
    // The same with the other side at 0: a height of 0 must also keep the press quiet.
    p.resize(276, 0);
    press(&p, {10, 0});
    QCOMPARE(reports, 0);
    p.resize(276, 240);
    press(&p, {10, 0});
    // With both sides above 0 the same press reports, which shows that the silence before came
    // from the size.
    QCOMPARE(reports, 1);
}

void TestColorPicker::palettePressAndEdges()
{
    QList<QPointF> got;
    PalettePicker p({180, 0.5}, {0, 360, 1, 0}, {}, {}, [&got](QPointF xy) { got << xy; });
    p.resize(276, 240);
    press(&p, {138, 60});
    // 138 / 276 * 360 = 180 across and 1 - 60 / 240 = 0.75 up. Unlike the slider, the palette
    // reports on the press itself.
    QCOMPARE(got, QList<QPointF>{QPointF(180, 0.75)}); // at once
    move(&p, {-10, 60}); // 10 left of the left edge
    QCOMPARE(got.last().x(), 0.0);
    move(&p, {138, 0}); // the top edge
    QCOMPARE(got.last().y(), 1.0);
    release(&p, {138, 0});
    QCOMPARE(got.size(), 3);
    // Three reports later the marker is still at the position given to the constructor, the
    // middle.
    QCOMPARE(p.positionToRatio(), QPointF(0.5, 0.5));
}

void TestColorPicker::paletteKeys()
{
    QList<QPointF> got;
    PalettePicker p({180, 0.5}, {0, 360, 1, 0}, {}, {}, [&got](QPointF xy) { got << xy; });
    p.resize(276, 240);
    QTest::keyClick(&p, Qt::Key_Right);
    QTest::keyClick(&p, Qt::Key_Up);
    QTest::keyClick(&p, Qt::Key_PageDown);
    p.setPosition({360, 1});
    QTest::keyClick(&p, Qt::Key_Right); // held at the edge
    wheel(&p, {0, 120});
    wheel(&p, {0, 60}); // half a notch: nothing yet
    QCOMPARE(got.size(), 5);
    // An arrow key steps 1 % of the range, here 3.6 of 360, and a page key 10 %. The next two
    // results start again from 180 and 0.5, because the palette did not take over its own reports.
    QCOMPARE(got.at(0), QPointF(183.6, 0.5));
    QCOMPARE(got.at(1), QPointF(180, 0.51));
    QCOMPARE(got.at(2), QPointF(180, 0.4));
    // A step that is held at the edge is still reported, with the value unchanged. The same goes
    // for the full wheel notch, which pushes y up from 1.
    QCOMPARE(got.at(3), QPointF(360, 1));
    QCOMPARE(got.at(4), QPointF(360, 1));
}

void TestColorPicker::wheelGestures()
{
    QList<HSVColor> got;
    // The order is alpha, hue, saturation and value.
    const HSVColor start{0.5, 200, 0.3, 0.4};
    WheelPicker w(start, [&got](const HSVColor &c) { got << c; });
    QCOMPARE(w.size(), QSize(240, 240));
    QCOMPARE(w.area(), QRectF(0, 12, 240, 228));
    const QPointF c = w.area().topLeft() + QPointF(120, 114);
    // A press reports nothing and clears the flags.
    press(&w, c + QPointF(69.3, 0));
    QVERIFY(got.isEmpty());
    QVERIFY(!w.draggingRing() && !w.draggingSquare());
    // The first move after a press decides which part is dragged. The square reaches about 69.28
    // from the centre, so 69.3 falls just outside it and 69, used further down, just inside.
    move(&w, c + QPointF(69.3, 0)); // just outside the square: the ring
    QVERIFY(w.draggingRing());
    QCOMPARE(got.last().hue, 0.0);
    QCOMPARE(got.last().saturation, 0.3);
    move(&w, c + QPointF(0, 50));
    move(&w, c + QPointF(-50, 0));
    move(&w, c + QPointF(0, -50)); // into the square: still the hue
    QCOMPARE(got.size(), 4);
    // Angles grow clockwise on the screen, since y points down: right is 0, below is 90, left is
    // 180 and above is 270.
    QCOMPARE(got.at(1).hue, 90.0);
    QCOMPARE(got.at(2).hue, 180.0);
    QCOMPARE(got.at(3).hue, 270.0);
    QCOMPARE(got.at(3).value, 0.4);
    release(&w, c);
    QVERIFY(w.draggingRing()); // kept to the next press
    press(&w, c + QPointF(0, -69));
    move(&w, c + QPointF(0, -69));
    QVERIFY(w.draggingSquare());
    // The middle of the square across, hence a saturation of one half.
    QCOMPARE(got.last().saturation, 0.5);
    // The height above the centre against the whole side: 0.5 + 69 / 138.56 = 0.998.
    QCOMPARE(std::round(got.last().value * 1000) / 1000, 0.998);
    // The hue is the one given at the start and not the last one reported, 270, because nobody set
    // the wheel to a new colour.
    QCOMPARE(got.last().hue, 200.0);
    QCOMPARE(got.last().alpha, 0.5);
    move(&w, c + QPointF(110, 110)); // out of the square: clamped, no hue turn
    QCOMPARE(got.last().saturation, 1.0);
    QCOMPARE(got.last().value, 0.0);
    QCOMPARE(got.last().hue, 200.0);
}

void TestColorPicker::hsvViewTexts()
{
    QList<QRgb> got;
    ColorPicker picker([&got](QRgb c) { got << c; }, 0xFF808080, Picker::hsv, PickerOrientation::portrait);
    picker.resize(300, 300);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    auto *view = qobject_cast<HSVPicker *>(picker.view());
    QVERIFY(view);
    QCOMPARE(view->title(0)->valueText(), QStringLiteral("0º"));
    QCOMPARE(view->title(1)->valueText(), QStringLiteral("0º"));
    // The grey byte 128 gives 128 / 255 = 0.502, shown as a whole percentage.
    QCOMPARE(view->title(2)->valueText(), QStringLiteral("50º"));
    // Pins the exact character, the ordinal sign, which looks much like the degree sign U+00B0.
    QCOMPARE(view->title(2)->valueText().at(2), QChar(0x00BA));
    // The hue slider at its right end: 360º, the colour of hue 0.
    SliderPicker *hue = view->slider(0);
    QVERIFY(hue->width() > 0);
    press(hue, {10, 20});
    move(hue, {hue->width() + 20.0, 20});
    QCOMPARE(view->title(0)->valueText(), QStringLiteral("360º"));
    // The end of the range is kept as 360. Turned into 0, which is the same colour, the slider
    // would jump to its left end.
    QCOMPARE(picker.state().hsv().hue, 360.0);
    // Saturation up to the end on a grey at hue 360: red.
    SliderPicker *sat = view->slider(1);
    press(sat, {10, 20});
    move(sat, {sat->width() + 0.0, 20});
    // Full saturation at value 128 / 255 leaves red at 80 in hexadecimal and the other two
    // channels at 0.
    QCOMPARE(got.last(), QRgb(0xFF800000));
    QCOMPARE(view->title(1)->valueText(), QStringLiteral("100º"));
    // The wheel and arrow keys step 1 % of the range, each one report.
    const int before = int(got.size());
    SliderPicker *val = view->slider(2);
    wheel(val, {0, 240});
    // Two notches make two reports of 0.01 each, not one of 0.02.
    QCOMPARE(got.size(), before + 2);
    QCOMPARE(picker.state().hsv().value, 128 / 255.0 + 0.02);
    val->setFocus();
    QTest::keyClick(val, Qt::Key_PageDown);
    QTest::keyClick(val, Qt::Key_Left);
    QCOMPARE(got.size(), before + 4);
    // PageDown takes 0.1 and Left 0.01. The steps are added up in floating point, so a tiny
    // difference is allowed.
    QVERIFY(std::abs(picker.state().hsv().value - (128 / 255.0 + 0.02 - 0.11)) < 1e-9);
    // Twelve steps of 0.1 are far more than the 0.41 that is left, so the value must stop at 0 and
    // not go below it.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(val, Qt::Key_PageDown);
    QCOMPARE(picker.state().hsv().value, 0.0);
    QCOMPARE(got.last(), QRgb(0xFF000000));
}

void TestColorPicker::rgbViewSetsWholeChannel()
{
    QList<QRgb> got;
    ColorPicker picker([&got](QRgb c) { got << c; }, 0x40102030, Picker::rgb, PickerOrientation::portrait);
    picker.resize(300, 300);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    auto *view = qobject_cast<RGBPicker *>(picker.view());
    QCOMPARE(view->title(0)->valueText(), QStringLiteral("16"));
    SliderPicker *green = view->slider(1);
    press(green, {0, 20});
    move(green, {green->width() / 2.0, 20}); // 127.5: the whole part
    // Half of 255 is 127.5, cut to 127, which is 7F. Alpha 40, red 10 and blue 30 stay as they
    // were.
    QCOMPARE(got, QList<QRgb>{0x40107F30});
    QCOMPARE(view->title(1)->valueText(), QStringLiteral("127"));
    // The track runs from green 0 to green 255 with the other channels and alpha of the present
    // colour, so it shows what a drag would give.
    QCOMPARE(view->slider(1)->colors(), (QList<QRgb>{0x40100030, 0x4010FF30}));
}

void TestColorPicker::everyModeBuilds()
{
    // Each mode shows its view under the head, and a palette press goes through the picker.
    const Picker modes[] = {Picker::swatches,    Picker::rgb,        Picker::hsv,
                            Picker::wheel,       Picker::paletteHue, Picker::paletteSaturation,
                            Picker::paletteValue};
    for (Picker mode : modes) {
        QList<QRgb> got;
        ColorPicker picker([&got](QRgb c) { got << c; }, 0xFF3F51B5, mode, PickerOrientation::portrait);
        picker.resize(300, 420);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(picker.mode(), mode);
        QVERIFY(picker.view()->isVisible());
        QVERIFY(picker.view()->geometry().top() >= 50);
        // The cast gives null for the swatches, RGB, HSV and wheel views, so the palette checks
        // run for the last three modes.
        if (auto *v = qobject_cast<PaletteSliderPicker *>(picker.view())) {
            QCOMPARE(v->palette()->height(), 280);
            // The margins are 12 at the sides and 20 above and below, so the height of 280 leaves
            // 240 for the field of colour.
            QCOMPARE(v->palette()->contentsRect(), QRect(12, 20, 300 - 24, 240));
            press(v->palette(), {12, 20});
            QCOMPARE(got.size(), 1);
            // Top left: the least of x and the most of y.
            const HSVColor h = picker.state().hsv();
            // The channel a mode is named after stays as it was, while the press sets the other
            // two. For 3F51B5 the kept values are hue 230.85, saturation 118 / 181 = 0.652 and
            // value 181 / 255 = 0.710.
            if (mode == Picker::paletteHue)
                QVERIFY(h.saturation == 0 && h.value == 1 && std::abs(h.hue - 230.85) < 0.01);
            else if (mode == Picker::paletteSaturation)
                QVERIFY(h.hue == 0 && h.value == 1 && std::abs(h.saturation - 0.652) < 0.001);
            else
                QVERIFY(h.hue == 0 && h.saturation == 1 && std::abs(h.value - 0.710) < 0.001);
        }
    }
}

QTEST_MAIN(TestColorPicker)
#include "tst_color_picker.moc"
