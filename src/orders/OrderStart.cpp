/*
 * Holds the choices made before the products of an order are picked, and packs them as arguments
 * for the next screen. An existing order supplies its own values first; the setters then keep the
 * product source consistent until nextStep() reads it.
 */
#include "orders/OrderStart.h"

#include "account/Access.h"
#include "core/MyDate.h"
#include "person/Person.h"
#include "records/Catalog.h"
#include "records/Order.h"

OrderStart::OrderStart(qint64 orderId, qint64 buyerId) : m_orderId(orderId), m_buyerId(buyerId)
{
    if (orderId > 0) {
        const Order_i o = Order::getInstance(orderId);
        title = o.TITLE;
        info = o.INFO;
        dateTime = o.DATE_TIME;
        // The stored buyer replaces the one passed in, which counts only for a new order.
        m_buyerId = o.PERSON_ID;
    }
    // The date field starts at the current date and time when it has none.
    if (dateTime.isEmpty())
        dateTime = MyDate::currentDateTime();
}

bool OrderStart::denied() const
{
    // The add right is checked for existing orders too; editing needs both rights.
    if (Access::isDeny(QStringLiteral("add_order"), m_orderId))
        return true;
    return m_orderId > 0 && Access::isDeny(QStringLiteral("edit_order"), m_orderId);
}

bool OrderStart::offersStock() { return Access::getValue(QStringLiteral("view_inventory")) == 2; }
bool OrderStart::offersBuyPrice() { return Access::getValue(QStringLiteral("view_buy_price")) == 2; }

QString OrderStart::buyerName() const { return m_buyerId == 0 ? QString() : Person::getName(m_buyerId); }

void OrderStart::setSelectedProducts(const QStringList &keys)
{
    m_selected = keys;
    // Picks and a catalogue exclude each other: picking drops the catalogue, and a nonzero
    // catalogue drops the picks.
    m_catalogId = 0;
}

void OrderStart::setCatalog(qint64 catalogId)
{
    m_catalogId = catalogId;
    if (catalogId != 0)
        m_selected.clear();
}

QString OrderStart::catalogTitle() const { return m_catalogId == 0 ? QString() : Catalog::getTitle(m_catalogId); }

ScreenHooks::Args OrderStart::nextStep()
{
    // Clears the stored picks themselves, not just the argument. OrderCatalog reads no picks and
    // no catalogue as every product.
    if (allProducts)
        m_selected.clear();
    return {
        {QStringLiteral("order_id"), m_orderId},
        {QStringLiteral("buyer_id"), m_buyerId},
        {QStringLiteral("selected_products"), m_selected},
        {QStringLiteral("show_buy_price"), showBuyPrice},
        {QStringLiteral("show_inventory"), showStock},
        {QStringLiteral("title"), title},
        {QStringLiteral("date_time"), dateTime},
        {QStringLiteral("info"), info},
        {QStringLiteral("lock_page"), lock},
        {QStringLiteral("catalog_id"), m_catalogId},
    };
}
