#pragma once

#include "core/TextController.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CalculatorState;
class QLabel;
class QLineEdit;

// The keypad calculator that fills an amount field: the operation line, the display and the
// keypad, laid out left to right. It starts from the field's number; "ثبت" completes the
// pending operation, writes the display's text into the field and calls `onSubmit` (which
// closes the dialog around it). Closing the dialog any other way writes nothing.
class Calculator : public QWidget
{
    Q_OBJECT
public:
    Calculator(TextController *boundController, std::function<void()> onSubmit, QWidget *parent = nullptr);
    ~Calculator() override;

    CalculatorState *state() const { return m_state; }
    QLineEdit *displayView() const { return m_display; }
    QLabel *operationView() const { return m_operation; }
    void submit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildKeypad();
    void showDisplay();

    QPointer<TextController> boundController;
    std::function<void()> onSubmit;
    CalculatorState *m_state = nullptr;
    QLabel *m_operation = nullptr;
    QLineEdit *m_display = nullptr;
};
