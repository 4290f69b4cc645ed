#pragma once

#include "product/AdvancedProductForm.h"

#include <QWidget>

#include <functional>

class MyEditText;
class MyHelpBox;
class MyImageView;
class ProductGroupField;

// Adds or edits an advanced product: what its variants share (name, group, unit, tax, picture)
// and the attributes by which they differ. After a new product is stored it offers to go on to
// its variants.
class ActivityAddOrEditProduct_advanced : public QWidget
{
    Q_OBJECT
public:
    // productId 0: a new product.
    explicit ActivityAddOrEditProduct_advanced(qint64 productId, QWidget *parent = nullptr);

    // Called after a successful save, before the screen closes: the new product's id, or 0
    // after an edit.
    std::function<void(qint64 newId)> onSaved;

    bool editMode() const { return m_edit; }
    bool denied() const { return m_denied; }
    qint64 productId() const { return m_id; }
    MyEditText *nameField() const { return m_name; }
    MyEditText *unitField() const { return m_unit; }
    MyEditText *taxField() const { return m_tax; }
    MyEditText *attributeField() const { return m_attributes; }
    ProductGroupField *groupField() const { return m_group; }
    MyImageView *picture() const { return m_picture; }
    MyHelpBox *helpBox() const { return m_help; }
    // The list the attribute picker edits in place.
    QList<qint64> &attributes() { return m_form.attributes; }

    // The save button and Ctrl+S.
    void save();
    // A tap on "ویژگی کالا".
    void openAttributePicker();
    // What the picker's apply does: the field shows the list as it now stands.
    void refreshAttributeText();

    // The dialog shown over the screen that opened the editor, once a new product is stored.
    static void showSavedDialog(qint64 productId, const QString &name);

private:
    void write();

    qint64 m_id = 0;
    bool m_edit = false;
    bool m_denied = false;
    AdvancedProductForm m_form;
    NormalProductForm::Switches m_switches;
    MyEditText *m_name = nullptr;
    MyEditText *m_unit = nullptr;
    MyEditText *m_tax = nullptr;
    MyEditText *m_attributes = nullptr;
    ProductGroupField *m_group = nullptr;
    MyImageView *m_picture = nullptr;
    MyHelpBox *m_help = nullptr;
};
