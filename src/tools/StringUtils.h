#pragma once

#include <QString>

// The small text routines of the calculator's display.
namespace StringUtils {

// The characters in reverse order.
QString reverse(const QString &text);
// The text without one "," at its front.
QString removeStart(const QString &text);
// How many "." the text holds.
int countMatches(const QString &text);

} // namespace StringUtils
