#pragma once

#include "orders/OrderView.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

// One order: its details and lines, with finalising it as a sale, editing and removing it,
// and calling or texting the buyer of an order that came with a mobile number.
class ActivityViewOrder : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewOrder(qint64 orderId, QWidget *parent = nullptr);

    // Reads the order again and lays the page out anew.
    void refresh();
    void finalise();
    void edit();
    void remove();
    void contactBuyer();
    void copyAddress();

    // The order's sheet: `afterScreen` runs when a screen opened from it closes, `afterDelete`
    // after a removal.
    static void openBottomSheet(QWidget *context, std::function<void()> afterScreen, const Order_i &order,
                                std::function<void()> afterDelete);

    qint64 orderId() const { return m_id; }
    bool showsNoAccess() const { return m_noAccess; }
    const OrderView::Data &data() const { return m_data; }
    QWidget *body() const { return m_body; }

private:
    qint64 m_id;
    bool m_noAccess = false;
    OrderView::Data m_data;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
};
