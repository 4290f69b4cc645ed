#pragma once

#include "treasury/ChequeEditing.h"
#include "treasury/screens/TreasuryPage.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class TextController;
class MyImageView;
class MyDateView;
class QVBoxLayout;

// Adds or changes a cheque, or in draft mode the invoice editor's working copy of one. Payer
// and receiver: -1 the shop, 0 nobody, above 0 a person.
class ActivityAddOrEditCheque : public QWidget
{
    Q_OBJECT
public:
    ActivityAddOrEditCheque(qint64 recordId, qint64 buySellId, qint64 payerId, qint64 receiverId, bool isDraft,
                            QWidget *parent = nullptr);

    void save();
    // What the pickers do with a picked row.
    void setPayer(qint64 id);
    void setReceiver(qint64 id);
    void setAccount(qint64 id);
    void setEndorsee(qint64 id);
    void openPersonPicker(bool payer);
    void openAccountPicker();
    void openEndorseePicker();

    const ChequeEditing::Form &form() const { return m_form; }
    bool isDenied() const { return m_page.denied(); }
    QString title() const;
    TextController *field(const QString &name) const { return m_fields.value(name); }
    MyDateView *dueDate() const { return m_due; }
    MyDateView *registrationDate() const { return m_date; }
    MyDateView *transferDate() const { return m_transferDate; }
    MyImageView *imageView() const { return m_img; }

private:
    // The payer (payer) or the receiver is the person `id`; the form is built anew.
    void setSide(bool payer, qint64 id);
    void build();
    void readFields();

    ChequeEditing::Form m_form;
    QHash<QString, TextController *> m_fields;
    MyImageView *m_img = nullptr;
    MyDateView *m_due = nullptr;
    MyDateView *m_date = nullptr;
    MyDateView *m_transferDate = nullptr;
    TreasuryPage::Rebuilt m_page;
};
