#pragma once

#include "core/Decimal.h"
#include "core/TextController.h"
#include "tools/NumericTextField.h"

#include <QObject>
#include <QString>

#include <optional>

class QKeyEvent;

// The keypad calculator of amount fields, without its keypad: the display, the operation line
// above it and the four-function arithmetic behind the keys. Numbers are exact decimals; only
// the display rounds, to the account's number of decimals.
//
// Keys are named as on the keypad: the digits, "00", "000" and "." are number keys; "+", "-",
// "x", "/", "%", "=", "C" and "DEL" are operator keys.
class CalculatorState : public QObject
{
    Q_OBJECT
public:
    // `startText` is the amount field's text; `decimals` the account's number of decimals.
    explicit CalculatorState(const QString &startText, int decimals, QObject *parent = nullptr);

    TextController *display() { return &_display; }
    QString displayText() const { return _display.text(); }
    QString developingOperation() const { return _developingOperation; }

    // Routes a key of the keypad by its name; an unknown name does nothing.
    void press(const QString &key);
    // Completes a pending operation ("=", Enter, and the submit button).
    void equals();
    // Equals, then the display's text as shown: what the submit button writes into the field.
    QString submit();

    // A key of the keyboard; false when the calculator has no use for it, so that the dialog
    // around it may (Esc closes it).
    bool handelKeyBoardPress(const QKeyEvent &event);

    // Grouped by thousands, rounded half up to the account's decimals, trailing zeros dropped,
    // Latin digits, "-" for negatives.
    QString _formatValue(const Decimal &value) const;

signals:
    void developingOperationChanged(const QString &line);

private:
    void _operatorBtnOnPressed(const QString &key);
    void _numberBtnOnPressed(const QString &key);
    void _concatNumeric(const QString &key);
    void _prepareOperation(bool final);
    void _executeOperation(const QString &op);
    void _concatDevelopingOperation(const QString &op, const QString &text, bool restart);
    void _replaceOperator(const QString &op);
    void _handlePercentOperation();
    void _clear();
    void _removeLastNumber();
    void setDevelopingOperation(const QString &line);

    int m_decimals;
    TextController _display;
    NumericTextField m_displayField;
    QString _developingOperation;
    std::optional<Decimal> _firstValue;
    std::optional<Decimal> _secondValue;
    QString _lastOperator = QStringLiteral("none");
    QString _pendingOperator = QStringLiteral("none");
    bool _operatorPressed = false;
    bool _startNewNumber = false;
    bool _awaitingOperand = false;
};
