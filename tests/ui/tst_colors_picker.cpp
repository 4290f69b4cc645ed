#include "core/MyColors.h"
#include "ui/ColorPickerDialog.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class TestColorsPicker : public QObject
{
    Q_OBJECT
private slots:
    void transparentStartsAtIndigo();
    void swatchThenChoose();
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

void TestColorsPicker::swatchThenChoose()
{
    QWidget host;
    host.show();
    Run run;
    start(run, &host, QColor(0x31, 0x59, 0xe6));
    auto *swatch = run.dlg->findChild<QToolButton *>(QStringLiteral("swatch_ff4caf50"));
    QVERIFY(swatch);
    QTest::mouseClick(swatch, Qt::LeftButton);
    choose(run);
    QCOMPARE(run.got.size(), 1);
    QCOMPARE(run.got.first().size(), 8);
    QCOMPARE(MyColors::colorFromHex(run.got.first()), QColor(0x4c, 0xaf, 0x50));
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
