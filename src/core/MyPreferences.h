#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// The per-machine key-value store: one JSON object in one file, one member per entry.
// Numbers, flags, lists and a few plain texts are stored under their own names; texts written
// through MyPreferences::setString are stored with name and value encrypted.
class PrefStore
{
public:
    explicit PrefStore(QString filePath);

    // Reads the file; false (and an empty store) when it exists but is not a JSON object.
    bool reload();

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

private:
    void persist();

    QString m_path;
    QJsonObject m_entries;
};

class MyPreferences
{
public:
    // Opens this thread's store. Workers pass mustBackup = false so they never touch the backup.
    static void loadPref(bool mustBackup = true);
    static PrefStore &getPrefrences();
    static bool isLoaded();

    static QString getString(const QString &name, const QString &def_value = QString());
    static void setString(const QString &name, const QString &value);

    static bool _isValidJson(const QString &text);

    static QString originalPath();
    static QString backupPath();
};
