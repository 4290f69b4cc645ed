#pragma once

#include "records/ListStruct.h"
#include "records/Order.h"

#include <QList>
#include <QString>

// What the order view shows of one order, read afresh at every redraw.
namespace OrderView {

struct Line
{
    qint64 productId = 0;
    QString title; // the variant's, else the product's, else the service's name
    QString subtitle; // the count and the product's main unit ("عدد" without one), in bold
    QString picture; // the product's picture file, which may not exist
};

struct Data
{
    Order_i order;
    QList<ListStruct> productListArray; // the stored lines, every one of them
    QList<Line> lines;
};

Data read(qint64 orderId);
Line lineOf(const ListStruct &l);
// " (n مورد)" as it follows the list's title.
QString countText(qsizetype lines);

} // namespace OrderView
