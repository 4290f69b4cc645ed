#pragma once

#include "core/ScreenHooks.h"

#include <QString>
#include <QStringList>

// The first step of taking or changing an order: the order's header as typed, where the
// order-taking catalogue takes its products from (every product, a picked set or a catalogue)
// and how it behaves. Nothing is written here; the next step hands it all on.
class OrderStart
{
public:
    // A saved order (`orderId` above 0) fills title, info, date-time and its own buyer; the
    // options always start at their defaults, they are not stored with an order.
    OrderStart(qint64 orderId, qint64 buyerId);

    // "add_order", and for a saved order "edit_order", on this order.
    bool denied() const;
    // Only a user who sees every record's stock or buy price is offered to show it.
    static bool offersStock();
    static bool offersBuyPrice();

    qint64 orderId() const { return m_orderId; }
    bool editMode() const { return m_orderId > 0; }

    qint64 buyerId() const { return m_buyerId; }
    void setBuyer(qint64 personId) { m_buyerId = personId; }
    QString buyerName() const;

    // The picked products and the chosen catalogue exclude each other.
    void setSelectedProducts(const QStringList &keys);
    void setCatalog(qint64 catalogId);
    const QStringList &selectedProducts() const { return m_selected; }
    qint64 catalogId() const { return m_catalogId; }
    QString catalogTitle() const;

    QString title;
    QString info;
    QString dateTime;
    bool allProducts = true;
    bool showStock = false;
    bool showBuyPrice = false;
    bool lock = true;

    // The arguments of the order-taking catalogue; with every product on, an earlier selection
    // is dropped first. No field is required.
    ScreenHooks::Args nextStep();

    static QString screenName() { return QStringLiteral("ActivityCatalogProductsList"); }

private:
    qint64 m_orderId;
    qint64 m_buyerId;
    QStringList m_selected;
    qint64 m_catalogId = 0;
};
