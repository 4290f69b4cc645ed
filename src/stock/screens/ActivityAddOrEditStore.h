/*
 * Declares the store editor page, where the id given at construction decides between adding and
 * editing.
 */
#pragma once

#include <QWidget>

class MyImageView;
class TextController;

// Adds a store, or changes the title, telephone, address, information and picture of one.
class ActivityAddOrEditStore : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditStore(qint64 storeId, QWidget *parent = nullptr);

    void save();

    // For a new store this is the id passed in until a save succeeds, then the generated one.
    qint64 storeId() const { return m_id; }
    bool isEdit() const { return m_edit; }
    bool showsNoAccess() const { return m_noAccess; }
    TextController *nameField() const { return m_name; }
    TextController *phoneField() const { return m_phone; }
    TextController *addressField() const { return m_address; }
    TextController *infoField() const { return m_info; }

private:
    qint64 m_id;
    // Fixed at construction from the id being above zero; a save does not change it.
    bool m_edit;
    bool m_noAccess = false;
    TextController *m_name;
    TextController *m_phone;
    TextController *m_address;
    TextController *m_info;
    MyImageView *m_img = nullptr;
};
