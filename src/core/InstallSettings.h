#pragma once

#include <QString>
#include <QStringList>

// Values an installation supplies rather than the source: the sign-in service's hosts, the
// default account server, the preference key and, for tests, extra trusted certificates.
// They live in an INI file beside the executable, or in the file named by KESTROVA_SETTINGS.
namespace InstallSettings {

QString filePath();

QString signInPrimaryHost();
QString signInSecondaryHost();
QString defaultServer();
QStringList extraCaCertificateFiles();

// The 32-character AES key of the preference store. Created at random, and stored in the
// settings file, the first time it is asked for when none is set.
QByteArray preferenceKey();

// Forget the values read so far (tests change KESTROVA_SETTINGS between cases).
void reload();

} // namespace InstallSettings
