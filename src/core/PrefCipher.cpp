#include "PrefCipher.h"

#include <QStringDecoder>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int kBlock = 16;

// Counter mode is its own inverse: the same call encrypts and decrypts.
std::optional<QByteArray> aes256Ctr(const QByteArray &input, const QByteArray &key)
{
    if (key.size() != PrefCipher::kKeyLength)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                         &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const unsigned char iv[kBlock] = {};
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), iv) != 1)
        return std::nullopt;
    QByteArray out(input.size() + kBlock, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_EncryptUpdate(ctx.get(), dst, &written,
                          reinterpret_cast<const unsigned char *>(input.constData()),
                          int(input.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), dst + written, &tail) != 1)
        return std::nullopt;
    out.truncate(written + tail);
    return out;
}

} // namespace

namespace PrefCipher {

QString encrypt(const QString &text, const QByteArray &key)
{
    QByteArray plain = text.toUtf8();
    const int pad = kBlock - int(plain.size() % kBlock);
    plain.append(pad, char(pad));
    const auto cipher = aes256Ctr(plain, key);
    if (!cipher)
        return {};
    return QString::fromLatin1(cipher->toBase64());
}

std::optional<QString> decrypt(const QString &base64, const QByteArray &key)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % kBlock != 0)
        return std::nullopt;
    auto plain = aes256Ctr(decoded.decoded, key);
    if (!plain)
        return std::nullopt;
    const int pad = static_cast<unsigned char>(plain->back());
    if (pad < 1 || pad > kBlock)
        return std::nullopt;
    for (qsizetype i = plain->size() - pad; i < plain->size(); ++i) {
        if (static_cast<unsigned char>(plain->at(i)) != pad)
            return std::nullopt;
    }
    plain->chop(pad);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*plain);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace PrefCipher
