#pragma once

#include "ui/NameEmojiEditor.h"

// Adds a tag, changes its name or emoji, or removes it.
class ActivityAddOrEditTag : public NameEmojiEditor
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditTag(qint64 tagId, QWidget *parent = nullptr);

private:
    bool store() override;
    void removeStored() override;
};
