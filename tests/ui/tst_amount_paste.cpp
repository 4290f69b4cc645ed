/*
 * Drives MyEditText in a live window and checks what pastes, calculator results and typing leave
 * in the editor, in the TextController behind it and in the notice. Each test, and each data row
 * of it, gets a new window, page stack and navigator, registered as the host with Common and torn
 * down afterwards. A test gives a controller its starting text, pushes a field bound to it, fills
 * the clipboard and then pastes by key or through the context menu. Amount fields are asked for
 * lastPasteRefusal(), while the cut notice of text fields is read off the snack bar.
 */
#include "TempEnv.h"
#include "core/InputFormatters.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

// What an amount field does with a pasted text and with the keypad calculator's result: a text
// it can hold as written is taken whole, anything else is refused with a notice saying why and
// the field keeps what it had. A text field keeps what fits of a paste past its length and says
// that it cut it.
class TestAmountPaste : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    // Declared before nav, so nav, which works on the stack inside this window, is destroyed first
    // even when the test object itself goes.
    std::unique_ptr<QWidget> window;
    // Owned by the window through its layout; the pointer is good only between init() and
    // cleanup().
    QStackedWidget *stack = nullptr;
    std::unique_ptr<StackedPageNavigator> nav;

    // Builds an amount field on the current page stack and focuses its editor. The holder is
    // passed by pointer, so it must stay alive while the test uses the field. With no maxLength
    // given, the field is built with max_lenght 0.
    MyEditText *field(TextController *holder, int maxLength = 0)
    {
        auto *f = new MyEditText({.controller = holder, .isPrice = true, .max_lenght = maxLength});
        nav->push(f);
        f->editor()->setFocus();
        return f;
    }

private slots:
    void initTestCase()
    {
        // Set up before the preferences are loaded and never reset between tests, so it stays in
        // place for the whole run.
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref(false);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        // QtTest calls init() and cleanup() around each data row, not just each test, so no text
        // or snack bar carries over from one row to the next.
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto *l = new QVBoxLayout(window.get());
        stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        Common::setHost(window.get(), nav.get());
        nav->push(new QWidget);
        window->show();
    }
    void cleanup()
    {
        // The host goes first because Common was given raw pointers to both objects. The navigator
        // follows while the stack it was built on still exists, and the window, which deletes that
        // stack, comes last.
        Common::setHost(nullptr, nullptr);
        nav.reset();
        window.reset();
        // The factory is static state of the class; an empty one keeps the stub calculator out of
        // later tests.
        MyEditText::setCalculatorFactory({});
    }

    // QtTest pairs a slot with its table by the _data suffix, so the two names must change
    // together.
    void pasteIsTakenWholeOrRefused_data();
    void pasteIsTakenWholeOrRefused();
    void calculatorResultGoesThroughTheFieldsFilter_data();
    void calculatorResultGoesThroughTheFieldsFilter();
    void theMenusPasteIsJudgedAsCtrlVIs();
    void aCutTextPasteSaysSo_data();
    void aCutTextPasteSaysSo();
    void typingAtTheLimitIsSilent();
    void pasteKeepsWhatTypingKeeps();
};

namespace {

QString snackText()
{
    // An empty result stands for no bar as well as for a bar without a label of this object name,
    // so the label's name has to match the one looked up here.
    QWidget *bar = Common::currentSnackBar();
    if (!bar)
        return {};
    auto *label = bar->findChild<QLabel *>(QStringLiteral("snackText"));
    return label ? label->text() : QString();
}

// Opens the editor's context menu and picks its paste entry, whether the menu runs on its own
// loop or only pops up.
bool pasteFromMenu(QWidget *editor)
{
    bool picked = false;
    // Queued before the event is sent: if the editor runs its menu in a blocking loop, sendEvent()
    // does not return until the menu closes, and only this timer, firing inside that loop, can
    // pick the entry.
    QTimer::singleShot(0, editor, [&picked] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(w);
            if (!menu || !menu->isVisible())
                continue;
            // Named on newer Qt versions, known by its text on older ones.
            for (QAction *paste : menu->actions())
                if ((paste->objectName() == QLatin1String("edit-paste")
                     || paste->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))
                    && paste->isEnabled()) {
                    // Only an enabled entry is triggered, and Qt's editors disable paste when the
                    // clipboard holds nothing to paste, so the caller must fill the clipboard
                    // first.
                    paste->trigger();
                    picked = true;
                    break;
                }
            // Closing the menu ends its blocking loop, if it has one, and lets sendEvent() return.
            menu->close();
        }
    });
    QWidget *target = editor;
    // A QPlainTextEdit is a scroll area that gets its context menu events through the viewport, so
    // the event and its position have to be the viewport's.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        target = plain->viewport();
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    // Covers a menu that only pops up: the timer then fires during these waits. It gives up after
    // about two seconds (100 times 20 ms) and returns false.
    for (int i = 0; i < 100 && !picked; ++i)
        QTest::qWait(20);
    return picked;
}

} // namespace

void TestAmountPaste::pasteIsTakenWholeOrRefused_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after"); // the field's text afterwards
    // The words looked for are نویسه (character) for length, عدد (number), منفی (negative) and
    // اعشار (decimals).
    QTest::addColumn<QString>("because"); // a word of the notice; empty: taken
    // Twenty digits grouped are 26 characters: past this field's 14.
    QTest::newRow("twenty digits") << ""
                                   << "12345678901234567890"
                                   << ""
                                   << "نویسه";
    QTest::newRow("comma as the point") << ""
                                        << "1.234,5"
                                        << ""
                                        << "عدد";
    QTest::newRow("exponent") << ""
                              << "1e5"
                              << ""
                              << "عدد";
    QTest::newRow("negative") << ""
                              << "-5"
                              << ""
                              << "منفی";
    QTest::newRow("too many decimals") << ""
                                       << "1.2345"
                                       << ""
                                       << "اعشار";
    // The length that counts is the grouped one: these 12 digits would fit in 14, but with three
    // commas they make 15.
    QTest::newRow("past the field's length") << ""
                                             << "123456789012"
                                             << ""
                                             << "نویسه";
    QTest::newRow("a refused paste keeps the text") << "1,234"
                                                    << "abc"
                                                    << "1,234"
                                                    << "عدد";
    QTest::newRow("plain") << ""
                           << "1234567"
                           << "1,234,567"
                           << "";
    QTest::newRow("grouped, Persian digits") << ""
                                             << "۱٬۲۳۴٫۵"
                                             << "1,234.5"
                                             << "";
    QTest::newRow("spaces around") << ""
                                   << " 250 "
                                   << "250"
                                   << "";
    // The joined text is regrouped as one number: "12" and "345" give 12345, shown as "12,345".
    QTest::newRow("appended to the text") << "12"
                                          << "345"
                                          << "12,345"
                                          << "";
}

void TestAmountPaste::pasteIsTakenWholeOrRefused()
{
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(QString, because);
    TextController holder(before);
    MyEditText *f = field(&holder, 14);
    auto *line = qobject_cast<QLineEdit *>(f->editor());
    QVERIFY(line);
    // The paste has to land after the existing text; at the start, "345" before "12" would give
    // 34,512 instead of 12,345.
    line->setCursorPosition(int(line->text().size()));
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keySequence(line, QKeySequence::Paste);
    // Controller and editor are compared separately, since a refusal that restored only one of
    // them would leave the two out of step.
    QCOMPARE(holder.text(), after);
    QCOMPARE(line->text(), after);
    if (because.isEmpty()) {
        QVERIFY(f->lastPasteRefusal().isEmpty());
    } else {
        // Only one word is matched, so the rest of the notice can be reworded; on failure the
        // whole notice is printed.
        QVERIFY2(f->lastPasteRefusal().contains(because), qPrintable(f->lastPasteRefusal()));
    }
}

void TestAmountPaste::calculatorResultGoesThroughTheFieldsFilter_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("after");
    // An expected "7" means the result was refused, as that is the text the field starts with. The
    // notice is not checked in this table.
    QTest::newRow("45 digits") << QString(45, QLatin1Char('9')) << "7";
    QTest::newRow("negative") << "-12"
                              << "7";
    QTest::newRow("ungrouped") << "1234567"
                               << "1,234,567";
    QTest::newRow("grouped") << "12,500.5"
                             << "12,500.5";
}

void TestAmountPaste::calculatorResultGoesThroughTheFieldsFilter()
{
    QFETCH(QString, result);
    QFETCH(QString, after);
    MyEditText::setCalculatorFactory([result](TextController *holder, std::function<void()> submit) {
        auto *b = new QPushButton(QStringLiteral("="));
        QObject::connect(b, &QPushButton::clicked, b, [holder, submit, result] {
            holder->setText(result);
            submit();
        });
        b->setObjectName(QStringLiteral("calcSubmit"));
        return b;
    });
    TextController holder(QStringLiteral("7"));
    MyEditText *f = field(&holder);
    QVERIFY(f->calculatorButton());
    f->calculatorButton()->click();
    // The search starts at the window, so the calculator has to open inside its widget tree for
    // the button to be found.
    auto *submit = window->findChild<QPushButton *>(QStringLiteral("calcSubmit"));
    QVERIFY(submit);
    submit->click();
    QCOMPARE(holder.text(), after);
    QCOMPARE(qobject_cast<QLineEdit *>(f->editor())->text(), after);
}

void TestAmountPaste::theMenusPasteIsJudgedAsCtrlVIs()
{
    TextController holder(QStringLiteral("1,234"));
    MyEditText *f = field(&holder, 14);
    QGuiApplication::clipboard()->setText(QStringLiteral("1e5"));
    QVERIFY(pasteFromMenu(f->editor()));
    QCOMPARE(holder.text(), QStringLiteral("1,234"));
    QVERIFY2(f->lastPasteRefusal().contains(QStringLiteral("عدد")), qPrintable(f->lastPasteRefusal()));
    // A good paste after a refused one must also clear the stored refusal. It joins the kept
    // "1,234" at its end: 1234 and 5678 become 12,345,678.
    QGuiApplication::clipboard()->setText(QStringLiteral("5678"));
    QVERIFY(pasteFromMenu(f->editor()));
    QCOMPARE(holder.text(), QStringLiteral("12,345,678"));
    QVERIFY(f->lastPasteRefusal().isEmpty());
}

void TestAmountPaste::aCutTextPasteSaysSo_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("how"); // key, shift-insert or menu
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("at"); // where the cursor stands in `before`; -1: at its end
    QTest::addColumn<int>("pastedLength");
    QTest::addColumn<int>("kept"); // the field's length afterwards
    QTest::addColumn<bool>("cut");
    // Must equal the 100 written into the field and into the expected notice in
    // aCutTextPasteSaysSo().
    const int limit = 100;
    for (bool multi : {false, true}) {
        const char *kind = multi ? "multi-line" : "one-line";
        for (const char *how : {"key", "shift-insert", "menu"}) {
            // Exactly at the limit: 2 characters plus 98 pasted make 100, so nothing is cut and no
            // notice is due.
            QTest::addRow("%s, %s, fits", kind, how) << multi << how << "ab" << -1 << 98 << limit << false;
            QTest::addRow("%s, %s, 5000 cut", kind, how) << multi << how << "ab" << -1 << 5000 << limit << true;
        }
        QTest::addRow("%s, one over", kind) << multi << "key"
                                            << "" << -1 << limit + 1 << limit << true;
        // No pasted character fits here, yet the notice is still expected.
        QTest::addRow("%s, into a full field", kind)
            << multi << "key" << QString(limit, QLatin1Char('x')) << -1 << 3 << limit << true;
        // The text after the cursor stays; the paste gives up its end.
        QTest::addRow("%s, cut in the middle", kind) << multi << "key"
                                                     << "abcdef" << 3 << 5000 << limit << true;
    }
}

// Runs the same check for both editors and all three ways of pasting; each must end in the same
// text and the same notice.
void TestAmountPaste::aCutTextPasteSaysSo()
{
    QFETCH(bool, multiLine);
    QFETCH(QString, how);
    QFETCH(QString, before);
    QFETCH(int, at);
    QFETCH(int, pastedLength);
    QFETCH(int, kept);
    QFETCH(bool, cut);
    if (at < 0)
        at = int(before.size());
    TextController holder(before);
    auto *f = new MyEditText({.controller = &holder, .max_lenght = 100, .max_line = multiLine ? 3 : 1});
    nav->push(f);
    QWidget *editor = f->editor();
    // Confirms that max_line picks the editor type, which the static_cast further down relies on.
    QVERIFY(multiLine ? bool(qobject_cast<QPlainTextEdit *>(editor)) : bool(qobject_cast<QLineEdit *>(editor)));
    editor->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setCursorPosition(at);
    } else {
        auto *plain = static_cast<QPlainTextEdit *>(editor);
        // textCursor() returns a copy, so the moved cursor has to be set back to take effect.
        QTextCursor c = plain->textCursor();
        c.setPosition(at);
        plain->setTextCursor(c);
    }
    // Makes sure that a notice found later comes from this paste.
    QVERIFY(snackText().isEmpty());

    // A letter that occurs in none of the starting texts, so the comparison shows exactly where
    // the pasted part begins and ends. It is one QChar, so the string's size equals pastedLength.
    const QString pasted(pastedLength, QChar(0x0645));
    QGuiApplication::clipboard()->setText(pasted);
    if (how == QLatin1String("key"))
        QTest::keySequence(editor, QKeySequence::Paste);
    else if (how == QLatin1String("shift-insert"))
        QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
    else
        QVERIFY(pasteFromMenu(editor));
    // Lets queued events run before the snack bar is read, so a late notice is seen in the silent
    // rows too.
    QTest::qWait(20);

    // For "abcdef" with the cursor at 3 and 100 kept, this is "abc", 94 pasted letters and "def".
    // A row's kept must not be below the size of before, because left() with a negative count
    // returns the whole string.
    const QString expected = before.left(at) + pasted.left(kept - before.size()) + before.mid(at);
    QCOMPARE(holder.text(), expected);
    QCOMPARE(f->text(), expected);
    if (cut)
        QCOMPARE(snackText(), MyEditText::pasteCutNotice(100));
    else
        QCOMPARE(snackText(), QString());
}

void TestAmountPaste::typingAtTheLimitIsSilent()
{
    for (bool multiLine : {false, true}) {
        // The field starts full, 10 of 10, so both typed letters must be dropped, and without the
        // notice that a cut paste raises.
        TextController holder(QString(10, QLatin1Char('x')));
        auto *f = new MyEditText({.controller = &holder, .max_lenght = 10, .max_line = multiLine ? 3 : 1});
        nav->push(f);
        f->editor()->setFocus();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(f->editor()))
            plain->moveCursor(QTextCursor::End);
        QTest::keyClicks(f->editor(), QStringLiteral("yz"));
        QTest::qWait(20);
        QCOMPARE(holder.text(), QString(10, QLatin1Char('x')));
        QCOMPARE(snackText(), QString());
    }
}

// A number of more digits than a double holds is kept whole whether it is typed or pasted: one
// rule for both, and the save then stores every digit.
void TestAmountPaste::pasteKeepsWhatTypingKeeps()
{
    // An odd number beyond 2^53, which a double cannot hold exactly, so a round trip through one
    // would change the last digits.
    const QString digits = QStringLiteral("99999999999999999123");
    // A field of the kit's usual length (100), as the line popups' are.
    TextController typedHolder;
    MyEditText *typed = field(&typedHolder, 100);
    QTest::keyClicks(typed->editor(), digits);
    // The typed text is held against the formatter first; only then does it serve as the measure
    // for the pasted one.
    QCOMPARE(typedHolder.text(), CustomTextInputFormatter::groupInteger(digits));

    TextController pastedHolder;
    MyEditText *pasted = field(&pastedHolder, 100);
    QGuiApplication::clipboard()->setText(digits);
    QTest::keySequence(pasted->editor(), QKeySequence::Paste);
    // Checked before the text, so that a refused paste fails with its reason rather than with a
    // bare mismatch.
    QVERIFY2(pasted->lastPasteRefusal().isEmpty(), qPrintable(pasted->lastPasteRefusal()));
    QCOMPARE(pastedHolder.text(), typedHolder.text());
}

QTEST_MAIN(TestAmountPaste)
#include "tst_amount_paste.moc"
