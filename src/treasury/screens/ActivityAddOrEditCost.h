#pragma once

#include "treasury/CostEditing.h"

#include <QHash>
#include <QWidget>

class MyDateView;
class MyImageView;
class TextController;
class QVBoxLayout;

// Adds or changes a cost of the shop, with the withdrawal that pays it from a holder.
class ActivityAddOrEditCost : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditCost(qint64 costId, QWidget *parent = nullptr);

    void save();
    void openGroupPicker();
    void openHolderPicker();
    void setGroup(qint64 id);
    void setHolder(qint64 id);

    const CostEditing::Form &form() const { return m_form; }
    bool isDenied() const { return m_denied; }
    QString title() const;
    // "name", "group", "amount", "holder", "info".
    TextController *field(const QString &name) const { return m_fields.value(name); }
    MyDateView *fromDate() const { return m_from; }
    MyDateView *toDate() const { return m_to; }

private:
    void build();
    void readFields();

    CostEditing::Form m_form;
    bool m_denied = false;
    // The balance question is asked until "ذخیره کن" answers it once.
    bool m_askBalance = true;
    QHash<QString, TextController *> m_fields;
    MyImageView *m_img = nullptr;
    MyDateView *m_from = nullptr;
    MyDateView *m_to = nullptr;
    MyDateView *m_date = nullptr;
    QVBoxLayout *m_col = nullptr;
};
