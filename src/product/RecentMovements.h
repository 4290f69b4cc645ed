#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The latest stock inputs and outputs beside the products tab: invoice lines and stock
// documents of products, never transfers between stores.
struct RecentMovement
{
    qint64 inOutId = 0;
    qint64 productId = 0;
    qint64 insertTimeMilli = 0;
    double quantity = 0;
};

namespace RecentMovements {

// The rows with the highest local id among the live ones of a product, not transfers, whose
// input (or output) read as an integer is above 0: a quantity under one unit is left out.
QList<RecentMovement> latest(bool inputs, int count = 5);
// The row's two lines with markup: the product's name in bold and how long ago it was
// written; the quantity in bold and the product's unit ("عدد" without one).
QStringList lines(const RecentMovement &m, qint64 nowMilli);

} // namespace RecentMovements
