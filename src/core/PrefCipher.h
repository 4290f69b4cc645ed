#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Preference names and texts.
//
// Names keep their fixed encrypted form: UTF-8, PKCS7 padding to 16 bytes, AES-256 in counter
// mode from an all-zero IV, standard Base64. A name always encrypts to the same form, and the
// store finds entries by comparing encrypted names.
//
// Values are sealed: AES-256-GCM under a key of their own (derived from the preference key, so
// nothing learnt from the names' keystream touches it), a fresh random 12-byte nonce for every
// write, and the entry's stored name as associated data, so a value moved to another entry does
// not open either. The stored form is "gcm1:" followed by the Base64 of nonce, ciphertext and
// the 16-byte tag. Values in the names' form, as older versions wrote them, are never opened:
// anyone who knows a name can make one without the key.
namespace PrefCipher {

constexpr int kKeyLength = 32;

// The names' form. Empty when the key is not 32 bytes or the cipher fails.
QString encrypt(const QString &text, const QByteArray &key);

// No value when the text is not Base64, not whole blocks, its padding is wrong after
// decryption, the result is not UTF-8, or the key is not 32 bytes.
std::optional<QString> decrypt(const QString &base64, const QByteArray &key);

// A sealed value for the entry stored under storedName. Empty when the key is unusable or the
// random source fails.
QString seal(const QString &text, const QByteArray &key, const QString &storedName);

// True when the stored value is in the sealed form (whether or not it opens).
bool isSealed(const QString &stored);

// The text of a sealed value, only when it opens under this key for this entry (any changed
// byte, another key or another entry gives no value). A value in any other form gives none.
std::optional<QString> open(const QString &stored, const QByteArray &key, const QString &storedName);

// The keyed checksum of the preference file's bytes: HMAC-SHA-256 under a key of its own,
// derived from the preference key, so it cannot be recomputed from the files alone.
QByteArray checksum(const QByteArray &bytes, const QByteArray &key);

} // namespace PrefCipher
