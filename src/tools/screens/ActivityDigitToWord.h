#pragma once

#include <QWidget>

class MyBtn;
class MyEditText;
class MyText;

// Number to words: an amount typed or calculated in the field is written below it in Persian
// words, which the copy button (or Ctrl+C with nothing chosen in the field) puts on the
// clipboard.
class ActivityDigitToWord : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityDigitToWord(QWidget *parent = nullptr);

    MyEditText *field() const { return m_field; }
    MyText *result() const { return m_result; }
    MyBtn *copyButton() const { return m_copy; }
    // What the copy button does.
    void copyResult();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showWords(const QString &text);

    MyEditText *m_field = nullptr;
    MyText *m_result = nullptr;
    MyBtn *m_copy = nullptr;
};
