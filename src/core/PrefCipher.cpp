/*
 * Turns preference names and texts into storable strings and back, by two separate paths. encrypt
 * and decrypt run padded bytes through aes256Ctr, so equal input under one key gives equal output;
 * seal and open use AES-GCM under a subkey from valueKey, with the entry's stored name
 * authenticated alongside. Both reading paths end in fromUtf8, so malformed bytes give no value
 * rather than replacement characters. No state is kept between calls, and a cipher failure comes
 * back as an empty string or no value.
 */
#include "PrefCipher.h"

#include "WellFormedText.h"

#include <QMessageAuthenticationCode>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int kBlock = 16;

// Counter mode is its own inverse: the same call encrypts and decrypts.
std::optional<QByteArray> aes256Ctr(const QByteArray &input, const QByteArray &key)
{
    // OpenSSL reads 32 bytes from the key pointer without knowing the array's length, so a shorter
    // key would be read past its end.
    if (key.size() != PrefCipher::kKeyLength)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const unsigned char iv[kBlock] = {};
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), iv)
        != 1)
        return std::nullopt;
    // Counter mode keeps the length, so 32 bytes in give 32 bytes out; the extra block is spare
    // room that the truncate below cuts off.
    QByteArray out(input.size() + kBlock, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_EncryptUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                          int(input.size()))
            != 1
        || EVP_EncryptFinal_ex(ctx.get(), dst + written, &tail) != 1)
        return std::nullopt;
    out.truncate(written + tail);
    return out;
}

// These two lengths fix where seal and openSealed cut the blob, so changing either makes values
// already stored unreadable.
constexpr int kNonce = 12;
constexpr int kTag = 16;
// The colon is not a Base64 character, so nothing encrypt returns can start with this prefix and
// isSealed can tell the two forms apart.
const QLatin1String kSealedPrefix("gcm1:");

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The names' keystream starts at counter block zero, whose encryption is also what GCM would
// use as its hash key: under the same key, a known name would let anyone forge sealed values.
QByteArray valueKey(const QByteArray &key)
{
    // The label is the HMAC message and the preference key is the HMAC key; the 32-byte result is
    // just what AES-256 needs. Changing the label would make every sealed value unreadable.
    return QMessageAuthenticationCode::hash(QByteArrayLiteral("kestrova preference values"), key,
                                            QCryptographicHash::Sha256);
}

std::optional<QString> fromUtf8(const QByteArray &bytes)
{
    // A text that starts with U+FEFF keeps it: a byte order mark is content here.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion runs in this assignment, so hasError means something only after it. Stateless
    // makes a sequence cut off at the end count as an error instead of waiting for more bytes.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> openSealed(const QByteArray &blob, const QByteArray &key, const QByteArray &aad)
{
    // A blob of exactly 28 bytes is a sealed empty text; a 33-byte one leaves 5 bytes of
    // ciphertext between nonce and tag.
    if (blob.size() < kNonce + kTag)
        return std::nullopt;
    const QByteArray k = valueKey(key);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(blob.constData());
    const qsizetype cipherLen = blob.size() - kNonce - kTag;
    const auto *cipher = nonce + kNonce;
    QByteArray tag = blob.right(kTag);
    QByteArray plain(cipherLen + kTag, Qt::Uninitialized);
    auto *dst = reinterpret_cast<unsigned char *>(plain.data());
    int written = 0;
    int tail = 0;
    // The order matters: the cipher is chosen without a key so that the nonce length can be set
    // first, and the associated data goes in, with no output buffer, before the ciphertext. The
    // tag must be set before the final call, which does the verification; until that succeeds the
    // bytes in plain are unverified and must not be returned.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(k.constData()),
                              nonce)
               != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &written, reinterpret_cast<const unsigned char *>(aad.constData()),
                             int(aad.size()))
               != 1
        || EVP_DecryptUpdate(ctx.get(), dst, &written, cipher, int(cipherLen)) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), dst + written, &tail) != 1)
        return std::nullopt;
    plain.truncate(written + tail);
    return fromUtf8(plain);
}

} // namespace

namespace PrefCipher {

QString seal(const QString &text, const QByteArray &key, const QString &storedName)
{
    // The HMAC in valueKey would accept a key of any length, so a wrong size has to be turned away
    // here.
    if (key.size() != kKeyLength)
        return {};
    const QByteArray k = valueKey(key);
    const QByteArray plain = WellFormedText::utf8(text);
    const QByteArray aad = storedName.toUtf8();
    // One buffer holds nonce, ciphertext and tag in a row. For 5 bytes of text, 49 are allocated
    // and 33 kept, which become 44 Base64 characters after the prefix.
    QByteArray out(kNonce + plain.size() + kTag + kBlock, Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // GCM breaks down when a nonce repeats under one key, so a failed random source ends the call
    // instead of going on with whatever the buffer held.
    if (RAND_bytes(nonce, kNonce) != 1)
        return {};
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return {};
    auto *dst = nonce + kNonce;
    int written = 0;
    int tail = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(k.constData()),
                              nonce)
               != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &written, reinterpret_cast<const unsigned char *>(aad.constData()),
                             int(aad.size()))
               != 1
        || EVP_EncryptUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char *>(plain.constData()),
                             int(plain.size()))
               != 1
        || EVP_EncryptFinal_ex(ctx.get(), dst + written, &tail) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, dst + written + tail) != 1)
        return {};
    out.truncate(kNonce + written + tail + kTag);
    return kSealedPrefix + QString::fromLatin1(out.toBase64());
}

bool isSealed(const QString &stored) { return stored.startsWith(kSealedPrefix); }

std::optional<QString> open(const QString &stored, const QByteArray &key, const QString &storedName)
{
    if (!isSealed(stored) || key.size() != kKeyLength)
        return std::nullopt;
    // Strict decoding refuses stray characters instead of skipping them. One outside Latin-1
    // becomes a question mark, which is not Base64 either.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kSealedPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return openSealed(decoded.decoded, key, storedName.toUtf8());
}

QByteArray checksum(const QByteArray &bytes, const QByteArray &key)
{
    // A label different from the one in valueKey keeps the checksum key apart from the key that
    // seals values.
    const QByteArray k = QMessageAuthenticationCode::hash(QByteArrayLiteral("kestrova preference checksum"), key,
                                                          QCryptographicHash::Sha256);
    return QMessageAuthenticationCode::hash(bytes, k, QCryptographicHash::Sha256);
}

QString encrypt(const QString &text, const QByteArray &key)
{
    QByteArray plain = text.toUtf8();
    // The padding is 1 to 16 bytes, never 0: 5 bytes of text get 11 bytes of value 11, and 16
    // bytes get a whole extra block. So decrypt can always read the count from the last byte.
    const int pad = kBlock - int(plain.size() % kBlock);
    plain.append(pad, char(pad));
    const auto cipher = aes256Ctr(plain, key);
    if (!cipher)
        return {};
    return QString::fromLatin1(cipher->toBase64());
}

std::optional<QString> decrypt(const QString &base64, const QByteArray &key)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // encrypt gives at least one whole block, and back() below needs at least one byte.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % kBlock != 0)
        return std::nullopt;
    auto plain = aes256Ctr(decoded.decoded, key);
    if (!plain)
        return std::nullopt;
    const int pad = static_cast<unsigned char>(plain->back());
    if (pad < 1 || pad > kBlock)
        return std::nullopt;
    // Every padding byte must hold the count. With at most 16 to drop from at least 16 bytes, the
    // start index cannot be negative.
    for (qsizetype i = plain->size() - pad; i < plain->size(); ++i) {
        if (static_cast<unsigned char>(plain->at(i)) != pad)
            return std::nullopt;
    }
    plain->chop(pad);
    return fromUtf8(*plain);
}

} // namespace PrefCipher
