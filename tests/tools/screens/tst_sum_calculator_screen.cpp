/*
 * Drives the smart sum screen as a user would, by keys, clicks, clipboard and window size, and
 * checks the figures, chips, tape and help that come back. A test opens the screen in a fresh host
 * window, puts text in through the input or its controller, then moves a manual clock so that the
 * pause before summing passes without real waiting. Longer texts need the calculate button, and
 * still longer ones go to a thread pool worker, so those tests wait for the field to stop being
 * busy. The clock, the parse routine, the hooks, the page host and the clipboard are shared by the
 * whole process. That is why the set-up and tear-down around a test have a fixed order.
 */
#include "TempEnv.h"
#include "screens/Settle.h"
#include "core/Hook.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "tools/SumEngine.h"
#include "tools/SumFormat.h"
#include "tools/SumTask.h"
#include "tools/screens/ActivitySumCalculator.h"
#include "tools/screens/SumCalculatorHelpPage.h"
#include "tools/screens/SumTextField.h"
#include "tools/screens/ToolsScreens.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

#include <stdexcept>

// Qt Test runs the private slots as tests, with initTestCase once at the start and init and
// cleanup around each test. The helpers stand above "private slots:" so that they are not run as
// tests themselves.
class TestSumCalculatorScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    // Owns the widget tree of one test: the stack and the pages found under it die with this
    // window.
    std::unique_ptr<QWidget> window;
    // Borrowed: the layout in init gives it to the window, so it must not be deleted here, and it
    // dangles between cleanup and the next init.
    QStackedWidget *stack = nullptr;
    // Built on the stack and handed to Common as a bare pointer, so Common must let go of it
    // before it is freed.
    std::unique_ptr<StackedPageNavigator> nav;
    // SumTextField holds a bare pointer to this clock, so it has to outlive the fields and be
    // unset there before it is freed.
    std::unique_ptr<SumManualClock> clock;

    // Opens the screen by its registered name, as init has installed it, and looks the page up
    // under the window. findChild gives null when no such page was built, and the first match when
    // there are several, so a test calls this once and keeps the pointer.
    ActivitySumCalculator *open()
    {
        ScreenHooks::open(
            QStringLiteral("ActivitySumCalculator"),
            {{QStringLiteral("title"), QStringLiteral("جمع هوشمند اعداد")}, {QStringLiteral("flag"), false}});
        drive::settle(3);
        return window->findChild<ActivitySumCalculator *>();
    }
    // A chip's text: its label, ": " and its figure isolated left to right.
    static QString chip(QStringView label, QStringView figure)
    {
        // U+2066 and U+2069 isolate the figure so that right to left text around it cannot reorder
        // its digits and separators. They are real characters in the chip's text, so an expected
        // string without them would not compare equal.
        return label.toString() + QStringLiteral(": ") + QChar(0x2066) + figure.toString() + QChar(0x2069);
    }
    // Repeats a line with newlines between the copies and none at the end, so the length is count
    // * length + count - 1. For 750 lines of "100" that is 2250 + 749 = 2999 characters, which the
    // tests on text length build on.
    static QString lines(int count, const QString &line)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << line;
        return out.join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        // Made before the preferences are loaded and kept as a member, so it stays in place for
        // the whole run and not just for this slot.
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref(false);
        // Set on the application, so it holds for each window the tests make; the screen is
        // checked in the direction its Persian text needs.
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        // A new window for each test, so no page, text or result carries over from the test
        // before.
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        // The host must be set before a test opens the screen, since the pages are expected to
        // appear inside this window.
        Common::setHost(window.get(), nav.get());
        window->show();
        // Focus, key and pixel checks need a window that is really on the screen; show() alone
        // returns before that.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ToolsScreens::install();
        // A new clock starts with no pending timers. It is set before open() builds a field, so
        // that the pause is measured on this clock and not in real time.
        clock = std::make_unique<SumManualClock>();
        SumTextField::setClock(clock.get());
    }
    void cleanup()
    {
        // Popups go first, while the window and host they were opened on still exist. The loop
        // goes on until closeTopmost() reports nothing left to close.
        while (MyPopup::closeTopmost()) { }
        // No worker may still be summing when its routine is put back.
        QThreadPool::globalInstance()->waitForDone(60000);
        // The parse routine is shared by the whole process: a throwing or blocking one left by a
        // test would break the tests after it.
        SumTask::setParseForTests({});
        Hooks::resetAll();
        // The host pointers are cleared before the objects behind them are freed, so nothing can
        // reach a dead window or navigator through Common.
        Common::setHost(nullptr, nullptr);
        // The window takes the page and its fields with it. Only after that is the clock unset and
        // freed, so no living field is left with a pointer to a freed clock.
        window.reset();
        nav.reset();
        SumTextField::setClock(nullptr);
        clock.reset();
        drive::settle(3);
    }

    // Also fixes the starting state that the other tests build on: the default options key, the
    // focus in the input and which chips show without any number.
    void opensFromTheDashboardEntryWithItsTitle()
    {
        ActivitySumCalculator *page = open();
        QVERIFY(page);
        // The key joins the options with bars. Judging by the settings test, the second part is
        // brackets as negative, the third quick entry and the fourth the round scale, with null
        // for no rounding.
        QCOMPARE(page->state()._optionsKey(), QStringLiteral("0|false|false|null"));
        QVERIFY(page->field()->input()->hasFocus());
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("sumSettingsBtn")));
        // The average chip is absent for an empty input, and so is the invalid chip.
        QVERIFY(page->field()->resultChip(QStringLiteral("تعداد"))->isVisibleTo(page));
        QVERIFY(!page->field()->resultChip(QStringLiteral("میانگین"))->isVisibleTo(page));
        QVERIFY(!page->field()->resultChip(QStringLiteral("نامعتبر"))->isVisibleTo(page));
    }

    // Checks that each key starts the 220 ms pause again. The four digits take 400 ms in all,
    // longer than one pause, yet no sum may start until 220 ms after the last of them.
    void typingSumsAfterThePause()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        QTest::keyClicks(f->input(), QStringLiteral("12000"));
        QTest::keyClick(f->input(), Qt::Key_Return);
        // Keys 100 ms apart: never a sum in between.
        for (const QChar c : QStringLiteral("5500")) {
            clock->advance(100);
            QTest::keyClick(f->input(), c.toLatin1());
        }
        QCOMPARE(f->generation(), 0);
        QCOMPARE(f->result().count, 0);
        // One millisecond short of the pause, then the last one: this pins the limit at exactly
        // 220 ms, not merely somewhere near it.
        clock->advance(219);
        QCOMPARE(f->generation(), 0);
        clock->advance(1);
        QCOMPARE(f->generation(), 1);
        // 12000 + 5500 = 17500 over two numbers, so the average chip below must read 8,750.
        QCOMPARE(f->sumLabel()->text(), QStringLiteral("17,500"));
        QCOMPARE(page->state().latest.count, 2);
        QVERIFY(!f->needsCalculation());
        QCOMPARE(f->chipText(f->resultChip(QStringLiteral("میانگین"))), chip(u"میانگین", u"8,750"));
        // A word held a digit: the red invalid chip lists it.
        // Two badly grouped amounts: the red invalid chip lists them.
        page->controller()->setText(page->controller()->text() + QStringLiteral(" ۱٬۲ ۳٬۴"));
        // The two new words count as invalid and add nothing: the sum stays at 17,500 while the
        // chip counts 2 and its tooltip lists them.
        clock->advance(220);
        QWidget *invalid = f->resultChip(QStringLiteral("نامعتبر"));
        QVERIFY(invalid->isVisibleTo(page));
        QCOMPARE(f->chipText(invalid), chip(u"نامعتبر", u"2"));
        QCOMPARE(f->result().invalid.size(), 2);
        QCOMPARE(invalid->toolTip(), f->result().invalid.join(QStringLiteral("  |  ")));
        QCOMPARE(f->sumLabel()->text(), QStringLiteral("17,500"));
    }

    // Covers the middle range of lengths: too long to be summed while typing, yet short enough
    // that the result is there as soon as the key or button is handled, with no waiting for a
    // worker.
    void aLongPasteWaitsForTheButton()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        // 3001 characters: 750 lines of "100" and one more character.
        QString text = lines(750, QStringLiteral("100")) + QStringLiteral("\n2");
        // The text has 2999 + 2 = 3001 characters already, so this adds no spaces; it keeps the
        // length right if the lines above are changed to shorter ones.
        text.append(QString(3001 - text.size(), QLatin1Char(' ')));
        QCOMPARE(text.size(), 3001);
        QGuiApplication::clipboard()->setText(text);
        f->pasteButton()->click();
        QVERIFY(f->calculateButton()->isVisibleTo(page));
        QVERIFY(f->calculateButton()->isEnabled());
        QCOMPARE(f->calculateButton()->text(), QStringLiteral("محاسبه"));
        QCOMPARE(f->chipText(f->modeChip()), QStringLiteral("متن طولانی است، محاسبه دستی"));
        QCOMPARE(f->chipText(f->lengthChip()),
                 QString(QChar(0x2066) + QStringLiteral("3001") + QChar(0x2069) + QStringLiteral(" کاراکتر")));
        // Far more than the 220 ms pause, so a timer started by the paste would have fired by now.
        clock->advance(10000);
        QCOMPARE(f->result().count, 0);
        // Ctrl+Enter calculates just as the button does. 750 * 100 + 2 = 75002, from 751 numbers.
        QTest::keyClick(f->input(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f->result().count, 751);
        QCOMPARE(SumFormat::plain(f->result().sum), QStringLiteral("75002"));
        QCOMPARE(f->calculateButton()->text(), QStringLiteral("به‌روز است"));
        QVERIFY(!f->calculateButton()->isEnabled());
        // The button itself, after one more key.
        QTest::keyClick(f->input(), Qt::Key_Return);
        // The Return before it matters: typed straight after the 2, the 3 would make 23 and the
        // count would stay at 751. On its own line it is number 752.
        QTest::keyClick(f->input(), '3');
        QVERIFY(f->calculateButton()->isEnabled());
        f->calculateButton()->click();
        QCOMPARE(f->result().count, 752);
    }

    // Above 20000 characters the sum runs on a worker. The result must be the same as a direct
    // parse of the same text with the same options, so the thread changes when the answer comes
    // but not what it is.
    void aVeryLongTextIsSummedOnTheWorker()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        QString text = lines(2000, QStringLiteral("3*1250")) + QStringLiteral("\n12/5 x 10%");
        // Trailing spaces bring the length to 20001 without adding a number, so the text is long
        // enough for the worker while the expected figures stay easy to follow.
        text.append(QString(20001 - text.size(), QLatin1Char(' ')));
        QCOMPARE(text.size(), 20001);
        page->controller()->setText(text);
        f->_calculate();
        // No events are handled between the call and these two checks, so the field must already
        // be busy and still show the old, empty result.
        QVERIFY(f->busy());
        QCOMPARE(f->result().count, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!f->busy(), 30000);
        QCOMPARE(f->result(), SumEngine::parse(text, page->state()._options()));
        QVERIFY(f->result().truncated);
        // The open tape holds the kept entries and says that some are missing.
        f->setTapeOpen(true);
        // The text holds 2001 lines with an amount, but just 500 entries are kept for the tape;
        // the sum and the count do not depend on the tape's limit.
        QCOMPARE(f->tape()->model()->rowCount(), 500);
        QVERIFY(f->truncatedNote()->isVisibleTo(page));
    }

    // Holds two workers on a semaphore and lets them go one at a time, to show that a result is
    // taken only if it belongs to the newest calculation, whatever order the workers end in.
    void aWorkerResultOvertakenByTypingIsDropped()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        QSemaphore release;
        // Declared after the semaphore, so it goes first: a worker still inside tryAcquire
        // would otherwise write its waiter count into the freed frame. It lets every held
        // worker go and waits for them, also when a check below returns early.
        struct LetWorkersFinish
        {
            QSemaphore &s;
            ~LetWorkersFinish()
            {
                // Two permits, one for each worker this test can start. Permits nobody takes do no
                // harm, so this is also right when the test has already released both.
                s.release(2);
                QThreadPool::globalInstance()->waitForDone(60000);
            }
        } letWorkersFinish{release};
        SumTask::setParseForTests([&release](const QString &text, const SumOptions &o) {
            // Only long texts are held, as a shorter one could be parsed on the interface thread
            // and would block the test there. The time limit lets a worker go on by itself if no
            // permit ever comes.
            if (text.size() > 20000)
                release.tryAcquire(1, 30000);
            return SumEngine::parse(text, o);
        });
        QString text = lines(5000, QStringLiteral("7")) + QLatin1Char('\n');
        text.append(QString(20001 - text.size(), QLatin1Char(' ')));
        page->controller()->setText(text);
        f->_calculate();
        QVERIFY(f->busy());
        // A second long calculation starts while the first is held.
        page->controller()->setText(text + QStringLiteral("\n1000"));
        f->_calculate();
        // One permit for two waiting workers: which of them gets it is not fixed, so the check
        // below has to allow both cases.
        release.release(1);
        // Whichever ends first, only the newest shows and clears busy.
        QTest::qWait(200);
        // If the older worker got the permit, its 5000 numbers are dropped and the field stays
        // busy. If the newer one did, 5001 is shown. An idle field showing 5000 would mean that
        // the stale result was taken.
        QVERIFY(f->busy() || f->result().count == 5001);
        release.release(1);
        QTRY_VERIFY_WITH_TIMEOUT(!f->busy(), 30000);
        QCOMPARE(f->result().count, 5001);
        // 5000 * 7 + 1000 = 36000. The generation below is 2 because it counts the calculations
        // started, the dropped one included.
        QCOMPARE(SumFormat::plain(f->result().sum), QStringLiteral("36000"));
        QCOMPARE(f->generation(), 2);
    }

    // A parse that throws must leave the last good result on show, end the busy state and keep the
    // text marked as not yet calculated, so that the user can try again. This is checked for a
    // short text and for one on the worker.
    void aFailedCalculationKeepsThePreviousResult()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        page->controller()->setText(QStringLiteral("10\n20"));
        clock->advance(220);
        QCOMPARE(SumFormat::plain(f->result().sum), QStringLiteral("30"));
        SumTask::setParseForTests(
            [](const QString &, const SumOptions &) -> SumResult { throw std::runtime_error("made to fail"); });
        // Has to come before the sum runs. It takes one matching message and fails the test if
        // none comes, so it also proves that the failure was logged, and it is needed again for
        // the second failure.
        QTest::ignoreMessage(QtWarningMsg, "Smart sum failed: made to fail");
        page->controller()->setText(QStringLiteral("10\n20\n30"));
        clock->advance(220);
        QCOMPARE(SumFormat::plain(f->result().sum), QStringLiteral("30"));
        QVERIFY(!f->busy());
        QVERIFY(f->needsCalculation());
        // On the worker too: a long text's button is enabled again.
        QString text = lines(7000, QStringLiteral("1"));
        text.append(QString(20001 - text.size(), QLatin1Char(' ')));
        QTest::ignoreMessage(QtWarningMsg, "Smart sum failed: made to fail");
        page->controller()->setText(text);
        f->calculateButton()->click();
        // The exception is thrown on the worker, so the field learns of it later; without this
        // wait the checks below would see the state from before the failure.
        QTRY_VERIFY_WITH_TIMEOUT(!f->busy(), 30000);
        QCOMPARE(SumFormat::plain(f->result().sum), QStringLiteral("30"));
        QVERIFY(f->calculateButton()->isEnabled());
    }

    // Changes one option after another on the same text and follows the sum, then checks the order
    // in which Esc closes things and what a change of option does to a long text. The field is
    // fetched anew through page->field() each time, since a change of option may replace it.
    void settingsChangeTheOptions()
    {
        ActivitySumCalculator *page = open();
        page->controller()->setText(QStringLiteral("1234\n(500)"));
        clock->advance(220);
        QCOMPARE(SumFormat::plain(page->field()->result().sum), QStringLiteral("1734"));
        page->_openSettings();
        QVERIFY(page->settingsOpen());
        page->setQuickEntry(true);
        QCOMPARE(page->state()._optionsKey(), QStringLiteral("0|false|true|null"));
        // No time passes on the clock, so the new sum cannot come from the pause after typing: a
        // change of option has to sum a short text at once.
        clock->advance(0);
        drive::settle(2);
        // Read as an expression, "(500)" takes no implied decimals; as a negative number it does.
        QCOMPARE(SumFormat::plain(page->field()->result().sum), QStringLiteral("512.34"));
        // Quick entry reads 1234 as 12.34. With brackets as negative, (500) becomes -5.00 instead
        // of the expression 500, so the sum goes from 512.34 to 12.34 - 5.00 = 7.34.
        page->setParenNegative(true);
        drive::settle(2);
        QCOMPARE(SumFormat::plain(page->field()->result().sum), QStringLiteral("7.34"));
        // One decimal place: 7.34 is rounded to 7.3.
        page->setRoundScale(1);
        drive::settle(2);
        QCOMPARE(page->state()._optionsKey(), QStringLiteral("0|true|true|1"));
        QCOMPARE(SumFormat::plain(page->field()->result().sum), QStringLiteral("7.3"));
        // Esc closes the settings first, then the screen.
        QPointer<ActivitySumCalculator> alive(page);
        QTest::keyClick(page->field()->input(), Qt::Key_Escape);
        QVERIFY(!page->settingsOpen());
        QVERIFY(alive);

        // A long text: the new field starts empty and waits for the button.
        QString text = lines(1600, QStringLiteral("1"));
        page->controller()->setText(text);
        // 1600 + 1599 = 3199 characters: long enough to need the button, short enough that the
        // result can be checked right after the click.
        page->field()->calculateButton()->click();
        QCOMPARE(page->field()->result().count, 1600);
        page->setSlashMode(SlashMode::divide);
        QCOMPARE(page->field()->result().count, 0);
        QCOMPARE(SumFormat::plain(page->field()->result().sum), QStringLiteral("0"));
        QVERIFY(page->field()->calculateButton()->isEnabled());
        // The settings are already closed, so this Esc leaves the screen. The page is deleted a
        // little later, hence the settle before the check.
        QTest::keyClick(page->field()->input(), Qt::Key_Escape);
        drive::settle(4);
        QVERIFY(!alive);
    }

    // Persian digits are a matter of display. The field stays the same object and is not summed
    // again, while the sum, chips and tape switch digits and what is copied stays plain.
    void persianDigitsOnlyChangeWhatIsShown()
    {
        ActivitySumCalculator *page = open();
        page->controller()->setText(QStringLiteral("1250000.5"));
        clock->advance(220);
        SumTextField *before = page->field();
        page->setPersianDigits(true);
        QCOMPARE(page->field(), before);
        SumTextField *f = page->field();
        QCOMPARE(f->sumLabel()->text(), QStringLiteral("۱,۲۵۰,۰۰۰.۵"));
        QCOMPARE(f->chipText(f->resultChip(QStringLiteral("بیشترین"))), chip(u"بیشترین", u"۱,۲۵۰,۰۰۰.۵"));
        QCOMPARE(f->chipText(f->resultChip(QStringLiteral("تعداد"))), chip(u"تعداد", u"۱"));
        f->setTapeOpen(true);
        QAbstractItemModel *tape = f->tape()->model();
        QCOMPARE(tape->index(0, 0).data().toString(), QStringLiteral("۱"));
        QCOMPARE(tape->index(0, 1).data().toString(), QStringLiteral("۱,۲۵۰,۰۰۰.۵"));
        QCOMPARE(tape->index(0, 2).data().toString(), QStringLiteral("۱,۲۵۰,۰۰۰.۵"));
        f->copyResultButton()->click();
        // The copy has Latin digits and no grouping, so it can be pasted where a number is
        // expected. The button and Ctrl+Shift+C must give the same text.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1250000.5"));
        QTest::keyClick(f->input(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1250000.5"));
    }

    // The copied table gains a column for the expression as soon as one row has one. Otherwise it
    // has just the row number, the amount and the running total.
    void theTableHasAnExpressionColumnOnlyWhenNeeded()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        page->controller()->setText(QStringLiteral("100\n2.5"));
        clock->advance(220);
        QCOMPARE(f->_tapeAsTsv(), QStringLiteral("#\tمبلغ\tجمع تا اینجا\n1\t100\t100\n2\t2.5\t102.5\n"));
        page->controller()->setText(QStringLiteral("100\n3*15000\n5"));
        clock->advance(220);
        // Rows without an expression keep an empty cell, so that each row has the same number of
        // tabs and the columns line up in a spreadsheet. The running total goes 100, 45100, 45105.
        QCOMPARE(f->_tapeAsTsv(),
                 QStringLiteral("#\tعبارت\tمبلغ\tجمع تا اینجا\n1\t\t100\t100\n2\t3*15000\t45000\t45100\n"
                                "3\t\t5\t45105\n"));
        f->setTapeOpen(true);
        QVERIFY(f->copyTableButton()->isVisibleTo(page));
        f->copyTableButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), f->_tapeAsTsv());
        // On the screen there is no extra column: the expression follows the amount in the same
        // cell.
        QCOMPARE(f->tape()->model()->index(1, 1).data().toString(), QStringLiteral("45,000  ( 3*15000 )"));
    }

    // The open tape is told only of the rows that changed: after each edit every row must still
    // show what a tape opened afresh would show.
    void theOpenTapeFollowsEveryEdit()
    {
        // Tall enough for the tape to show several rows.
        window->resize(1280, 1400);
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        QStringList lines;
        for (int i = 1; i <= 40; ++i)
            lines << QString::number(i * 10);
        page->controller()->setText(lines.join(QLatin1Char('\n')));
        clock->advance(220);
        f->setTapeOpen(true);
        QTableView *view = f->tape();
        // Reads what the model now gives for each row, joined with bars so that one list
        // comparison covers the three columns.
        const auto rowsAsShown = [view] {
            QStringList out;
            for (int r = 0; r < view->model()->rowCount(); ++r)
                out << view->model()->index(r, 0).data().toString() + u'|'
                           + view->model()->index(r, 1).data().toString() + u'|'
                           + view->model()->index(r, 2).data().toString();
            return out;
        };
        // Builds the expected rows from the result itself, with the field's own formatting, so it
        // follows a switch to Persian digits. It works for plain numbers only, as an expression
        // would add its text to the amount's cell.
        const auto rowsAfresh = [f] {
            QStringList out;
            for (const SumEntry &e : f->result().entries)
                out << f->_num(e.index) + u'|' + f->_fmt(e.value) + u'|' + f->_fmt(e.running);
            return out;
        };
        const auto edit = [&](const QString &text) {
            page->controller()->setText(text);
            clock->advance(220);
        };
        // The first number changed: every running total after it moves.
        lines[0] = QStringLiteral("1000");
        edit(lines.join(QLatin1Char('\n')));
        QCOMPARE(rowsAsShown(), rowsAfresh());
        // 10 to 400 in steps of 10 make 8200; with 1000 in place of the first 10, the last running
        // total is 8200 + 990 = 9190.
        QCOMPARE(view->model()->index(39, 2).data().toString(), QStringLiteral("9,190"));
        // The scroll bar as the view itself would set it for the rows it has.
        const auto barAsTheViewSetsIt = [view] {
            // Its own layout when rows in sight changed comes after the events waiting.
            QCoreApplication::processEvents();
            QScrollBar *bar = view->verticalScrollBar();
            const std::pair<int, int> now(bar->maximum(), bar->pageStep());
            // updateGeometries is a protected slot of the view, so it is called by name. If the
            // scroll bar's range and page step stay the same, the view had nothing left to catch
            // up on.
            QMetaObject::invokeMethod(view, "updateGeometries");
            return now == std::pair(bar->maximum(), bar->pageStep());
        };
        // A number added below the rows in sight, and the scroll bar reaching it.
        edit(lines.join(QLatin1Char('\n')) + QStringLiteral("\n5"));
        QCOMPARE(view->model()->rowCount(), 41);
        QCOMPARE(rowsAsShown(), rowsAfresh());
        QVERIFY(barAsTheViewSetsIt());
        view->scrollToBottom();
        // rowAt gives -1 where there is no row, so this also fails if the view cannot scroll as
        // far as the added row.
        QVERIFY(view->rowAt(view->viewport()->height() - 1) >= 39);
        // Numbers taken away at the end and in the middle.
        lines.removeAt(5);
        // Taking out one line near the top moves the later totals, and cutting to 20 lines removes
        // rows from the end: one edit with both kinds of change.
        edit(lines.mid(0, 20).join(QLatin1Char('\n')));
        QCOMPARE(view->model()->rowCount(), 20);
        QCOMPARE(rowsAsShown(), rowsAfresh());
        QVERIFY(barAsTheViewSetsIt());
        // Persian digits write every row anew though no number changed.
        page->setPersianDigits(true);
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("۱"));
        QCOMPARE(rowsAsShown(), rowsAfresh());
        edit(QString());
        QCOMPARE(view->model()->rowCount(), 0);
    }

    // The chips and the sum draw themselves and tell the layouts only of a new size: a longer
    // figure must still get the room it needs, and a shorter one give it back.
    void chipsAndSumKeepTheRoomTheirTextsNeed()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        QWidget *average = f->resultChip(QStringLiteral("میانگین"));
        // The clock brings the new figures; the settle after it lets the layouts act on the
        // changed sizes before widths are read.
        const auto settle = [&](const QString &text) {
            page->controller()->setText(text);
            clock->advance(220);
            drive::settle(3);
        };
        settle(QStringLiteral("5\n7"));
        const int narrow = average->width();
        QCOMPARE(average->size(), average->sizeHint());
        settle(QStringLiteral("5\n1250000000.75"));
        QVERIFY(average->width() > narrow);
        QCOMPARE(average->size(), average->sizeHint());
        SumFigureLabel *sum = f->sumLabel();
        QVERIFY(sum->width() >= sum->fontMetrics().horizontalAdvance(sum->text()));
        QVERIFY(sum->height() >= sum->sizeHint().height());
        settle(QStringLiteral("5\n7"));
        // Exactly the first width again, not merely a smaller one: the chip must not keep room
        // from the longer figure.
        QCOMPARE(average->width(), narrow);
    }

    // The sum can be selected with the mouse and the keys and copied as shown; a figure wider
    // than the card goes on over further lines instead of being cut.
    void theSumIsSelectableAndWraps()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        SumFigureLabel *sum = f->sumLabel();
        page->controller()->setText(QStringLiteral("1250000.5\n2500"));
        clock->advance(220);
        drive::settle(3);
        QCOMPARE(sum->text(), QStringLiteral("1,252,500.5"));
        QCOMPARE(sum->selectedText(), QString());
        // The figure stands in the middle of a wider label, so the spare width is halved to find
        // where its first digit begins.
        const int textLeft = (sum->width() - sum->sizeHint().width()) / 2;
        const QPoint start(textLeft, sum->height() / 2);
        const auto drag = [sum](const QPoint &from, const QPoint &to) {
            QMouseEvent press(QEvent::MouseButtonPress, from, sum->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(sum, &press);
            // A move event has no button of its own, but must list the left one as held, or it
            // would not count as a drag. The release is the other way round: the left button
            // changes and none is held.
            QMouseEvent move(QEvent::MouseMove, to, sum->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(sum, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, to, sum->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(sum, &release);
        };
        // Part of it, from its start.
        drag(start, QPoint(sum->width() / 2, sum->height() / 2));
        const QString part = sum->selectedText();
        QVERIFY(!part.isEmpty());
        QVERIFY(part.size() < sum->text().size());
        QVERIFY(sum->text().startsWith(part));
        sum->setFocus();
        QTest::keyClick(sum, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), part);
        // Shift and an arrow take one more character; a double click takes it all.
        QTest::keyClick(sum, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(sum->selectedText(), sum->text().left(part.size() + 1));
        QTest::mouseDClick(sum, Qt::LeftButton, Qt::NoModifier, start);
        QCOMPARE(sum->selectedText(), sum->text());
        // A new sum drops the selection.
        page->controller()->setText(QStringLiteral("5"));
        clock->advance(220);
        QCOMPARE(sum->selectedText(), QString());

        // Ninety digits do not fit in a line of the card.
        page->controller()->setText(QString(90, u'9'));
        clock->advance(220);
        drive::settle(3);
        // The size hint gives the width on a single line, so a hint wider than the label means
        // that the figure has to wrap.
        QVERIFY(sum->sizeHint().width() > sum->width());
        const int line = QFontMetrics(sum->font()).height();
        // The layouts up to the scrolling page hear of the new height one after the other.
        QTRY_VERIFY(sum->height() >= 2 * line);
        QTRY_COMPARE(sum->height(), sum->heightForWidth(sum->width()));
        // Every character can still be reached: from the start of the first line to the end of
        // the last.
        drag(QPoint(0, 1), QPoint(sum->width() - 1, sum->height() - 1));
        QCOMPARE(sum->selectedText(), sum->text());
        // Back to a short sum: one line again.
        page->controller()->setText(QStringLiteral("5"));
        clock->advance(220);
        QTRY_VERIFY(sum->height() < 2 * line);
    }

    // While typing the sum and the chips draw again only the figures that changed: what the window
    // shows afterwards is what a full repaint of them shows.
    void partialRepaintsLeaveNothingBehind()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        // Takes the pixels from the screen. Rendering the widget into an image would draw it
        // afresh and hide anything that a partial repaint had left behind.
        const auto shown = [this](QWidget *w) {
            drive::settle(3);
            const QImage all = window->screen()->grabWindow(window->winId()).toImage();
            return all.copy(QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size() * all.devicePixelRatio()));
        };
        const auto repainted = [&](QWidget *w) {
            w->repaint();
            return shown(w);
        };
        QWidget *average = f->resultChip(QStringLiteral("میانگین"));
        QWidget *count = f->resultChip(QStringLiteral("تعداد"));
        page->controller()->setText(QStringLiteral("1000\n2000\n3000"));
        clock->advance(220);
        // Makes sure that the first figures have been painted, so that the next change is a
        // repaint over them and not a first drawing.
        shown(f->sumLabel());
        // Same lengths, other digits: 9,000 and 3,000 for 6,000 and 2,000.
        page->controller()->setText(QStringLiteral("1000\n2000\n6000"));
        clock->advance(220);
        QCOMPARE(f->sumLabel()->text(), QStringLiteral("9,000"));
        for (QWidget *w : {static_cast<QWidget *>(f->sumLabel()), average, count, f->lengthChip()}) {
            // Has to be taken before the full repaint, which would wipe out the very traces being
            // looked for.
            const QImage after = shown(w);
            QCOMPARE(after, repainted(w));
        }
        // A longer figure and a shorter one.
        page->controller()->setText(QStringLiteral("1000\n2000\n6000\n91000"));
        clock->advance(220);
        page->controller()->setText(QStringLiteral("1000\n2000"));
        clock->advance(220);
        for (QWidget *w : {static_cast<QWidget *>(f->sumLabel()), average, count, f->lengthChip()}) {
            const QImage after = shown(w);
            QCOMPARE(after, repainted(w));
        }
    }

    // Pasting adds the clipboard on a new line after text that is already there, and without a
    // leading newline when the input is empty. An empty clipboard changes nothing.
    void pasteAppendsAndClearEmpties()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        QGuiApplication::clipboard()->setText(QStringLiteral("5"));
        f->pasteButton()->click();
        QCOMPARE(page->controller()->text(), QStringLiteral("5"));
        QGuiApplication::clipboard()->setText(QStringLiteral("7"));
        QTest::keyClick(f->input(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(page->controller()->text(), QStringLiteral("5\n7"));
        QCOMPARE(f->input()->toPlainText(), QStringLiteral("5\n7"));
        // Position 3 is the end of "5\n7", so that typing goes on after the pasted text.
        QCOMPARE(f->input()->textCursor().position(), 3);
        QGuiApplication::clipboard()->clear();
        f->pasteButton()->click();
        QCOMPARE(page->controller()->text(), QStringLiteral("5\n7"));
        clock->advance(220);
        QCOMPARE(f->result().count, 2);
        f->clearButton()->click();
        QCOMPARE(page->controller()->text(), QString());
        // The result is emptied at once and no timer is left pending, so no late sum can appear in
        // a cleared field.
        QCOMPARE(f->result(), SumResult::empty);
        QVERIFY(!f->needsCalculation());
        QCOMPARE(clock->pending(), 0);
    }

    // Sorting replaces the text by the numbers' values in order, and must leave a text without any
    // number as it is.
    void sortingRewritesTheNumbers()
    {
        ActivitySumCalculator *page = open();
        SumTextField *f = page->field();
        // No number: the text stays.
        page->controller()->setText(QStringLiteral("hello there"));
        f->sortNow(false);
        QCOMPARE(page->controller()->text(), QStringLiteral("hello there"));
        page->controller()->setText(QStringLiteral("200000\n-10%"));
        f->sortButton()->click();
        drive::settle(2);
        QVERIFY(MyPopup::topmost());
        auto *asc = MyPopup::topmost()->findChild<QPushButton *>();
        QVERIFY(asc);
        QList<QPushButton *> buttons = MyPopup::topmost()->findChildren<QPushButton *>();
        QPushButton *ascending = nullptr;
        // The popup has several buttons and their order is not fixed here, so the ascending one is
        // found by its label.
        for (QPushButton *b : buttons)
            if (b->text() == QStringLiteral("کمترین به بیشترین"))
                ascending = b;
        QVERIFY(ascending);
        ascending->click();
        drive::settle(2);
        // -10% is taken of the 200000 before it, giving -20000. It has to be written as that
        // value, since a percentage moved to the first line would have nothing to refer to. The
        // sum stays at 180000.
        QCOMPARE(page->controller()->text(), QStringLiteral("-20000\n200000"));
        QCOMPARE(SumFormat::plain(f->result().sum), QStringLiteral("180000"));
        // The sum was already right with the clock untouched, and no second one is waiting:
        // sorting does not go through the typing pause.
        QCOMPARE(clock->pending(), 0);
    }

    // Holds the help to what the calculator does: the examples are parsed with the default options
    // and must give the result printed beside them, so a change in parsing shows up here as
    // outdated help.
    void helpSectionsAndExamples()
    {
        const QList<_Section> sections = SumCalculatorHelpView::sections();
        QCOMPARE(sections.size(), 14);
        for (int i : {1, 9, 10, 11, 12, 13})
            QVERIFY(sections.at(i).examples.isEmpty());
        SumCalculatorHelpPage page;
        for (int i = 0; i < 14; ++i) {
            // The boxes are named from 1 while the list counts from 0, so the box _Section1
            // belongs to sections.at(0).
            QWidget *box = page.findChild<QWidget *>(QStringLiteral("_Section%1").arg(i + 1));
            QVERIFY(box);
            QCOMPARE(int(box->findChildren<QWidget *>(QStringLiteral("_ExampleTile")).size()),
                     int(sections.at(i).examples.size()));
        }
        // Every example's result is what the calculator gives with its default settings,
        // written with Persian digits, U+066C and U+066B.
        const SumOptions defaults = _ActivitySumCalculatorState{}._options();
        for (const _Section &s : sections)
            for (const _Ex &ex : s.examples) {
                // The order matters: grouping first puts in a plain comma and point, and these are
                // then replaced by the Persian marks. For the first example, 12000 + 5500 + 800 =
                // 18300 becomes 18,300 before its digits and comma are changed.
                const QString shown =
                    SumFormat::toPersianDigits(SumFormat::grouped(SumEngine::parse(ex.input, defaults).sum, false))
                        .replace(QLatin1Char(','), QChar(0x066C))
                        .replace(QLatin1Char('.'), QChar(0x066B));
                QVERIFY2(shown == ex.result, qPrintable(ex.input + QStringLiteral(" → ") + shown));
            }
        // The tile shows line breaks as a visible return sign, while copying it gives real
        // newlines, as the next test checks.
        QCOMPARE(SumCalculatorHelpView::shownInput(sections.first().examples.first().input),
                 QStringLiteral("12000  \u23CE  5500  \u23CE  800"));
    }

    void theHelpOpensAndItsFirstTileCopies()
    {
        ActivitySumCalculator *page = open();
        QTest::mouseClick(page->hintBar(), Qt::LeftButton);
        drive::settle(3);
        auto *help = window->findChild<SumCalculatorHelpPage *>();
        QVERIFY(help);
        auto *tile = help->findChild<QWidget *>(QStringLiteral("_Section1"))
                         ->findChild<QWidget *>(QStringLiteral("_ExampleTile"));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12000\n5500\n800"));
        // Emptied so that the second check can pass only if the Return key copies too, and not on
        // what the click left there.
        QGuiApplication::clipboard()->clear();
        tile->setFocus();
        QTest::keyClick(tile, Qt::Key_Return);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("12000\n5500\n800"));
    }

    // The input's lines stand one and a half times their height apart, lines typed later too,
    // and a click on a line puts the cursor in that line.
    void inputLinesAreOneAndAHalfApart()
    {
        ActivitySumCalculator *page = open();
        QPlainTextEdit *in = page->field()->input();
        QTest::keyClicks(in, QStringLiteral("100"));
        QTest::keyClick(in, Qt::Key_Return);
        QTest::keyClicks(in, QStringLiteral("200"));
        QTest::keyClick(in, Qt::Key_Return);
        QTest::keyClicks(in, QStringLiteral("300"));
        drive::settle(2);
        const QTextDocument *doc = in->document();
        QCOMPARE(doc->blockCount(), 3);
        // The height of the text line by itself, without the spacing: the measure that the
        // distance of 1.5 lines is checked against.
        const qreal line = doc->firstBlock().layout()->lineAt(0).height();
        QVERIFY(line > 0);
        QList<QRect> rects;
        for (int b = 0; b < 3; ++b) {
            QTextCursor c(doc->findBlockByNumber(b));
            rects << in->cursorRect(c);
        }
        // Compares the tops of neighbouring lines. Cursor rectangles are in whole pixels while 1.5
        // times the height may not be, so a difference of up to one pixel is allowed.
        for (int b = 1; b < 3; ++b)
            QVERIFY2(qAbs(rects[b].top() - rects[b - 1].top() - 1.5 * line) <= 1.0,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(rects[b - 1].top()).arg(rects[b].top()).arg(line)));
        QTest::mouseClick(in->viewport(), Qt::LeftButton, {}, rects[1].center() + QPoint(4, 0));
        QCOMPARE(in->textCursor().blockNumber(), 1);
        QTest::keyClick(in, Qt::Key_Down);
        QCOMPARE(in->textCursor().blockNumber(), 2);
    }

    // The layout is checked both when the screen opens in a wide window and when the window is
    // made narrow with the screen already open. The resize reaches the field through events, hence
    // the waiting checks.
    void wideWindowsPutTheCardBesideTheInput()
    {
        window->resize(1280, 900);
        ActivitySumCalculator *page = open();
        drive::settle(3);
        QTRY_VERIFY(page->field()->sideBySide());
        window->resize(800, 600);
        QTRY_VERIFY(!page->field()->sideBySide());
    }
};

// Supplies main() with the application object. The class has Q_OBJECT in a .cpp file, so its
// generated .moc has to be included here, after the class is complete.
QTEST_MAIN(TestSumCalculatorScreen)
#include "tst_sum_calculator_screen.moc"
