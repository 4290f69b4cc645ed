/*
 * Declares the editor widget for one cost group, which keeps its edits in a form value, exposes
 * its two text controllers and remove button, and reports whether access was denied.
 */
#pragma once

#include "treasury/CostEditing.h"

#include <QWidget>

class TextController;
class QVBoxLayout;

// Adds, renames or removes a cost group.
class ActivityAddOrEditCostGroup : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditCostGroup(qint64 costGroupId, QWidget *parent = nullptr);

    void save();
    // "حذف گروه": asks, then removes the group.
    void askRemove();

    bool isDenied() const { return m_denied; }
    QString title() const;
    TextController *nameField() const { return m_name; }
    TextController *infoField() const { return m_info; }
    QWidget *removeButton() const { return m_remove; }

private:
    CostEditing::GroupForm m_form;
    bool m_denied = false;
    // The pointers start null, and the accessors hand them out unchecked.
    TextController *m_name = nullptr;
    TextController *m_info = nullptr;
    QWidget *m_remove = nullptr;
};
