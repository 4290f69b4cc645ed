#pragma once

#include <QString>

// The bulk editor's messages of its column tools and code generators.
namespace BEText {

// "فقط برای " + n + " مورد انتخاب‌شده": the column menu's line with rows selected.
QString colApplySelected(int n);
// The formula dialog's title for a column.
QString formulaForColumn(const QString &title);
// The price-from-buy dialog's title for a column.
QString priceFromBuyTitle(const QString &title);
// n + " مورد ساخته شد": codes or barcodes made.
QString genDone(int n);

} // namespace BEText
