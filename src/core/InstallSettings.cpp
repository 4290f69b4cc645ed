/*
 * Reads installation values from an INI file and looks after the preference key kept there. The
 * plain getters reopen the file on each call, so an edit shows at the next one; the map, shop and
 * website values are also checked, and read as empty with a warning when malformed. The key and
 * the flag that retires older preference forms are instead cached under one mutex until reload().
 * Both go to the settings file or, when that fails, to the user's fallback file, and a write
 * counts only once it has been read back.
 */
#include "InstallSettings.h"

#include "core/PrefCipher.h"
#include "core/platform/Platform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace {
// Guards the two caches below. It is not recursive, so code that runs under it, such as
// loadOrCreateKey(), must not call preferenceKey() or reload().
QMutex g_mutex;
std::optional<QByteArray> g_key;
std::optional<bool> g_olderFormsRetired;

const QString kKeyName = QStringLiteral("preferences/key");
const QString kRetiredName = QStringLiteral("preferences/older_forms_retired");

// An unquoted value with a comma comes back from QSettings as a list; join it back so such a
// text is read as it was written.
QString text(const QSettings &s, const QString &key)
{
    const QVariant v = s.value(key);
    // QVariant::toString() yields an empty text for a list of several entries, so a,b would read
    // as unset without this branch.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(',')).trimmed();
    return v.toString().trimmed();
}

QString value(const char *key)
{
    QSettings s(InstallSettings::filePath(), QSettings::IniFormat);
    return text(s, QLatin1String(key));
}

bool usableKey(const QString &key)
{
    if (key.size() != PrefCipher::kKeyLength)
        return false;
    // The range leaves out space and DEL, so trimming in text() takes nothing from a usable key,
    // and toLatin1() gives one byte per character.
    for (const QChar c : key) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

QByteArray createKey()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray key;
    auto *rng = QRandomGenerator::system();
    // sizeof counts the closing NUL, so 62 characters remain and bounded() returns 0 to 61.
    // Letters and digits need no escaping in the INI file and pass usableKey().
    for (int i = 0; i < PrefCipher::kKeyLength; ++i)
        key.append(alphabet[rng->bounded(int(sizeof(alphabet) - 1))]);
    return key;
}

bool storeValue(const QString &path, const QString &name, const QString &value)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(name, value);
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
    }
    // Read back from the file once the writer is gone (while it lives, reads see its cache).
    QSettings check(path, QSettings::IniFormat);
    return text(check, name) == value;
}

bool storeKey(const QString &path, const QByteArray &key)
{
    if (path.isEmpty())
        return false;
    // The fallback file is the user's alone from its first byte on; the rewrite keeps its mode.
    const bool ownFile = path != InstallSettings::filePath();
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (ownFile && !QFile::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(ownerOnly))
            return false;
    }
    if (!storeValue(path, kKeyName, QString::fromLatin1(key)))
        return false;
    return !ownFile || QFile::setPermissions(path, ownerOnly);
}

// Where older versions put a created key: beside the encrypted files.
QString olderKeyFallbackPath()
{
    return QDir(Platform::roamingAppData()).filePath(QStringLiteral("Vornek/Kestrova/preference_key.ini"));
}

// Empty when no key is set; nullopt when one is set but unusable.
std::optional<QByteArray> storedKey(const QString &path, bool &isSet)
{
    QSettings s(path, QSettings::IniFormat);
    const QString key = text(s, kKeyName);
    isSet = !key.isEmpty();
    if (!isSet)
        return QByteArray();
    if (!usableKey(key)) {
        qWarning().noquote() << "installation settings:" << kKeyName << "in" << path
                             << "is not 32 printable ASCII characters; encrypted preferences"
                                " are unavailable until it is corrected";
        return std::nullopt;
    }
    return key.toLatin1();
}

// Moves a key left beside the preference files to the fallback file; the key stays usable
// from where it is when the move fails.
void moveOlderFallbackKey()
{
    const QString older = olderKeyFallbackPath();
    const QString fallback = InstallSettings::keyFallbackPath();
    // An existing fallback file is left as it is: it may hold a key in use, and values encrypted
    // with that key would become unreadable.
    if (!QFile::exists(older) || fallback.isEmpty() || QFile::exists(fallback))
        return;
    bool isSet = false;
    const std::optional<QByteArray> key = storedKey(older, isSet);
    if (!isSet || !key)
        return;
    // The old copy goes only after storeKey() has read the new one back, so a failure at either
    // step still leaves a readable key.
    if (storeKey(fallback, *key) && QFile::remove(older))
        qWarning().noquote() << "installation settings: the preference key moved from" << older << "to" << fallback;
}

QByteArray loadOrCreateKey()
{
    bool isSet = false;
    const QString main = InstallSettings::filePath();
    auto key = storedKey(main, isSet);
    // A key that is set but unusable ends the search here with an empty array, so neither fallback
    // file is consulted and no key is created.
    if (isSet)
        return key.value_or(QByteArray());
    moveOlderFallbackKey();
    const QString fallback = InstallSettings::keyFallbackPath();
    for (const QString &path : {fallback, olderKeyFallbackPath()}) {
        if (path.isEmpty())
            continue;
        key = storedKey(path, isSet);
        if (isSet)
            return key.value_or(QByteArray());
    }

    const QByteArray created = createKey();
    if (storeKey(main, created))
        return created;
    // storeKey() refuses an empty path, so without a fallback location control reaches the last
    // warning, and the key then lives only in g_key until exit or reload().
    if (storeKey(fallback, created)) {
        qWarning().noquote() << "installation settings: cannot write" << main
                             << "; the new preference key was stored in" << fallback;
        return created;
    }
    qWarning().noquote() << "installation settings: the new preference key could not be stored"
                            " in"
                         << main << "or" << fallback << "; encrypted preferences will not outlive this run";
    return created;
}
} // namespace

namespace InstallSettings {

QString filePath()
{
    const QString env = qEnvironmentVariable("KESTROVA_SETTINGS");
    if (!env.isEmpty())
        return env;
    // applicationDirPath() needs a QCoreApplication object; before one exists the current
    // directory stands in, so an early call can name another file than a later one.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("kestrova.ini"));
}

QString keyFallbackPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString preferences = QFileInfo(olderKeyFallbackPath()).absolutePath();
    // Case is ignored because on Windows two spellings can name one folder. On the empty result
    // storeValue() and storeKey() return false and loadOrCreateKey() skips the path.
    if (dir.isEmpty() || QDir::cleanPath(dir).compare(QDir::cleanPath(preferences), Qt::CaseInsensitive) == 0)
        return {};
    return QDir(dir).filePath(QStringLiteral("preference_key.ini"));
}

QString signInPrimaryHost() { return value("signin/primary_host"); }
QString signInSecondaryHost() { return value("signin/secondary_host"); }
QString defaultServer() { return value("account/default_server"); }

QByteArray updaterPublicKey() { return value("updater/public_key").toLatin1(); }

QString chatHost()
{
    const QString host = value("links/chat_host");
    return host.isEmpty() ? QStringLiteral("api.whatsapp.com") : host;
}

QString telegramHost()
{
    const QString host = value("links/telegram_host");
    return host.isEmpty() ? QStringLiteral("t.me") : host;
}

QString mapTileAddress()
{
    const QString address = value("map/tile_address");
    if (address.isEmpty())
        return {};
    QUrl url(address, QUrl::StrictMode);
    // A query or fragment would swallow the tile path appended after the address, and a brace
    // marks a template with placeholders, whereas a plain base is expected.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment() || address.contains(QLatin1Char('{'))) {
        qWarning().noquote()
            << "installation settings: map/tile_address is not an https address; the map shows no tiles";
        return {};
    }
    QString text = url.toString(QUrl::FullyEncoded);
    // Tile paths begin with "/", so closing slashes are removed to avoid a doubled one: "base//"
    // ends up as "base".
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

static QString mapHost(const char *key)
{
    // The middle group is optional, so a one-character name passes. "a.b:8443" matches, while
    // "a.b/", "-a" and "a:" do not, which keeps out schemes and paths.
    static const QRegularExpression hostName(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?(?::[0-9]{1,5})?$"));
    const QString host = value(key);
    if (host.isEmpty() || hostName.match(host).hasMatch())
        return host;
    qWarning().noquote() << "installation settings:" << key << "is not a host name; the link is not offered";
    return {};
}

QString mapSearchHost() { return mapHost("map/search_host"); }
QString mapPlaceHost() { return mapHost("map/place_host"); }
QString websiteHost() { return mapHost("links/website_host"); }

QString shopSiteAddress()
{
    const QString address = value("shop/site_address");
    if (address.isEmpty())
        return {};
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment()) {
        qWarning().noquote()
            << "installation settings: shop/site_address is not an https address; no shop link is shown";
        return {};
    }
    QString text = url.toString(QUrl::FullyEncoded);
    // Unlike the tile address, this one needs its closing slash, because a shop id is appended
    // directly.
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

QString scannerImageSource() { return value("scanner/image_source"); }

QStringList extraCaCertificateFiles()
{
    // An unquoted ";" starts a comment in an INI line, so a list is written with "," or quoted.
    QSettings s(filePath(), QSettings::IniFormat);
    QStringList files;
    // A bare a,b arrives as two entries, while a quoted "a;b" arrives as one and is split here, so
    // both spellings give the same two files.
    for (const QString &part : s.value(QStringLiteral("tls/extra_ca_certificates")).toStringList())
        files += part.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (auto &f : files)
        f = f.trimmed();
    files.removeAll(QString());
    return files;
}

QByteArray preferenceKey()
{
    QMutexLocker lock(&g_mutex);
    // The lock is held through the creation, so two threads asking at once cannot generate
    // different keys. An empty result is cached too: a corrected file is seen only after reload()
    // or a restart.
    if (!g_key)
        g_key = loadOrCreateKey();
    return *g_key;
}

bool olderPreferenceFormsRetired()
{
    QMutexLocker lock(&g_mutex);
    if (!g_olderFormsRetired) {
        bool retired = false;
        // Either file is enough, since the flag may have been written to just one. QFile::exists()
        // is false for an empty path, which covers an absent fallback.
        for (const QString &path : {filePath(), keyFallbackPath()}) {
            if (QFile::exists(path)
                && text(QSettings(path, QSettings::IniFormat), kRetiredName) == QLatin1String("true"))
                retired = true;
        }
        g_olderFormsRetired = retired;
    }
    return *g_olderFormsRetired;
}

void retireOlderPreferenceForms()
{
    QMutexLocker lock(&g_mutex);
    // Set before the write, so this run treats the older forms as retired even when neither file
    // can be written.
    g_olderFormsRetired = true;
    const QString value = QStringLiteral("true");
    if (storeValue(filePath(), kRetiredName, value) || storeValue(keyFallbackPath(), kRetiredName, value))
        return;
    qWarning().noquote() << "installation settings: cannot record in" << filePath() << "or" << keyFallbackPath()
                         << "that older preference values are no longer read; the next start re-seals them again";
}

void reload()
{
    QMutexLocker lock(&g_mutex);
    // The next preferenceKey() call repeats the whole search, so a key that could not be stored is
    // replaced by a new random one.
    g_key.reset();
    g_olderFormsRetired.reset();
}

} // namespace InstallSettings
