#pragma once

#include "core/ScreenHooks.h"

#include <QWidget>

class TextController;
class MyEditText;

// Adds a person group, changes its name or emoji, or removes it.
class ActivityAddOrEditPersonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditPersonGroup(qint64 groupId, QWidget *parent = nullptr);

    void save();
    void askRemove();
    void pickEmoji();

    qint64 groupId() const { return m_id; }
    bool isEdit() const { return m_edit; }
    TextController *nameField() const { return m_name; }
    TextController *emojiField() const { return m_emoji; }
    QWidget *deleteButton() const { return m_delete; }

private:
    qint64 m_id;
    bool m_edit = false;
    TextController *m_name;
    TextController *m_emoji;
    QWidget *m_delete = nullptr;
};
