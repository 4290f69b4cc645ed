#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A certificate authority made for one test run with the openssl command, and a server
// certificate it signed for 127.0.0.1 and localhost. Nothing of it is ever committed.
class TestCertificates
{
public:
    // Makes the files in a fresh temporary folder (or in `dir` when given).
    bool create(QString *error = nullptr, const QString &dir = QString());

    QString caCertificateFile() const { return m_dir + QStringLiteral("/ca.pem"); }
    QString serverCertificateFile() const { return m_dir + QStringLiteral("/server.pem"); }
    QString serverKeyFile() const { return m_dir + QStringLiteral("/server.key"); }
    QString folder() const { return m_dir; }

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_dir;
};
