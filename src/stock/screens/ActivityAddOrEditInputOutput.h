/*
 * Declares the movement editor page, a widget that owns one InOutForm for its whole life. The pick
 * methods open a chooser, and the matching choose methods apply an id to the form and redraw, so a
 * choice can also be made without the chooser. The accessors expose the form, controllers and
 * widgets, several of which are null when the form does not call for them.
 */
#pragma once

#include "stock/InOutForm.h"

#include <QWidget>

#include <memory>

class MyCheckBox;
class MyDateView;
class MyEditText;
class MyImageView;
class MyText;
class QToolButton;
class TextController;

// Records one manual input or output of a product or variant, or edits an existing movement
// row of any kind (the movement view opens it with the row's id).
class ActivityAddOrEditInputOutput : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditInputOutput(const InOutForm::Args &args, QWidget *parent = nullptr);

    void save();
    void toggleUnit();
    void pickVariant();
    void chooseVariant(qint64 skuId);
    void pickStore();
    void chooseStore(qint64 storeId);
    void updatePrice();
    // The parts recomputed at every redraw: stock line, store name, unit label, price button.
    void refresh();

    // The reference is valid as long as the page lives, since the page owns the form.
    const InOutForm &form() const { return *m_form; }
    bool showsNoAccess() const { return m_noAccess; }
    QString title() const { return m_form->title(); }
    TextController *nameField() const { return m_name; }
    TextController *skuField() const { return m_sku; }
    TextController *countField() const { return m_count; }
    TextController *feeField() const { return m_fee; }
    TextController *offField() const { return m_off; }
    TextController *offPercentField() const { return m_offPercent; }
    TextController *storeField() const { return m_store; }
    TextController *infoField() const { return m_info; }
    MyEditText *countEdit() const { return m_countEdit; }
    MyDateView *dateView() const { return m_date; }
    // Null when the form shows no expiry date or access was refused; typed() relies on this test.
    MyDateView *expiryView() const { return m_expiry; }
    // Null for an input as well as on a refused page.
    MyText *stockLine() const { return m_stock; }
    QToolButton *unitButton() const { return m_unitBtn; }
    QToolButton *priceButton() const { return m_priceBtn; }
    MyCheckBox *noBenefitBox() const { return m_noBenefit; }

private:
    InOutForm::Typed typed() const;

    std::unique_ptr<InOutForm> m_form;
    // Set once in the constructor and not changed later, so a refused page stays refused.
    bool m_noAccess = false;
    TextController *m_name = nullptr;
    TextController *m_sku = nullptr;
    TextController *m_count = nullptr;
    TextController *m_fee = nullptr;
    TextController *m_off = nullptr;
    TextController *m_offPercent = nullptr;
    TextController *m_store = nullptr;
    TextController *m_info = nullptr;
    MyEditText *m_countEdit = nullptr;
    MyDateView *m_date = nullptr;
    MyDateView *m_expiry = nullptr;
    MyText *m_stock = nullptr;
    QToolButton *m_unitBtn = nullptr;
    QToolButton *m_priceBtn = nullptr;
    MyCheckBox *m_noBenefit = nullptr;
    MyImageView *m_img = nullptr;
};
