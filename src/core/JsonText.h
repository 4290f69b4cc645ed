#pragma once

#include <QString>

// Pieces for writing JSON texts whose member order is part of the stored form (QJsonDocument
// sorts members). Strings are escaped the way the server's and the older clients' encoder
// does: only quote, backslash, control characters and lone surrogates; everything else as is.
namespace JsonText {

QString quote(const QString &text);
inline QString boolean(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace JsonText
