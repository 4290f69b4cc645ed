/*
 * Drives a kit of Qt widgets with simulated key presses and mouse clicks, then checks the texts,
 * focus, geometry and painted pixels that result. Before each test function or data row a fresh
 * 800 by 600 window with a page stack is built and registered as the host of Common; afterwards it
 * is unregistered and destroyed. Tests push a page on that stack, let the event loop settle, act
 * on the page and compare. Much of the state they touch is process-wide (preferences, layout
 * direction, style, the wait overlay, installed factories), so a change left behind by one test
 * reaches the next ones.
 */
#include "TempEnv.h"
#include "screens/Settle.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "core/MyColors.h"
#include "ui/AppStyle.h"
#include "ui/CommonUi.h"
#include "ui/KitDemoPage.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyEditTextOnPopup.h"
#include "ui/MyPopup.h"
#include "ui/MyPopupInput.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"
#include "ui/TopActionCard.h"
#include "ui/Waiting.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCursor>
#include <QPushButton>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QtTest>

namespace {
// The search is recursive and skips hidden matches, so a widget that is hidden but not yet deleted
// does not count. isVisible also needs every ancestor to be shown, so the result is empty for a
// window that was not shown.
QList<QWidget *> liveChildren(QWidget *w, const QString &name)
{
    QList<QWidget *> out;
    for (QWidget *c : w->findChildren<QWidget *>(name))
        if (c->isVisible())
            out << c;
    return out;
}
// Types any characters, Persian ones included, as key presses with text.
void typeText(QWidget *w, const QString &text)
{
    // One press and release go out per QChar, that is per UTF-16 unit, which is enough for the
    // Latin and Persian texts used here. A character outside the basic plane would arrive as two
    // halves.
    for (QChar c : text) {
        // The key code is 0, so a handler can recognise the key by its text alone; tests that need
        // a real key such as Return use QTest::keyClick instead. sendEvent delivers before it
        // returns, so the text can be compared on the next line without waiting.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}
// Gives null when the editor is no QLineEdit or when there is no editor at all. Callers use the
// result unchecked, so pass single-line entry fields.
QLineEdit *lineOf(MyEditText *f) { return qobject_cast<QLineEdit *>(f->editor()); }
// The texts of the message dialogs now open (the input dialogs themselves have none).
QStringList openMessages()
{
    // Dialogs without a popupDesc are skipped, so the list can be shorter than the number of open
    // dialogs. Comparing it with a one-item list proves both the wording and that no second
    // message is open.
    QStringList out;
    for (MyPopupDialog *d : MyPopup::openDialogs())
        if (auto *desc = d->findChild<MyText *>(QStringLiteral("popupDesc")))
            out << desc->sourceText();
    return out;
}
} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data
// supplies rows for the slot of the same name, and init and cleanup run around every single row,
// so rows do not share a window.
class TestKitWidgets : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    // Owns the widget tree: the stack, and through it the pages pushed on it, are destroyed
    // together with this window.
    std::unique_ptr<QWidget> window;
    // Not owned here, since the window's layout makes it a child of the window. It is valid from
    // init until cleanup and dangles between tests.
    QStackedWidget *stack = nullptr;
    // Works on the stack above, so it has to be rebuilt whenever the window is.
    std::unique_ptr<StackedPageNavigator> nav;

private slots:
    // Runs once, before the first init, and sets what the whole run shares.
    void initTestCase()
    {
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref(false);
        // Set before any widget exists, so those created later inherit it. The icon test and the
        // demo page test check for right to left explicitly.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const QStringList fams = QFontDatabase::families();
        // The font is used only where it is installed. Elsewhere the default stays, which is why
        // the wrapping and icon tests measure against fontMetrics and not against fixed text
        // sizes.
        if (fams.contains(QStringLiteral("Noto Sans Arabic")))
            QApplication::setFont(QFont(QStringLiteral("Noto Sans Arabic"), 10));
    }
    // If the check at the end fails, Qt Test skips the test function, so tests may rely on an
    // exposed window.
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; addWidget on the next line hands it to the window.
        stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        // Must come before any test calls Common, which gets both its window and its page stack
        // from here.
        Common::setHost(window.get(), nav.get());
        // An empty base page, so the stack is not empty when a test starts. A test that opens one
        // page and closes it again therefore expects a count of 1, not 0.
        nav->push(new QWidget);
        window->show();
        // Focus, visibility and grabbed pictures are meaningful only once the window is really on
        // screen, so the test waits for that here.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The order matters: the overlay is hidden while its window still lives, and the host is unset
    // before the window is deleted, so Common is not left with pointers to destroyed objects.
    void cleanup()
    {
        Waiting::_shared().hide();
        Common::setHost(nullptr, nullptr);
        window.reset();
        // Released after the window, so the navigator still exists while the pages are being
        // destroyed.
        nav.reset();
        // Gives events queued by the teardown a chance to run now and not in the middle of the
        // next test.
        drive::settle(3);
    }

    // Three single-line fields in a column. The main Return key and the keypad's Enter are
    // distinct key codes, and both have to move the focus to the next field.
    void enterMovesFocusInSingleLine()
    {
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        auto *a = new MyEditText({.labelText = QStringLiteral("الف")});
        auto *b = new MyEditText({.labelText = QStringLiteral("ب")});
        auto *c = new MyEditText({.labelText = QStringLiteral("ج")});
        col->addWidget(a);
        col->addWidget(b);
        col->addWidget(c);
        nav->push(page);
        // Focus may arrive some turns of the event loop after the push, so this polls. The later
        // checks are immediate because a key click is handled before it returns.
        QTRY_VERIFY(a->editor()->hasFocus()); // the first field takes the focus
        QTest::keyClick(a->editor(), Qt::Key_Return);
        QVERIFY(b->editor()->hasFocus());
        QTest::keyClick(b->editor(), Qt::Key_Enter);
        QVERIFY(c->editor()->hasFocus());
    }
    // With max_line above 1 the same key belongs to the text. The second field is there so that
    // the focus would have somewhere to go if Enter still moved it.
    void enterBreaksLineInMultiLine()
    {
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        QStringList changes;
        auto *m = new MyEditText({.max_line = 3, .onChanged = [&](const QString &t) { changes << t; }});
        auto *next = new MyEditText(MyEditText::Options{});
        col->addWidget(m);
        col->addWidget(next);
        nav->push(page);
        m->editor()->setFocus();
        typeText(m->editor(), QStringLiteral("ab"));
        QTest::keyClick(m->editor(), Qt::Key_Return);
        typeText(m->editor(), QStringLiteral("c"));
        QVERIFY(m->editor()->hasFocus());
        QCOMPARE(m->text(), QStringLiteral("ab\nc"));
        // The break is reported as a change of its own: "ab" becomes "ab\n" on Return, before the
        // "c" is typed. The final text alone would not prove that.
        QVERIFY(changes.contains(QStringLiteral("ab\n")));
    }
    // One Return has to run both handlers, and giving them takes the focus move away: the focus
    // stays in the first field although a second one follows it.
    void submittedAndEditingComplete()
    {
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        QString submitted;
        int completed = 0;
        // The handlers capture locals by reference, as most callbacks in these tests do, so they
        // must run before the test function returns. The page itself lives on until cleanup.
        auto *a = new MyEditText(
            {.onEditingComplete = [&] { ++completed; }, .onSubmitted = [&](const QString &t) { submitted = t; }});
        auto *b = new MyEditText(MyEditText::Options{});
        col->addWidget(a);
        col->addWidget(b);
        nav->push(page);
        a->editor()->setFocus();
        typeText(a->editor(), QStringLiteral("xy"));
        QTest::keyClick(a->editor(), Qt::Key_Return);
        QCOMPARE(completed, 1);
        QCOMPARE(submitted, QStringLiteral("xy"));
        QVERIFY(a->editor()->hasFocus()); // the screen's own handler decides
    }
    // Typed input is filtered and regrouped while it arrives, one character at a time, and every
    // kind of field has its own rule. The samples mix in what must be dropped.
    void typingIntoFormattedFields()
    {
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        auto *price = new MyEditText({.isPrice = true});
        auto *card = new MyEditText({.isCard = true});
        auto *num = new MyEditText({.isOnlyNum = true});
        col->addWidget(price);
        col->addWidget(card);
        col->addWidget(num);
        nav->push(page);
        // Persian digits and the Persian decimal sign are converted, thousands are grouped and the
        // third decimal is cut off, not rounded: 123456.789 gives 123,456.78, where rounding would
        // give .79.
        typeText(price->editor(), QStringLiteral("۱۲۳۴۵۶٫۷۸۹"));
        QCOMPARE(price->text(), QStringLiteral("123,456.78"));
        // The letter is dropped, which leaves 18 digits. The first 16 are kept and grouped by
        // four, and the last two, 99, are refused.
        typeText(card->editor(), QStringLiteral("6037a99112345678999"));
        QCOMPARE(card->text(), QStringLiteral("6037 9911 2345 6789"));
        // Unlike the price field, this one does not convert Persian digits. Both the ۲ and the x
        // are dropped, and 1 and 3 remain.
        typeText(num->editor(), QStringLiteral("1۲x3"));
        QCOMPARE(num->text(), QStringLiteral("13"));
        // The caller's holder follows, and setting it shows in the field.
        price->controller()->setText(QStringLiteral("5"));
        QCOMPARE(lineOf(price)->text(), QStringLiteral("5"));
        // For a price field an explicit 0 differs from leaving the option out: 0 gives a limit of
        // 15, while no value gives 100.
        QCOMPARE(MyEditText({.isPrice = true, .max_lenght = 0}).maxLength(), 15);
        QCOMPARE(MyEditText({.isPrice = true}).maxLength(), 100);
        // No calculator exists yet, so no calculator icon.
        QVERIFY(!price->calculatorButton());
    }
    void calculatorIconOnlyWithCalculator()
    {
        // The factory receives the field's text holder and a submit callback. It has to be
        // installed before the field below is built.
        MyEditText::setCalculatorFactory([](TextController *holder, std::function<void()> submit) {
            auto *b = new QPushButton(QStringLiteral("="));
            // Naming the button as context ends the connection together with it.
            QObject::connect(b, &QPushButton::clicked, b, [holder, submit] {
                // The result goes into the holder before submit is called, so the callbacks that
                // submit sets off already see 42.
                holder->setText(QStringLiteral("42"));
                submit();
            });
            b->setObjectName(QStringLiteral("calcSubmit"));
            return b;
        });
        int after = 0;
        QStringList changes;
        TextController holder(QStringLiteral("0.00"));
        auto *f = new MyEditText({.controller = &holder,
                                  .isPrice = true,
                                  .afterCalculate = [&] { ++after; },
                                  .onChanged = [&](const QString &t) { changes << t; }});
        nav->push(f);
        QVERIFY(f->calculatorButton());
        f->calculatorButton()->click();
        QCOMPARE(holder.text(), QString()); // a zero amount opens the calculator empty
        // Searched from the window and not from the field, so it is found wherever in the window
        // the calculator is placed.
        auto *submit = window->findChild<QPushButton *>(QStringLiteral("calcSubmit"));
        QVERIFY(submit);
        submit->click();
        QCOMPARE(holder.text(), QStringLiteral("42"));
        // A submit runs afterCalculate exactly once, and the next check shows that onChanged
        // reports the calculated text just as it reports typed text.
        QCOMPARE(after, 1);
        QCOMPARE(changes.last(), QStringLiteral("42"));
        // The factory is shared by all fields. Clearing it brings back the state
        // typingIntoFormattedFields expects, where a price field has no calculator button.
        MyEditText::setCalculatorFactory({});
    }
    // The button appears when there is text to clear and goes with it. The second half checks
    // which restricted fields still offer it.
    void clearButton()
    {
        QStringList changes;
        TextController holder(QStringLiteral("abc"));
        auto *f = new MyEditText({.controller = &holder, .onChanged = [&](const QString &t) { changes << t; }});
        nav->push(f);
        QVERIFY(f->clearButtonShown());
        f->findChild<QToolButton *>(QStringLiteral("clearButton"))->click();
        // The first entry arrives without any typing, so onChanged also reports the text the
        // holder started with. The click then adds the empty one.
        QCOMPARE(changes, (QStringList{"abc", ""}));
        QCOMPARE(holder.text(), QString());
        QVERIFY(!f->clearButtonShown());

        TextController ro(QStringLiteral("x"));
        // Both fields share one holder with the text x, so only their options can explain the
        // difference: a read-only field hides the button, while a date field keeps it.
        auto *readOnly = new MyEditText({.controller = &ro, .readOnly = true});
        auto *date = new MyEditText({.controller = &ro, .isDateView = true});
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        col->addWidget(readOnly);
        col->addWidget(date);
        nav->push(page);
        QVERIFY(!readOnly->clearButtonShown());
        QVERIFY(date->clearButtonShown());
        // The date field can be cleared by its button but not typed into, so the shared holder
        // still reads x.
        typeText(date->editor(), QStringLiteral("zz"));
        QCOMPARE(ro.text(), QStringLiteral("x"));
    }
    // Covers three set-ups of the same class side by side: a field with a holder of its own, a
    // password field, and a frame around a foreign widget.
    void ownHolderPasswordAndFrame()
    {
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        QStringList changes;
        auto *own = new MyEditText({.onChanged = [&](const QString &t) { changes << t; }});
        auto *pass = new MyEditText({.passText = true});
        int taps = 0;
        auto *inner = new QLabel(QStringLiteral("درون قاب"));
        auto *frame = new MyEditText(
            {.labelText = QStringLiteral("قاب"), .prefixIconData = MyIcons::Kind::Star, .widget = inner, .onTap = [&] {
                 ++taps;
             }});
        col->addWidget(own);
        col->addWidget(pass);
        col->addWidget(frame);
        nav->push(page);
        drive::settle(3);

        // Without a caller's holder the field keeps its own text and tells it through onChanged.
        QVERIFY(own->controller());
        typeText(own->editor(), QStringLiteral("سلام"));
        QCOMPARE(own->text(), QStringLiteral("سلام"));
        QCOMPARE(changes.last(), QStringLiteral("سلام"));

        // text() returns what was typed, while the line edit's displayText holds just the mask
        // characters.
        typeText(pass->editor(), QStringLiteral("ab12"));
        QCOMPARE(pass->text(), QStringLiteral("ab12"));
        QCOMPARE(lineOf(pass)->echoMode(), QLineEdit::Password);
        QVERIFY(!lineOf(pass)->displayText().contains(QStringLiteral("ab12")));

        // Frame mode: the caller's control inside the frame, no entry field, no icon row; a tap
        // anywhere on the frame runs onTap.
        QVERIFY(!frame->editor());
        // The label was created without a parent; the frame has taken it in, so it is deleted
        // along with the page.
        QCOMPARE(inner->parentWidget()->objectName(), QStringLiteral("fieldFrame"));
        QVERIFY(inner->isVisible());
        QVERIFY(!frame->clearButtonShown());
        QVERIFY(!frame->overflowShown());
        // The label has no click handling of its own, yet a click on it must count as a tap on the
        // frame.
        QTest::mouseClick(inner, Qt::LeftButton);
        QCOMPARE(taps, 1);
        // The point (3, 3) lies in the frame's corner, beside the label. Together the two clicks
        // give exactly 2, so a tap on the child is not counted a second time by the frame.
        QTest::mouseClick(frame->findChild<QFrame *>(QStringLiteral("fieldFrame")), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(taps, 2);
    }
    // A field that is too narrow for its icons moves them into a menu. The test narrows, widens
    // and narrows the field again, so the switch has to work in both directions.
    void overflowMenu()
    {
        int ran = 0;
        TextController holder(QStringLiteral("t"));
        auto *b1 = new MyBtn([&] { ++ran; }, QString(), {.icon = MyIcons::Kind::Star, .type = 6});
        auto *b2 = new QToolButton;
        // Adds 10 where the other button adds 1, so the sum shows which buttons ran and how often.
        QObject::connect(b2, &QToolButton::clicked, [&] { ran += 10; });
        auto *f = new MyEditText({.controller = &holder, .left_icons = {b1, b2}});
        nav->push(f);
        f->setFixedWidth(170);
        drive::settle(3);
        // At 170 pixels the icons do not fit; at 200 below they do, together with the clear
        // button.
        QVERIFY(f->overflowShown());
        f->setFixedWidth(200);
        drive::settle(3);
        QVERIFY(!f->overflowShown());
        QVERIFY(f->clearButtonShown());
        f->setFixedWidth(170);
        drive::settle(3);
        f->showOverflowMenu();
        auto *menu = f->findChild<QMenu *>(QStringLiteral("fieldMenu"));
        QVERIFY(menu);
        // Three entries for two caller's icons on a field that has text to clear.
        QCOMPARE(menu->actions().size(), 3);
        menu->actions().at(0)->trigger();
        menu->actions().at(1)->trigger();
        // The first two entries stand for the caller's buttons: 1 + 10 = 11 means each ran once.
        // The sum does not tell which of them comes first.
        QCOMPARE(ran, 11);
        menu->close();
    }
    // The value is shown as text and edited in a dialog. Return writes the dialog's text to the
    // value, while rejecting the dialog drops it.
    void editTextOnPopup()
    {
        TextController value(QStringLiteral("12"));
        auto *p = new MyEditTextOnPopup(&value, QStringLiteral("شماره فاکتور"),
                                        QStringLiteral("<small>شماره فاکتور: <//small>"));
        nav->push(p);
        p->openPopup();
        // The dialog and its focus can come later than openPopup returns, so both are polled
        // before the field is used.
        QTRY_VERIFY(p->dialogField() && p->dialogField()->editor()->hasFocus());
        auto *line = lineOf(p->dialogField());
        // The old value is preselected, so the first typed character replaces it and is not
        // appended.
        QCOMPARE(line->selectedText(), QStringLiteral("12"));
        // The letter and the Persian digit are dropped, so 3a۵4 leaves 34, which has replaced the
        // selected 12.
        typeText(line, QStringLiteral("3a۵4"));
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(value.text(), QStringLiteral("34"));
        // The value is written at once on Return, but the dialog goes away later, hence the
        // polling.
        QTRY_VERIFY(!p->dialog());
        QVERIFY(p->shownText().endsWith(QStringLiteral("34")));
        // Closing another way keeps the value, and the next opening starts from it.
        p->openPopup();
        // The 9 replaces the preselected 34 inside the dialog, and the reject that follows keeps
        // it from reaching the value.
        typeText(lineOf(p->dialogField()), QStringLiteral("9"));
        p->dialog()->reject();
        QTRY_VERIFY(!p->dialog());
        QCOMPARE(value.text(), QStringLiteral("34"));
    }

    // Two notices in a row must leave one visible bar that carries the later text. liveChildren
    // ignores hidden bars, so an old one still awaiting deletion would not disturb the count.
    void noticesReplaceEachOther()
    {
        Common::showSnackBar(QStringLiteral("اول"));
        Common::showSnackBar(QStringLiteral("دوم"));
        drive::settle(3);
        const auto bars = liveChildren(window.get(), QStringLiteral("snackBar"));
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->findChild<MyText *>(QStringLiteral("snackText"))->sourceText(), QStringLiteral("دوم"));
        Common::setHost(nullptr, nullptr);
        Common::showSnackBar(QStringLiteral("بی‌پنجره")); // no window: nothing, no crash
        drive::settle(3);
    }
    // A notice never covers a button: over a bottom row of buttons it stands above them.
    void noticeLeavesButtonsClear()
    {
        auto *page = new QWidget;
        auto *save = new QPushButton(QStringLiteral("ذخیره (Ctrl+S)"), page);
        // In the 800 by 600 window this button covers y 540 to 587 and the one above it y 480 to
        // 519, both centred. About 20 pixels lie between them, so a notice that avoids both has to
        // end above 480.
        save->setGeometry(window->width() / 2 - 100, window->height() - 60, 200, 48);
        auto *upper = new QPushButton(QStringLiteral("ردیف جدید"), page);
        upper->setGeometry(window->width() / 2 - 60, window->height() - 120, 120, 40);
        nav->push(page);
        drive::settle(3);
        Common::showSnackBar(QStringLiteral("ذخیره شد"));
        drive::settle(3);
        const auto bars = liveChildren(window.get(), QStringLiteral("snackBar"));
        QCOMPARE(bars.size(), 1);
        // Mapped into window coordinates, as the buttons are below, because positions relative to
        // different parents cannot be compared.
        const QRect bar(bars.first()->mapTo(window.get(), QPoint(0, 0)), bars.first()->size());
        for (QPushButton *b : {save, upper}) {
            const QRect r(b->mapTo(window.get(), QPoint(0, 0)), b->size());
            QVERIFY2(!bar.intersects(r), qPrintable(b->text()));
        }
        // Not overlapping is not enough: a bar below the buttons or squeezed between them would
        // fail here.
        QVERIFY(bar.bottom() < upper->mapTo(window.get(), QPoint(0, 0)).y());
    }
    // The rows name three ways to close the same page, and all of them must report back to the
    // opener exactly once.
    void onResumeOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("esc") << "esc";
        QTest::newRow("close arrow") << "arrow";
        QTest::newRow("save") << "save";
    }
    void onResumeOnce()
    {
        QFETCH(QString, how);
        int resumed = 0;
        // An empty message and an empty retry handler are enough, since the page serves here as
        // something to open and close.
        auto *page = Common::tryAgain(QString(), {}); // a page with its own close arrow
        // The shortcuts are children of the page, so they stop working when the page is gone.
        auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), page);
        QObject::connect(esc, &QShortcut::activated, page, [page] { Common::closePage(page); });
        auto *save = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), page);
        QObject::connect(save, &QShortcut::activated, page, [page] {
            Common::closePage(page);
            Common::closePage(page); // a second close of the same page changes nothing
        });
        // The callback is meant for the return from the page, so it must not have run right after
        // opening.
        Common::openActivity(page, [&] { ++resumed; });
        QCOMPARE(nav->top(), page);
        QCOMPARE(resumed, 0);
        if (how == QLatin1String("esc"))
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else if (how == QLatin1String("save"))
            QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        else
            page->findChild<QToolButton *>(QStringLiteral("closeArrow"))->click();
        drive::settle(3);
        QCOMPARE(resumed, 1);
        // Only the base page from init is left.
        QCOMPARE(nav->count(), 1);
        // Pops once more with just the base page on the stack, to show that a callback already
        // delivered is not run again.
        nav->pop();
        drive::settle(3);
        QCOMPARE(resumed, 1);
    }
    void replaceStack()
    {
        // The factory has to be in place before closeAllOpenMainPage, which takes the page it
        // leaves on the stack from here.
        Common::setMainPageFactory([] {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("main"));
            return w;
        });
        Common::openActivity(new QWidget);
        Common::openActivity(new QWidget);
        Common::closeAllOpenMainPage();
        drive::settle(3);
        // The base page and the two opened ones make three; all are replaced by the single page
        // from the factory.
        QCOMPARE(nav->count(), 1);
        QCOMPARE(nav->top()->objectName(), QStringLiteral("main"));
    }
    // Builds the ready-made views without showing them. An empty message selects the default
    // connection text, while a given one belongs to the caller along with its retry handler.
    void standardViews()
    {
        auto *retry = Common::tryAgain(QString(), {});
        QCOMPARE(retry->findChild<MyText *>(QStringLiteral("retryText"))->sourceText(),
                 QStringLiteral("لطفاً اتصال اینترنت خود را بررسی کرده و دوباره تلاش کنید"));
        int retried = 0;
        auto *retry2 = Common::tryAgain(QStringLiteral("اتصال به اینترنت یافت نشد."), [&] { ++retried; });
        retry2->findChild<MyBtn *>(QStringLiteral("retryButton"))->click();
        QCOMPARE(retried, 1);
        // These views were never given a parent or put on the stack, so they are deleted by hand.
        // The last three are built just to show that this works.
        delete retry;
        delete retry2;
        delete Common::emptyUi();
        delete Common::noPermissionUi();
        delete Common::loading_screen(QStringLiteral("در حال بارگذاری"));
    }
    void copyAndUrl()
    {
        // The bold tags are removed while the green ones are copied literally, so not every tag is
        // stripped.
        Common::copyToClipboard(QStringLiteral("<bold>مبلغ<//bold> <green>۱۰<//green>"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("مبلغ <green>۱۰<//green>"));
        QList<QUrl> opened;
        QStringList errors;
        // Stands in for the system's opener: it records the address and returns true for success,
        // so the test starts no outside program.
        Common::setUrlOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        // A file address must be refused before the opener is reached: it shows up in errors and
        // not in opened.
        Common::openUrl(QStringLiteral("file:///etc/passwd"), [&](const QString &e) { errors << e; });
        // The dash is removed from the number before opening, so 0912-345 becomes 0912345.
        Common::openUrl(QStringLiteral("tel:0912-345"), [&](const QString &e) { errors << e; });
        drive::settle(3);
        QCOMPARE(errors, QStringList{QStringLiteral("Could not launch file:///etc/passwd")});
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("tel:0912345"))});
        // The opener captures two locals by reference, so it must be gone before this function
        // returns.
        Common::setUrlOpener({});
    }

    // The keyboard's focus ring of a pill button runs on the button's outline, never through its
    // caption.
    void pillButtonFocusRing()
    {
        // The ring is painted by the application's style, so it is installed for this test.
        // QApplication takes ownership of the object.
        QApplication::setStyle(new AppStyle);
        {
            // The inner block destroys the host and its buttons before the style they were drawn
            // with is replaced.
            QWidget host;
            auto *l = new QHBoxLayout(&host);
            auto *other = new QPushButton(QStringLiteral("x"));
            auto *b = new MyBtn([] {}, QStringLiteral("ذخیره"), {.type = 1});
            b->setFixedSize(200, 44);
            l->addWidget(other);
            l->addWidget(b);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            other->setFocus(Qt::OtherFocusReason);
            // The focus is brought by a real Tab from the neighbour, since the ring belongs to
            // keyboard focus and a plain setFocus would not show the same case.
            QTest::keyClick(other, Qt::Key_Tab);
            QTRY_VERIFY(b->hasFocus());
            // The positions below assume a picture of 200 by 44 pixels, that is a device pixel
            // ratio of 1.
            const QImage img = b->grab().toImage();
            const QColor ring = MyColors::color_attention();
            // Compares by the sum of the three channel differences, which allows for smoothed
            // edges: 20 + 30 + 30 = 80 still counts as the ring's colour, 40 + 30 + 30 = 100 does
            // not.
            const auto near = [&](QPoint at) {
                const QColor c = img.pixelColor(at);
                return std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green())
                           + std::abs(c.blue() - ring.blue())
                       < 90;
            };
            // x = 100 is the middle of the button. The ring may fall on either of the two
            // outermost rows, at the top here and at the bottom in the next check.
            QVERIFY(near(QPoint(100, 0)) || near(QPoint(100, 1)));
            QVERIFY(near(QPoint(100, 43)) || near(QPoint(100, 42)));
            // Rows 4 and 5 lie just inside the outline, and a ring drawn inset would show there.
            QVERIFY(!near(QPoint(100, 4)) && !near(QPoint(100, 5)));
        }
        // The style is process-wide, so the tests that follow run under Fusion.
        QApplication::setStyle(QStringLiteral("Fusion"));
    }

    // There is one shared overlay. A second wait updates its text and does not stack another, and
    // a click can close it when it was opened as cancellable.
    void waitOverlay()
    {
        // The third argument makes the overlay cancellable and the fourth asks for the spinner.
        Common::wait(window.get(), QStringLiteral("A"), true, false);
        Common::wait(window.get(), QStringLiteral("B"), true, true);
        drive::settle(3);
        auto overlays = liveChildren(window.get(), QStringLiteral("waitOverlay"));
        QCOMPARE(overlays.size(), 1);
        QWidget *ov = overlays.first();
        QCOMPARE(ov->geometry(), window->rect());
        // The text follows the latest call, in contrast to the spinner checked next.
        QCOMPARE(ov->findChild<MyText *>(QStringLiteral("waitText"))->sourceText(), QStringLiteral("B"));
        QVERIFY(!ov->findChild<QWidget *>(QStringLiteral("waitSpinner"))); // the first call's choice stays
        // A click beside the box is absorbed; a click on it closes a cancellable overlay.
        QTest::mouseClick(ov, Qt::LeftButton, {}, QPoint(5, 5));
        drive::settle(3);
        QVERIFY(Waiting::_shared().isShown());
        QWidget *box = ov->findChild<QWidget *>(QStringLiteral("waitBox"));
        // The click is sent to the overlay itself at the box's centre, so the overlay decides by
        // position whether the box was hit.
        QTest::mouseClick(ov, Qt::LeftButton, {}, box->geometry().center());
        drive::settle(3);
        QVERIFY(!Waiting::_shared().isShown());
        // Closing an overlay that is already closed, even twice, must do nothing.
        Common::dismissWait();
        Common::dismissWait();

        // This time it is not cancellable, so the same click on the box has to leave it open.
        Common::wait(window.get(), QStringLiteral("<bold>۳<//bold> مورد"), false);
        drive::settle(3);
        // Fetched again, because the pointers from the first round belong to an overlay that has
        // been closed.
        ov = Waiting::_shared().overlay();
        box = ov->findChild<QWidget *>(QStringLiteral("waitBox"));
        QTest::mouseClick(ov, Qt::LeftButton, {}, box->geometry().center());
        drive::settle(3);
        QVERIFY(Waiting::_shared().isShown());
        // New pages open beneath the overlay.
        Common::openActivity(new QWidget);
        drive::settle(3);
        // childAt returns the topmost widget at a point. The overlay covers the window from its
        // origin, so the same coordinates fit both: the hit must be the overlay or a child of it,
        // not the new page.
        QCOMPARE(window->childAt(window->width() / 2, 10),
                 ov->childAt(window->width() / 2, 10) ? ov->childAt(window->width() / 2, 10) : ov);
        Common::dismissWait();
        drive::settle(3);
        QVERIFY(liveChildren(window.get(), QStringLiteral("waitOverlay")).isEmpty());
    }

    // The three rows cover a row with a handler, one without and one carrying a check box.
    void bottomSheetRows()
    {
        int clicked = 0;
        bool toggled = false;
        auto *cb = new MyCheckBox({.onChanged = [&](bool v) { toggled = v; }});
        MyBottomSheet sheet(window.get(), {{.title = QStringLiteral("ویرایش"), .onClick = [&] { ++clicked; }},
                                           {.title = QStringLiteral("بی‌کار")},
                                           {.title = QStringLiteral("فقط فعال"), .checkBox = cb}});
        QWidget *layer = sheet.show();
        QVERIFY(layer);
        drive::settle(3);
        const auto rows = layer->findChildren<QWidget *>(QStringLiteral("sheetRow"));
        QCOMPARE(rows.size(), 3);
        for (QWidget *r : rows)
            QVERIFY(r->height() >= 44);
        QTest::mouseClick(rows.at(0), Qt::LeftButton);
        QTest::mouseClick(rows.at(1), Qt::LeftButton);
        // Two rows were clicked but one handler exists, so the click on the second row did
        // nothing.
        QCOMPARE(clicked, 1);
        QTest::mouseClick(cb, Qt::LeftButton);
        QVERIFY(toggled);
        // The check box was made without a text and takes the row's title as its label.
        QCOMPARE(cb->label()->sourceText(), QStringLiteral("فقط فعال"));
        QVERIFY(MyBottomSheet::shown()); // rows never close the sheet themselves
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10)); // outside the sheet
        drive::settle(3);
        QVERIFY(!MyBottomSheet::shown());
    }
    // In a narrow window the sheet is a strip along the bottom; in a wide one a panel of its own
    // width under (or, with no room below, above) the control that opened it, its right edge on
    // the control's; the whole window stays dimmed behind it either way.
    void bottomSheetPlacement_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("opener"); // top-left of the opening button
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("below");
        // The last column is not read for a strip, since the placement test looks at it only for a
        // panel.
        QTest::newRow("narrow") << QSize(700, 600) << QPoint(300, 100) << false << false;
        // The button covers y 100 to 139 and x 900 to 1019, so the panel has to start at y 140 and
        // end at x 1019.
        QTest::newRow("wide, room below") << QSize(1280, 900) << QPoint(900, 100) << true << true;
        // The button ends at y 859, which leaves 40 pixels under it in a window 900 high. The
        // panel goes above instead and ends at y 819.
        QTest::newRow("wide, opener low") << QSize(1280, 900) << QPoint(900, 820) << true << false;
    }
    void bottomSheetPlacement()
    {
        // The fetched size hides the member of the same name, which is why the member is written
        // as this->window in this function.
        QFETCH(QSize, window);
        QFETCH(QPoint, opener);
        QFETCH(bool, panel);
        QFETCH(bool, below);
        this->window->resize(window);
        auto *page = new QWidget;
        auto *button = new QPushButton(QStringLiteral("بیشتر"), page);
        button->setGeometry(QRect(opener, QSize(120, 40)));
        nav->push(page);
        drive::settle(3);
        // The focus and the mouse pointer are both put on the button, so it looks like the control
        // the user has just used.
        button->setFocus();
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        drive::settle(3);
        MyBottomSheet sheet(page, {{.title = QStringLiteral("ویرایش")}, {.title = QStringLiteral("حذف")}});
        QWidget *layer = sheet.show();
        QVERIFY(layer);
        drive::settle(3);
        // The layer covers the window from its origin, so the panel's position inside it can be
        // compared directly with the button's position in the window.
        QCOMPARE(layer->geometry(), this->window->rect());
        auto *body = layer->findChild<QWidget *>(QStringLiteral("bottomSheet"));
        QVERIFY(body);
        const QRect at = body->geometry();
        const QRect b(button->mapTo(this->window.get(), QPoint(0, 0)), button->size());
        if (!panel) {
            QCOMPARE(at.width(), window.width());
            // QRect::bottom is the last row inside the rectangle, so a strip that touches the edge
            // of a 600 pixel window ends at 599.
            QCOMPARE(at.bottom(), window.height() - 1);
        } else {
            QVERIFY2(at.width() >= 320 && at.width() <= 480, qPrintable(QString::number(at.width())));
            QCOMPARE(at.right(), b.right());
            if (below)
                QCOMPARE(at.top(), b.bottom() + 1);
            else
                QCOMPARE(at.bottom(), b.top() - 1);
        }
        // Also catches a panel of the right size whose rows are cut off or lie outside it.
        for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            QVERIFY(at.contains(r->mapTo(layer, r->rect().center())));
        MyBottomSheet::closeShown();
        drive::settle(3);
    }
    // Opened by a click on something that is no control of its own (a list row, a card), the
    // panel stands at the click; opened from the keyboard after it, at the window's bottom.
    void bottomSheetAtTheClick()
    {
        this->window->resize(1280, 900);
        auto *page = new QWidget;
        nav->push(page);
        drive::settle(3);
        const QPoint click(900, 300);
        // The click is made on the page itself and not merely simulated through the cursor,
        // because the panel is placed by where the last click fell.
        QTest::mouseClick(page, Qt::LeftButton, {}, click);
        MyBottomSheet sheet(page, {{.title = QStringLiteral("ویرایش")}, {.title = QStringLiteral("حذف")}});
        QWidget *layer = sheet.show();
        QVERIFY(layer);
        drive::settle(3);
        const QPoint at = page->mapTo(this->window.get(), click);
        QRect box = layer->findChild<QWidget *>(QStringLiteral("bottomSheet"))->geometry();
        QCOMPARE(box.right(), at.x());
        // For a click at y 300 on a page that starts at the window's top, the panel begins at 301,
        // and its right edge stands at the click's x.
        QCOMPARE(box.top(), at.y() + 1);
        // Closed before the same sheet object is shown a second time below.
        MyBottomSheet::closeShown();
        drive::settle(3);

        // A key press after the click makes the keyboard the latest input, so the old click
        // position must no longer count.
        QTest::keyClick(page, Qt::Key_Tab);
        layer = sheet.show();
        drive::settle(3);
        box = layer->findChild<QWidget *>(QStringLiteral("bottomSheet"))->geometry();
        // The last row of the window is 899, and a gap of 8 stays free under the panel, so it ends
        // at 891.
        QCOMPARE(box.bottom(), this->window->height() - 1 - 8);
        MyBottomSheet::closeShown();
        drive::settle(3);
    }

    // A wrapping button in a narrow column takes the lines its caption needs, and every line's
    // ink stays inside it; without wrap the caption is one line that the column cuts.
    void wrappingButtonGrowsInANarrowColumn()
    {
        const QString caption = QStringLiteral("برای مشاهده لیست ورودی و خروجی کالا روی این قسمت کلیک کنید.");
        auto *page = new QWidget;
        page->setFixedWidth(240);
        auto *col = new QVBoxLayout(page);
        auto *wrapped = new MyBtn({}, caption, {.text_size = 11, .type = 6, .wrap = true});
        col->addWidget(wrapped);
        col->addStretch();
        nav->push(page);
        QTest::qWait(20);
        QVERIFY(wrapped->width() <= 240);
        const int oneLine = wrapped->fontMetrics().height();
        // Asks for at least two lines of text plus 12 pixels, so a caption squeezed into one line
        // fails.
        QVERIFY2(wrapped->height() >= 2 * oneLine + 12, qPrintable(QString::number(wrapped->height())));
        QCOMPARE(wrapped->text(), caption);
        // The caption's ink lies inside the button: no column at its left or right edge is inked.
        const QImage img = wrapped->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The background is sampled at the left edge, halfway down. The two outermost columns on
        // each side must match it exactly in every row, so this works for a style whose sides
        // carry no border.
        const QRgb bg = img.pixel(1, img.height() / 2);
        for (int y = 0; y < img.height(); ++y)
            for (int x : {0, 1, img.width() - 2, img.width() - 1})
                QCOMPARE(img.pixel(x, y), bg);
        // Counts the rows that contain ink. The break ends a row at its first inked pixel, so a
        // row adds 1 at most.
        int inkedRows = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (std::abs(qAlpha(img.pixel(x, y)) - qAlpha(bg)) + std::abs(qGray(img.pixel(x, y)) - qGray(bg))
                    > 80) {
                    ++inkedRows;
                    break;
                }
        // One line of text cannot ink more rows than its own height, so a higher count proves that
        // the caption was painted on several lines.
        QVERIFY(inkedRows > oneLine);
    }
    // A wrapping button given a new caption or a larger font takes the height the new one needs
    // at once (no height measured for the old caption is kept), and its old height back with it.
    void wrappingButtonFollowsItsCaption()
    {
        const QString shortCaption = QStringLiteral("کوتاه");
        auto *button = new MyBtn({}, shortCaption, {.text_size = 11, .type = 6, .wrap = true});
        const int oneLine = button->heightForWidth(240);
        // Asked twice on purpose: a repeated question with nothing changed must give the same
        // height.
        QCOMPARE(button->heightForWidth(240), oneLine);
        button->setText(QStringLiteral("برای مشاهده لیست ورودی و خروجی کالا روی این قسمت کلیک کنید."));
        const int lines = button->heightForWidth(240);
        // The longer caption needs at least one more line at the same width, so a height kept from
        // the short caption would fail here.
        QVERIFY2(lines >= oneLine + button->fontMetrics().height(), qPrintable(QString::number(lines)));
        QFont larger = button->font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        button->setFont(larger);
        QVERIFY(button->heightForWidth(240) > lines);
        button->setText(shortCaption);
        QFont normal = larger;
        // The size the button was built with. The caption and the font both have to go back before
        // the first height can be expected again.
        normal.setPointSizeF(11);
        button->setFont(normal);
        QCOMPARE(button->heightForWidth(240), oneLine);
        delete button;
    }
    // A button's icon stands beside its caption, the two together in the middle however wide
    // the button is.
    void iconStandsBesideTheCaption_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("width");
        QTest::newRow("accent, wide") << 3 << 600;
        QTest::newRow("grey, wide") << 1 << 600;
        QTest::newRow("outlined, narrow") << 4 << 220;
        QTest::newRow("right to left style") << 5 << 600;
    }
    void iconStandsBesideTheCaption()
    {
        QFETCH(int, type);
        QFETCH(int, width);
        const QString caption = QStringLiteral("افزودن تنوع");
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        auto *b = new MyBtn({}, caption, {.icon = MyIcons::Kind::Add, .type = type});
        b->setFixedWidth(width);
        col->addWidget(b);
        col->addStretch();
        nav->push(page);
        QTest::qWait(20);
        // The test is about right to left buttons, so this guards against measuring the wrong
        // direction.
        QVERIFY(b->isRightToLeft());
        // The columns the button's ink takes: icon and caption, the frame's edges aside.
        const auto inkColumns = [b] {
            const QImage img = b->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // Taken near the top in the middle, above the caption, as the colour that ink is
            // compared with.
            const QRgb bg = img.pixel(img.width() / 2, 2);
            // The starting values are crossed on purpose: with no ink at all, right stays -1 and
            // left stays the width, so the check after the call fails instead of measuring
            // nonsense.
            int left = img.width(), right = -1;
            // Skips 6 rows and 12 columns at each side to leave out the frame. On a button 600
            // wide, columns 12 to 587 are searched.
            for (int y = 6; y < img.height() - 6; ++y)
                for (int x = 12; x < img.width() - 12; ++x)
                    if (std::abs(qAlpha(img.pixel(x, y)) - qAlpha(bg)) + std::abs(qGray(img.pixel(x, y)) - qGray(bg))
                        > 60) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            return std::pair{left, right};
        };
        const auto [left, right] = inkColumns();
        QVERIFY(right > left);
        const int advance = b->fontMetrics().horizontalAdvance(caption);
        // The inked span may be as wide as caption and icon together plus 4 pixels for the gap, so
        // an icon left at the button's edge fails on the wide rows.
        QVERIFY2(right - left <= advance + b->iconSize().width() + 4,
                 qPrintable(QStringLiteral("ink from %1 to %2 for a caption of %3").arg(left).arg(right).arg(advance)));
        // Compares the free space on both sides. On a button 600 wide, ink from 250 to 349 leaves
        // 250 pixels on the left and 600 - 1 - 349 = 250 on the right, a difference of 0; up to 6
        // is allowed.
        QVERIFY2(std::abs(left - (b->width() - 1 - right)) <= 6,
                 qPrintable(QStringLiteral("ink from %1 to %2 in %3").arg(left).arg(right).arg(b->width())));
    }
    void checkBoxAndButtons()
    {
        int changes = 0;
        auto *off = new MyCheckBox({.value = false, .enable = false, .onChanged = [&](bool) { ++changes; }});
        auto *on = new MyCheckBox({.text = QStringLiteral("x"), .onChanged = [&](bool) { ++changes; }});
        auto *page = new QWidget;
        auto *col = new QVBoxLayout(page);
        col->addWidget(off);
        col->addWidget(on);
        auto *t7 = new MyBtn({}, QStringLiteral("هفت"), {.type = 7});
        auto *t4 = new MyBtn({}, QStringLiteral("چهار"), {.type = 4});
        col->addWidget(t7);
        col->addWidget(t4);
        auto *card = new TopActionCard(QStringLiteral("عنوان"), QString(), MyIcons::Kind::Star, Qt::blue, {}, 300);
        col->addWidget(card);
        nav->push(page);
        // A disabled check box must ignore clicks on the row as well as on the box itself.
        QTest::mouseClick(off, Qt::LeftButton);
        QTest::mouseClick(off->box(), Qt::LeftButton);
        QCOMPARE(changes, 0);
        QVERIFY(!off->value());
        QTest::mouseClick(on->box(), Qt::LeftButton);
        QVERIFY(on->value());
        // A click at the far edge, away from the box, toggles as well, so the whole width of the
        // widget reacts. It switches the value back off, which makes two changes in all.
        QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(on->width() - 2, on->height() / 2));
        QVERIFY(!on->value());
        QCOMPARE(changes, 2);
        // A type 7 button does not give its caption back through text().
        QVERIFY(t7->text().isEmpty());
        QCOMPARE(t4->textColor(), QColor(Qt::black));
        // An empty subtitle creates no view at all, not an empty one.
        QVERIFY(!card->subtitleView());
        // Enter and leave are sent by hand, so the real pointer plays no part. The lift moves
        // gradually between 0 and 1, hence the polling comparisons.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(card, &enter);
        QTRY_COMPARE(card->lift(), 1.0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(card, &leave);
        QTRY_COMPARE(card->lift(), 0.0);
    }
    void helpBoxAndTextView()
    {
        const QString longText =
            QStringLiteral(
                "مشخصات زیر مربوط به شما می‌باشد و در فاکتور درج خواهد شد. ")
                .repeated(8);
        // Gets a text and lines together, which shows that the text is dropped when lines are
        // given.
        auto *lines = new MyHelpBox(QStringLiteral("این متن نشان داده نمی‌شود"),
                                    {QStringLiteral("یک"), QStringLiteral("دو"), QStringLiteral("سه")});
        auto *wrapped = new MyHelpBox(longText);
        int taps = 0;
        auto *filled = new MyTextView({.value = QStringLiteral("09123456789"),
                                       .label = QStringLiteral("شماره موبایل"),
                                       .onTap = [&] { ++taps; }});
        auto *empty = new MyTextView({.label = QStringLiteral("کلید")});
        auto *page = new QWidget;
        page->setFixedWidth(320);
        auto *col = new QVBoxLayout(page);
        // The casts give the list one common element type, which the compiler cannot deduce from
        // three different widget classes.
        for (QWidget *w : {static_cast<QWidget *>(lines), static_cast<QWidget *>(wrapped),
                           static_cast<QWidget *>(filled), static_cast<QWidget *>(empty)})
            col->addWidget(w);
        nav->push(page);
        drive::settle(3);

        // Given lines, the box shows them alone, each led by its icon.
        QCOMPARE(lines->rowCount(), 3);
        QStringList shown;
        for (MyText *t : lines->findChildren<MyText *>(QStringLiteral("helpText")))
            shown << t->sourceText();
        QCOMPARE(shown, (QStringList{"یک", "دو", "سه"}));
        QCOMPARE(lines->findChildren<QLabel *>(QStringLiteral("helpIcon")).size(), 3);
        // A long text wraps inside the box instead of widening it.
        QCOMPARE(wrapped->rowCount(), 1);
        QVERIFY(wrapped->width() <= 320);
        // Higher than two lines of text plus 12 pixels, so the text was really wrapped within the
        // 320 pixels and not cut.
        QVERIFY(wrapped->height() > 2 * wrapped->fontMetrics().height() + 12);

        QCOMPARE(filled->valueView()->sourceText(), QStringLiteral("09123456789"));
        QVERIFY(filled->labelView()->isVisible());
        QTest::mouseClick(filled, Qt::LeftButton);
        QCOMPARE(taps, 1);
        // Without a value the caption stands in its place.
        QCOMPARE(empty->valueView()->sourceText(), QStringLiteral("کلید"));
        QVERIFY(!empty->labelView()->isVisible());
        QTest::mouseClick(empty, Qt::LeftButton); // no handler: nothing happens
    }

    void passwordDialog()
    {
        // With no stored password the dialog has no field for the old one, and this test starts
        // from that case.
        MyPreferences::setString(QStringLiteral("intro_pass"), QString());
        QWidget *dlg = MyPopup::enter_password_popup();
        QVERIFY(dlg);
        QVERIFY(!dlg->findChild<MyEditText *>(QStringLiteral("oldPassword")));
        // Captures dlg by reference, so it still works once dlg points to the second dialog. It
        // types at the cursor and does not clear the field first, which the steps below rely on.
        auto fill = [&](const QString &name, const QString &text) {
            auto *f = dlg->findChild<MyEditText *>(name);
            lineOf(f)->setFocus();
            typeText(f->editor(), text);
        };
        // Three digits are one too few: saving has to show a message, keep the dialog open and
        // store nothing.
        fill(QStringLiteral("newPassword"), QStringLiteral("123"));
        fill(QStringLiteral("repeatPassword"), QStringLiteral("123"));
        dlg->findChild<MyBtn *>(QStringLiteral("saveButton"))->click();
        drive::settle(3);
        QCOMPARE(openMessages(), QStringList{QStringLiteral("رمز ورود باید ۴ رقمی باشد.")});
        QCOMPARE(MyPopup::topmost()->findChild<MyText *>(QStringLiteral("popupTitle"))->sourceText(),
                 QStringLiteral("توجه"));
        QVERIFY(dlg->isVisible());
        QCOMPARE(MyPreferences::getString(QStringLiteral("intro_pass")), QString());
        // Closes the message on top, and the password dialog beneath it keeps what was typed.
        QVERIFY(MyPopup::closeTopmost());
        drive::settle(3);
        // Adds to the 123 already there and makes 1234. In the repeat field below, the 4 fits and
        // the 5 is refused, so both fields agree.
        fill(QStringLiteral("newPassword"), QStringLiteral("4"));
        fill(QStringLiteral("repeatPassword"), QStringLiteral("45")); // the field stops at 4
        // Turns null when the dialog is deleted, which the check after saving needs. dlg itself
        // must not be used from then on until it is assigned again.
        QPointer<MyPopupDialog> saved = qobject_cast<MyPopupDialog *>(dlg);
        dlg->findChild<MyBtn *>(QStringLiteral("saveButton"))->click();
        drive::settle(3);
        QCOMPARE(MyPreferences::getString(QStringLiteral("intro_pass")), QStringLiteral("1234"));
        QVERIFY(!saved); // closed and gone
        QCOMPARE(openMessages(), QStringList{QStringLiteral("رمز ورود با موفقبت ذخیره شد.")});

        // Changing it needs the old one.
        dlg = MyPopup::enter_password_popup();
        QVERIFY(dlg->findChild<MyEditText *>(QStringLiteral("oldPassword")));
        // A wrong old password must leave the stored 1234 as it is.
        fill(QStringLiteral("oldPassword"), QStringLiteral("9999"));
        dlg->findChild<MyBtn *>(QStringLiteral("saveButton"))->click();
        drive::settle(3);
        QCOMPARE(MyPreferences::getString(QStringLiteral("intro_pass")), QStringLiteral("1234"));
    }
    // Refused numbers go to the second callback and leave the dialog open for another try, while
    // an accepted number goes to the first one.
    void mobileAndCodeDialogs()
    {
        QStringList got;
        int refused = 0;
        QWidget *dlg = MyPopup::enter_mobile([&](const QString &m) { got << m; }, [&] { ++refused; });
        auto *field = dlg->findChild<MyEditText *>();
        lineOf(field)->setFocus();
        // Ten digits without the leading zero are refused, here through the Return key; the later
        // tries use the button.
        typeText(field->editor(), QStringLiteral("9123456789"));
        QTest::keyClick(field->editor(), Qt::Key_Return);
        drive::settle(3);
        QVERIFY(got.isEmpty());
        QCOMPARE(refused, 1);
        QVERIFY(dlg->isVisible());
        // The length is now the same as that of the accepted number, but it starts with 08 and not
        // with 09, so it is refused too.
        field->controller()->setText(QStringLiteral("08123456789"));
        dlg->findChild<MyBtn *>(QStringLiteral("sendButton"))->click();
        QVERIFY(got.isEmpty());
        QCOMPARE(refused, 2);
        field->controller()->setText(QStringLiteral("09123456789"));
        dlg->findChild<MyBtn *>(QStringLiteral("sendButton"))->click();
        QCOMPARE(got, QStringList{QStringLiteral("09123456789")});

        QWidget *code = MyPopup::enter_recived_code([&](const QString &c) { got << c; });
        auto *codeField = code->findChild<MyEditText *>();
        codeField->controller()->setText(QStringLiteral("12"));
        QTest::mouseClick(code, Qt::LeftButton, {}, QPoint(3, 3)); // outside: stays open
        drive::settle(3);
        QVERIFY(code->isVisible());
        code->findChild<MyBtn *>(QStringLiteral("sendButton"))->click();
        // A code of two characters is passed on as it is. last() is needed because the list
        // already holds the mobile number.
        QCOMPARE(got.last(), QStringLiteral("12"));
    }

    void signInOrUpChooser_data()
    {
        QTest::addColumn<int>("row");
        // The name of the page expected on the stack, which is set by the matching factory.
        QTest::addColumn<QString>("screen");
        QTest::newRow("sign in") << 0 << "signInScreen";
        QTest::newRow("sign up") << 1 << "signUpScreen";
    }
    void signInOrUpChooser()
    {
        QFETCH(int, row);
        QFETCH(QString, screen);
        // Returns a factory for an empty page with the given name. The pointer can be kept because
        // string literals live as long as the program.
        auto make = [](const char *name) {
            return [name] {
                auto *w = new QWidget;
                w->setObjectName(QLatin1String(name));
                return w;
            };
        };
        // Has to come before login(), whose rows open the pages built by these two factories.
        MyPopup::setLoginScreens(make("signInScreen"), make("signUpScreen"));
        // The chooser can be deleted once a row is chosen, so it is watched through a QPointer and
        // tested for null afterwards.
        QPointer<MyPopupDialog> d = MyPopup::login();
        QVERIFY(d);
        QCOMPARE(d->findChild<MyText *>(QStringLiteral("popupTitle"))->sourceText(), QStringLiteral("حساب کاربری"));
        const auto rows = d->findChildren<QWidget *>(QStringLiteral("sheetRow"));
        QCOMPARE(rows.size(), 2);
        QTest::mouseClick(rows.at(row), Qt::LeftButton);
        drive::settle(3);
        // The chooser closes first, then the chosen screen opens on top.
        QVERIFY(!d || d->isDismissed());
        QVERIFY(MyPopup::openDialogs().isEmpty());
        QCOMPARE(stack->currentWidget()->objectName(), screen);
        // The factories are shared by the whole process, so they are cleared for the tests that
        // follow.
        MyPopup::setLoginScreens({}, {});
    }

    // Renders the demo page to a picture for people to look at; the checks just make sure that it
    // was drawn and saved.
    void demoScreenshot()
    {
        auto *demo = new KitDemoPage;
        nav->push(demo);
        window->resize(1000, 760);
        drive::settle(3);
        QTest::qWait(50);
        // The whole page, not only what fits in the window, so one picture shows every control.
        auto *scroll = demo->findChild<QScrollArea *>();
        QVERIFY(scroll && scroll->widget());
        QWidget *content = scroll->widget();
        // The content is stretched to the height it asks for, beyond the visible part of the
        // scroll area, so that grab() paints the lower controls too.
        content->resize(content->width(), std::max(content->height(), content->sizeHint().height()));
        drive::settle(3);
        const QImage img = content->grab().toImage();
        QVERIFY(!img.isNull());
        // Written next to the test program under a fixed name, so each run replaces the last
        // picture.
        const QString out = QCoreApplication::applicationDirPath() + QStringLiteral("/kit_demo.png");
        QVERIFY(img.save(out));
        qInfo("demo screenshot: %s", qPrintable(out));
        QCOMPARE(demo->layoutDirection(), Qt::RightToLeft);
    }
};

// Supplies main with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestKitWidgets)
#include "tst_kitwidgets.moc"
