#include "MyPreferences.h"

#include <QHash>

#include "core/InstallSettings.h"
#include "core/JsonText.h"
#include "core/PrefCipher.h"
#include "core/platform/FileLock.h"
#include "core/platform/Platform.h"

#include <QCryptographicHash>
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
#include <utility>

namespace {
std::atomic<quint64> g_prefChanges{0};
void noteChange() { g_prefChanges.fetch_add(1, std::memory_order_relaxed); }
} // namespace

quint64 MyPreferences::changeCount() { return g_prefChanges.load(std::memory_order_relaxed); }

namespace {

// Serialises the read-change-write of the file between the stores of this process; the lock
// file does the same between processes (a second copy of the program, a helper program).
QMutex g_fileMutex;

class FileGuard
{
public:
    explicit FileGuard(const QString &mainPath) : m_lock(&g_fileMutex), m_file(mainPath + QStringLiteral(".lock"))
    {
        QDir().mkpath(QFileInfo(mainPath).absolutePath());
        // A holder that died has lost its lock with it; waiting longer than this means
        // something is stuck, and writing unlocked is still better than never writing.
        if (!m_file.tryLock(15000))
            qWarning().noquote() << "preferences: cannot lock" << mainPath << "- writing without the lock";
    }

private:
    QMutexLocker<QMutex> m_lock;
    FileLock m_file;
};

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

// The plain name of an entry stored with an encrypted name; nothing for a plain entry.
std::optional<QString> encryptedEntryName(const QString &storedName, const QByteArray &key)
{
    return PrefCipher::decrypt(storedName, key);
}

// A value of an encrypted entry in the form older versions wrote (anything but sealed).
bool isOlderForm(const QString &storedName, const QString &value, const QByteArray &key)
{
    return !value.isEmpty() && !PrefCipher::isSealed(value) && encryptedEntryName(storedName, key).has_value();
}

// Every sealed value must open under the installation's key for the entry it is stored under.
// Until the older forms are retired, every other value of an encrypted entry must open in
// the older form (a changed byte in the "gcm1:" mark would otherwise pass as an older value);
// after that, no such value is taken at all. Anything else means the file was changed after
// it was written.
bool sealedEntriesOpen(const QJsonObject &entries)
{
    const QByteArray key = InstallSettings::preferenceKey();
    const bool olderRetired = InstallSettings::olderPreferenceFormsRetired();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!it->isString())
            continue;
        const QString v = it->toString();
        if (PrefCipher::isSealed(v)) {
            if (!PrefCipher::open(v, key, it.key()))
                return false;
        } else if (isOlderForm(it.key(), v, key) && (olderRetired || !PrefCipher::decrypt(v, key))) {
            return false;
        }
    }
    return true;
}

// The member that holds the checksum of the rest of the file. Sealed values authenticate
// themselves; the checksum catches a changed plain entry (a number, a flag, a plain text) too.
// It is keyed, so nobody without the preference key can write a file that passes. Files of
// older versions carry an unkeyed one, or none, and are taken as they are only until the
// older forms are retired.
const QString kChecksumKey = QStringLiteral("#checksum");

QByteArray entryBytes(const QJsonObject &entries) { return JsonText::writeDocument(QJsonDocument(entries)); }

QString checksumOf(const QJsonObject &entries)
{
    return QString::fromLatin1(PrefCipher::checksum(entryBytes(entries), InstallSettings::preferenceKey()).toBase64());
}

QString olderChecksumOf(const QJsonObject &entries)
{
    return QString::fromLatin1(QCryptographicHash::hash(entryBytes(entries), QCryptographicHash::Sha256).toBase64());
}

QByteArray fileBytes(QJsonObject entries)
{
    entries.insert(kChecksumKey, checksumOf(entries));
    return entryBytes(entries);
}

// What one of the two files holds, and how far it can be trusted.
struct FileState
{
    enum Level { Missing, Broken, Damaged, Sound };
    Level level = Missing;
    bool hasChecksum = false;
    QByteArray bytes;
    QJsonObject entries;
    QString problem;

    static FileState of(const QString &path)
    {
        FileState s;
        if (path.isEmpty() || !QFile::exists(path))
            return s;
        const auto bytes = readAll(path);
        if (!bytes) {
            s.level = Broken;
            s.problem = QStringLiteral("cannot open %1").arg(path);
            return s;
        }
        s.bytes = *bytes;
        QJsonParseError err{};
        const auto doc = JsonText::readDocument(*bytes, &err);
        if (err.error != QJsonParseError::NoError) {
            s.level = Broken;
            s.problem = QStringLiteral("%1 at offset %2 of %3").arg(err.errorString()).arg(err.offset).arg(path);
            return s;
        }
        if (!doc.isObject()) {
            s.level = Broken;
            s.problem = QStringLiteral("%1 does not hold a JSON object").arg(path);
            return s;
        }
        s.entries = doc.object();
        const QJsonValue checksum = s.entries.take(kChecksumKey);
        s.hasChecksum = !checksum.isUndefined();
        const bool olderRetired = InstallSettings::olderPreferenceFormsRetired();
        const bool checksumOk = s.hasChecksum
                                    ? checksum.toString() == checksumOf(s.entries)
                                          || (!olderRetired && checksum.toString() == olderChecksumOf(s.entries))
                                    : !olderRetired;
        if (!checksumOk) {
            s.level = Damaged;
            s.problem = s.hasChecksum ? QStringLiteral("%1 does not match its checksum").arg(path)
                                      : QStringLiteral("%1 has no checksum").arg(path);
        } else if (sealedEntriesOpen(s.entries)) {
            s.level = Sound;
        } else {
            s.level = Damaged;
            s.problem = QStringLiteral("%1 holds an entry that does not authenticate").arg(path);
        }
        return s;
    }
};

// The file a store reads: the main file when it is sound, else a sound backup; when neither is
// sound, the one that still parses (its unreadable entries read as absent). A missing main file
// with a sound backup is the backup: the main one is always written first, so the backup is
// never newer than a sound main file and never older than the last completed write.
struct Choice
{
    FileState main;
    FileState backup;
    const FileState *chosen = nullptr;

    // The backup is read only when the main file is not sound, or has no checksum: one whose
    // checksum member was itself damaged must not pass for a file from before checksums while
    // a checked backup exists.
    Choice(const QString &mainPath, const QString &backupPath) : main(FileState::of(mainPath))
    {
        if (main.level != FileState::Sound || !main.hasChecksum)
            backup = FileState::of(backupPath);
        if (main.level == FileState::Sound && !main.hasChecksum && backup.level == FileState::Sound
            && backup.hasChecksum)
            chosen = &backup;
        else if (main.level == FileState::Sound)
            chosen = &main;
        else if (backup.level == FileState::Sound)
            chosen = &backup;
        else if (main.level == FileState::Damaged)
            chosen = &main;
        else if (backup.level == FileState::Damaged)
            chosen = &backup;
    }

    QJsonObject entries() const { return chosen ? chosen->entries : QJsonObject(); }
};

// The first load under this version re-seals every value still in the older form, in one
// write of both files, and then retires the older forms for good. Only a sound file's values
// are carried over: a damaged one may hold what someone wrote without the key. When the write
// fails nothing is retired, and the next load tries again.
void retireOlderForms(const QString &mainPath, const QString &backupPath)
{
    if (InstallSettings::olderPreferenceFormsRetired())
        return;
    const QByteArray key = InstallSettings::preferenceKey();
    if (key.size() != PrefCipher::kKeyLength)
        return;
    FileGuard guard(mainPath);
    const Choice choice(mainPath, backupPath);
    if (choice.chosen && choice.chosen->level == FileState::Sound) {
        QJsonObject entries = choice.chosen->entries;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const QString v = it->toString();
            if (!it->isString() || !isOlderForm(it.key(), v, key))
                continue;
            const QString sealed = PrefCipher::seal(PrefCipher::decrypt(v, key).value_or(QString()), key, it.key());
            if (sealed.isEmpty())
                return;
            *it = sealed;
        }
        const QByteArray bytes = fileBytes(entries);
        if (!writeAtomically(mainPath, bytes) || (!backupPath.isEmpty() && !writeAtomically(backupPath, bytes))) {
            qWarning().noquote() << "preferences: cannot write" << mainPath
                                 << "- older values are re-sealed at the next start";
            return;
        }
    }
    InstallSettings::retireOlderPreferenceForms();
}

} // namespace

PrefStore::PrefStore(QString filePath, QString backupPath)
    : m_path(std::move(filePath)), m_backupPath(std::move(backupPath))
{ }

bool PrefStore::reload()
{
    m_error.clear();
    if (m_path.isEmpty())
        return true;
    FileGuard guard(m_path);
    const Choice choice(m_path, m_backupPath);
    m_entries = choice.entries();
    noteChange();
    if (choice.chosen == &choice.main || choice.main.level == FileState::Missing)
        return true;
    m_error = choice.main.problem.isEmpty() ? QStringLiteral("%1 has no checksum while its backup has one").arg(m_path)
                                            : choice.main.problem;
    return false;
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
    changed(key);
}

QStringList PrefStore::getKeys() const { return m_entries.keys(); }

void PrefStore::put(const QString &key, const QJsonValue &value)
{
    m_entries.insert(key, value);
    changed(key);
}

void PrefStore::changed(const QString &key)
{
    noteChange();
    if (m_batchDepth > 0) {
        if (!m_batchKeys.contains(key))
            m_batchKeys.append(key);
        return;
    }
    persist(QStringList{key});
}

PrefStore::Batch::Batch(PrefStore &store) : m_store(store) { ++m_store.m_batchDepth; }

PrefStore::Batch::~Batch()
{
    if (--m_store.m_batchDepth > 0)
        return;
    const QStringList keys = std::exchange(m_store.m_batchKeys, {});
    if (!keys.isEmpty())
        m_store.persist(keys);
}

void PrefStore::persist(const QStringList &keys)
{
    m_lastWriteOk = true;
    if (m_path.isEmpty())
        return;
    FileGuard guard(m_path);
    // The changes go into what the files hold now, so entries that other stores (threads or
    // processes) wrote since this one was loaded stay.
    const Choice choice(m_path, m_backupPath);
    QJsonObject onDisk = choice.chosen ? choice.chosen->entries : m_entries;
    for (const QString &key : keys) {
        const auto it = m_entries.constFind(key);
        if (it == m_entries.constEnd())
            onDisk.remove(key);
        else
            onDisk.insert(key, *it);
    }
    const QByteArray bytes = fileBytes(onDisk);
    // Main first: if the backup's write is cut short, the main file is the current one and
    // sound; if the main file's is, the backup still holds the state before this change.
    const bool mainOk = writeAtomically(m_path, bytes);
    const bool backupOk = m_backupPath.isEmpty() || writeAtomically(m_backupPath, bytes);
    if (mainOk || backupOk) {
        m_entries = std::move(onDisk);
        noteChange();
    }
    if (!mainOk || !backupOk) {
        m_writesOk = false;
        m_lastWriteOk = false;
        qWarning().noquote() << "preferences: cannot write" << (mainOk ? m_backupPath : m_path);
    }
}

namespace {
QThreadStorage<PrefStore *> g_store;
std::atomic_bool g_backupRunning{false};

// QThreadStorage deletes the store it replaces, and the last one when the thread ends.
void holdStore(std::unique_ptr<PrefStore> store)
{
    g_store.setLocalData(store.release());
    noteChange();
}
} // namespace

QString MyPreferences::originalPath()
{
    return QDir(Platform::roamingAppData()).filePath(QStringLiteral("Vornek/Kestrova/shared_preferences.json"));
}

QString MyPreferences::backupPath()
{
    return QDir(Platform::roamingAppData()).filePath(QStringLiteral("Vornek/Kestrova/shared_preferences_backup.json"));
}

void MyPreferences::loadPref(bool mustBackup)
{
    const QString path = originalPath();
    const QString backup = backupPath();
    retireOlderForms(path, backup);
    auto store = std::make_unique<PrefStore>(path, backup);
    if (store->reload()) {
        holdStore(std::move(store));
        if (mustBackup)
            _backupPreferences();
        return;
    }

    qDebug().noquote() << QStringLiteral("CWF24124 = ") + store->errorString();
    {
        FileGuard guard(path);
        const Choice choice(path, backup);
        if (choice.chosen == &choice.backup) {
            // Only a file that reads better than the main one replaces it.
            writeAtomically(path, choice.backup.bytes);
        } else {
            if (choice.main.level == FileState::Broken)
                QFile::remove(path);
            if (choice.backup.level == FileState::Broken)
                QFile::remove(backup);
        }
    }
    store = std::make_unique<PrefStore>(path, backup);
    store->reload();
    holdStore(std::move(store));
}

void MyPreferences::loadInMemory() { holdStore(std::make_unique<PrefStore>(QString())); }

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
// Names encrypt to one fixed form and a stored value always opens to the same text, so both
// are memoised per thread: screens read the same few preferences (digits, decimals, calendar) for every value
// they format, and AES on each read would dominate that work.
struct CipherMemo
{
    QByteArray key;
    QHash<QString, QString> names; // plain name -> stored (encrypted) name
    QHash<QString, QString> values; // stored name and value -> plain text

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
    // A sealed value opens only under the name it was stored under, so the memo is per entry.
    const QString memoKey = storedName + QLatin1Char('\n') + *v;
    CipherMemo &memo = cipherMemo();
    auto it = memo.values.constFind(memoKey);
    if (it != memo.values.constEnd())
        return it->isEmpty() ? def_value : *it;
    if (!PrefCipher::isSealed(*v)) {
        // Anyone who knows the name can write a value in the older form without the key.
        qWarning().noquote() << "preferences: the value of" << name << "is not sealed and is not read";
    }
    const auto text = PrefCipher::open(*v, key, storedName);
    const QString plain = text.value_or(QString());
    memo.values.insert(memoKey, plain);
    return plain.isEmpty() ? def_value : plain;
}

bool MyPreferences::setString(const QString &name, const QString &value)
{
    const QByteArray key = InstallSettings::preferenceKey();
    const QString storedName = storedNameFor(name, key);
    if (storedName.isEmpty()) {
        qWarning("preferences: no usable preference key; an encrypted entry was not stored");
        return false;
    }
    QString stored;
    if (!value.isEmpty()) {
        stored = PrefCipher::seal(value, key, storedName);
        if (stored.isEmpty()) {
            qWarning("preferences: the value could not be sealed and was not stored");
            return false;
        }
    }
    PrefStore &store = getPrefrences();
    store.setString(storedName, stored);
    return store.lastWriteSucceeded();
}

bool MyPreferences::_isValidJson(const QString &text)
{
    // Wrapping lets the document parser, which wants an array or object, judge any value;
    // exactly one element keeps "1,2" or "" from passing.
    QJsonParseError err{};
    const auto doc = JsonText::readDocument(QByteArray("[") + text.toUtf8() + "]", &err);
    return err.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1;
}

void MyPreferences::_backupPreferences()
{
    if (g_backupRunning.exchange(true))
        return;
    {
        const QString path = originalPath();
        FileGuard guard(path);
        // The bytes checked are the bytes written, and only a sound file is ever copied: a
        // damaged one would replace the very copy it could be repaired from.
        const Choice choice(path, backupPath());
        const FileState &main = choice.main;
        if (choice.chosen == &main && main.level == FileState::Sound
            && readAll(backupPath()).value_or(QByteArray()) != main.bytes)
            writeAtomically(backupPath(), main.bytes);
    }
    g_backupRunning = false;
}

bool MyPreferences::_restorePreferencesFromBackup()
{
    const QString path = originalPath();
    FileGuard guard(path);
    const QString backup = backupPath();
    const FileState b = FileState::of(backup);
    if (b.level == FileState::Missing)
        return false;
    if (b.level == FileState::Broken) {
        QFile::remove(backup);
        return false;
    }
    if (FileState::of(path).level == FileState::Sound && b.level != FileState::Sound)
        return false;
    return writeAtomically(path, b.bytes);
}
