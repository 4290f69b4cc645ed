/*
 * Checks a downloaded file against a detached signature with OpenSSL, and starts an installer as a
 * separate process. verifyDownload() tidies the key text, loads the key, then feeds the file
 * through a SHA-256 verification context block by block. Its failures leave through fail(), which
 * clears OpenSSL's error queue and reports the reason. startInstaller() checks nothing itself, so
 * a caller that needs the signature checked calls verifyDownload() first and starts the file only
 * when it returned true.
 */
#include "core/platform/Installer.h"

#include "core/Hook.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

Hook<bool(const QString &)> s_installerStarter;

struct PkeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct BioFree
{
    void operator()(BIO *b) const { BIO_free(b); }
};

// Installation files keep the key on one line ("\n" written out, or nothing at all between
// the parts); the PEM reader wants its header, body and footer on lines of their own.
QByteArray pemLines(const QByteArray &text)
{
    QString s = QString::fromLatin1(text).trimmed();
    s.replace(QLatin1String("\\n"), QLatin1String("\n"));
    static const QRegularExpression parts(
        QStringLiteral("^(-----BEGIN [A-Z ]+-----)\\s*([A-Za-z0-9+/=\\s]+?)\\s*(-----END [A-Z ]+-----)$"));
    const auto m = parts.match(s);
    // Text of another shape goes on unchanged, and the PEM reader decides whether it is a key.
    if (!m.hasMatch())
        return text;
    // Whitespace inside the body is dropped first, so a key that already has line breaks is
    // wrapped afresh. A body of 130 characters becomes lines of 64, 64 and 2.
    QString body = m.captured(2);
    body.remove(QRegularExpression(QStringLiteral("\\s")));
    QString out = m.captured(1) + QLatin1Char('\n');
    for (qsizetype i = 0; i < body.size(); i += 64)
        out += body.mid(i, 64) + QLatin1Char('\n');
    out += m.captured(3) + QLatin1Char('\n');
    return out.toLatin1();
}

bool fail(QString *error, const QString &text)
{
    // What OpenSSL queued about the failure is not ours to leave behind for the next caller.
    ERR_clear_error();
    if (error)
        *error = text;
    return false;
}

} // namespace

namespace Platform {

bool verifyDownload(const QString &path, const QByteArray &signature, const QByteArray &publicKeyPem, QString *error)
{
    if (publicKeyPem.trimmed().isEmpty())
        return fail(error, QStringLiteral("no public key is configured"));
    if (signature.isEmpty())
        return fail(error, QStringLiteral("no signature"));
    const QByteArray pem = pemLines(publicKeyPem);
    // The BIO reads straight from the bytes of pem without copying them, so pem has to outlive it.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return fail(error, QStringLiteral("out of memory"));
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return fail(error, QStringLiteral("the public key cannot be read"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read the file: ") + file.errorString());

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return fail(error, QStringLiteral("the key cannot verify SHA-256 signatures"));
    // Memory use stays at 64 KiB whatever the file's size: a file of 150,000 bytes is typically
    // read as 65,536, 65,536 and 18,928 bytes, then 0 at the end.
    QByteArray block(64 << 10, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            return fail(error, QStringLiteral("cannot read the file: ") + file.errorString());
        if (n == 0)
            break;
        if (EVP_DigestVerifyUpdate(ctx.get(), block.constData(), size_t(n)) != 1)
            return fail(error, QStringLiteral("verification failed"));
    }
    const int ok = EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                         size_t(signature.size()));
    // Only 1 means a match. A mismatch gives 0 and other errors can give a negative number, so
    // testing for non-zero would accept an error as success.
    if (ok != 1)
        return fail(error, QStringLiteral("the signature does not match"));
    return true;
}

bool startInstaller(const QString &path)
{
    // An installed starter replaces the launch entirely, and its result is returned as the
    // outcome.
    if (s_installerStarter)
        return s_installerStarter(path);
    return QProcess::startDetached(path, {});
}

void setInstallerStarter(std::function<bool(const QString &path)> starter) { s_installerStarter = std::move(starter); }

} // namespace Platform
