/*
 * Opens the colour dialog on a host window, works it with simulated mouse and key events, and
 * checks which hex code reaches the caller. start() passes a callback that appends to Run::got;
 * the test changes the colour, then ends through choose() or Escape. Both endings wait for the
 * guarded pointer to turn null, so the final check of got follows the dialog's deletion. Codes
 * have eight lower-case digits, alpha first, as in ff3f51b5.
 */
#include "core/MyColors.h"
#include "ui/ColorPickerDialog.h"
#include "ui/ColorPickerViews.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

class TestColorsPicker : public QObject
{
    Q_OBJECT
private slots:
    void transparentStartsAtIndigo();
    void paletteThenChoose();
    void lowAlphaKeepsItsZeros();
    void closingOtherwiseHandsNothing();
    void hexEnterStaysOpen();

private:
    // The callback keeps a reference to this struct, so a Run must outlive the dialog opened with
    // it. dlg turns null when the dialog is deleted; got is not cleared between two starts.
    struct Run
    {
        QPointer<ColorPickerDialog> dlg;
        QStringList got;
    };
    static void start(Run &run, QWidget *parent, const QColor &initial)
    {
        run.dlg = MyColors::color_picker(parent, initial, [&run](const QString &hex) { run.got << hex; });
        QVERIFY(QTest::qWaitForWindowExposed(run.dlg));
    }
    // The dialog's palette (hue across, value down) and the saturation slider under it.
    static PaletteSaturationPicker *view(Run &run)
    {
        return qobject_cast<PaletteSaturationPicker *>(run.dlg->picker()->view());
    }
    // Reports the left button as held, which makes the move a drag; the caller presses first. The
    // point is local to w and may lie outside it, as with a mouse grabbed by a press.
    static void drag(QWidget *w, QPointF at)
    {
        QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void choose(Run &run)
    {
        auto *btn = run.dlg->findChild<QPushButton *>(QStringLiteral("choose"));
        QVERIFY(btn);
        QTest::mouseClick(btn, Qt::LeftButton);
        QTRY_VERIFY(run.dlg.isNull());
    }
};

void TestColorsPicker::transparentStartsAtIndigo()
{
    QWidget host;
    host.show();
    Run run;
    // The all-zero colour is not kept: the picker begins at an opaque 3f51b5 instead.
    start(run, &host, QColor::fromRgba(0));
    QCOMPARE(run.dlg->currentColor().rgba(), 0xff3f51b5u);
    choose(run);
    QCOMPARE(run.got, QStringList{QStringLiteral("ff3f51b5")});
}

void TestColorsPicker::paletteThenChoose()
{
    QWidget host;
    host.show();
    Run run;
    start(run, &host, QColor(0x31, 0x59, 0xe6));
    QVERIFY(view(run));
    QWidget *palette = view(run)->palette();
    QWidget *saturation = view(run)->slider();
    const int startSaturation = run.dlg->currentColor().hsvSaturation();
    const QRect surface = palette->contentsRect(); // the gradients, inside the marker's margin
    const QPoint greenTop(surface.left() + surface.width() / 3, surface.top());
    // A third of the way across is green; the top row is at full brightness.
    QTest::mouseClick(palette, Qt::LeftButton, {}, greenTop);
    QVERIFY(qAbs(run.dlg->currentColor().hsvHue() - 120) <= 1); // to the pixel
    QCOMPARE(run.dlg->currentColor().value(), 255);
    QVERIFY(qAbs(run.dlg->currentColor().hsvSaturation() - startSaturation) <= 1); // the saturation it came with
    // Dragged down past the bottom row: no brightness left.
    QTest::mousePress(palette, Qt::LeftButton, {}, QPoint(10, 10));
    drag(palette, QPointF(palette->width() / 2.0, palette->height() + 40));
    QCOMPARE(run.dlg->currentColor().value(), 0);
    QTest::mouseRelease(palette, Qt::LeftButton);
    // The drag left black at a hue halfway across, so bright green has to be picked again before
    // the slider is tried.
    QTest::mouseClick(palette, Qt::LeftButton, {}, greenTop);
    // The saturation slider dragged to its right end.
    QTest::mousePress(saturation, Qt::LeftButton, {}, QPoint(10, saturation->height() / 2));
    drag(saturation, QPointF(saturation->width(), saturation->height() / 2.0));
    QTest::mouseRelease(saturation, Qt::LeftButton);
    choose(run);
    QCOMPARE(run.got.size(), 1);
    QCOMPARE(run.got.first().size(), 8);
    const QColor green = MyColors::colorFromHex(run.got.first());
    // Picking to the nearest pixel can miss hue 120 by a degree, which adds about 255 / 60 = 4 to
    // red or blue; hence the limit.
    QVERIFY2(green.red() <= 4 && green.green() == 255 && green.blue() <= 4, qPrintable(run.got.first()));
    QCOMPARE(green.alpha(), 255);
}

void TestColorsPicker::lowAlphaKeepsItsZeros()
{
    QWidget host;
    host.show();
    Run run;
    // Alpha 0x0a must keep its leading zero, or the code would have seven digits instead of eight.
    start(run, &host, QColor::fromRgba(0x0a3159e6));
    choose(run);
    QCOMPARE(run.got, QStringList{QStringLiteral("0a3159e6")});
    QCOMPARE(MyColors::colorFromHex(run.got.first()).alpha(), 0x0a);
    // Moving through the palette keeps the opacity it came with.
    start(run, &host, QColor::fromRgba(0x0a3159e6));
    QWidget *palette = view(run)->palette();
    // y = height() is one past the last row, so brightness falls to 0 and the colour to 000000,
    // while alpha stays 0a.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(0, palette->height()));
    choose(run);
    QCOMPARE(run.got.last(), QStringLiteral("0a000000"));
}

void TestColorsPicker::closingOtherwiseHandsNothing()
{
    QWidget host;
    host.show();
    Run run;
    start(run, &host, QColor(Qt::red));
    QTest::keyClick(run.dlg, Qt::Key_Escape);
    QTRY_VERIFY(run.dlg.isNull());
    QVERIFY(run.got.isEmpty());
}

void TestColorsPicker::hexEnterStaysOpen()
{
    QWidget host;
    host.show();
    Run run;
    start(run, &host, QColor::fromRgba(0x803159e6));
    QLineEdit *field = run.dlg->picker()->hexPicker()->field();
    field->setFocus();
    // Six digits carry no alpha, so the 80 of the opening colour stays and the result is 8000ff00.
    field->setText(QStringLiteral("00ff00"));
    // Enter applies the code; the dialog stays for its own button.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!run.dlg.isNull());
    QVERIFY(run.got.isEmpty());
    QCOMPARE(field->text(), QStringLiteral("00FF00"));
    choose(run);
    QCOMPARE(run.got, QStringList{QStringLiteral("8000ff00")});
}

QTEST_MAIN(TestColorsPicker)
#include "tst_colors_picker.moc"
