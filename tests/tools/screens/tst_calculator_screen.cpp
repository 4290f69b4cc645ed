/*
 * Drives the calculator popup in a real window: a test pushes a page on the navigator, clicks the
 * field's calculator button, presses keys found by object name, and checks what reaches the
 * field's text controller. init builds the window, stack and navigator and hands them to Common
 * before the tools screens are installed; cleanup closes popups and withdraws the host before it
 * destroys them. Clicks take effect through the event loop, so drive::settle stands between an
 * action and the check of its result. The cases cover submitting, the two ways of leaving without
 * a result, keyboard input and a demo page.
 */
#include "TempEnv.h"
#include "screens/Settle.h"
#include "core/G.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "tools/CalculatorState.h"
#include "tools/screens/Calculator.h"
#include "tools/screens/ToolsScreens.h"
#include "ui/CommonUi.h"
#include "ui/KitDemoPage.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace { } // namespace

// The environment lives for the whole class, while the window and navigator are made anew for each
// test, so no calculator or popup is carried from one test to the next.
class TestCalculatorScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its layout, so this pointer is valid only between init and
    // cleanup.
    QStackedWidget *stack = nullptr;
    std::unique_ptr<StackedPageNavigator> nav;

    // The field must already be on the navigator, because the search starts at the window. Gives
    // null when the click brought up no calculator, so callers check the result before using it.
    Calculator *openCalculator(MyEditText *field)
    {
        field->calculatorButton()->click();
        drive::settle(3);
        return window->findChild<Calculator *>();
    }
    // Keys are parted by single spaces and each part completes an object name: "1 2 + 3" clicks
    // key_1, key_2, key_+ and key_3. Every part must name an existing button, since the found
    // pointer is used at once.
    void press(Calculator *calc, const QString &keys)
    {
        for (const QString &k : keys.split(u' '))
            calc->findChild<QToolButton *>(QStringLiteral("key_") + k)->click();
    }
    QPushButton *submitOf(Calculator *calc)
    {
        return calc->findChild<QPushButton *>(QStringLiteral("calculatorSubmit"));
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref(false);
        // Makes the left-to-right check in keysThenSubmit meaningful: without it the keypad would
        // have the expected order anyway.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // A machine without this font keeps its default one, and the tests still run.
        if (QFontDatabase::families().contains(QStringLiteral("Noto Sans Arabic")))
            QApplication::setFont(QFont(QStringLiteral("Noto Sans Arabic"), 10));
    }
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        // Common is given plain pointers to objects owned here, which is why cleanup passes nulls
        // before it destroys either one.
        Common::setHost(window.get(), nav.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ToolsScreens::install();
    }
    void cleanup()
    {
        // closeTopmost gives false once no popup is left, which ends the loop. Popups go first,
        // while the window and navigator they were opened on still exist.
        while (MyPopup::closeTopmost()) { }
        MyEditText::setCalculatorFactory({});
        Common::setHost(nullptr, nullptr);
        window.reset();
        nav.reset();
        // Only shots changes the theme. It is put back here and not there, because a failed check
        // leaves shots early.
        G::selected_theme_id = 0;
        drive::settle(3);
    }

    // The written text is expected twice, on the calculator's display and in the field after the
    // submit. The 20-digit row has more digits than a double can hold, so a detour through
    // floating point would show as changed digits.
    void submitWritesTheStartingValueBack_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("written");
        QTest::newRow("1234.5") << "1234.5"
                                << "1,234.5";
        QTest::newRow("12") << "12"
                            << "12";
        QTest::newRow("20 digits") << "12,345,678,901,234,567,890"
                                   << "12,345,678,901,234,567,890";
    }
    void submitWritesTheStartingValueBack()
    {
        QFETCH(QString, start);
        TextController holder(start);
        auto *f = new MyEditText({.controller = &holder, .isPrice = true});
        nav->push(f);
        QVERIFY(f->calculatorButton());
        Calculator *calc = openCalculator(f);
        QVERIFY(calc);
        // QTEST compares with the named column of the current row, so "1234.5" must already appear
        // grouped as "1,234.5" before any key is pressed.
        QTEST(calc->displayView()->text(), "written");
        submitOf(calc)->click();
        drive::settle(3);
        QTEST(holder.text(), "written");
        QVERIFY(MyPopup::openDialogs().isEmpty());
    }

    void keysThenSubmit()
    {
        // Both are captured by reference in the field's callbacks, so they count what happens from
        // the first key to the submit.
        int after = 0;
        QStringList changes;
        TextController holder;
        auto *f = new MyEditText({.controller = &holder,
                                  .isPrice = true,
                                  .afterCalculate = [&] { ++after; },
                                  .onChanged = [&](const QString &t) { changes << t; }});
        nav->push(f);
        Calculator *calc = openCalculator(f);
        QVERIFY(calc);
        QCOMPARE(calc->width(), 300);
        // The keypad runs left to right in the right-to-left program.
        const auto *seven = calc->findChild<QToolButton *>(QStringLiteral("key_7"));
        const auto *del = calc->findChild<QToolButton *>(QStringLiteral("key_DEL"));
        // mapTo gives both buttons' positions in the calculator's own coordinates, so they compare
        // even if their direct parents differ.
        QVERIFY(seven->mapTo(calc, QPoint()).x() < del->mapTo(calc, QPoint()).x());
        press(calc, QStringLiteral("1 2 + 3"));
        // The first number and its operator move to the upper line and the second number has the
        // display. The sum is still pending, so the submit itself has to work out 12 + 3 = 15.
        QCOMPARE(calc->operationView()->text(), QStringLiteral(" 12 +"));
        QCOMPARE(calc->displayView()->text(), QStringLiteral("3"));
        QCOMPARE(holder.text(), QString()); // nothing written before the submit
        submitOf(calc)->click();
        drive::settle(3);
        QCOMPARE(holder.text(), QStringLiteral("15"));
        QCOMPARE(after, 1);
        // Only the last change counts; how many came before is left open. With no change at all,
        // value(-1) gives an empty string and the comparison fails without a crash.
        QCOMPARE(changes.value(changes.size() - 1), QStringLiteral("15"));
        QVERIFY(MyPopup::openDialogs().isEmpty());
        QVERIFY(!window->findChild<Calculator *>());
    }

    void keyboardReachesTheCalculator()
    {
        TextController holder(QStringLiteral("100"));
        auto *f = new MyEditText({.controller = &holder, .isPrice = true});
        nav->push(f);
        Calculator *calc = openCalculator(f);
        QVERIFY(calc);
        // The focus may arrive after the popup is shown, and the key events below are meant for a
        // calculator that holds it.
        QTRY_VERIFY(calc->hasFocus());
        QTest::keyClick(calc, Qt::Key_Asterisk, Qt::NoModifier);
        QTest::keyClicks(calc, QStringLiteral("3"));
        QTest::keyClick(calc, Qt::Key_Return);
        QCOMPARE(calc->displayView()->text(), QStringLiteral("300"));
        QVERIFY(!MyPopup::openDialogs().isEmpty()); // Enter is equals, not the dialog's
        // Escape leaves without writing: the display shows 100 x 3 = 300 by now, yet the field
        // must still hold 100.
        QTest::keyClick(calc, Qt::Key_Escape);
        drive::settle(3);
        QVERIFY(MyPopup::openDialogs().isEmpty());
        QCOMPARE(holder.text(), QStringLiteral("100"));
    }

    void clickOutsideLeavesTheField()
    {
        TextController holder(QStringLiteral("42"));
        auto *f = new MyEditText({.controller = &holder, .isPrice = true});
        nav->push(f);
        Calculator *calc = openCalculator(f);
        QVERIFY(calc);
        // Leaves a half-finished calculation, so there is something that could wrongly be written
        // on closing.
        press(calc, QStringLiteral("9 +"));
        MyPopupDialog *dialog = MyPopup::topmost();
        QVERIFY(dialog);
        // The event goes to the dialog itself, near its upper-left corner, which counts as outside
        // the calculator.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        drive::settle(3);
        QVERIFY(MyPopup::openDialogs().isEmpty());
        QCOMPARE(holder.text(), QStringLiteral("42"));
    }

    void kitDemoAmountField()
    {
        auto *demo = new KitDemoPage();
        nav->push(demo);
        drive::settle(3);
        MyEditText *amount = nullptr;
        // The amount field is known by having a calculator button, not by its name. Should several
        // fields have one, the last found is used.
        for (MyEditText *f : demo->findChildren<MyEditText *>())
            if (f->calculatorButton())
                amount = f;
        QVERIFY(amount);
        Calculator *calc = openCalculator(amount);
        QVERIFY(calc);
        QCOMPARE(calc->displayView()->text(), QStringLiteral("12,345,678.5"));
        press(calc, QStringLiteral("+ 1 . 5"));
        submitOf(calc)->click();
        drive::settle(3);
        // 12,345,678.5 + 1.5 comes to a whole number, which is written without a decimal part.
        QCOMPARE(amount->controller()->text(), QStringLiteral("12,345,680"));
    }

    // Pictures to look at (KESTROVA_SHOTS=folder): the dialog over a field, in both themes.
    void shots()
    {
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        if (dir.isEmpty())
            QSKIP("KESTROVA_SHOTS not set");
        // The theme is set before the page and its field are built, so each picture shows widgets
        // made under that theme.
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            TextController holder(QStringLiteral("1234.5"));
            auto *page = new QWidget;
            page->setAutoFillBackground(true);
            auto *col = new QVBoxLayout(page);
            col->addWidget(
                new MyEditText({.controller = &holder, .labelText = QStringLiteral("مبلغ"), .isPrice = true}));
            col->addStretch();
            nav->push(page);
            auto *f = page->findChild<MyEditText *>();
            Calculator *calc = openCalculator(f);
            QVERIFY(calc);
            press(calc, QStringLiteral("+ 1 0 %"));
            drive::settle(3);
            QTest::qWait(50);
            QVERIFY(window->grab().save(dir + QStringLiteral("/calculator_theme%1.png").arg(theme)));
            // The popup must be gone before the next round, because openCalculator takes the first
            // calculator it finds under the window.
            while (MyPopup::closeTopmost()) { }
            drive::settle(3);
        }
    }
};

// Supplies main with the application object. The moc output is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestCalculatorScreen)
#include "tst_calculator_screen.moc"
