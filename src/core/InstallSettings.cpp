#include "InstallSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QRandomGenerator>
#include <QSettings>

namespace {
QMutex g_mutex;
QByteArray g_key;

QString value(const char *key)
{
    QSettings s(InstallSettings::filePath(), QSettings::IniFormat);
    return s.value(QLatin1String(key)).toString().trimmed();
}
} // namespace

namespace InstallSettings {

QString filePath()
{
    const QString env = qEnvironmentVariable("KESTROVA_SETTINGS");
    if (!env.isEmpty())
        return env;
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                      : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("kestrova.ini"));
}

QString signInPrimaryHost() { return value("signin/primary_host"); }
QString signInSecondaryHost() { return value("signin/secondary_host"); }
QString defaultServer() { return value("account/default_server"); }

QStringList extraCaCertificateFiles()
{
    QSettings s(filePath(), QSettings::IniFormat);
    const QVariant v = s.value(QStringLiteral("tls/extra_ca_certificates"));
    QStringList files = v.toStringList();
    if (files.size() == 1 && files.first().contains(QLatin1Char(';')))
        files = files.first().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (auto &f : files)
        f = f.trimmed();
    files.removeAll(QString());
    return files;
}

QByteArray preferenceKey()
{
    QMutexLocker lock(&g_mutex);
    if (!g_key.isEmpty())
        return g_key;
    QSettings s(filePath(), QSettings::IniFormat);
    QByteArray key = s.value(QStringLiteral("preferences/key")).toString().toLatin1();
    if (key.size() != 32) {
        static const char alphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        key.clear();
        auto *rng = QRandomGenerator::system();
        for (int i = 0; i < 32; ++i)
            key.append(alphabet[rng->bounded(int(sizeof(alphabet) - 1))]);
        s.setValue(QStringLiteral("preferences/key"), QString::fromLatin1(key));
        s.sync();
    }
    g_key = key;
    return g_key;
}

void reload()
{
    QMutexLocker lock(&g_mutex);
    g_key.clear();
}

} // namespace InstallSettings
