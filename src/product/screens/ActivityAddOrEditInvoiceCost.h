/*
 * Declares the form for one invoice cost, whose texts live in controllers owned by the form until
 * save reads them.
 */
#pragma once

#include "product/ShownNumbers.h"

#include <QWidget>

class MyImageView;
class TextController;

// Adds an invoice cost, or changes one: name, unit, price, remark, invoice description and
// picture. It asks no right.
class ActivityAddOrEditInvoiceCost : public QWidget
{
    Q_OBJECT
public:
    // An id above 0 opens that cost for editing; any other starts a new one.
    explicit ActivityAddOrEditInvoiceCost(qint64 invoiceCostId, QWidget *parent = nullptr);

    void save();

    qint64 invoiceCostId() const { return m_id; }
    bool isEdit() const { return m_edit; }
    TextController *edtName() const { return m_name; }
    TextController *edtUnit() const { return m_unit; }
    TextController *edtPrice() const { return m_price; }
    TextController *edtInfo() const { return m_info; }
    TextController *edtInvoiceInfo() const { return m_invoiceInfo; }

private:
    // Key under which m_numbers handles the price, both for showing and for reading.
    enum Number { Price };

    qint64 m_id;
    bool m_edit;
    TextController *m_name;
    TextController *m_unit;
    TextController *m_price;
    TextController *m_info;
    TextController *m_invoiceInfo;
    ShownNumbers m_numbers;
    MyImageView *m_img = nullptr;
};
