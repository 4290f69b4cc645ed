#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

// The products tab until the product list takes it over: "کالای جدید", and the live products
// with their stock over all stores; a tap opens the product's actions.
class ProductsTabStandIn : public QWidget
{
    Q_OBJECT
public:
    explicit ProductsTabStandIn(std::function<void(QWidget *)> openDrawer = {}, QWidget *parent = nullptr);

    // "کالای جدید": the chooser of the kind of product.
    void newProduct();
    // The actions of one product ("ویرایش", "کپی کالا").
    void openProduct(qint64 productId);
    void reload();
    QVBoxLayout *rows() const { return m_rows; }

private:
    QVBoxLayout *m_rows = nullptr;
};
