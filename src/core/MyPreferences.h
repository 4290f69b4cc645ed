#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// The per-machine key-value store: one JSON object in one file, one member per entry.
// Numbers, flags, lists and a few plain texts are stored under their own names; texts written
// through MyPreferences::setString are stored with name and value encrypted.
//
// Every change is written before the setter returns to the file and then to its backup copy,
// each through a temporary file that replaces the old one, so a crash leaves every file either
// old or new, never half of one, and one damaged file still leaves the other current.
// Several stores may be open over one file (the main thread's, each worker's, another
// process's): a change writes only its own entry into what the file holds at that moment,
// under a lock file, so one store never wipes out entries another wrote since it was opened.
class PrefStore
{
public:
    // Without a backup path the store keeps one file; without any path it keeps its entries in
    // memory only.
    explicit PrefStore(QString filePath, QString backupPath = QString());

    // Reads the main file, or the backup when the main file cannot be read, is not a JSON
    // object or holds a sealed value that does not open; false when the main file is such a
    // file. A missing main file and a missing backup are an empty store.
    bool reload();
    QString errorString() const { return m_error; }

    std::optional<QString> getString(const QString &key) const;
    std::optional<int> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    void setString(const QString &key, const QString &value);
    void setInt(const QString &key, int value);
    void setDouble(const QString &key, double value);
    void setBool(const QString &key, bool value);
    void setStringList(const QString &key, const QStringList &value);

    bool containsKey(const QString &key) const;
    void remove(const QString &key);
    QStringList getKeys() const;

    QString filePath() const { return m_path; }

    // Several changes written as one: while a Batch is open, changes are made in the store at
    // once but reach the files only when the outermost Batch ends, in one rewrite of the file
    // and one of its backup (each replaced whole, as every write is). A crash before the end
    // leaves both files as they were before the batch.
    class Batch
    {
    public:
        explicit Batch(PrefStore &store);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        PrefStore &m_store;
    };

    // True while every write of this store so far reached the disk.
    bool writesSucceeded() const { return m_writesOk; }
    // True when the last change reached both files (or the store keeps no file).
    bool lastWriteSucceeded() const { return m_lastWriteOk; }

private:
    void put(const QString &key, const QJsonValue &value);
    void changed(const QString &key);
    void persist(const QStringList &keys);

    QString m_path;
    QString m_backupPath;
    QJsonObject m_entries;
    QString m_error;
    bool m_writesOk = true;
    bool m_lastWriteOk = true;
    int m_batchDepth = 0;
    QStringList m_batchKeys; // changed inside the open batch, not yet written
};

class MyPreferences
{
public:
    // Opens this thread's store and holds it until the thread ends. With mustBackup the backup
    // copy is refreshed from a sound file; workers pass false so their start never touches it.
    // A file that cannot be read is replaced by a sound backup, or removed so the store opens
    // empty; a damaged file is never copied over a sound one.
    static void loadPref(bool mustBackup = true);
    static PrefStore &getPrefrences();
    static bool isLoaded();
    // This thread's store kept in memory only, never read from or written to a file (fuzz
    // targets and benchmarks that call code reading preferences thousands of times).
    static void loadInMemory();
    // Goes up whenever any store of the process may hold other entries than before (a write,
    // a removal, a reload, a store opened): readers that keep a value read from the
    // preferences read it again when this has changed.
    static quint64 changeCount();

    // The default is also returned when the stored value cannot be opened (changed after it
    // was written, written with another key or for another entry, not UTF-8, or in the
    // unsealed form of older versions), or when the installation's preference key is unusable.
    static QString getString(const QString &name, const QString &def_value = QString());
    // Empty text is stored as the empty value, any other text sealed with a fresh nonce. Nothing is stored when the
    // installation's preference key is unusable: a text meant to be encrypted is never written in the clear.
    // True when the value reached the files.
    static bool setString(const QString &name, const QString &value);

    // Any JSON value, not only objects and arrays.
    static bool _isValidJson(const QString &text);

    static QString originalPath();
    static QString backupPath();

    static void _backupPreferences();
    static bool _restorePreferencesFromBackup();
};
