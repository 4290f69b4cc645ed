#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The encrypted form of preference names and texts: UTF-8, PKCS7 padding to 16 bytes, AES-256
// in counter mode from an all-zero IV, standard Base64. Key and IV are fixed, so a text always
// encrypts to the same form; the store finds entries by comparing encrypted names.
namespace PrefCipher {

constexpr int kKeyLength = 32;

// Empty when the key is not 32 bytes or the cipher fails.
QString encrypt(const QString &text, const QByteArray &key);

// No value when the text is not Base64, not whole blocks, its padding is wrong after
// decryption, the result is not UTF-8, or the key is not 32 bytes.
std::optional<QString> decrypt(const QString &base64, const QByteArray &key);

} // namespace PrefCipher
