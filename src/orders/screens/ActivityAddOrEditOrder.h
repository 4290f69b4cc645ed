#pragma once

#include "orders/OrderStart.h"

#include <QWidget>

#include <functional>

class MyCheckBox;
class MyDateView;
class MyEditText;
class MyBtn;
class MyText;
class QPushButton;
class QToolButton;
class TextController;

// The first step of taking or changing an order: title, buyer, more information and date, the
// products the order-taking catalogue offers and how it behaves; the next step closes this
// page and opens that catalogue, which runs `onDone` when it closes.
class ActivityAddOrEditOrder : public QWidget
{
    Q_OBJECT
public:
    ActivityAddOrEditOrder(qint64 orderId, qint64 buyerId, std::function<void()> onDone = {},
                           QWidget *parent = nullptr);

    void pickBuyer();
    void pickProducts();
    void pickCatalog();
    void clearCatalog();
    void nextStep();

    const OrderStart &state() const { return m_state; }
    bool showsNoAccess() const { return m_noAccess; }
    TextController *titleController() const { return m_title; }
    TextController *infoController() const { return m_info; }
    MyEditText *buyerField() const { return m_buyer; }
    MyDateView *dateField() const { return m_date; }
    MyCheckBox *allProductsBox() const { return m_all; }
    MyCheckBox *stockBox() const { return m_stock; }
    MyCheckBox *buyPriceBox() const { return m_buyPrice; }
    MyCheckBox *lockBox() const { return m_lock; }
    MyBtn *productsButton() const { return m_products; }
    MyBtn *catalogButton() const { return m_catalog; }
    QToolButton *catalogClear() const { return m_catalogClear; }
    QPushButton *nextButton() const { return m_next; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();

    OrderStart m_state;
    std::function<void()> m_onDone;
    bool m_noAccess = false;
    TextController *m_title = nullptr;
    TextController *m_buyerName = nullptr;
    TextController *m_info = nullptr;
    MyEditText *m_buyer = nullptr;
    MyDateView *m_date = nullptr;
    MyCheckBox *m_all = nullptr;
    MyCheckBox *m_stock = nullptr;
    MyCheckBox *m_buyPrice = nullptr;
    MyCheckBox *m_lock = nullptr;
    QWidget *m_pickRow = nullptr;
    MyBtn *m_products = nullptr;
    MyBtn *m_catalog = nullptr;
    QToolButton *m_catalogClear = nullptr;
    QPushButton *m_next = nullptr;
};
