#include "core/MyColors.h"
#include "ui/ColorPickerDialog.h"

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

private:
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
    QWidget *palette = run.dlg->palette();
    QWidget *value = run.dlg->valueSlider();
    // A third of the way across is green; the top row is fully saturated.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint((palette->width() - 1) / 3, 0));
    QVERIFY(qAbs(run.dlg->currentColor().hsvHue() - 120) <= 1); // to the pixel
    QCOMPARE(run.dlg->currentColor().hsvSaturation(), 255);
    QCOMPARE(run.dlg->currentColor().value(), 0xe6); // the brightness it came with
    // Dragged down to the bottom row: no saturation left.
    QTest::mousePress(palette, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent drag(QEvent::MouseMove, QPointF(palette->width() / 2.0, palette->height() + 40),
                     palette->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &drag);
    QCOMPARE(run.dlg->currentColor().hsvSaturation(), 0);
    QTest::mouseRelease(palette, Qt::LeftButton);
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint((palette->width() - 1) / 3, 0));
    QTest::mouseClick(value, Qt::LeftButton, {}, QPoint(value->width() - 1, value->height() / 2));
    choose(run);
    QCOMPARE(run.got.size(), 1);
    QCOMPARE(run.got.first().size(), 8);
    const QColor green = MyColors::colorFromHex(run.got.first());
    QVERIFY2(green.red() <= 4 && green.green() == 255 && green.blue() <= 4, qPrintable(run.got.first()));
    QCOMPARE(green.alpha(), 255);
}

void TestColorsPicker::lowAlphaKeepsItsZeros()
{
    QWidget host;
    host.show();
    Run run;
    start(run, &host, QColor::fromRgba(0x0a3159e6));
    choose(run);
    QCOMPARE(run.got, QStringList{QStringLiteral("0a3159e6")});
    QCOMPARE(MyColors::colorFromHex(run.got.first()).alpha(), 0x0a);
    // Moving through the palette keeps the opacity it came with.
    start(run, &host, QColor::fromRgba(0x0a3159e6));
    QTest::mouseClick(run.dlg->valueSlider(), Qt::LeftButton, {}, QPoint(0, 5));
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

QTEST_MAIN(TestColorsPicker)
#include "tst_colors_picker.moc"
