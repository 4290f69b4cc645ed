/*
 * Tests the screen that spells an amount in Persian words, opened by its name through ScreenHooks
 * as other screens open it. Text reaches the field by typing or from the calculator, and the
 * checks follow it from there to the grouped number, the words, the copy button and the clipboard.
 * Each test gets its own window and navigator; cleanup closes popups, puts the hooks back and
 * withdraws the host before destroying them.
 */
#include "TempEnv.h"
#include "screens/Settle.h"
#include "core/Hook.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "tools/DigitToWord.h"
#include "tools/screens/ActivityDigitToWord.h"
#include "tools/screens/Calculator.h"
#include "tools/screens/ToolsScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

class TestDigitToWordScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    std::unique_ptr<QWidget> window;
    // Belongs to the window's layout and goes with the window; init sets it again for each test.
    QStackedWidget *stack = nullptr;
    std::unique_ptr<StackedPageNavigator> nav;

    // Gives null when no such page came up under the window, so each test checks it first.
    ActivityDigitToWord *open()
    {
        ScreenHooks::open(QStringLiteral("ActivityDigitToWord"));
        drive::settle(3);
        return window->findChild<ActivityDigitToWord *>();
    }
    // The editor is reached as a line edit to type into it; the cast gives null for another kind
    // of widget.
    QLineEdit *lineOf(ActivityDigitToWord *page) { return qobject_cast<QLineEdit *>(page->field()->editor()); }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref(false);
        QApplication::setLayoutDirection(Qt::RightToLeft);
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
        Common::setHost(window.get(), nav.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Done for every test, because cleanup resets the hooks through which open() finds the
        // screen.
        ToolsScreens::install();
    }
    void cleanup()
    {
        // Popups are closed while their host is still set; the empty loop body is enough, as
        // closeTopmost gives false when none is left.
        while (MyPopup::closeTopmost()) { }
        MyEditText::setCalculatorFactory({});
        Hooks::resetAll();
        Common::setHost(nullptr, nullptr);
        window.reset();
        nav.reset();
        drive::settle(3);
    }

    void typingShowsTheWordsAndCopies()
    {
        ActivityDigitToWord *page = open();
        QVERIFY(page);
        QLineEdit *line = lineOf(page);
        QVERIFY(line);
        QTRY_VERIFY(line->hasFocus());
        // isHidden asks for the button's own state, so the answer does not depend on whether its
        // parents are on screen.
        QVERIFY(page->copyButton()->isHidden());
        // The limit counts separators: "123,456,789.123456" in a later test fills it exactly.
        QCOMPARE(page->field()->maxLength(), 18);
        QTest::keyClicks(line, QStringLiteral("1250"));
        // Separators are put in while typing, and the words are made from the amount without them.
        QCOMPARE(line->text(), QStringLiteral("1,250"));
        QCOMPARE(page->result()->sourceText(), QStringLiteral("هزار و دویست و پنجاه"));
        QVERIFY(!page->copyButton()->isHidden());
        page->copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("هزار و دویست و پنجاه"));
        QTRY_VERIFY(Common::currentSnackBar());

        // Ctrl+C with nothing chosen in the field copies the words; with a choice, the choice.
        QApplication::clipboard()->clear();
        // The clipboard was emptied just before, so the words can only come from this key press
        // and not from the button clicked earlier.
        QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("هزار و دویست و پنجاه"));
        line->selectAll();
        QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1,250"));

        // The fraction keeps its leading zero.
        line->clear();
        QTest::keyClicks(line, QStringLiteral("12.05"));
        QCOMPARE(page->result()->sourceText(), QStringLiteral("دوازده ممیز صفر پنج"));

        // Clearing must take back both effects of typing: the words become empty and the copy
        // button hides again.
        page->field()->clearText();
        QCOMPARE(page->result()->sourceText(), QString());
        QVERIFY(page->copyButton()->isHidden());
    }

    void calculatorResultSetsTheWords()
    {
        ActivityDigitToWord *page = open();
        QVERIFY(page);
        QToolButton *calcButton = page->field()->calculatorButton();
        QVERIFY(calcButton);
        // A failed QVERIFY in here returns from the lambda only; the failure is recorded and the
        // test goes on with its own checks. Keys are parted by spaces, and each must name an
        // existing button.
        const auto calculate = [&](const QString &keys) {
            calcButton->click();
            drive::settle(3);
            auto *calc = window->findChild<Calculator *>();
            QVERIFY(calc);
            for (const QString &k : keys.split(u' '))
                calc->findChild<QToolButton *>(QStringLiteral("key_") + k)->click();
            calc->findChild<QPushButton *>(QStringLiteral("calculatorSubmit"))->click();
            drive::settle(3);
        };
        // 25 x 40 = 1,000. The result is set by the calculator and not typed, so this shows that
        // the words follow changes of either kind.
        calculate(QStringLiteral("2 5 x 4 0"));
        QCOMPARE(page->field()->text(), QStringLiteral("1,000"));
        QCOMPARE(page->result()->sourceText(), QStringLiteral("هزار"));
        QVERIFY(!page->copyButton()->isHidden());

        // One trillion is 17 characters with its separators, which the screen removes.
        page->field()->clearText();
        // "000" is a single key, so "1 000 000" is three clicks for one million.
        calculate(QStringLiteral("1 000 000 x 1 000 000"));
        QCOMPARE(page->field()->text(), QStringLiteral("1,000,000,000,000"));
        QCOMPARE(page->result()->sourceText(), QStringLiteral("یک تریلیون"));
    }

    void tooLongAnAmountShowsTheMessage()
    {
        // With six decimals an 18-character amount is 16 characters without its separators.
        MyPreferences::getPrefrences().setInt(Login::getLoginUserName() + QStringLiteral("minDecimal"), 6);
        ActivityDigitToWord *page = open();
        QVERIFY(page);
        // Typed without separators; the field adds two, which brings the 16 characters to the
        // limit of 18.
        QTest::keyClicks(lineOf(page), QStringLiteral("123456789.123456"));
        QCOMPARE(lineOf(page)->text(), QStringLiteral("123,456,789.123456"));
        // The message takes the place of the words in the same label, so the copy button stays as
        // it does for any other text.
        QCOMPARE(page->result()->sourceText(), DigitToWord::tooLong);
        QVERIFY(!page->copyButton()->isHidden());
        // One character fewer leaves 15 without separators, which is short enough to be spelled
        // again.
        QTest::keyClick(lineOf(page), Qt::Key_Backspace);
        // Taken out before the last checks, so that a failure in them does not leave six decimals
        // set for later tests.
        MyPreferences::getPrefrences().remove(Login::getLoginUserName() + QStringLiteral("minDecimal"));
        QCOMPARE(lineOf(page)->text(), QStringLiteral("123,456,789.12345"));
        QCOMPARE(page->result()->sourceText(), DigitToWord::toWord(QStringLiteral("123456789.12345")));
        // The check above compares with toWord itself, so this one pins the wording: the fraction
        // 12345 is read as one whole number, twelve thousand three hundred and forty-five.
        QVERIFY(page->result()->sourceText().endsWith(QStringLiteral("ممیز دوازده هزار و سیصد و چهل و پنج")));
    }

    void escCloses()
    {
        ActivityDigitToWord *page = open();
        QVERIFY(page);
        // Becomes null when the page is destroyed, so the test shows that Escape deletes the page
        // and does not merely hide it.
        QPointer<ActivityDigitToWord> alive(page);
        QTest::keyClick(lineOf(page), Qt::Key_Escape);
        drive::settle(4);
        QVERIFY(!alive);
    }
};

QTEST_MAIN(TestDigitToWordScreen)
#include "tst_digit_to_word_screen.moc"
