/*
 * Writes through one PrefStore and reads through another on the same path, so that the answers
 * come from the file and not from shared memory. A single setter reaches the main file and the
 * backup at once. While a Batch lives, changes stay in the store's memory, and the end of the
 * outermost one writes them together.
 */
#include "TempEnv.h"
#include "core/MyPreferences.h"

#include <QtTest>

class TestPrefStore : public QObject
{
    Q_OBJECT
private slots:
    void plainEntriesSurviveAReload();
    void aBatchReachesBothFilesOnceAtItsEnd();
};

void TestPrefStore::plainEntriesSurviveAReload()
{
    TempEnv env;
    PrefStore a(env.path(QStringLiteral("p.json")));
    a.setInt(QStringLiteral("app_font_size"), 7);
    a.setBool(QStringLiteral("flag"), true);
    a.setStringList(QStringLiteral("list"), {QStringLiteral("الف"), QStringLiteral("b")});

    PrefStore b(env.path(QStringLiteral("p.json")));
    QVERIFY(b.reload());
    QCOMPARE(b.getInt(QStringLiteral("app_font_size")).value_or(-1), 7);
    QCOMPARE(b.getBool(QStringLiteral("flag")).value_or(false), true);
    QCOMPARE(b.getStringList(QStringLiteral("list")).value_or(QStringList{}),
             (QStringList{QStringLiteral("الف"), QStringLiteral("b")}));
    // A missing key gives an empty optional, which a caller can tell from a stored 0.
    QVERIFY(!b.getInt(QStringLiteral("missing")).has_value());
}

void TestPrefStore::aBatchReachesBothFilesOnceAtItsEnd()
{
    TempEnv env;
    const QString main = env.path(QStringLiteral("p.json")), backup = env.path(QStringLiteral("p_backup.json"));
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    PrefStore a(main, backup);
    a.setString(QStringLiteral("old"), QStringLiteral("gone soon"));
    const QByteArray before = bytes(main);
    QCOMPARE(bytes(backup), before);
    {
        const PrefStore::Batch outer(a);
        a.setString(QStringLiteral("date"), QStringLiteral("2024-06-01 09:00:00"));
        {
            // Batches nest: the end of this inner one must not write, which the comparisons with
            // before further down confirm.
            const PrefStore::Batch inner(a);
            a.setInt(QStringLiteral("count"), 2);
        }
        a.remove(QStringLiteral("old"));
        // The store reads its own changes at once; the files stay as they were until the end.
        QCOMPARE(a.getInt(QStringLiteral("count")).value_or(0), 2);
        QVERIFY(!a.containsKey(QStringLiteral("old")));
        QCOMPARE(bytes(main), before);
        QCOMPARE(bytes(backup), before);
        // Another store writes meanwhile: its entry stays when the batch is written.
        PrefStore other(main, backup);
        // The batch belongs to a alone, so this store loads the old state and writes at once. When
        // outer ends, a has to merge its own changes into that newer file instead of overwriting
        // it.
        QVERIFY(other.reload());
        other.setInt(QStringLiteral("theirs"), 5);
    }
    QVERIFY(a.lastWriteSucceeded());
    QCOMPARE(bytes(backup), bytes(main));
    // Each file is opened without the other, so the backup must be complete by itself. The removal
    // of old has to hold even though the other store had loaded that entry before it wrote.
    for (const QString &path : {main, backup}) {
        PrefStore b(path);
        QVERIFY(b.reload());
        QCOMPARE(b.getString(QStringLiteral("date")).value_or(QString()), QStringLiteral("2024-06-01 09:00:00"));
        QCOMPARE(b.getInt(QStringLiteral("count")).value_or(0), 2);
        QCOMPARE(b.getInt(QStringLiteral("theirs")).value_or(0), 5);
        QVERIFY(!b.containsKey(QStringLiteral("old")));
    }
}

QTEST_GUILESS_MAIN(TestPrefStore)
#include "tst_prefstore.moc"
