#include "MyPreferences.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadStorage>

PrefStore::PrefStore(QString filePath) : m_path(std::move(filePath)) {}

bool PrefStore::reload()
{
    m_entries = {};
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    m_entries = doc.object();
    return true;
}

std::optional<QString> PrefStore::getString(const QString &key) const
{
    const auto v = m_entries.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<int> PrefStore::getInt(const QString &key) const
{
    const auto v = m_entries.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toInt();
}

std::optional<double> PrefStore::getDouble(const QString &key) const
{
    const auto v = m_entries.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<bool> PrefStore::getBool(const QString &key) const
{
    const auto v = m_entries.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<QStringList> PrefStore::getStringList(const QString &key) const
{
    const auto v = m_entries.value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const auto &e : v.toArray())
        out << e.toString();
    return out;
}

void PrefStore::setString(const QString &key, const QString &value) { m_entries.insert(key, value); persist(); }
void PrefStore::setInt(const QString &key, int value) { m_entries.insert(key, value); persist(); }
void PrefStore::setDouble(const QString &key, double value) { m_entries.insert(key, value); persist(); }
void PrefStore::setBool(const QString &key, bool value) { m_entries.insert(key, value); persist(); }
void PrefStore::setStringList(const QString &key, const QStringList &value)
{
    m_entries.insert(key, QJsonArray::fromStringList(value));
    persist();
}

bool PrefStore::containsKey(const QString &key) const { return m_entries.contains(key); }
void PrefStore::remove(const QString &key) { m_entries.remove(key); persist(); }
QStringList PrefStore::getKeys() const { return m_entries.keys(); }

void PrefStore::persist()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QJsonDocument(m_entries).toJson(QJsonDocument::Compact));
    f.commit();
}

namespace {
QThreadStorage<PrefStore *> g_store;
}

QString MyPreferences::originalPath()
{
    const QString base = qEnvironmentVariable("APPDATA",
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return QDir(base).filePath(QStringLiteral("Vornek/Kestrova/shared_preferences.json"));
}

QString MyPreferences::backupPath()
{
    return QFileInfo(originalPath()).absolutePath() + QStringLiteral("/shared_preferences_backup.json");
}

void MyPreferences::loadPref(bool /*mustBackup*/)
{
    auto *store = new PrefStore(originalPath());
    store->reload();
    if (g_store.hasLocalData())
        delete g_store.localData();
    g_store.setLocalData(store);
}

bool MyPreferences::isLoaded() { return g_store.hasLocalData() && g_store.localData(); }

PrefStore &MyPreferences::getPrefrences()
{
    if (!isLoaded())
        loadPref(false);
    return *g_store.localData();
}

QString MyPreferences::getString(const QString &name, const QString &def_value)
{
    const auto v = getPrefrences().getString(name);
    return (v && !v->isEmpty()) ? *v : def_value;
}

void MyPreferences::setString(const QString &name, const QString &value)
{
    getPrefrences().setString(name, value);
}

bool MyPreferences::_isValidJson(const QString &text)
{
    QJsonParseError err{};
    QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &err);
    return err.error == QJsonParseError::NoError;
}
