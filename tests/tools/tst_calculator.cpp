/*
 * Plays keypad sequences, keyboard events and plain texts through the calculator and its number
 * field, and compares what they show with expected texts. A slot ending in _data fills a table,
 * and Qt Test then runs the slot of the same name without that ending once per row. Keypad rows go
 * through run and keyboard rows through makeEvent; both build a new CalculatorState per row, so no
 * pending operation leaks from one row into the next. The remaining tests check the operation
 * line's signal, submitting, and the text rules alone.
 */
#include "core/TextController.h"
#include "tools/CalculatorState.h"
#include "tools/NumericTextField.h"
#include "tools/StringUtils.h"

#include <QKeyEvent>
#include <QtTest>

namespace {

// One step of a key sequence: a key of the keypad by its name, or "set:<text>" for a text put
// into the display from outside (as the display's holder allows).
void run(CalculatorState &calc, const QStringList &keys)
{
    for (const QString &k : keys) {
        // The prefix is four characters long, so "set:-2" puts "-2" into the display.
        if (k.startsWith(QStringLiteral("set:")))
            calc.display()->setText(k.mid(4));
        else
            calc.press(k);
    }
}

// A keyboard event from a short code: "t:<char>" typed, "k:<Return|Backspace|Delete|Escape>"
// (":repeat" for a held key), "kp:<Period|Enter>" on the numeric keypad, "r:<char>" released.
QKeyEvent makeEvent(const QString &code)
{
    // value() gives an empty string for a missing piece, so a code without ":repeat" needs no
    // length check.
    const QStringList parts = code.split(u':');
    const QString kind = parts.value(0);
    const QString what = parts.value(1);
    const bool repeat = parts.value(2) == u"repeat";
    if (kind == u"t" || kind == u"r") {
        const QEvent::Type type = kind == u"t" ? QEvent::KeyPress : QEvent::KeyRelease;
        // For these characters Qt's key code equals the code of the upper-case character: "t:+"
        // yields Key_Plus, "t:5" yields Key_5. An empty piece yields 0 instead of indexing an
        // empty string.
        int key = what.isEmpty() ? 0 : what[0].toUpper().unicode();
        return QKeyEvent(type, key, Qt::NoModifier, what);
    }
    if (kind == u"kp") {
        if (what == u"Period")
            return QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
        // Any name but Period lands here. Key_Enter is the keypad's key and differs from the main
        // keyboard's Key_Return.
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
    }
    static const QHash<QString, QPair<int, QString>> keys{
        {QStringLiteral("Return"), {Qt::Key_Return, QStringLiteral("\r")}},
        {QStringLiteral("Backspace"), {Qt::Key_Backspace, QStringLiteral("\b")}},
        {QStringLiteral("Delete"), {Qt::Key_Delete, QStringLiteral("\x7f")}},
        {QStringLiteral("Escape"), {Qt::Key_Escape, QStringLiteral("\x1b")}},
    };
    // An unlisted name yields key 0 with no text, so a misspelt code still sends an event, just
    // not the one meant.
    const auto k = keys.value(what);
    return QKeyEvent(QEvent::KeyPress, k.first, Qt::NoModifier, k.second, repeat);
}

} // namespace

class TestCalculator : public QObject
{
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void operationLineShowsAtOnce();
    void format_data();
    void format();
    void secondPointGoesBack();
    void stringUtils();
    void keyboard_data();
    void keyboard();
};

void TestCalculator::keys_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("line");

    // Values are matched to the columns by position. An empty key text needs its own case because
    // splitting it would give a list with one empty string, and run would press a key without a
    // name. A row that leaves out the line expects an empty one.
    const auto row = [](const char *name, const QString &start, int decimals, const QString &keys,
                        const QString &display, const QString &line = QString()) {
        QTest::newRow(name) << start << decimals << (keys.isEmpty() ? QStringList() : keys.split(u' ')) << display
                            << line;
    };
    // Starting values.
    row("empty start", "", 2, "", "0");
    row("unreadable start", "abc", 2, "", "0");
    row("start grouped", "1234.5", 2, "", "1,234.5");
    // A starting value is rounded, while typed text is cut: see "decimals 2" in format_data, where
    // 12.345 becomes 12.34.
    row("start rounded to the decimals", "2.345", 2, "", "2.35");
    // Twenty digits are more than a double holds exactly, so this row and the next catch a loss of
    // the last digits.
    row("start 20 digits", "12,345,678,901,234,567,890", 2, "", "12,345,678,901,234,567,890");
    row("20 digits plus one", "12345678901234567890", 2, "+ 1 =", "12,345,678,901,234,567,891");
    // Number keys.
    row("first digit replaces 0", "", 2, "5", "5");
    row("point first", "", 2, ".", "0.");
    row("00 keeps 0", "", 2, "00", "0");
    row("000 regrouped to 0", "", 2, "000", "0");
    row("000 after a digit", "", 2, "1 000", "1,000");
    row("digits regroup", "1234", 2, "5", "12,345");
    row("second point refused", "", 2, "1 . . 5", "1.5");
    row("third decimal ignored", "", 2, "1 . 2 3 4", "1.23");
    row("no decimals: point does nothing", "", 0, "5 .", "5");
    // Operations.
    row("5 + 3 =", "", 2, "5 + 3 =", "8");
    // The second operator completes 5 + 3 at once, yet the line keeps the whole chain until the
    // next operand comes.
    row("5 + 3 +", "", 2, "5 + 3 +", "8", " 5 + 3 +");
    row("12 + 3 x", "", 2, "1 2 + 3 x", "15", " 12 + 3 x");
    // The comparison is exact: a replaced operator leaves two leading spaces, a repeated one (next
    // row) leaves one.
    row("operator replaced", "", 2, "1 2 + -", "12", "  12 -");
    row("same operator twice", "", 2, "1 2 + +", "12", " 12 +");
    row("5 + - 3 =", "", 2, "5 + - 3 =", "2");
    row("5 + =", "", 2, "5 + =", "5");
    // Equals does not repeat the last operation, which would give 11 here.
    row("second equals changes nothing", "", 2, "5 + 3 = =", "8");
    row("8 / 0 =", "", 2, "8 / 0 =", "0");
    row("8 / -2 =", "", 2, "8 / 2 set:-2 =", "-4");
    row("10 / 3 =", "", 2, "1 0 / 3 =", "3.33");
    // A result stays open to typing, so the 4 would be a third decimal and is dropped. In "digit
    // after a result" the 7 has room and turns 8 into 87.
    row("10 / 3 = then a third decimal", "", 2, "1 0 / 3 = 4", "3.33");
    row("10 / 3 = without decimals", "", 0, "1 0 / 3 =", "3");
    row("2 - 125 =", "", 2, "2 - 1 2 5 =", "-123");
    row("2 - 1236 =", "", 2, "2 - 1 2 3 6 =", "-1,234");
    row("digit after a result", "", 2, "5 + 3 = 7", "87");
    row("0.1 + 0.2 =", "", 2, "0 . 1 + 0 . 2 =", "0.3");
    // The quotient is carried on with more digits than the display shows: going on from 0.33 would
    // give 0.99.
    row("1 / 3 x 3 =", "", 2, "1 / 3 x 3 =", "1");
    row("12 + 3 =", "12", 2, "+ 3 =", "15");
    // Percent.
    row("50 %", "", 2, "5 0 %", "0.5", "50.0% = 0.5");
    // The line shows the exact quotient 0.125, while the display rounds it to two decimals.
    row("12.5 %", "", 2, "1 2 . 5 %", "0.13", "12.5% = 0.125");
    // After + or -, the percentage is taken of the first operand: 10 % of 200 is 20, so 220
    // appears before equals is pressed. The next row proves that equals does not add the 20 again.
    row("200 + 10 %", "", 2, "2 0 0 + 1 0 %", "220", " 200 +");
    row("200 + 10 % =", "", 2, "2 0 0 + 1 0 % =", "220");
    row("200 - 10 %", "", 2, "2 0 0 - 1 0 %", "180", " 200 -");
    row("200 - 10 % =", "", 2, "2 0 0 - 1 0 % =", "180");
    // With x and /, the percentage is a plain fraction: 200 x 0.1 is 20, and 200 / 0.1 is 2,000.
    row("200 x 10 %", "", 2, "2 0 0 x 1 0 %", "20", " 200 x");
    row("200 x 10 % =", "", 2, "2 0 0 x 1 0 % =", "20");
    row("200 / 10 %", "", 2, "2 0 0 / 1 0 %", "2,000", " 200 /");
    row("200 / 10 % =", "", 2, "2 0 0 / 1 0 % =", "2,000");
    // Clearing and deleting.
    row("C", "", 2, "5 + 3 C", "");
    // C leaves the display empty, not at 0, and neither an operator nor percent starts anything
    // from there.
    row("operator on an empty display", "", 2, "C + %", "");
    row("DEL on 1,234", "1234", 2, "DEL", "123");
    row("DEL on 12.", "", 2, "1 2 . DEL", "12");
    row("DEL on empty", "", 2, "C DEL", "");
    // A point without digits counts as no operand, so 12 stands. With nothing pending, equals
    // empties the display (next row), while an operator leaves the point alone (the row after).
    row("lone point then = after 12 +", "", 2, "1 2 + . =", "12");
    row("lone point then = after C", "", 2, "C . =", "");
    row("operator on a lone point", "", 2, "C . +", ".");
}

void TestCalculator::keys()
{
    QFETCH(QString, start);
    QFETCH(int, decimals);
    QFETCH(QStringList, keys);
    CalculatorState calc(start, decimals);
    run(calc, keys);
    // QTEST compares with the current row's value in the named column, so these two need no
    // QFETCH.
    QTEST(calc.displayText(), "display");
    QTEST(calc.developingOperation(), "line");
}

void TestCalculator::operationLineShowsAtOnce()
{
    CalculatorState calc(QString(), 2);
    QStringList lines;
    // Collecting every emission, not just the last, shows that typing 5 and 0 announces nothing
    // and percent announces its line exactly once.
    connect(&calc, &CalculatorState::developingOperationChanged, this, [&](const QString &l) { lines << l; });
    run(calc, {QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("%")});
    QCOMPARE(lines, QStringList{QStringLiteral("50.0% = 0.5")});
    // Submitting completes the pending operation and gives the display as shown.
    CalculatorState sum(QStringLiteral("1,200"), 2);
    // No equals is pressed: 1,200 is read with its separator, and submit itself adds the 34.
    run(sum, {QStringLiteral("+"), QStringLiteral("3"), QStringLiteral("4")});
    QCOMPARE(sum.submit(), QStringLiteral("1,234"));
    QCOMPARE(sum.developingOperation(), QString());
}

void TestCalculator::format_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1234") << "1234" << 2 << "1,234";
    QTest::newRow("-1234") << "-1234" << 2 << "-1,234";
    // Three digits behind a sign are the edge case of grouping: counting the sign as a digit would
    // give "-,123".
    QTest::newRow("-123") << "-123" << 2 << "-123";
    QTest::newRow("-123456") << "-123456" << 2 << "-123,456";
    QTest::newRow("123456") << "123456" << 2 << "123,456";
    QTest::newRow("1234567.1") << "1234567.1" << 2 << "1,234,567.1";
    QTest::newRow("007") << "007" << 2 << "7";
    QTest::newRow("000") << "000" << 2 << "0";
    QTest::newRow("regrouped") << "1,2345" << 2 << "12,345";
    // The trailing point is kept, or decimals could never be typed after it.
    QTest::newRow("0.") << "0." << 2 << "0.";
    QTest::newRow(".") << "." << 2 << ".";
    QTest::newRow("empty") << "" << 2 << "";
    QTest::newRow("decimals 0") << "12.5" << 0 << "12";
    QTest::newRow("decimals 2") << "12.345" << 2 << "12.34";
    // Cut, not rounded: rounding would give 1.235.
    QTest::newRow("decimals 3") << "1.23456" << 3 << "1.234";
    QTest::newRow("piece up to a second point") << "1.2.3" << 2 << "1.2";
    QTest::newRow("other characters dropped") << "a1b2c3d4" << 2 << "1,234";
}

void TestCalculator::format()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QTEST(NumericTextField::format(text, decimals), "expected");
}

void TestCalculator::secondPointGoesBack()
{
    TextController holder;
    // Declared after the holder, so it is destroyed first and its pointer stays valid throughout.
    NumericTextField field(&holder, 2);
    holder.setText(QStringLiteral("12345.6"));
    QCOMPARE(holder.text(), QStringLiteral("12,345.6"));
    QCOMPARE(field.lastAcceptedText(), QStringLiteral("12,345.6"));
    // In a field, a second point rejects the whole text and restores the last accepted one. format
    // alone would have kept "1.2".
    holder.setText(QStringLiteral("1.2.3"));
    QCOMPARE(holder.text(), QStringLiteral("12,345.6"));
    holder.setText(QString());
    QCOMPARE(field.lastAcceptedText(), QString());
    // Back to the empty text accepted last.
    holder.setText(QStringLiteral(".."));
    QCOMPARE(holder.text(), QString());
}

void TestCalculator::stringUtils()
{
    QCOMPARE(StringUtils::reverse(QStringLiteral("-1234")), QStringLiteral("4321-"));
    QCOMPARE(StringUtils::removeStart(QStringLiteral(",123")), QStringLiteral("123"));
    // Just a leading separator is removed; one further in stays.
    QCOMPARE(StringUtils::removeStart(QStringLiteral("1,23")), QStringLiteral("1,23"));
    QCOMPARE(StringUtils::countMatches(QStringLiteral("1.2.3")), 2);
    QCOMPARE(StringUtils::countMatches(QStringLiteral("123")), 0);
}

void TestCalculator::keyboard_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("lastHandled");
    const auto row = [](const char *name, const QString &events, const QString &display, bool handled = true) {
        QTest::newRow(name) << events.split(u' ') << display << handled;
    };
    row("digits", "t:1 t:2", "12");
    row("plus and Enter", "t:5 t:+ t:3 k:Return", "8");
    row("minus and =", "t:5 t:- t:3 t:=", "2");
    row("divide", "t:8 t:/ t:2 t:=", "4");
    row("star multiplies", "t:4 t:* t:2 t:=", "8");
    row("percent", "t:5 t:0 t:%", "0.5");
    // The held event is the sole Return here, so a repeat must complete the sum by itself.
    row("Enter held", "t:5 t:+ t:3 k:Return:repeat", "8");
    row("Backspace", "t:1 t:2 t:3 k:Backspace", "12");
    row("Backspace held", "t:1 t:2 t:3 k:Backspace k:Backspace:repeat", "1");
    row("Delete clears", "t:1 t:2 t:+ k:Delete", "");
    row("keypad decimal", "t:1 kp:Period kp:Period t:5", "1.5");
    row("main keyboard point", "t:1 t:. t:5", "1.5");
    // The sum stays pending and the display keeps the second operand. The false result tells the
    // caller that the key was not used.
    row("keypad Enter is not Enter", "t:5 t:+ t:3 kp:Enter", "3", false);
    row("release types nothing", "t:1 r:2", "1", false);
    row("Persian digit", "t:۵", "0", false);
    row("Escape left to the dialog", "t:7 k:Escape", "7", false);
}

void TestCalculator::keyboard()
{
    QFETCH(QStringList, events);
    CalculatorState calc(QString(), 2);
    bool handled = false;
    for (const QString &code : events) {
        const QKeyEvent e = makeEvent(code);
        // Overwritten by each event, so lastHandled speaks of the final one alone.
        handled = calc.handelKeyBoardPress(e);
    }
    QTEST(calc.displayText(), "display");
    QTEST(handled, "lastHandled");
}

QTEST_GUILESS_MAIN(TestCalculator)
#include "tst_calculator.moc"
