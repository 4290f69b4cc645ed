#pragma once

#include "treasury/PayReciveEditing.h"
#include "treasury/screens/TreasuryPage.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class TextController;
class MyImageView;
class MyDateView;
class QVBoxLayout;

// Adds or changes a payment or receipt, or in draft mode the invoice editor's working copy of
// one. Payer and receiver: -1 the shop, 0 nobody, above 0 a person.
class ActivityAddOrEditPayRecive : public QWidget
{
    Q_OBJECT
public:
    ActivityAddOrEditPayRecive(qint64 payerId, qint64 receiverId, qint64 recordId, qint64 buySellId, bool isDraft,
                               QWidget *parent = nullptr);

    void save();
    // The settle button's work: the amount the person owes, or is owed, into the amount field.
    void settle();
    bool calculateCheckOutBtn() const;
    // What the person pickers do with a picked person.
    void setPayer(qint64 id);
    void setReceiver(qint64 id);
    void setFundAcc(qint64 id);
    void openPersonPicker(bool payer);
    void openFundAccPicker();

    const PayReciveEditing::Form &form() const { return m_form; }
    bool isDenied() const { return m_page.denied(); }
    QString title() const;
    TextController *field(const QString &name) const { return m_fields.value(name); }
    QWidget *fundAccField() const { return m_fundField; }
    QWidget *settleButton() const { return m_settleBtn; }
    MyImageView *imageView() const { return m_img; }

private:
    // The payer (payer) or the receiver is the person `id`; the form is built anew.
    void setSide(bool payer, qint64 id);
    void build();
    void readFields();
    QString personLabel(qint64 id, bool withBalance) const;

    PayReciveEditing::Form m_form;
    QHash<QString, TextController *> m_fields;
    MyImageView *m_img = nullptr;
    MyDateView *m_date = nullptr;
    TreasuryPage::Rebuilt m_page;
    QWidget *m_fundField = nullptr;
    QWidget *m_settleBtn = nullptr;
};
