/*
 * Keeps request fields as an ordered list searched from the front, and builds the common set from
 * the app version, the sign-in state and the device text. getDeviceModel() fills a mutex-guarded
 * global that deviceModel() reads, so params() carries an empty "device_model" until it has run.
 * Since insert() overwrites by name, a list holds no name twice and a lookup can stop at its first
 * match.
 */
#include "RequestParams.h"

#include "core/AppVersion.h"
#include "core/Login.h"
#include "core/platform/Platform.h"

#include <QMutex>
#include <QStringList>
#include <QUrl>

void RequestFields::insert(const QString &name, const QString &value)
{
    for (auto &f : m_fields) {
        if (f.first == name) {
            f.second = value;
            return;
        }
    }
    m_fields.append({name, value});
}

QString RequestFields::value(const QString &name, const QString &def) const
{
    for (const auto &f : m_fields)
        if (f.first == name)
            return f.second;
    return def;
}

bool RequestFields::contains(const QString &name) const
{
    for (const auto &f : m_fields)
        if (f.first == name)
            return true;
    return false;
}

void RequestFields::remove(const QString &name)
{
    m_fields.removeIf([&](const Field &f) { return f.first == name; });
}

QStringList RequestFields::names() const
{
    QStringList out;
    for (const auto &f : m_fields)
        out << f.first;
    return out;
}

QByteArray RequestFields::toFormEncoded() const
{
    QByteArray out;
    for (const auto &f : m_fields) {
        // Looks at the output, not at an index: even a field with an empty name and value leaves
        // "=", so the next one still gets its "&".
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(f.first);
        out += '=';
        // A space becomes %20, not "+": the field note with the value "a b&c" gives
        // note=a%20b%26c.
        out += QUrl::toPercentEncoding(f.second);
    }
    return out;
}

namespace {
QMutex g_deviceMutex;
QString g_device;
} // namespace

namespace Common {

RequestFields params()
{
    RequestFields p;
    p.insert(QStringLiteral("charset"), QStringLiteral("utf8mb4"));
    p.insert(QStringLiteral("contentType"), QStringLiteral("text"));
    p.insert(QStringLiteral("app"), QStringLiteral("store"));
    p.insert(QStringLiteral("language"), QStringLiteral("fa"));
    p.insert(QStringLiteral("release_for"), QStringLiteral("ir"));
    // The server knows this program as the Windows build whatever it runs on.
    p.insert(QStringLiteral("platform"), QStringLiteral("windows"));
    p.insert(QStringLiteral("version"), QString::number(AppVersion::code()));
    p.insert(QStringLiteral("version_name"), AppVersion::name());
    p.insert(QStringLiteral("shop_code"), Login::getLoginShopCode());
    p.insert(QStringLiteral("token"), Login::getToken());
    p.insert(QStringLiteral("server"), Login::getServer());
    p.insert(QStringLiteral("device_model"), deviceModel());
    return p;
}

void getDeviceModel()
{
    {
        // The old text goes first and the lock is released while the platform is asked, so a
        // reader meanwhile gets an empty text instead of waiting.
        QMutexLocker lock(&g_deviceMutex);
        g_device.clear();
    }
    // Memory is given in units of 1024 * 1024 bytes: 8589934592 bytes show as 8192.
    const QString text = QStringLiteral("Windows ") + Platform::computerName() + QStringLiteral(" -  core:")
                         + QString::number(Platform::processorCount()) + QStringLiteral("- ram:")
                         + QString::number(Platform::physicalMemoryBytes() / (1024 * 1024));
    QMutexLocker lock(&g_deviceMutex);
    g_device = text;
}

QString deviceModel()
{
    QMutexLocker lock(&g_deviceMutex);
    return g_device;
}

} // namespace Common
