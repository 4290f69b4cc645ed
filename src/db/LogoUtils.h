#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The shop's logo, stamp and signature: Base64 PNG texts in the `setting` rows "logo",
// "stamp" and "sign". Nothing is cached; every read asks the table.
namespace LogoUtils {

// The PNG bytes, or nothing when there is no row or its text is empty. A text that is not
// Base64 throws std::runtime_error.
std::optional<QByteArray> getLogo();
std::optional<QByteArray> getStamp();
std::optional<QByteArray> getSign();

// Stores a Base64 text as the user's write (empty removes the picture).
void setLogo(const QString &base64);
void setStamp(const QString &base64);
void setSign(const QString &base64);

} // namespace LogoUtils
