/*
 * Feeds key names and keyboard events into a left-to-right calculation that is shown in _display.
 * Number keys edit the display text. An operator key passes through _prepareOperation, which
 * parses that text into _firstValue or _secondValue and runs _executeOperation once both are set.
 * _lastOperator is the key just pressed, while _pendingOperator is the one standing between the
 * two operands, so the pending one is what gets computed. Three flags record whether the next
 * digit starts a new number, whether an operator was just pressed and whether an operand is still
 * awaited.
 */
#include "tools/CalculatorState.h"

#include "core/Common.h"
#include "core/Formater.h"
#include "core/Test.h"

#include <QKeyEvent>

namespace {

// Put into _lastOperator by equals, so that a second equals does nothing until another operator
// key or C replaces it.
const QString kDone = QStringLiteral("DONE");
const QString kNone = QStringLiteral("none");

bool isArithmetic(const QString &key) { return key == u"+" || key == u"-" || key == u"x" || key == u"/"; }

bool isNumberKey(const QString &key)
{
    static const QStringList keys{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),  QStringLiteral("3"),
                                  QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),  QStringLiteral("7"),
                                  QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("00"), QStringLiteral("000"),
                                  QStringLiteral(".")};
    return keys.contains(key);
}

// The exact value in its shortest form, whole numbers with ".0" (50 → "50.0").
QString percentLineNumber(const Decimal &value) { return value.toAmountText(); }

// The keypad's decimal key may give a period or a comma depending on the keyboard layout; both
// count, and both enter a point.
bool isKeypadDecimal(const QKeyEvent &event)
{
    return event.modifiers().testFlag(Qt::KeypadModifier)
           && (event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma);
}

} // namespace

// _display is declared before m_displayField in the class, so it is already constructed when its
// address is passed on. Keep that order.
CalculatorState::CalculatorState(const QString &startText, int decimals, QObject *parent)
    : QObject(parent), m_decimals(decimals), m_displayField(&_display, decimals)
{
    _display.setText(_formatValue(Test::tDecimal(startText)));
}

QString CalculatorState::_formatValue(const Decimal &value) const
{
    return Formater::format(value, Formater::Style{m_decimals, false});
}

void CalculatorState::press(const QString &key)
{
    if (isNumberKey(key))
        _numberBtnOnPressed(key);
    else if (isArithmetic(key) || key == u"C" || key == u"DEL" || key == u"%" || key == u"=")
        _operatorBtnOnPressed(key);
}

void CalculatorState::setDevelopingOperation(const QString &line)
{
    if (line == _developingOperation)
        return;
    _developingOperation = line;
    emit developingOperationChanged(line);
}

void CalculatorState::_numberBtnOnPressed(const QString &key) { _concatNumeric(key); }

void CalculatorState::_concatNumeric(const QString &key)
{
    const QString current = _display.text();
    if (!(key == u"." && current.contains(u'.') && !_startNewNumber)) {
        QString text;
        // After an operator the display still shows the operand already taken, so the key replaces
        // that text instead of extending it.
        if (_startNewNumber)
            text = key;
        else if (current == u"0")
            text = key == u"." ? QStringLiteral("0.") : key;
        else
            text = current + key;
        if (current == u"0" && key == u"00")
            text = QStringLiteral("0");
        // Extra decimals are cut off, not rounded, while typing: with two decimals, "1.23" and
        // then 4 stays "1.23". With no decimals the point itself goes, so "5" and then "." stays
        // "5".
        const qsizetype dot = text.indexOf(u'.');
        if (dot >= 0) {
            if (m_decimals <= 0)
                text.truncate(dot);
            else if (text.size() - dot - 1 > m_decimals)
                text.truncate(dot + 1 + m_decimals);
        }
        _display.setText(Common::faToEn(text));
        _startNewNumber = false;
    }
    _operatorPressed = false;
    _awaitingOperand = false;
}

void CalculatorState::_operatorBtnOnPressed(const QString &key)
{
    if (key == u"C") {
        _clear();
        return;
    }
    if (key == u"DEL") {
        _removeLastNumber();
        return;
    }
    if (key == u"%") {
        _handlePercentOperation();
        return;
    }
    if (key == u"=") {
        equals();
        return;
    }
    // Neither text is a number that could be parsed as an operand, so the operator is ignored and
    // the state stays as it was.
    const QString current = _display.text();
    if (current.isEmpty() || current == u".")
        return;
    _lastOperator = key;
    _awaitingOperand = true;
    // A second operator in a row only changes the choice: after 5 + the key - makes the pending
    // operation a subtraction, and 5 is not taken again as second operand.
    if (_operatorPressed) {
        _replaceOperator(key);
        _pendingOperator = key;
        return;
    }
    _operatorPressed = true;
    _prepareOperation(false);
}

// Takes the display as the next operand. For 5 + 3 x, the + stores 5 and becomes pending; the x
// stores 3, computes 5 + 3 with the pending +, leaves 8 as first operand and becomes pending
// itself. There is no operator precedence. `final` is true when called from equals, which empties
// the operation line instead of extending it.
void CalculatorState::_prepareOperation(bool final)
{
    _startNewNumber = true;
    if (final)
        setDevelopingOperation(QString());
    else
        _concatDevelopingOperation(_lastOperator, _display.text(), false);
    if (!_firstValue) {
        _firstValue = Test::tDecimal(_display.text());
    } else if (!_secondValue) {
        _secondValue = Test::tDecimal(_display.text());
        // An equals right after an operator key ends the operation without computing.
        if (!final || !_awaitingOperand)
            _executeOperation(_pendingOperator);
    }
    _pendingOperator = _lastOperator;
}

void CalculatorState::_executeOperation(const QString &op)
{
    if (!_firstValue || !_secondValue)
        return;
    const Decimal &a = *_firstValue;
    const Decimal &b = *_secondValue;
    Decimal result;
    if (op == u"+")
        result = a + b;
    else if (op == u"-")
        result = a - b;
    else if (op == u"x")
        result = a * b;
    else if (op == u"/")
        result = b.isZero() ? Decimal() : a / b;
    // Only the shown text is rounded. _firstValue keeps the result as computed, so a chained
    // operation does not start from the rounded display.
    _display.setText(_formatValue(result));
    _firstValue = result;
    _secondValue.reset();
}

void CalculatorState::_concatDevelopingOperation(const QString &op, const QString &text, bool restart)
{
    if (op == u"C" || op == u"DEL" || op == u"=")
        return;
    const QString old = restart ? QString() : _developingOperation;
    setDevelopingOperation(Common::faToEn(old + u' ' + text + u' ' + op));
}

void CalculatorState::_replaceOperator(const QString &op)
{
    if (_developingOperation.isEmpty() || _developingOperation.endsWith(op))
        return;
    // Drops the last two characters, the space and the one-character operator, before the new
    // operator is appended.
    _concatDevelopingOperation(op, _developingOperation.chopped(std::min<qsizetype>(2, _developingOperation.size())),
                               true);
}

void CalculatorState::equals()
{
    if (_display.text() == u".") {
        // Copied first because _clear empties the operation line.
        const QString line = _developingOperation;
        _clear();
        _display.setText(Common::faToEn(line));
        return;
    }
    if (_lastOperator == kDone || !_firstValue)
        return;
    _prepareOperation(true);
    // Undoes what _prepareOperation has just set: digits typed after equals extend the shown
    // result, so 8 and then 2 gives 82.
    _startNewNumber = false;
    _operatorPressed = false;
    _lastOperator = kDone;
    _pendingOperator = kNone;
    _firstValue.reset();
    _secondValue.reset();
}

QString CalculatorState::submit()
{
    equals();
    return _display.text();
}

void CalculatorState::_handlePercentOperation()
{
    const QString current = _display.text();
    if (current.isEmpty() || current == u".")
        return;
    const Decimal a = Test::tDecimal(current);
    const Decimal p = a / Decimal::fromInt(100);
    if (!_firstValue) {
        _display.setText(_formatValue(p));
        setDevelopingOperation(percentLineNumber(a) + QStringLiteral("% = ") + percentLineNumber(p));
    } else {
        // Added or taken off: a share of the running value; multiplied or divided: the rate.
        if (_pendingOperator == u"+" || _pendingOperator == u"-")
            _secondValue = *_firstValue * p;
        else if (_pendingOperator == u"x" || _pendingOperator == u"/")
            _secondValue = p;
        _executeOperation(_pendingOperator);
    }
    _startNewNumber = true;
    // Makes an equals that follows directly close the operation without computing again: after 200
    // + 10 % the display stays at 220.
    _awaitingOperand = true;
}

// Leaves the three flags alone. After C the display is empty, so operators are ignored until a
// number key is pressed, and that key resets the flags.
void CalculatorState::_clear()
{
    _firstValue.reset();
    _secondValue.reset();
    _lastOperator = kNone;
    _pendingOperator = kNone;
    setDevelopingOperation(QString());
    _display.setText(QString());
}

void CalculatorState::_removeLastNumber()
{
    const QString current = _display.text();
    if (!current.isEmpty())
        _display.setText(current.chopped(1));
}

bool CalculatorState::handelKeyBoardPress(const QKeyEvent &event)
{
    // A key release can carry the same text as its press and would enter the key a second time.
    if (event.type() != QEvent::KeyPress)
        return false;
    bool handled = false;
    const QString typed = event.text();
    if (typed.size() == 1 && Common::isInt(typed)) {
        _numberBtnOnPressed(typed);
        handled = true;
    }
    if (typed == u"+" || typed == u"-" || typed == u"/") {
        _operatorBtnOnPressed(typed);
        handled = true;
    } else if (typed == u"." && !isKeypadDecimal(event)) {
        // The main keyboard's point enters a point like the keypad's; the keypad's decimal
        // key is handled below, once.
        _numberBtnOnPressed(typed);
        handled = true;
    } else if (typed == u"=") {
        equals();
        handled = true;
    }
    // The keyboard's multiplication sign has to be renamed, as the operator code knows only "x".
    if (typed == u"*") {
        _operatorBtnOnPressed(QStringLiteral("x"));
        handled = true;
    } else if (typed == u"%") {
        _operatorBtnOnPressed(QStringLiteral("%"));
        handled = true;
    }
    const int key = event.key();
    if (key == Qt::Key_Return) {
        equals();
        handled = true;
    } else if (key == Qt::Key_Backspace) {
        _operatorBtnOnPressed(QStringLiteral("DEL"));
        handled = true;
    } else if (key == Qt::Key_Delete) {
        _operatorBtnOnPressed(QStringLiteral("C"));
        handled = true;
    } else if (isKeypadDecimal(event)) {
        _numberBtnOnPressed(QStringLiteral("."));
        handled = true;
    }
    return handled;
}
