#pragma once

// Account folders for the backup tests, written straight to disk: databases in write-ahead mode
// with units of work of five rows and a counter, pictures and documents, and the readers that
// take an archive apart again.

#include "db/IntegrityCheck.h"
#include "db/Sqlite.h"
#include "settings/ZipReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace backupfx {

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tables of the units of work.
inline void prepareUnits(SqlConnection &db)
{
    db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS unit_row (unit INTEGER, i INTEGER, pad TEXT)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS unit_row_unit ON unit_row(unit)"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS counter (n INTEGER)"));
    if (db.queryColumn(QStringLiteral("SELECT COUNT(*) FROM counter")).value(0) == QLatin1String("0"))
        db.exec(QStringLiteral("INSERT INTO counter VALUES (0)"));
}

// One unit of work: five rows and the counter, in one transaction.
inline void writeUnit(SqlConnection &db, qint64 unit)
{
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    SqlStatement ins = db.prepare(QStringLiteral("INSERT INTO unit_row VALUES (?, ?, ?)"));
    for (int i = 0; i < 5; ++i) {
        ins.bind(1, unit).bind(2, i).bind(3, QString(200, QLatin1Char('x')));
        ins.exec();
        ins.reset();
    }
    SqlStatement up = db.prepare(QStringLiteral("UPDATE counter SET n = ?"));
    up.bind(1, unit);
    up.exec();
    db.exec(QStringLiteral("COMMIT"));
}

inline qint64 lastUnit(SqlConnection &db)
{
    return db.queryColumn(QStringLiteral("SELECT COALESCE(MAX(unit), 0) FROM unit_row")).value(0).toLongLong();
}

// A database with `units` units of work, left in write-ahead mode.
inline void makeDatabase(const QString &path, int units)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    SqlConnection db(path);
    prepareUnits(db);
    for (int u = 1; u <= units; ++u)
        writeUnit(db, u);
}

struct Units
{
    bool sound = false; // the whole integrity check found nothing
    bool whole = false; // every unit has its five rows, none is missing, the counter agrees
    qint64 units = 0;
};

inline Units checkUnits(const QString &path)
{
    Units u;
    try {
        SqlConnection db(path, SqlConnection::Access::ReadOnly);
        u.sound = IntegrityCheck::whole(db).ok;
        const bool noPart =
            db.queryColumn(QStringLiteral("SELECT COUNT(*) FROM (SELECT unit FROM unit_row GROUP BY unit "
                                          "HAVING COUNT(*) != 5)"))
                .value(0)
            == QLatin1String("0");
        const QStringList n = db.queryColumn(QStringLiteral("SELECT COUNT(DISTINCT unit) FROM unit_row"));
        const qint64 last = lastUnit(db);
        const qint64 counter = db.queryColumn(QStringLiteral("SELECT n FROM counter")).value(0).toLongLong();
        u.units = last;
        u.whole = noPart && n.value(0).toLongLong() == last && counter == last;
    } catch (const std::exception &) { }
    return u;
}

// Every table's rows, in order, hashed: what "unchanged" means for a database.
inline QByteArray contentDigest(const QString &path)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    SqlConnection db(path, SqlConnection::Access::ReadOnly);
    for (const QString &table :
         db.queryColumn(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        SqlStatement st = db.prepareOnce(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        h.addData(table.toUtf8());
        while (st.step())
            for (int c = 0; c < st.columnCount(); ++c)
                h.addData(st.text(c).toUtf8().append('\x1f'));
    }
    return h.result();
}

inline QByteArray entryBytes(const QString &archive, const QString &name)
{
    QByteArray out;
    if (!ZipReader::extract(archive, name, [&](const char *d, qint64 n) {
            out.append(d, n);
            return true;
        }))
        return QByteArray();
    return out;
}

inline QStringList entryNames(const QString &archive)
{
    QList<ZipReader::Entry> entries;
    ZipReader::list(archive, &entries);
    QStringList out;
    for (const auto &e : entries)
        out << e.name;
    return out;
}

// The archived database of an account, written out to a file of its own for opening.
inline Units archivedUnits(const QString &archive, const QString &account, const QString &scratch)
{
    const QString file = QDir(scratch).filePath(account + QStringLiteral("_extracted.sqlite"));
    QFile::remove(file);
    if (!writeFile(file, entryBytes(archive, QStringLiteral("user/") + account + QStringLiteral("/db/db.sqlite"))))
        return {};
    const Units u = checkUnits(file);
    QFile::remove(file);
    return u;
}

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xffffffffu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

} // namespace backupfx
