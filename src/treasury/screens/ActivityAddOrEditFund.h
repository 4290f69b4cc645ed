#pragma once

#include "treasury/HolderEditing.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class MyImageView;
class TextController;
class QVBoxLayout;

// Adds a cash box, with its opening balance, or changes one's name, picture and remark. The
// bank-account editor is the same form with the account's details.
class ActivityAddOrEditFund : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditFund(qint64 fundAccId, QWidget *parent = nullptr);

    void save();

    const HolderEditing::Form &form() const { return m_form; }
    bool isDenied() const { return m_denied; }
    QString title() const;
    // The field of a column ("name", "owner_name", "card_number", "opening", "info" …); null when
    // the form does not show it.
    TextController *field(const QString &name) const { return m_fields.value(name); }

protected:
    ActivityAddOrEditFund(qint64 fundAccId, int type, QWidget *parent);

private:
    void build();
    void readFields();

    HolderEditing::Form m_form;
    bool m_denied = false;
    QHash<QString, TextController *> m_fields;
    MyImageView *m_img = nullptr;
    QVBoxLayout *m_col = nullptr;
};
