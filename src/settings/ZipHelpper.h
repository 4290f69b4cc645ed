#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QFileInfo;

// The writer of one backup archive: a ZIP written in one pass, entries in the order of a
// recursive listing of the folder of accounts and then the central directory. Entry names are
// UTF-8 (flag bit 11) under the top folder "user/", folders carry a trailing "/", files are
// stored without compression with their size and CRC-32, and every entry keeps its last-modified
// time in whole seconds (the DOS fields and an extended time stamp) and its mode in the upper 16
// bits of the external attributes. Zip64 records appear only for an entry or archive past 4 GiB.
// Files are streamed in blocks, never read whole.
//
// Order of calls: create, start (or addFile / addFolder), close. Any failure leaves a reason in
// errorString(); the caller removes the unfinished file.
class ZipHelpper
{
public:
    ZipHelpper();
    ~ZipHelpper();
    ZipHelpper(const ZipHelpper &) = delete;
    ZipHelpper &operator=(const ZipHelpper &) = delete;

    // The folder of accounts listed by start(); by default the program's "user/" folder.
    void setRoot(const QString &accountsRoot);
    // Archives `replacement`'s bytes in place of the file at `original` (a consistent copy of a
    // live database); the entry keeps the original's name, time and mode.
    void substitute(const QString &original, const QString &replacement);

    // Called after every block written with the file bytes stored so far.
    void setProgress(std::function<void(qint64 bytes)> progress) { m_progress = std::move(progress); }

    // Opens (creates or truncates) the archive at `path` and starts the encoder.
    bool create(const QString &path);
    // Adds what belongs to the archive of `userOrAll` (one account's folder by its user name, or
    // "all"): links are followed, each real folder once, so a loop ends where it returns. The
    // database's -wal, -shm and -journal files are left out.
    bool start(const QString &userOrAll);
    bool addFile(const QString &file, const QString &entryName);
    bool addFolder(const QString &folder, const QString &entryName);
    // Writes the central directory and closes the file, its bytes forced to the disk.
    bool close();

    QString errorString() const { return m_error; }
    // The names written so far, in order.
    QStringList entryNames() const { return m_names; }
    qint64 bytesStored() const { return m_bytes; }

    // The file system's mode of a file or folder (type and permission bits).
    static quint32 unixMode(const QFileInfo &info);
    static bool isDatabaseSidecar(const QString &fileName);

private:
    bool openEntry(const QFileInfo &meta, const QString &entryName, bool zip64);
    bool addFileFrom(const QString &source, const QFileInfo &meta, const QString &entryName);
    bool walk(const QString &folder, const QString &relative);
    bool fail(const QString &reason, const QString &detail = QString());

    QFile _output;
    void *_encoder = nullptr; // minizip's zipFile
    QString m_root;
    QString m_top;
    QHash<QString, QString> m_substitutes; // canonical path -> file archived in its place
    QSet<QString> m_visited; // canonical paths of the folders listed
    QStringList m_names;
    QByteArray m_buffer;
    qint64 m_bytes = 0;
    QString m_error;
    std::function<void(qint64)> m_progress;
};
