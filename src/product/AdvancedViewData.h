#pragma once

#include "product/Product.h"
#include "product/ProductViewData.h"
#include "product/SKU.h"

#include <QList>
#include <QString>

#include <optional>

// What the view of a product with variants shows, as label and value texts (values carry the
// text view's markup). Stock is counted in main units and comes from the stock cache only.
// The statistics and the rights of the sections are the normal view's (ProductViewData).
namespace AdvancedViewData {

using Line = ProductViewData::Line;

// The names of the attributes a stored "#1#3" lists, joined by " - ": an empty piece or an id
// without a row gives an empty name in its place.
QString variablesText(const QString &stored);

// The live variants of the product, newest first.
QList<SKU_i> variants(qint64 productId);
// The variants section shows the first few; the rest are in the variant list.
constexpr int shownVariants = 4;
// "نمایش همه 5 تنوع".
QString showAllText(int count);
// "موجودی 7 دست" under a variant, "" when its product's stock may not be seen.
QString variantStockLine(qint64 productId, qint64 skuId, const QString &unit);

// "اطلاعات تکمیلی" without the tags and profit lines: attributes, unit, tax.
QList<Line> informationLines(const Product_i &p, const QString &variables);
// The profit line of both sections: no value while the profit is not known (the view shows its
// progress circle); a loss keeps its minus sign.
Line profitLine(std::optional<double> profit);
// "موجودی": totals, a separator, one line per store, the total stock (its sign kept).
QList<Line> stockLines(const Product_i &p);

} // namespace AdvancedViewData
