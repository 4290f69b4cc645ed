#pragma once

#include "core/Decimal.h"

#include <QString>

// The texts of the smart sum's exact amounts: shown, copied and written back into the input.
namespace SumFormat {

// Trailing "0"s after a point, then a trailing point, removed; "" or "-" becomes "0". A text
// without a point is returned as it is.
QString stripZeros(const QString &text);
// Latin digits, no grouping, "." and "-": what is copied and written into the input.
QString plain(const Decimal &value);
// The plain text with its whole part in groups of three joined by ",", then in Persian digits
// when asked: 1250000.5 → "1,250,000.5".
QString grouped(const Decimal &value, bool persianDigits);
// Each ASCII digit as its Persian digit; everything else unchanged.
QString toPersianDigits(const QString &text);

} // namespace SumFormat
