// The split integrity check against the whole one, on files damaged in the ways that a crash, a
// bad disk or a careless tool leaves them.

#include "db/IntegrityCheck.h"
#include "db/Sqlite.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

const int kPage = 4096;

void exec(const QString &path, const QStringList &statements)
{
    SqlConnection conn(path);
    for (const QString &sql : statements)
        conn.exec(sql);
}

// Rewrites a schema entry with the constraint of its table or index taken out (or put back):
// the change is seen by connections opened afterwards.
void setSchemaSql(const QString &path, const QString &name, const QString &sql)
{
    SqlConnection conn(path);
    conn.exec(QStringLiteral("PRAGMA writable_schema = ON"));
    SqlStatement st = conn.prepareOnce(QStringLiteral("UPDATE sqlite_schema SET sql = ?1 WHERE name = ?2"));
    st.bind(1, sql).bind(2, name).exec();
    conn.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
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

quint32 readU32(QFile &f, qint64 at)
{
    f.seek(at);
    const QByteArray b = f.read(4);
    return qFromBigEndian<quint32>(b.constData());
}

void writeU32(QFile &f, qint64 at, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    f.seek(at);
    f.write(b, 4);
}

// Two tables with indices (one unique), a NOT NULL column, and a dropped table whose pages
// make up the free list. Rollback journal, so every page is in the file itself.
void writeSoundFile(const QString &path)
{
    exec(path, {QStringLiteral("PRAGMA journal_mode = DELETE"),
                QStringLiteral("CREATE TABLE person (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                               "code TEXT, balance TEXT DEFAULT '')"),
                QStringLiteral("CREATE INDEX person_name ON person (name)"),
                QStringLiteral("CREATE UNIQUE INDEX person_code ON person (code)"),
                QStringLiteral("CREATE TABLE product (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, info TEXT)"),
                QStringLiteral("CREATE INDEX product_name ON product (name)"),
                QStringLiteral("CREATE TABLE scratch (x TEXT)"),
                QStringLiteral("BEGIN"),
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                               "INSERT INTO person (name, code, balance) SELECT 'شخص ' || i, 'c' || i, i * 1000 FROM n"),
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                               "INSERT INTO product (name, info) SELECT 'کالا ' || i, printf('%.*c', 60, 'x') FROM n"),
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                               "INSERT INTO scratch SELECT printf('%.*c', 300, 'y') FROM n"),
                QStringLiteral("COMMIT"),
                QStringLiteral("DROP TABLE scratch")});
}

void damage(const QString &path, const QString &kind)
{
    const QString personSql = QStringLiteral("CREATE TABLE person (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                             "name TEXT NOT NULL, code TEXT, balance TEXT DEFAULT '')");
    if (kind == QLatin1String("index entry removed")) {
        // Rebuilt as a partial index without row 7, then declared whole again.
        setSchemaSql(path, "person_name", "CREATE INDEX person_name ON person (name) WHERE id <> 7");
        exec(path, {QStringLiteral("REINDEX person_name")});
        setSchemaSql(path, "person_name", "CREATE INDEX person_name ON person (name)");
        return;
    }
    if (kind == QLatin1String("NOT NULL holding NULL")) {
        setSchemaSql(path, "person", QString(personSql).remove(QStringLiteral(" NOT NULL")));
        exec(path, {QStringLiteral("UPDATE person SET name = NULL WHERE id = 5")});
        setSchemaSql(path, "person", personSql);
        return;
    }
    if (kind == QLatin1String("duplicate in a unique index")) {
        setSchemaSql(path, "person_code", "CREATE INDEX person_code ON person (code)");
        exec(path, {QStringLiteral("UPDATE person SET code = 'c1' WHERE id = 2")});
        setSchemaSql(path, "person_code", "CREATE UNIQUE INDEX person_code ON person (code)");
        return;
    }

    const QList<qint64> productLeaves = leafPages(path, "product");
    const QList<qint64> indexLeaves = leafPages(path, "person_name");
    QVERIFY(productLeaves.size() > 4 && indexLeaves.size() > 4);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const quint32 trunk = readU32(f, 32);
    const quint32 freePages = readU32(f, 36);
    QVERIFY(trunk > 0 && freePages > 2);
    const qint64 trunkAt = qint64(trunk - 1) * kPage;
    const quint32 trunkLeaves = readU32(f, trunkAt + 4);
    QVERIFY(trunkLeaves > 1);

    if (kind == QLatin1String("row page overwritten")) {
        f.seek((productLeaves[productLeaves.size() / 2] - 1) * kPage);
        f.write(QByteArray(kPage, '\x5a'));
    } else if (kind == QLatin1String("index page overwritten")) {
        f.seek((indexLeaves[indexLeaves.size() / 2] - 1) * kPage);
        f.write(QByteArray(kPage, '\x00'));
    } else if (kind == QLatin1String("free-list page used by a table")) {
        // One of product's pages is listed as free as well.
        writeU32(f, trunkAt + 8 + 4 * trunkLeaves, quint32(productLeaves[1]));
        writeU32(f, trunkAt + 4, trunkLeaves + 1);
        writeU32(f, 36, freePages + 1);
    } else if (kind == QLatin1String("page never used")) {
        // A free page falls off the free list.
        writeU32(f, trunkAt + 4, trunkLeaves - 1);
        writeU32(f, 36, freePages - 1);
    } else if (kind == QLatin1String("not a database")) {
        f.resize(0);
        f.write(QByteArray("only text, no database. ").repeated(500));
    } else {
        QVERIFY2(kind == QLatin1String("sound"), qPrintable(kind));
    }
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
        QTest::newRow("sound") << "sound" << true;
        QTest::newRow("index entry removed") << "index entry removed" << false;
        QTest::newRow("row page overwritten") << "row page overwritten" << false;
        QTest::newRow("index page overwritten") << "index page overwritten" << false;
        QTest::newRow("free-list page used by a table") << "free-list page used by a table" << false;
        QTest::newRow("page never used") << "page never used" << false;
        QTest::newRow("NOT NULL holding NULL") << "NOT NULL holding NULL" << false;
        QTest::newRow("duplicate in a unique index") << "duplicate in a unique index" << false;
        QTest::newRow("not a database") << "not a database" << false;
    }
    void splitFailsWhereWholeFails()
    {
        QFETCH(QString, kind);
        QFETCH(bool, sound);
        QTemporaryDir dir;
        const QString path = dir.filePath("db.sqlite");
        writeSoundFile(path);
        damage(path, kind);
        if (QTest::currentTestFailed())
            return;

        const IntegrityCheck::Result whole = wholeCheck(path);
        QCOMPARE(whole.ok, sound);
        QCOMPARE(whole.problems.isEmpty(), sound);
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
