#pragma once

#include <QString>

#include <optional>

// The faces the label and receipt sheets are drawn in, bundled with the program.
namespace PrintFaces {

// The family of the bundled face at `asset` (a path in the resources, "assets/fonts/…"), added
// to the program's fonts the first time it is asked for; none when it cannot be read.
std::optional<QString> family(const QString &asset);

} // namespace PrintFaces
