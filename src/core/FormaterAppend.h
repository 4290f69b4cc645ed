#pragma once

#include "core/Formater.h"

namespace FormaterAppend {

// Appends Formater::format(x, style) to out, in place when out has the room: a row text of a
// label, an amount and a unit is built as one text.
void appendFormat(QString &out, double x, const Formater::Style &style);

} // namespace FormaterAppend
