/*
 * Turns a stored order into display data: read loads the record, decodes its lines and passes each
 * one to lineOf, which looks up the name and formats the count.
 */
#include "orders/OrderView.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/Test.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Service.h"

namespace OrderView {

Line lineOf(const ListStruct &l)
{
    Line out;
    out.productId = l.product_id;
    // The first id of at least 1 wins: a line with sku_id 5 and product_id 3 is titled by the
    // variant, and one without such an id keeps an empty title.
    if (l.sku_id >= 1)
        out.title = SKU::getName(l.sku_id);
    else if (l.product_id >= 1)
        out.title = Product::getName(l.product_id);
    else if (l.service_id >= 1)
        out.title = Service::getName(l.service_id);
    out.subtitle =
        Test::bold(Formater::formater(l.count) + u' ' + Product::getUnit(l.product_id, QStringLiteral("عدد")));
    out.picture = G::imgDir() + Product::preImageName + QString::number(l.product_id) + QStringLiteral(".jpg");
    return out;
}

Data read(qint64 orderId)
{
    Data d;
    d.order = Order::getInstance(orderId);
    // Content that does not decode gives an empty list, so the order still comes back, without
    // lines.
    d.productListArray = ListStruct::decode(d.order.CONTENT).value_or(QList<ListStruct>{});
    d.lines.reserve(d.productListArray.size());
    for (const ListStruct &l : std::as_const(d.productListArray))
        d.lines.append(lineOf(l));
    return d;
}

QString countText(qsizetype lines)
{
    return Test::small(QStringLiteral("(") + QString::number(lines) + QStringLiteral(" مورد)"));
}

} // namespace OrderView
