/*
 * Declares the service form, a widget that owns a text controller for each text field and hands
 * them out, so a caller can fill the form and call save() directly.
 */
#pragma once

#include "product/ShownNumbers.h"

#include <QWidget>

class MyImageView;
class TextController;

// Adds a service, or changes one: name, unit, cost price, price, remark, invoice description,
// tax percent and picture.
class ActivityAddOrEditService : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditService(qint64 serviceId, QWidget *parent = nullptr);

    void save();

    qint64 serviceId() const { return m_id; }
    bool isEdit() const { return m_edit; }
    bool showsNoAccess() const { return m_noAccess; }
    TextController *edtName() const { return m_name; }
    TextController *edtUnit() const { return m_unit; }
    TextController *edtFixPrice() const { return m_fixPrice; }
    TextController *edtPrice() const { return m_price; }
    TextController *edtInfo() const { return m_info; }
    TextController *edtInvoiceInfo() const { return m_invoiceInfo; }
    TextController *edtTax() const { return m_tax; }

private:
    // Keys that tie an amount's show() while loading to its number() and value() while saving.
    enum Number { FixPrice, Price, Tax };

    qint64 m_id;
    bool m_edit;
    bool m_noAccess = false;
    TextController *m_name;
    TextController *m_unit;
    TextController *m_fixPrice;
    TextController *m_price;
    TextController *m_info;
    TextController *m_invoiceInfo;
    TextController *m_tax;
    ShownNumbers m_numbers;
    // Stays null when access is refused, as the constructor returns before making it.
    MyImageView *m_img = nullptr;
};
