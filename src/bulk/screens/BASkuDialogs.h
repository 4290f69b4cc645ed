#pragma once

#include "bulk/BASkuTools.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class BulkEditChip;
class MyPopupDialog;
class QWidget;

// The three dialogs of advanced products in the product grid. Each opens at once over the
// context's window and answers once: with its result when "تایید" is pressed (or Enter, while
// it is enabled), with none for "انصراف", Esc or a tap outside. Tab walks the chips and Space
// toggles the one in focus. They return the dialog.
namespace BASkuTools {

using TextAnswer = std::function<void(const std::optional<QString> &)>;
using CombosAnswer = std::function<void(const std::optional<QList<BASkuCombo>> &)>;

// "ویژگی‌های این کالا": which attributes the product varies by; the id-list text of the chosen
// attributes in the order they were chosen ("" for none).
MyPopupDialog *pickVariables(QWidget *context, const QString &variables, TextAnswer answer);
// "مقدار ویژگی‌ها": one value per attribute of the product for one variant; the attributes text
// ("" for none). Values of attributes the product no longer lists are kept as they were.
MyPopupDialog *pickValues(QWidget *context, const QString &attributes, const QString &variables, TextAnswer answer);
// "ساخت تنوع‌ها": values per attribute; every combination of them, at most `limit` (the count
// shown is that of every combination).
MyPopupDialog *generate(QWidget *context, const QString &variables, qint64 limit, CombosAnswer answer);

// Gives the chip the 14 x 14 dot of a colour code (RRGGBB) with a thin dark border; false, and
// no dot, for a code that is no colour.
bool _colorDot(BulkEditChip *chip, const QString &colorCode);

} // namespace BASkuTools
