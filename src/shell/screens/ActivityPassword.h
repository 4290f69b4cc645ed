#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

// Code entry of fixed length: one cell per digit, laid out left to right. Typing a digit fills
// the cell and moves on, Backspace on an empty cell goes back and clears the previous one, and
// pasting a whole code fills every cell. Keys sent to the field itself go to the first empty
// cell.
class PinCodeField : public QWidget
{
    Q_OBJECT
public:
    explicit PinCodeField(int length, QWidget *parent = nullptr);

    QString text() const;
    void clear();
    QLineEdit *cell(int i) const { return m_cells.value(i); }
    int length() const { return int(m_cells.size()); }
    // Focuses the first empty cell (the last one when all are full).
    void focusEntry();

signals:
    // Emitted each time the last empty cell gets its digit.
    void completed(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(int index, QKeyEvent *event);
    void putDigits(int from, const QString &digits);
    int firstEmpty() const;

    QList<QLineEdit *> m_cells;
};

// Asks for the program's entry password (four digits). A correct entry closes the screen and
// runs the success routine; a wrong one shakes the field, clears it and lets the user try
// again, without a limit or a delay.
class ActivityPassword : public QWidget
{
    Q_OBJECT
public:
    ActivityPassword(std::function<void()> onSuccess, bool cancelable, QWidget *parent = nullptr);

    // With a password set, opens the screen (cancelable) in front of `routine`; without one
    // runs the routine at once.
    static void requestPass(std::function<void()> routine);

    PinCodeField *codeField() const { return m_code; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void checkEntry(const QString &text);
    void leave();

    std::function<void()> m_onSuccess;
    PinCodeField *m_code = nullptr;
    QPushButton *m_cancel = nullptr;
};
