#pragma once

#include "treasury/MovementEditing.h"

#include <QHash>
#include <QWidget>

class MyDateView;
class MyImageView;
class TextController;
class QVBoxLayout;

// Adds a deposit into a holder, or a transfer into it from another holder, or changes one. The
// withdrawal editor is its mirror image.
class ActivityAddOrEditDeposit : public QWidget
{
    Q_OBJECT
public:
    ActivityAddOrEditDeposit(qint64 depositId, qint64 fundAccId, QWidget *parent = nullptr);

    void save();
    // The picker of the transfer's other holder (it hides this movement's own) and its answer.
    void openOtherPicker();
    void setOther(qint64 fundAccId);

    const MovementEditing::Form &form() const { return m_form; }
    bool isDenied() const { return m_denied; }
    QString title() const;
    // "holder", "amount", "other", "info".
    TextController *field(const QString &name) const { return m_fields.value(name); }

protected:
    ActivityAddOrEditDeposit(MovementEditing::Side side, qint64 id, qint64 fundAccId, QWidget *parent);

private:
    void build();

    MovementEditing::Form m_form;
    bool m_denied = false;
    QHash<QString, TextController *> m_fields;
    MyImageView *m_img = nullptr;
    MyDateView *m_date = nullptr;
    QVBoxLayout *m_col = nullptr;
};
