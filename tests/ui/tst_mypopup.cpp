/*
 * Opens dialogs through MyPopup's static functions on a real window, drives them with simulated
 * keys and clicks, and checks callbacks, focus, texts and drawn icons. init() builds a window, a
 * navigator and a focused field for each test, and cleanup() destroys them. Opening a dialog does
 * not block, so a test gets the pointer at once, acts on it and then looks at counters that its
 * callbacks raise. A dismissed dialog is deleted later from the event loop, which is why many
 * tests hold it in a QPointer and let events run before the last checks.
 */
#include "core/ConnectionErrors.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "ui/MyNavi.h"
#include "ui/ConnectionErrors.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <memory>

using Opener = std::function<void(const MyPopup::TitleIcon &)>;
// Lets a std::function be a column of a data table, so each row of titleIconCarriesItsGlyph_data()
// can bring its own way of opening a dialog.
Q_DECLARE_METATYPE(Opener)

// A window with a root navigator, as the program has, for the dialogs to open on.
class tst_MyPopup : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each row of a
    // data-driven one, so no window or focus carries over between rows.
    void init();
    void cleanup();

    void returnsBeforeTheAnswer();
    void warningActionIsFilledWithItsColour();
    void buttonsAndDefaultTexts_data();
    void buttonsAndDefaultTexts();
    void enterRules_data();
    void enterRules();
    void enterWhileWorkStillRuns();
    void outsideClick_data();
    void outsideClick();
    void buttonsWithoutClosing();
    void messageEnterThenDismiss();
    void textsArePlain();
    void topDialogTakesEnter();
    void listAlert();
    void programMarkupIsStyled();
    void bodyThatFitsHasNoScrollBar();
    void listAlertFromRows();
    void connectionErrorMessage();
    void aQuestionAlwaysHasAWayOut();
    void titleIconCarriesItsGlyph_data();
    void titleIconCarriesItsGlyph();

private:
    MyPopupDialog *only();
    QPushButton *button(MyPopupDialog *d, const char *name);

    // Parent of the navigator and of the dialogs, so resetting it deletes them too.
    std::unique_ptr<QWidget> m_window;
    // Stands for the page below the dialogs. It holds the focus before one opens, and enterRules()
    // checks that it gets the focus back. init() makes a new one each time, so use it only inside
    // a test body.
    QLineEdit *m_field = nullptr;
};

void tst_MyPopup::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    auto *navi = new MyNavi(m_window.get());
    navi->setGeometry(0, 0, 800, 600);
    m_field = new QLineEdit;
    navi->push(m_field);
    MyNavi::setNavi(navi);
    m_window->show();
    // hasFocus() is true only in the active window, so the focus checks in the tests depend on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_field->setFocus();
}

void tst_MyPopup::cleanup()
{
    m_window.reset();
    // Objects given to deleteLater() go only when this event is delivered. Sending it here, with
    // no particular receiver, keeps them from living on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

MyPopupDialog *tst_MyPopup::only()
{
    // Null for no dialog as well as for several, so a check for non-null in the caller proves that
    // exactly one is open.
    const auto open = MyPopup::openDialogs();
    return open.size() == 1 ? open.first() : nullptr;
}

QPushButton *tst_MyPopup::button(MyPopupDialog *d, const char *name)
{
    // A null dialog gives a null button, so a dialog that failed to open shows as a failed check
    // and not as a crash. Null is also the expected result where a test says that there is no
    // second button.
    return d ? d->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
}

void tst_MyPopup::returnsBeforeTheAnswer()
{
    int runs = 0;
    // The call comes back while the dialog is still open. The counter at 0 below shows that
    // opening it did not run the answer.
    MyPopupDialog *d = MyPopup::dialogAlert(QStringLiteral("عنوان"), {.yes_work = [&] { ++runs; }});
    QVERIFY(d);
    QVERIFY(d->isVisible());
    QCOMPARE(runs, 0);
    QCOMPARE(d->parentWidget(), m_window.get());
    // The dialog covers the whole window and the panel is only a part of it. That is why a click
    // at (5, 5) in other tests still reaches the dialog while missing the panel.
    QCOMPARE(d->geometry(), m_window->rect());
    // The dialog takes the keyboard from the page below.
    QVERIFY(d->hasFocus());
    const QRect panel = d->panel()->geometry();
    // The limits come to 320 and 460 pixels, both well under the window's 800, so the panel has to
    // fit inside with room around it.
    QVERIFY(panel.width() >= 280 + 40 && panel.width() <= 420 + 40);
    QVERIFY(m_window->rect().contains(panel));
}

void tst_MyPopup::warningActionIsFilledWithItsColour()
{
    MyPopupDialog *plain = MyPopup::dialogAlert(QStringLiteral("عنوان"), {.yes_work = [] {}});
    const QString plainStyle = plain->findChild<QPushButton *>(QStringLiteral("popupYes"))->styleSheet();
    // Without a yes_color the button must carry the attention colour in its style.
    QVERIFY(plainStyle.contains(MyColors::color_attention().name()));
    MyPopup::closeTopmost();

    // The caption is white on a dark warning colour and dark where white would not stand out.
    MyPopupDialog *warning =
        MyPopup::dialogAlert(QStringLiteral("عنوان"), {.yes_work = [] {}, .yes_color = QColor(0xb7, 0x1c, 0x1c)});
    const QString style = warning->findChild<QPushButton *>(QStringLiteral("popupYes"))->styleSheet();
    // The search is case-sensitive, so the colour must be written in lower-case hex as
    // QColor::name() does: 0xb7, 0x1c, 0x1c becomes #b71c1c.
    QVERIFY(style.contains(QStringLiteral("background: #b71c1c")));
    QVERIFY(style.contains(MyColors::text_always_white().name()));
    MyPopup::closeTopmost();
    MyPopupDialog *light =
        MyPopup::dialogAlert(QStringLiteral("عنوان"), {.yes_work = [] {}, .yes_color = QColor(0xff, 0x8a, 0x80)});
    QVERIFY(light->findChild<QPushButton *>(QStringLiteral("popupYes"))
                ->styleSheet()
                .contains(MyColors::color_primary_dark().name()));
}

void tst_MyPopup::buttonsAndDefaultTexts_data()
{
    // Empty "yes" and "no" texts ask for the defaults, and withNoWork decides whether a second
    // answer has any work to do.
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::addColumn<bool>("withNoWork");
    QTest::addColumn<QString>("yesShown");
    QTest::addColumn<QString>("noShown"); // empty: no second button
    QTest::newRow("defaults") << ""
                              << "" << true << "بله"
                              << "نه";
    // A text for "no" does not create the button by itself; without no_work it is left out. This
    // holds for a title that asks nothing, while aQuestionAlwaysHasAWayOut() covers the question.
    QTest::newRow("no without work") << ""
                                     << "خیر" << false << "بله"
                                     << "";
    QTest::newRow("own texts") << "ذخیره"
                               << "خیر" << true << "ذخیره"
                               << "خیر";
    // Qt reads a single & in a button's text as the mark of a shortcut key and does not draw it.
    // The dialog has to double it, so "R&D" is stored as "R&&D" and shows as "R&D".
    QTest::newRow("ampersand kept") << "R&D"
                                    << "" << false << "R&&D"
                                    << "";
}

void tst_MyPopup::buttonsAndDefaultTexts()
{
    QFETCH(QString, yes);
    QFETCH(QString, no);
    QFETCH(bool, withNoWork);
    QFETCH(QString, yesShown);
    QFETCH(QString, noShown);
    // The lambda is wrapped in std::function so that both branches of the conditional share a
    // type; nullptr then becomes an empty function, which means no second answer.
    MyPopupDialog *d = MyPopup::dialogAlert(
        QStringLiteral("عنوان"),
        {.yes = yes, .no = no, .yes_work = [] {}, .no_work = withNoWork ? std::function<void()>([] {}) : nullptr});
    QVERIFY(button(d, "popupYes"));
    QCOMPARE(button(d, "popupYes")->text(), yesShown);
    if (noShown.isEmpty()) {
        QVERIFY(!button(d, "popupNo"));
    } else {
        QVERIFY(button(d, "popupNo"));
        QCOMPARE(button(d, "popupNo")->text(), noShown);
    }
}

// A question with «بله» alone gets a way out that says so: «خیر» closes it and does nothing;
// the two answers do not share the accent.
void tst_MyPopup::aQuestionAlwaysHasAWayOut()
{
    int done = 0;
    MyPopupDialog *d =
        MyPopup::dialogAlert(QStringLiteral("حذف فروش"),
                             {.desc = QStringLiteral("آیا برای حذف مطمئن هستید؟"), .yes_work = [&done] { ++done; }});
    // The dialog may be deleted while the check below lets events run, so d must not be used after
    // the click.
    QPointer<MyPopupDialog> guard(d);
    QVERIFY(button(d, "popupNo"));
    QCOMPARE(button(d, "popupNo")->text(), QStringLiteral("خیر"));
    QVERIFY(button(d, "popupNo")->styleSheet() != button(d, "popupYes")->styleSheet());
    QTest::mouseClick(button(d, "popupNo"), Qt::LeftButton);
    // Passes if the dialog is already gone or is dismissed and waiting for deletion; the null test
    // comes first so that a deleted dialog is not touched.
    QTRY_VERIFY(!guard || guard->isDismissed());
    QCOMPARE(done, 0);
    // A statement, or a question that may not be closed, stays as it is.
    MyPopupDialog *s = MyPopup::dialogAlert(QStringLiteral("توجه"), {.desc = QStringLiteral("ثبت شد.")});
    QVERIFY(!button(s, "popupNo"));
    MyPopupDialog *q = MyPopup::dialogAlert(
        QStringLiteral("توجه"), {.desc = QStringLiteral("ادامه می‌دهید؟"), .canselable = false});
    QVERIFY(!button(q, "popupNo"));
    // One call for each dialog left open: q, which was opened last, and then s.
    MyPopup::closeTopmost();
    MyPopup::closeTopmost();
}

void tst_MyPopup::enterRules_data()
{
    // The two settings act on Enter separately: it closes the dialog exactly when canselable is
    // true, and runs yes_work exactly when closeAfterClick is true. The four rows cover each
    // combination.
    QTest::addColumn<bool>("canselable");
    QTest::addColumn<bool>("closeAfterClick");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("runs");
    QTest::newRow("normal: closes and confirms") << true << true << true << 1;
    QTest::newRow("not cancelable: confirms, stays") << false << true << false << 1;
    QTest::newRow("stays after click: only closes") << true << false << true << 0;
    QTest::newRow("neither: nothing") << false << false << false << 0;
}

void tst_MyPopup::enterRules()
{
    QFETCH(bool, canselable);
    QFETCH(bool, closeAfterClick);
    QFETCH(bool, closes);
    QFETCH(int, runs);
    int yesRuns = 0;
    int noRuns = 0;
    int dismissed = 0;
    QPointer<MyPopupDialog> d = MyPopup::dialogAlert(QStringLiteral("عنوان"), {.yes_work = [&] { ++yesRuns; },
                                                                               .no_work = [&] { ++noRuns; },
                                                                               .canselable = canselable,
                                                                               .closePopupAfterClick = closeAfterClick,
                                                                               .onDismiss = [&] { ++dismissed; }});
    QTest::keyClick(d.data(), Qt::Key_Return);
    // The work runs inside the key event itself, so it is counted before any further events are
    // processed. Enter must not run no_work in any row.
    QCOMPARE(yesRuns, runs);
    QCOMPARE(noRuns, 0);
    // Still readable after closing, because a dismissed dialog is not deleted until the event loop
    // gets to it.
    QCOMPARE(d->isDismissed(), closes);
    // Gives onDismiss a turn of the event loop before it is counted. It must run once when the
    // dialog closes and not at all when it stays.
    QCoreApplication::processEvents();
    QCOMPARE(dismissed, closes ? 1 : 0);
    if (closes) {
        QTRY_VERIFY(!d);
        // The keyboard goes back to where it was.
        QVERIFY(m_field->hasFocus());
    } else {
        QVERIFY(d->isVisible());
    }
}

void tst_MyPopup::enterWhileWorkStillRuns()
{
    int runs = 0;
    // Keeps the callback that reports the end of the work, so the test decides how long the work
    // lasts.
    std::function<void()> finish;
    QPointer<MyPopupDialog> d = MyPopup::dialogAlert(QStringLiteral("عنوان"), {.yes_work_async =
                                                                                   [&](std::function<void()> done) {
                                                                                       ++runs;
                                                                                       finish = std::move(done);
                                                                                   },
                                                                               .canselable = false});
    // Return, the keypad's Enter and a click all arrive before the work has ended. Only the first
    // may start it, so runs is 1 after the three.
    QTest::keyClick(d.data(), Qt::Key_Return);
    QTest::keyClick(d.data(), Qt::Key_Enter);
    QTest::mouseClick(button(d, "popupYes"), Qt::LeftButton);
    QCOMPARE(runs, 1);
    QVERIFY(d && d->isVisible());
    // Ending the work makes the button usable again: the next Return starts a second run and runs
    // goes from 1 to 2. The dialog is still there to take it because canselable is false.
    finish();
    QTest::keyClick(d.data(), Qt::Key_Return);
    QCOMPARE(runs, 2);
}

void tst_MyPopup::outsideClick_data()
{
    QTest::addColumn<bool>("canselable");
    QTest::newRow("dismissible") << true;
    QTest::newRow("not dismissible") << false;
}

void tst_MyPopup::outsideClick()
{
    QFETCH(bool, canselable);
    int runs = 0;
    int dismissed = 0;
    QPointer<MyPopupDialog> d = MyPopup::dialogAlert(
        QStringLiteral("عنوان"),
        {.yes_work = [&] { ++runs; }, .canselable = canselable, .onDismiss = [&] { ++dismissed; }});
    // A click on the panel itself never closes.
    QTest::mouseClick(d.data(), Qt::LeftButton, {}, d->panel()->geometry().topLeft() + QPoint(30, 5));
    QVERIFY(!d->isDismissed());
    QTest::mouseClick(d.data(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(d->isDismissed(), canselable);
    QCoreApplication::processEvents();
    // Closing by a click outside is no answer: yes_work stays at 0 in both rows, and only
    // onDismiss hears of it.
    QCOMPARE(runs, 0);
    QCOMPARE(dismissed, canselable ? 1 : 0);
}

void tst_MyPopup::buttonsWithoutClosing()
{
    int yesRuns = 0;
    int noRuns = 0;
    QPointer<MyPopupDialog> d = MyPopup::dialogAlert(
        QStringLiteral("فایل ذخیره شد"),
        {.yes_work = [&] { ++yesRuns; }, .no_work = [&] { ++noRuns; }, .closePopupAfterClick = false});
    // With closePopupAfterClick false a button runs its work and leaves the dialog open, so both
    // can be pressed in turn.
    QTest::mouseClick(button(d, "popupYes"), Qt::LeftButton);
    QTest::mouseClick(button(d, "popupNo"), Qt::LeftButton);
    QCOMPARE(yesRuns, 1);
    QCOMPARE(noRuns, 1);
    QVERIFY(!d->isDismissed());
    // The same button works again after its first click: noRuns goes from 1 to 2.
    QTest::mouseClick(button(d, "popupNo"), Qt::LeftButton);
    QCOMPARE(noRuns, 2);
    // The setting covers the buttons only; a click outside still closes the dialog.
    QTest::mouseClick(d.data(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(d->isDismissed());
}

void tst_MyPopup::messageEnterThenDismiss()
{
    // Records the calls in the order they come, since counters would not show that onClick runs
    // before onDismiss.
    QStringList order;
    QPointer<MyPopupDialog> d =
        MyPopup::message(QStringLiteral("توجه"), {.desc = QStringLiteral("متن"),
                                                  .onClick = [&] { order << QStringLiteral("click"); },
                                                  .onDismiss = [&] { order << QStringLiteral("dismiss"); }});
    // A message names its single button differently from dialogAlert(), whose default is «بله»,
    // though both use the object name popupYes.
    QCOMPARE(button(d, "popupYes")->text(), QStringLiteral("باشه"));
    QVERIFY(!button(d, "popupNo"));
    QTest::keyClick(d.data(), Qt::Key_Enter);
    // Retries while events run, as onDismiss may come on a later turn than the key press.
    QTRY_COMPARE(order, QStringList({QStringLiteral("click"), QStringLiteral("dismiss")}));
    QTRY_VERIFY(!d);
}

void tst_MyPopup::textsArePlain()
{
    const QString markup = QStringLiteral("<b>نام</b> &amp; <img src=x>");
    MyPopupDialog *d = MyPopup::dialogAlert(markup, {.desc = markup});
    for (const char *name : {"popupTitle", "popupDesc"}) {
        auto *label = d->findChild<QLabel *>(QString::fromLatin1(name));
        QVERIFY(label);
        // QLabel's default format would take this string for HTML, yet text() would return it
        // unchanged. So this check, and not the next one, shows that the tags are not interpreted.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), markup);
    }
}

void tst_MyPopup::topDialogTakesEnter()
{
    int firstRuns = 0;
    int secondRuns = 0;
    QPointer<MyPopupDialog> first = MyPopup::dialogAlert(QStringLiteral("یک"), {.yes_work = [&] { ++firstRuns; }});
    QPointer<MyPopupDialog> second = MyPopup::noPermision();
    Q_UNUSED(second);
    QCOMPARE(MyPopup::topmost()->findChild<QLabel *>(QStringLiteral("popupTitle"))->text(),
             QStringLiteral("دسترسی محدود"));
    // Sent to whatever has the focus, as a real key press would be, and not to a chosen dialog.
    // That way the test also proves that the upper dialog has taken the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // A closed dialog leaves the list at once, without waiting for its deletion. The first one is
    // still open and its work has not run.
    QCOMPARE(MyPopup::openDialogs().size(), 1);
    QCOMPARE(firstRuns, 0);
    // Closing the top one hands the keyboard back to the one below.
    QVERIFY(first->hasFocus());
    // The same key now reaches the first dialog, which confirms and closes, leaving none open.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(firstRuns, 1);
    QCOMPARE(secondRuns, 0);
    QVERIFY(MyPopup::openDialogs().isEmpty());
}

void tst_MyPopup::listAlert()
{
    int taps = 0;
    auto *row = new QPushButton(QStringLiteral("ویرایش"));
    row->setObjectName(QStringLiteral("row"));
    // The row's work is connected by the caller; the dialog only shows the widgets it is given.
    connect(row, &QPushButton::clicked, this, [&] { ++taps; });
    auto *closing = new QPushButton(QStringLiteral("حذف"));
    closing->setObjectName(QStringLiteral("closing"));
    // Closes the dialog that holds this button while the button's own click is still being
    // handled. The dialog must therefore outlive the call, and isDismissed() is read from it
    // afterwards.
    connect(closing, &QPushButton::clicked, this, [] { MyPopup::closeTopmost(); });

    QPointer<MyPopupDialog> d = MyPopup::listAlert(QList<QWidget *>{row, closing}, {.title = QStringLiteral("عملیات")});
    // No desc was given, so the label is absent, not merely empty.
    QVERIFY(!d->findChild<QLabel *>(QStringLiteral("popupDesc")));
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(taps, 1);
    QVERIFY(!d->isDismissed());
    // Enter is not a choice in a list.
    QTest::keyClick(d.data(), Qt::Key_Return);
    QVERIFY(!d->isDismissed());
    QTest::mouseClick(closing, Qt::LeftButton);
    QVERIFY(d->isDismissed());

    // An empty list is allowed when there is a text to show. The element type is written out
    // because listAlert() also accepts a list of BottomSheetStruct.
    QPointer<MyPopupDialog> withText = MyPopup::listAlert(QList<QWidget *>{}, {.desc = QStringLiteral("توضیح")});
    QCOMPARE(withText->findChild<QLabel *>(QStringLiteral("popupDesc"))->text(), QStringLiteral("توضیح"));
    QTest::mouseClick(withText.data(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(withText->isDismissed());
}

void tst_MyPopup::programMarkupIsStyled()
{
    // The program's tags style their pieces; HTML inside them, from data, stays text.
    const QString desc = Test::bold(QStringLiteral("<img src=x>")) + QStringLiteral(" مانده");
    MyPopupDialog *d = MyPopup::dialogAlert(Test::red(QStringLiteral("حذف")), {.desc = desc});
    auto *text = d->findChild<MyText *>(QStringLiteral("popupDesc"));
    QVERIFY(text);
    QVERIFY(text->isMarkup());
    // Two pieces are expected: the first with the tag that Test::bold() put around it, the second
    // with none. The outer parentheses keep the commas inside the braces from being read as
    // further arguments of the macro.
    QCOMPARE(text->segments(), (QList<Markup::Struct>{{QStringLiteral("<img src=x>"), {QStringLiteral("<bold>")}},
                                                      {QStringLiteral(" مانده"), {}}}));
    // Shown as its characters: the label holds plain text, styled by ranges.
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->text(), QStringLiteral("<img src=x> مانده"));
    auto *title = d->findChild<MyText *>(QStringLiteral("popupTitle"));
    // The tag around the whole title gives one piece, and its text comes out without the tag.
    QCOMPARE(title->segments().size(), 1);
    QCOMPARE(title->segments().first().text, QStringLiteral("حذف"));
    // Bold and white, as the title always is, with the red of the tag on top.
    QCOMPARE(title->baseStyle().weight, 600);
    QCOMPARE(title->baseStyle().color, MyColors::text_always_white());
}

void tst_MyPopup::bodyThatFitsHasNoScrollBar()
{
    // Lines growing a word at a time, a Latin name in red among them: one of them comes close to
    // the panel's width, where a text that fits at the full width wraps into the room a scroll
    // bar would take. None of these short messages needs one.
    QString line = QStringLiteral("جایگذاری اطلاعات برای حساب ") + Test::red(QStringLiteral("superuser"));
    // The line is never reset, so the 24 rounds test messages with 1 to 24 added words.
    for (int words = 0; words < 24; ++words) {
        line += QStringLiteral(" مواجه");
        const QString desc =
            line + QStringLiteral("\nنرم‌افزار را ببندید و مجدد باز کنید.");
        MyPopupDialog *d = MyPopup::message(QStringLiteral("هشدار"), {.desc = desc});
        QVERIFY(d);
        // Lets the layout settle first; sizes and the scroll bar's visibility are not final right
        // after opening.
        QCoreApplication::processEvents();
        auto *scroll = d->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // The number printed on failure is the round counted from 0, so 5 means six added words.
        QVERIFY2(!scroll->verticalScrollBar()->isVisible(), qPrintable(QString::number(words)));
        // The whole button shows inside the scroll area.
        QPushButton *yes = button(d, "popupYes");
        QVERIFY(yes);
        // The button's place is relative to its own parent, so it is converted to the viewport's
        // coordinates. contains() then fails if any edge is cut off.
        const QRect shown = QRect(yes->mapTo(scroll->viewport(), QPoint(0, 0)), yes->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(QString::number(words)));
        d->dismiss();
        // Deletes the dismissed dialog now, so that they do not pile up on the window through the
        // rounds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void tst_MyPopup::listAlertFromRows()
{
    int edits = 0;
    QPointer<MyPopupDialog> d = MyPopup::listAlert(
        QList<BottomSheetStruct>{
            {.title = QStringLiteral("ویرایش"), .icon = MyIcons::Kind::Check, .onClick = [&] { ++edits; }},
            {.title = QStringLiteral("حذف"), .onClick = [] { MyPopup::closeTopmost(); }}},
        {.title = QStringLiteral("عملیات")});
    // The rows are expected in the order of the list: index 0 edits and index 1 deletes.
    const auto rows = d->findChildren<QWidget *>(QStringLiteral("sheetRow"));
    QCOMPARE(rows.size(), 2);
    QTest::mouseClick(rows.at(0), Qt::LeftButton);
    QCOMPARE(edits, 1);
    QVERIFY(!d->isDismissed()); // a row does not close the list by itself
    QTest::mouseClick(rows.at(1), Qt::LeftButton);
    QVERIFY(d->isDismissed());
}

void tst_MyPopup::connectionErrorMessage()
{
    // Connects the errors reported through Common to the dialogs. It is set on Common and not on
    // this test's window, so cleanup() does not undo it and the end of the test does.
    installConnectionErrorPresenter();
    // The caller goes on at once: the message waits for the user on its own.
    Common::handel_connection_error(500);
    // Null here would mean that the error opened no dialog, or more than one.
    MyPopupDialog *d = only();
    QVERIFY(d);
    QCOMPARE(d->findChild<MyText *>(QStringLiteral("popupTitle"))->sourceText(), QStringLiteral("خطا"));
    QCOMPARE(d->findChild<MyText *>(QStringLiteral("popupDesc"))->sourceText(),
             QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید. .Code: 500"));
    QCOMPARE(button(d, "popupYes")->text(), QStringLiteral("باشه"));
    QVERIFY(!button(d, "popupNo"));
    Common::handel_connection_error(408); // the screens handle a time-out themselves
    // Still the one dialog of error 500; the 408 has added nothing.
    QCOMPARE(MyPopup::openDialogs().size(), 1);
    QTest::keyClick(d, Qt::Key_Return);
    QVERIFY(MyPopup::openDialogs().isEmpty());
    Common::setMessagePresenter({});
}

namespace {
// The title's disc of the one open dialog, opened by `open` with the icon given, then closed.
QImage titleDisc(const Opener &open, const MyPopup::TitleIcon &icon)
{
    open(icon);
    const auto dialogs = MyPopup::openDialogs();
    // Without exactly one dialog the disc could belong to another one, so an empty image is
    // returned, which the caller checks for.
    if (dialogs.size() != 1)
        return {};
    auto *disc = dialogs.first()->findChild<QLabel *>(QStringLiteral("popupTitleIcon"));
    // One fixed pixel format, so that images can be compared with each other and ink() can read
    // alpha and colour.
    const QImage image = disc ? disc->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
    // Needed before the next call: titleDisc() runs four times in one test, and a dialog left open
    // would make the count 2 and the result empty.
    MyPopup::closeTopmost();
    return image;
}

// Pixels of the glyph: the dark ink on the accent disc.
int ink(const QImage &disc)
{
    // Only fully opaque pixels count. A clear pixel outside the disc may have a grey value of 0
    // and would otherwise pass for dark ink.
    int n = 0;
    for (int y = 0; y < disc.height(); ++y)
        for (int x = 0; x < disc.width(); ++x)
            if (qAlpha(disc.pixel(x, y)) == 255 && qGray(disc.pixel(x, y)) < 120)
                ++n;
    return n;
}
} // namespace

void tst_MyPopup::titleIconCarriesItsGlyph_data()
{
    QTest::addColumn<Opener>("open");
    // Held as an int and turned back into a Kind by the test, so the enum needs no metatype of its
    // own.
    QTest::addColumn<int>("glyph");
    // Each helper makes an opener for a title. The title is captured by copy, because the opener
    // runs long after this function and its arguments are gone.
    const auto message = [](const QString &title) {
        return Opener([title](const MyPopup::TitleIcon &icon) { MyPopup::message(title, {.title_icon = icon}); });
    };
    // Differs from the one above by a description that reports a success.
    const auto success = [](const QString &title) {
        return Opener([title](const MyPopup::TitleIcon &icon) {
            MyPopup::message(title, {.desc = QStringLiteral("فاکتور با موفقیت ثبت شد."), .title_icon = icon});
        });
    };
    const auto list = [](const QString &title) {
        return Opener([title](const MyPopup::TitleIcon &icon) {
            MyPopup::listAlert(QList<BottomSheetStruct>{{.title = QStringLiteral("یک")}},
                               {.title = title, .title_icon = icon});
        });
    };
    const auto alert = [](const QString &title) {
        return Opener([title](const MyPopup::TitleIcon &icon) {
            MyPopup::dialogAlert(title, {.no_work = [] {}, .title_icon = icon});
        });
    };
    using K = MyIcons::Kind;
    // A notice warns, a plain message informs, a question asks and a list shows its lines.
    QTest::newRow("message notice") << message(QStringLiteral("خطا")) << int(K::Warning);
    QTest::newRow("message attention") << message(QStringLiteral("توجه")) << int(K::Warning);
    QTest::newRow("message plain") << message(QStringLiteral("پیام")) << int(K::Info);
    // Same title as "message attention", which expects a warning. Here the description that
    // reports a success decides, so the glyph is Check.
    QTest::newRow("success under a notice's title") << success(QStringLiteral("توجه")) << int(K::Check);
    QTest::newRow("question") << alert(QStringLiteral("حذف شود؟")) << int(K::Help);
    // Opened the same way as the question above; the title alone turns Help into Warning.
    QTest::newRow("alert warning") << alert(QStringLiteral("هشدار")) << int(K::Warning);
    QTest::newRow("list") << list(QStringLiteral("مقادیر")) << int(K::ListLines);
    QTest::newRow("list warning") << list(QStringLiteral("هشدار")) << int(K::Warning);
}

// A dialog given no icon shows the glyph that fits its title, drawn as a given one is; an icon
// left out on purpose leaves the disc empty.
void tst_MyPopup::titleIconCarriesItsGlyph()
{
    QFETCH(Opener, open);
    QFETCH(int, glyph);
    // TitleIcon has three states, each used here: made with no argument it leaves the choice to
    // the dialog, with a Kind it fixes the glyph, and with std::nullopt it asks for none.
    const QImage shown = titleDisc(open, MyPopup::TitleIcon());
    const QImage given = titleDisc(open, MyPopup::TitleIcon(MyIcons::Kind(glyph)));
    // Has to differ from the expected glyph. Check serves for the other rows, but the success row
    // expects Check itself and so gets Warning.
    const MyIcons::Kind otherGlyph =
        MyIcons::Kind(glyph) == MyIcons::Kind::Check ? MyIcons::Kind::Warning : MyIcons::Kind::Check;
    const QImage other = titleDisc(open, MyPopup::TitleIcon(otherGlyph));
    const QImage none = titleDisc(open, MyPopup::TitleIcon(std::nullopt));
    QVERIFY(!shown.isNull());
    // Two blank discs would also be equal, so the glyph must first be shown to be there.
    QVERIFY2(ink(shown) > 20, "the disc is empty");
    QCOMPARE(shown, given);
    // Shows that the picture depends on the glyph, without which the equality above would prove
    // little.
    QVERIFY(shown != other);
    QCOMPARE(ink(none), 0);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc code is included by hand after it;
// without that the link would fail for want of the meta-object.
QTEST_MAIN(tst_MyPopup)
#include "tst_mypopup.moc"
