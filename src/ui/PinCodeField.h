#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;
class QKeyEvent;

// Code entry of fixed length: one cell per digit, laid out left to right. Typing a digit fills
// the cell and moves on, Backspace on an empty cell goes back and clears the previous one, and
// pasting a whole code fills every cell. Keys sent to the field itself go to the first empty
// cell. Masked cells show a dot in place of each digit.
class PinCodeField : public QWidget
{
    Q_OBJECT
public:
    explicit PinCodeField(int length, bool masked = true, QWidget *parent = nullptr);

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
