#include "TestSigningKey.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

TestSigningKey::TestSigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")) { }

TestSigningKey::~TestSigningKey() { EVP_PKEY_free(m_key); }

QByteArray TestSigningKey::publicPem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    QByteArray out;
    if (bio && PEM_write_bio_PUBKEY(bio, m_key) == 1) {
        char *data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        out = QByteArray(data, int(n));
    }
    BIO_free(bio);
    return out;
}

QByteArray TestSigningKey::sign(const QByteArray &data) const
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    QByteArray out;
    size_t length = 0;
    if (ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, m_key) == 1
        && EVP_DigestSignUpdate(ctx, data.constData(), size_t(data.size())) == 1
        && EVP_DigestSignFinal(ctx, nullptr, &length) == 1) {
        out.resize(qsizetype(length));
        if (EVP_DigestSignFinal(ctx, reinterpret_cast<unsigned char *>(out.data()), &length) == 1)
            out.resize(qsizetype(length));
        else
            out.clear();
    }
    EVP_MD_CTX_free(ctx);
    return out;
}
