/*
 * Declares the transfer editor page, a widget around one TransferForm that it owns. The two store
 * fields share a private picker, and the public choose methods set an id and redraw without
 * opening anything. Typed texts do not reach the form before save().
 */
#pragma once

#include "stock/TransferForm.h"

#include <QWidget>

#include <memory>

class MyDateView;
class MyEditText;
class MyImageView;
class QToolButton;
class TextController;

// Records a new transfer of a product or variant between two stores, or edits one.
class ActivityAddOrEditProductTransfer : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditProductTransfer(const TransferForm::Args &args, QWidget *parent = nullptr);

    void save();
    void toggleUnit();
    void pickVariant();
    void chooseVariant(qint64 skuId);
    void pickFromStore();
    void pickToStore();
    void chooseFromStore(qint64 storeId);
    void chooseToStore(qint64 storeId);
    // The parts redrawn after every change: the store names, the unit label and its button.
    void refresh();

    // Read-only view of the form, valid while the page exists. Changes go through the methods
    // above so that the widgets are redrawn with them.
    const TransferForm &form() const { return *m_form; }
    // When true, the controllers and widgets returned below are null, because the constructor
    // stopped before making them.
    bool showsNoAccess() const { return m_noAccess; }
    QString title() const { return m_form->title(); }
    TextController *nameField() const { return m_name; }
    TextController *skuField() const { return m_sku; }
    TextController *countField() const { return m_count; }
    TextController *fromStoreField() const { return m_from; }
    TextController *toStoreField() const { return m_to; }
    TextController *infoField() const { return m_info; }
    MyEditText *countEdit() const { return m_countEdit; }
    MyDateView *dateView() const { return m_date; }
    QToolButton *unitButton() const { return m_unitBtn; }

private:
    // True picks the source store, false the destination.
    void pickStore(bool source);

    std::unique_ptr<TransferForm> m_form;
    bool m_noAccess = false;
    TextController *m_name = nullptr;
    TextController *m_sku = nullptr;
    TextController *m_count = nullptr;
    TextController *m_from = nullptr;
    TextController *m_to = nullptr;
    TextController *m_info = nullptr;
    MyEditText *m_countEdit = nullptr;
    MyDateView *m_date = nullptr;
    QToolButton *m_unitBtn = nullptr;
    MyImageView *m_img = nullptr;
};
