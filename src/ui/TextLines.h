#pragma once

#include <QFont>
#include <QStringList>

// A text broken into the lines a painter draws it in.
namespace TextLines {

// The lines of a right-to-left text in a width, at most `maxLines`, the last one cut with an
// ellipsis when the text goes on; none for an empty text or no room.
QStringList wrap(const QString &text, const QFont &font, int width, int maxLines);

} // namespace TextLines
