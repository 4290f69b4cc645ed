/*
 * Builds SQLite files with one chosen kind of damage, for testing how checks and repairs react.
 * Some kinds are made through SQLite itself, by changing a declaration in the schema table,
 * altering the data under the looser rule and putting the strict declaration back. The others are
 * written into the file as raw bytes at page positions found beforehand. Both ways need a sound
 * file to start from, with no other connection using it meanwhile.
 */
#include "DamagedFile.h"

#include "db/Sqlite.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <QtTest>

namespace {

const int kDamagedFilePage = 4096;

// Opens a connection of its own, so the statements run under the schema text as it now stands in
// the file. A connection opened before setSchemaSql() could still work from the old declarations.
void execOnDamagedFile(const QString &path, const QStringList &statements)
{
    SqlConnection conn(path);
    for (const QString &sql : statements)
        conn.exec(sql);
}

quint32 readDamagedFileU32(QFile &f, qint64 at)
{
    f.seek(at);
    const QByteArray b = f.read(4);
    return qFromBigEndian<quint32>(b.constData());
}

void writeDamagedFileU32(QFile &f, qint64 at, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    f.seek(at);
    f.write(b, 4);
}

// The column's declaration ("name TEXT", "'name' TEXT") in a CREATE TABLE text.
QRegularExpression damagedFileColumnDeclaration(const QString &column)
{
    // Group 1 holds the separator, the name and a one-word type, so a replacement with \1 keeps
    // them. For column name in "(id INTEGER, name TEXT NOT NULL)" it captures ", name TEXT".
    return QRegularExpression(QStringLiteral("([(,]\\s*['\"`]?") + QRegularExpression::escape(column)
                                  + QStringLiteral("['\"`]?\\s+\\w+)"),
                              QRegularExpression::CaseInsensitiveOption);
}

void damageDamagedFilePages(const QString &path, const QString &kind, const DamagedFile::Target &t)
{
    const QList<qint64> rowLeaves = DamagedFile::leafPages(path, t.table);
    const QList<qint64> indexLeaves = DamagedFile::leafPages(path, t.index);
    // The middle leaf and the second one are used below, so the trees must be large enough. A
    // failing QVERIFY only returns from this function; the calling test runs on unless it checks
    // for the failure itself.
    QVERIFY(rowLeaves.size() > 4 && indexLeaves.size() > 4);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The file header keeps the first free-list trunk page at byte 32 and the number of free pages
    // at byte 36, both big-endian. Pages count from 1, so page n starts at (n - 1) * 4096.
    const quint32 trunk = readDamagedFileU32(f, 32);
    const quint32 freePages = readDamagedFileU32(f, 36);
    QVERIFY(trunk > 0 && freePages > 2);
    const qint64 trunkAt = qint64(trunk - 1) * kDamagedFilePage;
    const quint32 trunkLeaves = readDamagedFileU32(f, trunkAt + 4);
    QVERIFY(trunkLeaves > 1);

    if (kind == QLatin1String("row page overwritten")) {
        f.seek((rowLeaves[rowLeaves.size() / 2] - 1) * kDamagedFilePage);
        f.write(QByteArray(kDamagedFilePage, '\x5a'));
    } else if (kind == QLatin1String("index page overwritten")) {
        f.seek((indexLeaves[indexLeaves.size() / 2] - 1) * kDamagedFilePage);
        f.write(QByteArray(kDamagedFilePage, '\x00'));
    } else if (kind == QLatin1String("free-list page used by a table")) {
        // One of the table's pages is listed as free as well.
        writeDamagedFileU32(f, trunkAt + 8 + 4 * trunkLeaves, quint32(rowLeaves[1]));
        writeDamagedFileU32(f, trunkAt + 4, trunkLeaves + 1);
        writeDamagedFileU32(f, 36, freePages + 1);
    } else if (kind == QLatin1String("page never used")) {
        // A free page falls off the free list.
        writeDamagedFileU32(f, trunkAt + 4, trunkLeaves - 1);
        writeDamagedFileU32(f, 36, freePages - 1);
    } else if (kind == QLatin1String("not a database")) {
        f.resize(0);
        f.write(QByteArray("only text, no database. ").repeated(500));
    } else {
        // A sound file passes through unchanged; a misspelt kind fails here with its name.
        QVERIFY2(kind == QLatin1String("sound"), qPrintable(kind));
    }
}

} // namespace

namespace DamagedFile {

// These texts are the keys that damage() and quickCheckSees() compare with. A new kind needs a
// branch in damage(), and quickCheckSees() answers true for it unless it is excluded there.
QStringList kinds()
{
    return {QStringLiteral("sound"),
            QStringLiteral("index entry removed"),
            QStringLiteral("row page overwritten"),
            QStringLiteral("index page overwritten"),
            QStringLiteral("free-list page used by a table"),
            QStringLiteral("page never used"),
            QStringLiteral("NOT NULL holding NULL"),
            QStringLiteral("duplicate in a unique index"),
            QStringLiteral("not a database")};
}

bool quickCheckSees(const QString &kind)
{
    // The quick check compares no index with its table and checks no UNIQUE constraint; it
    // does check NOT NULL.
    return kind != QLatin1String("sound") && kind != QLatin1String("index entry removed")
           && kind != QLatin1String("duplicate in a unique index");
}

void setSchemaSql(const QString &path, const QString &name, const QString &sql)
{
    SqlConnection conn(path);
    conn.exec(QStringLiteral("PRAGMA writable_schema = ON"));
    SqlStatement st = conn.prepareOnce(QStringLiteral("UPDATE sqlite_schema SET sql = ?1 WHERE name = ?2"));
    st.bind(1, sql).bind(2, name).exec();
    conn.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
}

QString schemaSql(const QString &path, const QString &name)
{
    SqlConnection conn(path, SqlConnection::Access::ReadOnly);
    SqlStatement st = conn.prepareOnce(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = ?1"));
    st.bind(1, name);
    return st.step() ? st.text(0) : QString();
}

QList<qint64> leafPages(const QString &path, const QString &btree)
{
    SqlConnection conn(path, SqlConnection::Access::ReadOnly);
    SqlStatement st = conn.prepareOnce(
        QStringLiteral("SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY pageno"));
    st.bind(1, btree);
    QList<qint64> pages;
    while (st.step())
        pages << st.int64(0);
    return pages;
}

void damage(const QString &path, const QString &kind, const Target &t)
{
    const QString rowid = QString::number(t.rowid);
    if (kind == QLatin1String("index entry removed")) {
        // Rebuilt as a partial index without the row, then declared whole again.
        const QString sql = schemaSql(path, t.index);
        QVERIFY(!sql.isEmpty());
        setSchemaSql(path, t.index, sql + QStringLiteral(" WHERE rowid <> ") + rowid);
        // REINDEX fills the index under the partial declaration and so skips the row; restoring
        // the text afterwards does not rebuild it. The index must have no WHERE of its own, and
        // its name goes in unquoted.
        execOnDamagedFile(path, {QStringLiteral("REINDEX ") + t.index});
        setSchemaSql(path, t.index, sql);
        return;
    }
    if (kind == QLatin1String("NOT NULL holding NULL")) {
        // The constraint taken out (when declared), the NULL written, the constraint declared.
        const QString sql = schemaSql(path, t.table);
        const QRegularExpression declared = damagedFileColumnDeclaration(t.column);
        QString without = sql;
        without.replace(
            QRegularExpression(declared.pattern() + QStringLiteral("\\s+NOT\\s+NULL"), declared.patternOptions()),
            QStringLiteral("\\1"));
        QString notNull = without;
        notNull.replace(declared, QStringLiteral("\\1 NOT NULL"));
        // Equal texts mean that the column's declaration was not found. If the column had no NOT
        // NULL to begin with, the first rewrite is skipped and the constraint is added at the end.
        QVERIFY(notNull != without);
        if (without != sql)
            setSchemaSql(path, t.table, without);
        execOnDamagedFile(path, {QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") + t.column
                                 + QStringLiteral(" = NULL WHERE rowid = ") + rowid});
        setSchemaSql(path, t.table, notNull);
        return;
    }
    if (kind == QLatin1String("duplicate in a unique index")) {
        QVERIFY(!t.uniqueIndex.isEmpty());
        const QString sql = schemaSql(path, t.uniqueIndex);
        QString plain = sql;
        plain.replace(
            QRegularExpression(QStringLiteral("^CREATE UNIQUE INDEX"), QRegularExpression::CaseInsensitiveOption),
            QStringLiteral("CREATE INDEX"));
        // Fails for an index that SQLite made itself for a UNIQUE constraint, as that has no
        // CREATE text to change.
        QVERIFY(plain != sql);
        setSchemaSql(path, t.uniqueIndex, plain);
        // The other row takes over this row's value while the index is a plain one, so both
        // entries get in before it is called unique again.
        execOnDamagedFile(path, {QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") + t.uniqueColumn
                                 + QStringLiteral(" = (SELECT ") + t.uniqueColumn + QStringLiteral(" FROM ") + t.table
                                 + QStringLiteral(" WHERE rowid = ") + rowid + QStringLiteral(") WHERE rowid = ")
                                 + QString::number(t.otherRowid)});
        setSchemaSql(path, t.uniqueIndex, sql);
        return;
    }
    damageDamagedFilePages(path, kind, t);
}

} // namespace DamagedFile
