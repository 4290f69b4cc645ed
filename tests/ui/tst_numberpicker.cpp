/*
 * Operates a number picker with simulated clicks, keys and wheel turns, and compares the value it
 * holds with the values it passes to its callback. The constructor takes the starting value, the
 * maximum and the minimum in that order, then the callback and the options. Every test builds its
 * own pickers, so no state passes between them. The hold and short press tests depend on real
 * time, so their waits are part of what they check.
 */
#include "ui/MyNumberPicker.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QToolButton>
#include <QtTest>

class TestNumberPicker : public QObject
{
    Q_OBJECT
private slots:
    void bounds()
    {
        // Collects every reported value, so a press that changes nothing must leave it empty. The
        // later comparison with exactly {9} relies on that.
        QList<int> seen;
        MyNumberPicker p(10, 10, 1, [&](int v) { seen << v; });
        QTest::mouseClick(p.upButton(), Qt::LeftButton);
        QCOMPARE(p.value(), 10);
        QVERIFY(seen.isEmpty());
        QTest::mouseClick(p.downButton(), Qt::LeftButton);
        QCOMPARE(seen, QList<int>{9});
        MyNumberPicker low(1, 10, 1, [&](int v) { seen << v; });
        low.decrease();
        QCOMPARE(low.value(), 1);
    }

    void typed_data()
    {
        // Typed digits, the text left in the field, and the value reported, for a range of 1 to
        // 59. 75 is cut to 59 in the field as well, while 0 stays although it is below the
        // minimum, and an empty field counts as 0.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("reported");
        QTest::newRow("over max") << "75"
                                  << "59" << 59;
        QTest::newRow("at max") << "59"
                                << "59" << 59;
        QTest::newRow("below min kept") << "0"
                                        << "0" << 0;
        QTest::newRow("cleared") << ""
                                 << "" << 0;
    }
    void typed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, reported);
        // No row expects -1, so a callback that never runs fails the comparison.
        int last = -1;
        MyNumberPicker::Options o;
        o.typeable = true;
        o.always2Digit = true;
        MyNumberPicker p(
            7, 59, 1, [&](int v) { last = v; }, o);
        QCOMPARE(p.shownText(), QStringLiteral("07"));
        p.field()->selectAll();
        // Removes the selected "07" first. In the "cleared" row no key follows, so this key press
        // alone must report 0.
        QTest::keyClick(p.field(), Qt::Key_Backspace);
        QTest::keyClicks(p.field(), typed);
        QCOMPARE(p.field()->text(), shown);
        // The cursor must stand at the end even when the text was replaced, as when 75 becomes 59.
        QCOMPARE(p.field()->cursorPosition(), int(shown.size()));
        QCOMPARE(last, reported);
        QCOMPARE(p.value(), reported);
    }

    void keysAndWheel()
    {
        MyNumberPicker::Options o;
        o.typeable = true;
        MyNumberPicker p(5, 10, 0, {}, o);
        QTest::keyClick(p.field(), Qt::Key_Up);
        QCOMPARE(p.value(), 6);
        QTest::keyClick(p.field(), Qt::Key_Down);
        QTest::keyClick(p.field(), Qt::Key_Down);
        QCOMPARE(p.value(), 4);
    }

    // A wheel over a picker that is not being edited leaves the value alone and passes on to
    // the page under it; once the picker has the focus the wheel changes it.
    void wheelOnlyWhileFocused_data()
    {
        QTest::addColumn<bool>("typeable");
        QTest::newRow("shown value") << false;
        QTest::newRow("typeable") << true;
    }
    void wheelOnlyWhileFocused()
    {
        QFETCH(bool, typeable);
        QScrollArea page;
        page.resize(200, 150);
        auto *column = new QWidget;
        auto *v = new QVBoxLayout(column);
        auto *other = new QLineEdit;
        v->addWidget(other);
        MyNumberPicker::Options o;
        o.typeable = typeable;
        auto *p = new MyNumberPicker(5, 10, 0, {}, o);
        v->addWidget(p);
        // Makes the column taller than the 150 pixel page, so there is something to scroll.
        v->addSpacing(600);
        page.setWidget(column);
        page.show();
        // Focus can only be given reliably in an active window, and both halves of this test
        // depend on who has it.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        other->setFocus();
        auto wheel = [p] {
            // One wheel notch (-120) towards the user; the lambda returns whether the event came
            // back accepted.
            QWheelEvent towardsUser(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                                    Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(p, &towardsUser);
            return towardsUser.isAccepted();
        };
        QVERIFY(!wheel());
        QCOMPARE(p->value(), 5);

        // The click raises 5 to 6 and also gives the picker the focus, so the two notches after it
        // are taken and lower the value to 4.
        QTest::mouseClick(p->upButton(), Qt::LeftButton);
        QCOMPARE(p->value(), 6);
        QVERIFY(wheel());
        QVERIFY(wheel());
        QCOMPARE(p->value(), 4);
    }

    void holdRepeatsAndStopsAtMax()
    {
        QList<int> seen;
        MyNumberPicker::Options o;
        o.step = 200;
        MyNumberPicker p(
            9400, 10000, 0, [&](int v) { seen << v; }, o);
        QTest::mousePress(p.upButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(p.value(), 10000, 3000);
        // The button is still down at the maximum. A repeat that went on reporting 10000 would add
        // a fourth entry to seen.
        QTest::qWait(250);
        QTest::mouseRelease(p.upButton(), Qt::LeftButton);
        QCOMPARE(seen, (QList<int>{9600, 9800, 10000}));
    }

    void shortPressIsOneTap()
    {
        MyNumberPicker p(0, 100, 0, {});
        QTest::mousePress(p.upButton(), Qt::LeftButton);
        QTest::qWait(100);
        QTest::mouseRelease(p.upButton(), Qt::LeftButton);
        // Waits well past the release, so a repeat that had not been stopped would push the value
        // above 1.
        QTest::qWait(800);
        QCOMPARE(p.value(), 1);
    }
};

QTEST_MAIN(TestNumberPicker)
#include "tst_numberpicker.moc"
