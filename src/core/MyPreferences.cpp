#include "MyPreferences.h"

#include <QHash>

#include "core/InstallSettings.h"
#include "core/PrefCipher.h"
#include "core/platform/Platform.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSaveFile>
#include <QThreadStorage>

#include <atomic>
#include <memory>

namespace {

// Serialises the read-change-write of the file between the stores of this process.
QMutex g_fileMutex;

std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QByteArray> readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// The store can only open a JSON object, so that is what counts as a usable file: a copy of
// anything else would replace a good backup with one that cannot be restored.
bool isStoreFile(const QString &path)
{
    const auto bytes = readAll(path);
    return bytes && parseObject(*bytes).has_value();
}

} // namespace

PrefStore::PrefStore(QString filePath) : m_path(std::move(filePath)) {}

bool PrefStore::reload()
{
    m_entries = {};
    m_error.clear();
    QMutexLocker lock(&g_fileMutex);
    if (!QFile::exists(m_path))
        return true;
    const auto bytes = readAll(m_path);
    if (!bytes) {
        m_error = QStringLiteral("cannot open %1").arg(m_path);
        return false;
    }
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(*bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        m_error = QStringLiteral("%1 at offset %2 of %3")
                      .arg(err.errorString())
                      .arg(err.offset)
                      .arg(m_path);
        return false;
    }
    if (!doc.isObject()) {
        m_error = QStringLiteral("%1 does not hold a JSON object").arg(m_path);
        return false;
    }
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

void PrefStore::setString(const QString &key, const QString &value) { put(key, value); }
void PrefStore::setInt(const QString &key, int value) { put(key, value); }
void PrefStore::setDouble(const QString &key, double value) { put(key, value); }
void PrefStore::setBool(const QString &key, bool value) { put(key, value); }
void PrefStore::setStringList(const QString &key, const QStringList &value)
{
    put(key, QJsonArray::fromStringList(value));
}

bool PrefStore::containsKey(const QString &key) const { return m_entries.contains(key); }

void PrefStore::remove(const QString &key)
{
    m_entries.remove(key);
    persist(key);
}

QStringList PrefStore::getKeys() const { return m_entries.keys(); }

void PrefStore::put(const QString &key, const QJsonValue &value)
{
    m_entries.insert(key, value);
    persist(key);
}

void PrefStore::persist(const QString &key)
{
    QMutexLocker lock(&g_fileMutex);
    QJsonObject onDisk = m_entries;
    if (const auto bytes = readAll(m_path)) {
        if (auto current = parseObject(*bytes)) {
            onDisk = std::move(*current);
            const auto it = m_entries.constFind(key);
            if (it == m_entries.constEnd())
                onDisk.remove(key);
            else
                onDisk.insert(key, *it);
        }
    }
    if (writeAtomically(m_path, QJsonDocument(onDisk).toJson(QJsonDocument::Compact))) {
        m_entries = std::move(onDisk);
    } else {
        m_writesOk = false;
        qWarning().noquote() << "preferences: cannot write" << m_path;
    }
}

namespace {
QThreadStorage<PrefStore *> g_store;
std::atomic_bool g_backupRunning{false};

// QThreadStorage deletes the store it replaces, and the last one when the thread ends.
void holdStore(std::unique_ptr<PrefStore> store) { g_store.setLocalData(store.release()); }
} // namespace

QString MyPreferences::originalPath()
{
    return QDir(Platform::roamingAppData())
        .filePath(QStringLiteral("Vornek/Kestrova/shared_preferences.json"));
}

QString MyPreferences::backupPath()
{
    return QDir(Platform::roamingAppData())
        .filePath(QStringLiteral("Vornek/Kestrova/shared_preferences_backup.json"));
}

void MyPreferences::loadPref(bool mustBackup)
{
    const QString path = originalPath();
    auto store = std::make_unique<PrefStore>(path);
    if (store->reload()) {
        holdStore(std::move(store));
        if (mustBackup)
            _backupPreferences();
        return;
    }

    qDebug().noquote() << QStringLiteral("CWF24124 = ") + store->errorString();
    _restorePreferencesFromBackup();
    {
        QMutexLocker lock(&g_fileMutex);
        if (QFile::exists(path) && !isStoreFile(path))
            QFile::remove(path);
    }
    store = std::make_unique<PrefStore>(path);
    store->reload();
    holdStore(std::move(store));
}

bool MyPreferences::isLoaded() { return g_store.hasLocalData() && g_store.localData(); }

PrefStore &MyPreferences::getPrefrences()
{
    // Every thread opens its store first; a thread that forgot still gets one rather than a
    // crash, and as a worker, so the backup stays as it was.
    if (!isLoaded())
        loadPref(false);
    return *g_store.localData();
}

namespace {
// Encryption with a fixed key and IV is a pure function, so both directions are memoised per
// thread: screens read the same few preferences (digits, decimals, calendar) for every value
// they format, and AES on each read would dominate that work.
struct CipherMemo
{
    QByteArray key;
    QHash<QString, QString> names;  // plain name -> stored (encrypted) name
    QHash<QString, QString> values; // stored value -> plain text

    void forKey(const QByteArray &k)
    {
        if (k != key) {
            key = k;
            names.clear();
            values.clear();
        }
        if (names.size() > 4096)
            names.clear();
        if (values.size() > 4096)
            values.clear();
    }
};

CipherMemo &cipherMemo()
{
    static thread_local CipherMemo memo;
    return memo;
}

QString storedNameFor(const QString &name, const QByteArray &key)
{
    CipherMemo &memo = cipherMemo();
    memo.forKey(key);
    auto it = memo.names.constFind(name);
    if (it != memo.names.constEnd())
        return *it;
    const QString stored = PrefCipher::encrypt(name, key);
    if (!stored.isEmpty())
        memo.names.insert(name, stored);
    return stored;
}
} // namespace

QString MyPreferences::getString(const QString &name, const QString &def_value)
{
    const QByteArray key = InstallSettings::preferenceKey();
    const QString storedName = storedNameFor(name, key);
    if (storedName.isEmpty())
        return def_value;
    const auto v = getPrefrences().getString(storedName);
    if (!v || v->isEmpty())
        return def_value;
    CipherMemo &memo = cipherMemo();
    auto it = memo.values.constFind(*v);
    if (it != memo.values.constEnd())
        return it->isEmpty() ? def_value : *it;
    const auto text = PrefCipher::decrypt(*v, key);
    const QString plain = text.value_or(QString());
    memo.values.insert(*v, plain);
    return plain.isEmpty() ? def_value : plain;
}

void MyPreferences::setString(const QString &name, const QString &value)
{
    const QByteArray key = InstallSettings::preferenceKey();
    const QString storedName = storedNameFor(name, key);
    if (storedName.isEmpty()) {
        qWarning("preferences: no usable preference key; an encrypted entry was not stored");
        return;
    }
    getPrefrences().setString(storedName, value.isEmpty() ? QString() : PrefCipher::encrypt(value, key));
}

bool MyPreferences::_isValidJson(const QString &text)
{
    // Wrapping lets the document parser, which wants an array or object, judge any value;
    // exactly one element keeps "1,2" or "" from passing.
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &err);
    return err.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1;
}

void MyPreferences::_backupPreferences()
{
    if (g_backupRunning.exchange(true))
        return;
    {
        QMutexLocker lock(&g_fileMutex);
        // The bytes checked are the bytes written: no window in which the main file can change
        // between the check and the copy.
        const auto bytes = readAll(originalPath());
        if (bytes && parseObject(*bytes))
            writeAtomically(backupPath(), *bytes);
    }
    g_backupRunning = false;
}

bool MyPreferences::_restorePreferencesFromBackup()
{
    QMutexLocker lock(&g_fileMutex);
    const QString backup = backupPath();
    if (!QFile::exists(backup))
        return false;
    const auto bytes = readAll(backup);
    if (!bytes)
        return false;
    if (!parseObject(*bytes)) {
        QFile::remove(backup);
        return false;
    }
    return writeAtomically(originalPath(), *bytes);
}
