/*
 * Reverses a text by UTF-16 units, strips one leading comma and counts points, each without
 * changing the caller's string.
 */
#include "tools/StringUtils.h"

#include <algorithm>

namespace StringUtils {

QString reverse(const QString &text)
{
    QString out = text;
    std::reverse(out.begin(), out.end());
    return out;
}

QString removeStart(const QString &text) { return text.startsWith(u',') ? text.mid(1) : text; }

int countMatches(const QString &text) { return int(text.count(u'.')); }

} // namespace StringUtils
