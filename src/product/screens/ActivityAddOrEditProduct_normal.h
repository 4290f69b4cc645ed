#pragma once

#include "product/NormalProductForm.h"

#include <QHash>
#include <QWidget>

#include <functional>

class MyCheckBox;
class MyEditText;
class MyImageView;
class MyText;
class OnlineShopSection;
class ProductGroupField;
class QLayout;

// Adds a normal product (also as a copy of another) or edits one: its fields, the opening stock
// of a new product, and the online-shop section.
class ActivityAddOrEditProduct_normal : public QWidget
{
    Q_OBJECT
public:
    using Field = NormalProductForm::Field;

    // productId 0: a new product; copy: a new product starting from that product's values.
    explicit ActivityAddOrEditProduct_normal(qint64 productId, bool copy = false, QWidget *parent = nullptr);

    // Called after a successful save, before the screen closes: the new product's id, or 0
    // after an edit.
    std::function<void(qint64 newId)> onSaved;

    bool editMode() const { return m_edit; }
    bool denied() const { return m_denied; }
    qint64 productId() const { return m_id; }
    MyEditText *field(Field f) const { return m_fields.value(f); }
    MyCheckBox *subUnitBox() const { return m_subBox; }
    MyText *unitLine() const { return m_unitLine; }
    MyImageView *picture() const { return m_picture; }
    OnlineShopSection *online() const { return m_online; }
    ProductGroupField *groupField() const { return m_group; }
    const NormalProductForm &form() const { return m_form; }
    const NormalProductForm::Switches &switches() const { return m_switches; }

    // The save button and Ctrl+S.
    void save();
    // The barcode button's entry "تولید بارکد تصادفی".
    void generateBarcode();
    // What the group picker answers.
    void setGroups(qint64 mainGroup, qint64 subGroup, const QList<qint64> &tags);

private:
    MyEditText *makeField(Field f, const QString &label, bool price = false, int maxLength = 100, int lines = 1,
                          bool required = false);
    QWidget *buildFirstSection();
    QWidget *buildSecondSection();
    void refreshUnits();
    void gatherFields();
    void gatherOnline();
    void write();

    qint64 m_id = 0;
    bool m_edit = false;
    bool m_denied = false;
    NormalProductForm m_form;
    NormalProductForm::Switches m_switches;
    QHash<int, MyEditText *> m_fields;
    MyCheckBox *m_subBox = nullptr;
    MyText *m_unitLine = nullptr;
    MyImageView *m_picture = nullptr;
    OnlineShopSection *m_online = nullptr;
    ProductGroupField *m_group = nullptr;
    QList<QWidget *> m_subOnly; // shown with a sub-unit
    QList<QWidget *> m_mainOnly; // shown without one
};
