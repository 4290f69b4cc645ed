/*
 * Checks the table of rising icons and the function that gives an icon's position, opacity, scale,
 * turn and colour at a time t. Everything place() needs is passed in, so its results are compared
 * with fixed numbers for an area of 800 by 600.
 */
#include "settings/AccountingIcons.h"

#include <QtTest>

#include <cmath>

class TestAccountingIcons : public QObject
{
    Q_OBJECT
private slots:
    void table()
    {
        const QList<AccountingIconData> &icons = AccountingIcons::all();
        // Compared first, so that the indexes up to 8 below are in range. The order matters too:
        // later tests take the calculator by first() and the long receipt by index 3.
        QCOMPARE(icons.size(), 9);
        QCOMPARE(icons[0].icon, MyIcons::Kind::Calculator);
        QCOMPARE(icons[8].icon, MyIcons::Kind::PieChart);
        QCOMPARE(icons[8].size, 29);
        QCOMPARE(icons[7].phase, 0.06);
    }

    void calculatorOnItsWay_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("towardWhite");
        QTest::newRow("start, below the bottom") << 0.0 << 57.0 << 642.0 << 0.0 << 0.78 << 0.0 << 0.0;
        // The top falls by 720 per unit of t: 642 - 720 * 0.25 = 462. Opacity fits sin(pi * t),
        // here 0.70711, and scale fits 0.78 + 0.28 times that, 0.97799. White grows as t / 0.55,
        // so 5/11.
        QTest::newRow("a quarter") << 0.25 << 57.0 << 462.0 << 0.70711 << 0.97799 << 0.12 << 5.0 / 11;
        QTest::newRow("half way") << 0.5 << 57.0 << 282.0 << 1.0 << 1.06 << 0.0 << 10.0 / 11;
        QTest::newRow("white after 0.55") << 0.8 << 57.0 << 66.0 << 0.58779 << 0.94458 << -0.11413 << 1.0;
    }
    void calculatorOnItsWay()
    {
        QFETCH(double, t);
        QFETCH(double, towardWhite);
        const AccountingIconPlace at = AccountingIcons::place(AccountingIcons::all().first(), t, QSizeF(800, 600));
        // Wide enough for expected values rounded to five decimals.
        auto near = [](double a, double b) { return std::abs(a - b) < 1e-4; };
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(double, opacity);
        QFETCH(double, scale);
        QFETCH(double, turn);
        QVERIFY2(near(at.topLeft.x(), left), qPrintable(QString::number(at.topLeft.x())));
        QVERIFY2(near(at.topLeft.y(), top), qPrintable(QString::number(at.topLeft.y())));
        QVERIFY2(near(at.opacity, opacity), qPrintable(QString::number(at.opacity)));
        QVERIFY2(near(at.scale, scale), qPrintable(QString::number(at.scale)));
        QVERIFY2(near(at.turn, turn), qPrintable(QString::number(at.turn)));
        // From #FFD15C (255, 209, 92) toward white.
        QVERIFY(near(at.color.redF(), 1.0));
        // 46 is what 209 lacks to 255; at 5/11 green is about 229.9. The tolerance stays below one
        // step of 1/255.
        QVERIFY2(std::abs(at.color.greenF() - (209 + 46 * towardWhite) / 255) < 1e-3,
                 qPrintable(QString::number(at.color.greenF() * 255)));
        QVERIFY(std::abs(at.color.blueF() - (92 + 163 * towardWhite) / 255) < 1e-3);
    }

    void phaseWrapsAround()
    {
        // The long receipt (phase 0.48) at t = 0.6 is 0.08 of its way up, not 1.08.
        const AccountingIconData &receipt = AccountingIcons::all()[3];
        QCOMPARE(receipt.icon, MyIcons::Kind::LongReceipt);
        const AccountingIconPlace at = AccountingIcons::place(receipt, 0.6, QSizeF(800, 600));
        // Wrapped, the top is 584.4; without wrapping it would be -135.6, above the area.
        QVERIFY(std::abs(at.topLeft.y() - (642 - 720 * 0.08)) < 1e-6);
        QVERIFY(std::abs(at.topLeft.x() - (800 * 0.88 - 14)) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestAccountingIcons)
#include "tst_accounting_icons.moc"
