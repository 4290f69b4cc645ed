#pragma once

#include <QPointer>
#include <QWidget>

class MyCheckBox;
class MyEditText;

// The user's own wording of the texts the program sends to people, and the five switches
// (DraftMessages): filled from the stored values when the screen opens, written back together
// on saving. It works on this account's settings alone and never asks the text-message panel.
class ActivityEditDraftMessages : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityEditDraftMessages(QWidget *parent = nullptr);

    MyEditText *edtExtention = nullptr;
    MyEditText *edtSell = nullptr;
    MyEditText *edtBuy = nullptr;
    MyEditText *edtRecive = nullptr;
    MyEditText *edtPay = nullptr;
    MyEditText *edtDebt = nullptr;
    MyEditText *edtTrackingCode = nullptr;

    MyCheckBox *insertPersonName() const { return m_insertPersonName; }
    MyCheckBox *balanceForSell() const { return m_balanceForSell; }
    MyCheckBox *balanceForBuy() const { return m_balanceForBuy; }
    MyCheckBox *balanceForRecive() const { return m_balanceForRecive; }
    MyCheckBox *balanceForPay() const { return m_balanceForPay; }

    // The save button and Ctrl+S: all twelve values in one unit of work, then "ذخیره شد.".
    // False when the database refused and nothing was changed.
    bool save();

private:
    QWidget *card(const QString &title, const QString &subtitle, int icon, const QColor &tone,
                  const QList<QWidget *> &contents);
    QWidget *operationCard(const QString &title, const QString &subtitle, int icon, const QColor &tone,
                           MyEditText *&field, MyCheckBox *&balance, const QString &name);
    MyEditText *field(const QString &label, int icon, int lines, const QString &name);

    QPointer<QWidget> m_form;
    MyCheckBox *m_insertPersonName = nullptr;
    MyCheckBox *m_balanceForSell = nullptr;
    MyCheckBox *m_balanceForBuy = nullptr;
    MyCheckBox *m_balanceForRecive = nullptr;
    MyCheckBox *m_balanceForPay = nullptr;
};
