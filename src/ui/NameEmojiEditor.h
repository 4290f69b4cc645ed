#pragma once

#include "core/MyIcons.h"

#include <QString>
#include <QWidget>

class TextController;

// The editor of an entry that is a name and an emoji (a person group, a product tag): the name
// field with its icon and, for a stored entry, the delete button in it; the emoji field that
// opens the picker; the add-or-edit frame whose check mark saves. An entry with neither a name
// nor an emoji is refused; removal is asked first and closes the page.
class NameEmojiEditor : public QWidget
{
    Q_OBJECT
public:
    void save();
    void askRemove();
    void pickEmoji();

    bool isEdit() const { return m_edit; }
    TextController *nameField() const { return m_name; }
    TextController *emojiField() const { return m_emoji; }
    QWidget *deleteButton() const { return m_delete; }

protected:
    struct Look
    {
        QString objectName;
        QString readSql; // name and emoji of the stored entry, its id bound first
        QString nameLabel;
        MyIcons::Kind nameIcon;
        MyIcons::Kind deleteIcon;
        const char *deleteName;
        QString addTitle;
        QString editTitle;
        QString emptyText; // the refusal of an entry with neither
        int roomBelow = 0; // an empty space under the fields
    };
    NameEmojiEditor(qint64 id, const Look &look, QWidget *parent);

    // Writes the entry; false when that failed (and told so): the page stays.
    virtual bool store() = 0;
    virtual void removeStored() = 0;

    qint64 m_id;
    bool m_edit;
    TextController *m_name;
    TextController *m_emoji;

private:
    QString m_emptyText;
    QWidget *m_delete = nullptr;
};
