/*
 * Keeps three pictures as Base64 text under fixed keys of the setting table. The getters share
 * read, which queries the row and decodes it; the setters share write, which hands the text on as
 * it is, so decoding happens only on reading.
 */
#include "db/LogoUtils.h"

#include "db/DB.h"
#include "db/Settings.h"

#include <stdexcept>

namespace {

std::optional<QByteArray> read(const QString &key)
{
    // Soft-deleted rows count too: the first row of the key is the picture.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT setting_value FROM setting WHERE setting_key = ? ORDER BY id LIMIT 1"));
    st.bind(1, key);
    if (!st.step())
        return std::nullopt;
    const QString text = st.text(0);
    if (text.isEmpty())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The Latin-1 and UTF-8 bytes agree only for pure ASCII text, so any other character is
    // refused even where toLatin1 has replaced it with a question mark.
    if (!decoded || text.contains(QChar(0xFFFD)) || text.toLatin1() != text.toUtf8())
        throw std::runtime_error("stored picture is not Base64: " + key.toStdString());
    return decoded.decoded;
}

void write(const QString &key, const QString &base64) { Settings::setString(key, base64, true); }

} // namespace

namespace LogoUtils {

std::optional<QByteArray> getLogo() { return read(QStringLiteral("logo")); }
std::optional<QByteArray> getStamp() { return read(QStringLiteral("stamp")); }
std::optional<QByteArray> getSign() { return read(QStringLiteral("sign")); }

void setLogo(const QString &base64) { write(QStringLiteral("logo"), base64); }
void setStamp(const QString &base64) { write(QStringLiteral("stamp"), base64); }
void setSign(const QString &base64) { write(QStringLiteral("sign"), base64); }

} // namespace LogoUtils
