/*
 * Holds the state of the person form apart from its visible frame, which is replaced on each
 * change of the groups or the creditor choice.
 */
#pragma once

#include "core/ScreenHooks.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class TextController;
class MyImageView;
class MyDateView;
class MyCheckBox;
class QVBoxLayout;

// Adds a person (id 0; the screen answers the new id) or edits one.
class ActivityAddOrEditPerson : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditPerson(qint64 personId, ScreenHooks::Args args = {}, QWidget *parent = nullptr);

    void save();
    void openGroupPicker();
    void openLocationPicker();
    void setCreditor(bool creditor);
    void setPersonGroup(); // rebuilds the group tags from the selection
    void setPickedGroups(const QList<qint64> &ids);
    void setPickedPoint(double latitude, double longitude);

    qint64 personId() const { return m_id; }
    bool isDenied() const { return m_denied; }
    bool isCreditor() const { return m_isCreditor; }
    const QList<qint64> &selectedGroups() const { return *m_groups; }
    TextController *field(const QString &column) const;
    MyImageView *imageView() const { return m_img; }
    QWidget *debtField() const { return m_debtField; }
    QWidget *groupField() const { return m_groupField; }
    QString debtLabel() const;

private:
    void build();

    // Below 1 while adding; save() sets it to the new id after the insert.
    qint64 m_id;
    ScreenHooks::Args m_args;
    bool m_denied = false;
    bool m_isCreditor = false;
    // Each warning flag is turned off by a confirmed warning and stays off until the screen
    // closes.
    bool m_checkSameName = true;
    bool m_checkSamePhone = true;
    // Created in the constructor and never null; it is changed in place.
    std::shared_ptr<QList<qint64>> m_groups;
    QHash<QString, TextController *> m_fields;
    MyImageView *m_img = nullptr;
    MyDateView *m_birthday = nullptr;
    QVBoxLayout *m_col = nullptr;
    // The current frame; the guarded pointer becomes null if the frame is deleted elsewhere.
    QPointer<QWidget> m_frame;
    // Owned by the frame and null when the form has no such field.
    QWidget *m_debtField = nullptr;
    QWidget *m_groupField = nullptr;
};
