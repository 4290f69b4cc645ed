#pragma once

#include <QByteArray>

#include <memory>

// A signing key made at run time (EC P-256), for tests of downloads verified by signature:
// no private key is ever kept in the source tree.
class TestSigningKey
{
public:
    TestSigningKey();
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey &) = delete;
    TestSigningKey &operator=(const TestSigningKey &) = delete;

    bool ok() const { return m_key != nullptr; }
    // The public half as a PEM text.
    QByteArray publicPem() const;
    // A detached SHA-256 signature of the bytes.
    QByteArray sign(const QByteArray &data) const;

private:
    struct evp_pkey_st *m_key = nullptr;
};
