#pragma once

#include "ui/NameEmojiEditor.h"

// Adds a person group, changes its name or emoji, or removes it.
class ActivityAddOrEditPersonGroup : public NameEmojiEditor
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditPersonGroup(qint64 groupId, QWidget *parent = nullptr);

    qint64 groupId() const { return m_id; }

private:
    bool store() override;
    void removeStored() override;
};
