#pragma once

#include "records/InvoiceCost.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

// One invoice cost's information, read anew at every redraw, with its edit button and sheet
// of actions. It asks no right: only deleting needs the admin right.
class ActivityViewInvoiceCost : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewInvoiceCost(qint64 invoiceCostId, QWidget *parent = nullptr);

    // The cost's sheet: edit, delete. `refresh` follows the editor, `afterDelete` the removal.
    static void openBottomSheet(QWidget *context, const InvoiceCost_i &cost, std::function<void()> refresh,
                                std::function<void()> afterDelete);

    void refresh();
    void edit();
    qint64 invoiceCostId() const { return m_id; }

private:
    qint64 m_id;
    QVBoxLayout *m_col = nullptr;
    QWidget *m_frame = nullptr;
};
