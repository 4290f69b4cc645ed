#pragma once

#include "bulk/BEColumns.h"

#include <QStringList>

#include <functional>
#include <optional>

class GridColumnChooser;
class QWidget;

// The bulk editor's column selector: the kit's chooser over the catalogue of the rows the
// editor holds (no product-only columns without product rows, no variant-only ones without
// variants), starting from the shown columns or the defaults. It is modal and a click outside
// does not close it; the choice comes in catalogue order, none when it was cancelled.
namespace BulkEditColumnSelector {

GridColumnChooser *show(QWidget *context, bool hasProductRows, bool hasSkuRows, const QStringList &keys,
                        std::function<void(std::optional<QList<BEColumn>>)> done);

// The buy-price columns, which an account without the "view_buy_price" right never gets.
bool isBuyPriceKey(const QString &key);
bool mayShowBuyPrices();

} // namespace BulkEditColumnSelector
