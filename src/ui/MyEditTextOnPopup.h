#pragma once

#include <QPointer>
#include <QWidget>

class MyText;
class MyEditText;
class TextController;
#include <QDialog>

// A short value shown as a line; a tap opens a small dialog with a digits-only field to change it.
class MyEditTextOnPopup : public QWidget
{
    Q_OBJECT
public:
    MyEditTextOnPopup(TextController *value, const QString &title, const QString &before, QWidget *parent = nullptr);

    void openPopup();
    QDialog *dialog() const { return m_dialog; }
    MyEditText *dialogField() const { return m_field; }
    QString shownText() const;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void save();

    TextController *m_value;
    QString m_title;
    QString m_before;
    MyText *m_line = nullptr;
    QPointer<QDialog> m_dialog;
    QPointer<MyEditText> m_field;
    QPointer<TextController> m_buffer;
};
