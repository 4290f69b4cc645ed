#pragma once

#include <QString>

// Putting a finished export where the user chose, and what the saved-file notice needs.
namespace ExportHelper {

// The chosen path with the extension, unless it already ends in it ("report" → "report.xlsx",
// "report.xlsx" stays).
QString withExtension(const QString &path, const QString &extension);

// Copies the finished file into place, its folders made when missing. The target appears
// whole or not at all: on failure a file already there is left as it was, and the reason is
// given.
bool placeFile(const QString &source, const QString &target, QString *error);

// The type the system viewer is told for a file: by its extension, none for most.
QString mimeTypeOf(const QString &path);

} // namespace ExportHelper
