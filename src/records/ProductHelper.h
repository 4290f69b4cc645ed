#pragma once

#include "core/Formater.h"

#include <QString>

namespace ProductHelper {

// The stock in main units: main + sub ÷ zarib (added exactly) with a zarib above 0 or not a
// number, else the main quantity.
double getproductInventoryAsDouble(double main, double sub, double zarib);

// A stock figure in words of its units: "3 کارتن و 5 عدد". With a zarib the stock is counted in
// sub units and split into whole main units (the floor, so a negative stock has a negative
// whole part) and the rest (0 up to the zarib) in sub units; a part that is 0 is left out.
QString getproductInventoryAsString(const QString &unit, const QString &subUnit, double inventory, double subInventory,
                                    double zarib, bool bold_price = false);
// The same in the given number style (lists that write thousands of them read it once).
QString getproductInventoryAsString(const QString &unit, const QString &subUnit, double inventory, double subInventory,
                                    double zarib, bool bold_price, const Formater::Style &style);

} // namespace ProductHelper
