#pragma once

#include <QWidget>

class TextController;

// Adds a tag, changes its name or emoji, or removes it.
class ActivityAddOrEditTag : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditTag(qint64 tagId, QWidget *parent = nullptr);

    void save();
    void askRemove();
    void pickEmoji();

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
