// The split integrity check against the whole one, on files damaged in the ways that a crash, a
// bad disk or a careless tool leaves them.

#include "DamagedFile.h"
#include "db/IntegrityCheck.h"
#include "db/Sqlite.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void exec(const QString &path, const QStringList &statements)
{
    SqlConnection conn(path);
    for (const QString &sql : statements)
        conn.exec(sql);
}

// Two tables with indices (one unique), a NOT NULL column, and a dropped table whose pages
// make up the free list. Rollback journal, so every page is in the file itself.
void writeSoundFile(const QString &path)
{
    exec(path,
         {QStringLiteral("PRAGMA journal_mode = DELETE"),
          QStringLiteral("CREATE TABLE person (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                         "code TEXT, balance TEXT DEFAULT '')"),
          QStringLiteral("CREATE INDEX person_name ON person (name)"),
          QStringLiteral("CREATE UNIQUE INDEX person_code ON person (code)"),
          QStringLiteral("CREATE TABLE product (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, info TEXT)"),
          QStringLiteral("CREATE INDEX product_name ON product (name)"),
          QStringLiteral("CREATE TABLE scratch (x TEXT)"), QStringLiteral("BEGIN"),
          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                         "INSERT INTO person (name, code, balance) SELECT 'شخص ' || i, 'c' || i, i * 1000 FROM n"),
          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                         "INSERT INTO product (name, info) SELECT 'کالا ' || i, printf('%.*c', 60, 'x') FROM n"),
          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                         "INSERT INTO scratch SELECT printf('%.*c', 300, 'y') FROM n"),
          QStringLiteral("COMMIT"), QStringLiteral("DROP TABLE scratch")});
}

// The tables of the sound file, as the damage helpers name them.
DamagedFile::Target target()
{
    DamagedFile::Target t;
    t.table = QStringLiteral("person");
    t.index = QStringLiteral("person_name");
    t.column = QStringLiteral("name");
    t.rowid = 7;
    t.uniqueIndex = QStringLiteral("person_code");
    t.uniqueColumn = QStringLiteral("code");
    t.otherRowid = 2;
    return t;
}

IntegrityCheck::Result wholeCheck(const QString &path)
{
    SqlConnection conn(path, SqlConnection::Access::ReadOnly);
    return IntegrityCheck::whole(conn);
}

} // namespace

class TestIntegrityCheck : public QObject
{
    Q_OBJECT

private slots:
    void splitFailsWhereWholeFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("sound");
        for (const QString &kind : DamagedFile::kinds())
            QTest::newRow(qPrintable(kind)) << kind << (kind == QLatin1String("sound"));
    }
    void splitFailsWhereWholeFails()
    {
        QFETCH(QString, kind);
        QFETCH(bool, sound);
        QTemporaryDir dir;
        const QString path = dir.filePath("db.sqlite");
        writeSoundFile(path);
        DamagedFile::damage(path, kind, target());
        if (QTest::currentTestFailed())
            return;

        const IntegrityCheck::Result whole = wholeCheck(path);
        QCOMPARE(whole.ok, sound);
        QCOMPARE(whole.problems.isEmpty(), sound);
        if (kind != QLatin1String("not a database")) {
            // What the quick check before the main screen sees, and what it leaves to this one.
            SqlConnection conn(path, SqlConnection::Access::ReadOnly);
            QCOMPARE(!IntegrityCheck::quick(conn).ok, DamagedFile::quickCheckSees(kind));
        }
        for (int threads : {2, 3, IntegrityCheck::defaultThreads()}) {
            const IntegrityCheck::Result split = IntegrityCheck::split(path, threads);
            QCOMPARE(split.ok, whole.ok);
            QCOMPARE(split.problems.isEmpty(), sound);
            QVERIFY(split.problems.size() <= IntegrityCheck::maxProblems);
            if (kind != QLatin1String("not a database")) {
                // The quick check and the three tables of the file (the sequence table too).
                QCOMPARE(split.parts.size(), 4);
                QCOMPARE(split.threads, std::min(threads, 4));
            }
        }
    }

    // Larger tables, with more indices, start first, right after the quick check.
    void partsLargestFirst()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("db.sqlite");
        writeSoundFile(path);
        const IntegrityCheck::Result r = IntegrityCheck::split(path, 2);
        QVERIFY(r.ok);
        QStringList order;
        for (const IntegrityCheck::Part &p : r.parts) {
            order << p.table;
            QVERIFY(p.ran);
        }
        QCOMPARE(order, (QStringList{"", "person", "product", "sqlite_sequence"}));
    }

    void timeOutIsAFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("db.sqlite");
        writeSoundFile(path);
        const IntegrityCheck::Result r = IntegrityCheck::split(path, 2, 0);
        QVERIFY(!r.ok);
        QVERIFY(r.problems.join('\n').contains("longer than"));
    }

    // A unit of work still open is seen by its own connection only: the whole check runs there.
    void openTransactionIsCheckedOnItsConnection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("db.sqlite");
        writeSoundFile(path);
        SqlConnection conn(path);
        QCOMPARE(IntegrityCheck::run(conn).threads, std::min(IntegrityCheck::defaultThreads(), 4));
        conn.exec("BEGIN IMMEDIATE");
        conn.exec("INSERT INTO product (name) VALUES ('تازه')");
        const IntegrityCheck::Result r = IntegrityCheck::run(conn);
        QVERIFY(r.ok);
        QCOMPARE(r.threads, 1);
        conn.exec("ROLLBACK");

        SqlConnection memory(":memory:");
        QCOMPARE(IntegrityCheck::run(memory).threads, 1);
    }
};

QTEST_GUILESS_MAIN(TestIntegrityCheck)
#include "tst_integrity_check.moc"
