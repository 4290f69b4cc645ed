#pragma once

#include "db/Img.h"
#include "product/SkuForm.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class MyEditText;
class MyImageView;
class MyText;
class OnlineShopSection;

// Adds a variant to an advanced product, edits one, or adds one as a copy of another: its own
// name, code, barcode, prices, limits, dimensions, picture and online-shop fields, one value for
// each attribute of its product, and for a new variant its opening stock.
class ActivityAddOrEditSKU : public QWidget
{
    Q_OBJECT
public:
    using Field = SkuForm::Field;

    // skuId 0: a new variant of productId; copy: a new variant starting from skuId's values.
    ActivityAddOrEditSKU(qint64 productId, qint64 skuId, bool copy = false, QWidget *parent = nullptr);

    // Called after a successful save, before the screen closes: the variant's id.
    std::function<void(qint64 skuId)> onSaved;

    bool editMode() const { return m_form.editMode(); }
    bool denied() const { return m_denied; }
    const SkuForm &form() const { return m_form; }
    const SkuForm::Switches &switches() const { return m_switches; }
    MyEditText *field(Field f) const { return m_fields.value(f); }
    // The read-only field of each attribute entry, in entry order.
    QList<MyEditText *> attributeFields() const { return m_attributeFields; }
    MyText *attributesNotice() const { return m_notice; }
    MyImageView *picture() const { return m_picture; }
    OnlineShopSection *online() const { return m_online; }

    // The save button and Ctrl+S; `update` is its edit-mode write.
    void save();
    void update();
    // The pairs the save writes.
    QString get_attributes_as_string() const { return m_form.attributesJson(); }
    // The value list of one attribute entry.
    void value_popup(int entry);
    // Sets an entry's value as a tap on a row of its list does.
    void chooseValue(int entry, qint64 valueId);
    // The barcode button's entry "تولید بارکد تصادفی".
    void generateBarcode();
    QWidget *getOnlineShopLayout() const;

private:
    MyEditText *makeField(Field f, const QString &label, bool price = false, int maxLength = 100, int lines = 1);
    QWidget *buildMain();
    QWidget *buildMore();
    QWidget *buildAttributes();
    void refreshAttributeTexts();
    void gather();
    void insert();
    // The stored variant's picture is written, then the editor closes.
    void finish(Img::TakenPicture &picture, qint64 skuId);

    bool m_denied = false;
    SkuForm m_form;
    SkuForm::Switches m_switches;
    QHash<int, MyEditText *> m_fields;
    QList<MyEditText *> m_attributeFields;
    MyText *m_notice = nullptr;
    MyImageView *m_picture = nullptr;
    OnlineShopSection *m_online = nullptr;
};
