#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The two steps that hand the program over to a downloaded installer. A Windows code-signature
// check needs the Windows trust store, so the installer is checked here against a detached
// signature and the installation's own public key instead, the same way on every system.
namespace Platform {

// Whether `signature` is a valid SHA-256 signature of the file at `path` by the key in
// `publicKeyPem` (a PEM public key: RSA or EC). The file is read in blocks, never whole. False,
// with `error` set, for an unusable key, an unreadable file or a signature that does not match.
bool verifyDownload(const QString &path, const QByteArray &signature, const QByteArray &publicKeyPem,
                    QString *error = nullptr);

// Starts the installer as a process of its own, without arguments; false when it cannot start.
bool startInstaller(const QString &path);
// Tests record the start here instead of running anything; an empty routine restores the real one.
void setInstallerStarter(std::function<bool(const QString &path)> starter);

} // namespace Platform
