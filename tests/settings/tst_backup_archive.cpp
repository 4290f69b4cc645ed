#include "BackupFixture.h"

#include "settings/BackupRun.h"
#include "settings/ZipHelpper.h"
#include "settings/ZipReader.h"

#include <QDateTime>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace backupfx;

// The child side of the consistency tests: units of work on the database, forever, until killed.
static int runWriter(const QString &path)
{
    SqlConnection db(path);
    prepareUnits(db);
    qint64 unit = lastUnit(db);
    writeUnit(db, ++unit);
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        writeUnit(db, ++unit);
}

class TestBackupArchive : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString root; // the folder of accounts, ".../user/"
    QString out; // where the archives go
    QString staging;
    std::function<void(int)> onProgress;

    QString acct(const QString &rel) const { return root + rel; }

    BackupRun::Result backUp(const QString &userOrAll, const QString &target, QStringList damaged = {})
    {
        BackupRun::Plan plan;
        plan.accountsRoot = root;
        plan.userOrAll = userOrAll;
        plan.target = target;
        plan.damagedAccounts = damaged;
        plan.stagingParent = staging;
        plan.onProgress = onProgress;
        return BackupRun::run(plan);
    }

private slots:
    void init()
    {
        const QString base = tmp.path() + QStringLiteral("/%1").arg(QDateTime::currentMSecsSinceEpoch());
        root = base + QStringLiteral("/app/user/");
        out = base + QStringLiteral("/out/");
        staging = base + QStringLiteral("/app/");
        QDir().mkpath(out);
        makeDatabase(acct("shop1/db/db.sqlite"), 20);
        QDir().mkpath(acct("shop1/image"));
        QVERIFY(writeFile(acct("shop1/docs/a.pdf"), QByteArray(70000, 'p')));
        QVERIFY(writeFile(acct("shop1/profile.jpg"), QByteArray("\xff\xd8jpeg", 6)));
        QVERIFY(writeFile(acct("shop1/تصویر.jpg"), QByteArray(3000, 'i')));
        QVERIFY(writeFile(acct("shop1/shop2/x.txt"), "not the account shop2"));
        QVERIFY(writeFile(acct("shop1/db/db.sqlite-journal"), "stale journal"));
        makeDatabase(acct("shop2/db/db.sqlite"), 3);
        QVERIFY(writeFile(acct("shop2/image/product_1.jpg"), QByteArray(5000, 'q')));
        QFile(acct("shop1/docs/a.pdf")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        // A time with an odd second, which the DOS fields alone cannot keep.
        QFile f(acct("shop1/profile.jpg"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 7)), QFileDevice::FileModificationTime));
    }

    // The archive of one account read back entry by entry.
    void archiveOfOneAccount()
    {
        SqlConnection keepOpen(acct("shop1/db/db.sqlite")); // leaves the -wal and -shm beside the file
        keepOpen.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        writeUnit(keepOpen, 21);
        QVERIFY(QFile::exists(acct("shop1/db/db.sqlite-wal")));
        const QString target = out + QStringLiteral("shop1.kvx");
        QList<int> percents;
        QMutex m;
        onProgress = [&](int p) {
            QMutexLocker lock(&m);
            percents << p;
        };
        const BackupRun::Result r = backUp(QStringLiteral("shop1"), target);
        onProgress = {};
        QCOMPARE(percents.value(0), 0);
        QVERIFY(percents.contains(100));
        QVERIFY(percents.contains(25));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!QFile::exists(BackupRun::partPathOf(target)));

        QList<ZipReader::Entry> entries;
        QVERIFY(ZipReader::list(target, &entries));
        const QStringList expected = {"user/shop1/",
                                      "user/shop1/db/",
                                      "user/shop1/db/db.sqlite",
                                      "user/shop1/docs/",
                                      "user/shop1/docs/a.pdf",
                                      "user/shop1/image/",
                                      "user/shop1/profile.jpg",
                                      "user/shop1/shop2/",
                                      "user/shop1/shop2/x.txt",
                                      QStringLiteral("user/shop1/تصویر.jpg")};
        QStringList names;
        for (const auto &e : entries)
            names << e.name;
        QCOMPARE(names, expected);
        QCOMPARE(r.entries, expected);
        QVERIFY(ZipReader::verify(target, &expected));

        for (const auto &e : entries) {
            const bool folder = e.name.endsWith(u'/');
            const QString source = root + e.name.mid(5);
            QVERIFY2(e.flag & (1u << 11), qPrintable(e.name));
            QCOMPARE(e.method, 0u);
            QCOMPARE(e.madeBy >> 8, 3u);
            QCOMPARE(e.compressedSize, e.size);
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(source).constData(), &st), 0);
            QCOMPARE(e.externalAttributes >> 16, quint32(st.st_mode));
            const QDateTime modified = QFileInfo(source).lastModified();
            QCOMPARE(e.modifiedSecs, modified.toSecsSinceEpoch());
            const QDateTime local = modified.toLocalTime();
            QCOMPARE(int(e.dosDate & 0x1f) * 2, local.time().second() & ~1);
            QCOMPARE(int((e.dosDate >> 5) & 0x3f), local.time().minute());
            QCOMPARE(int((e.dosDate >> 25) + 1980), local.date().year());
            const QByteArray bytes = entryBytes(target, e.name);
            QCOMPARE(e.size, quint64(bytes.size()));
            QCOMPARE(e.crc, crc32(bytes));
            if (folder)
                QCOMPARE(e.size, 0u);
            else if (!e.name.endsWith(QLatin1String("db.sqlite")))
                QCOMPARE(bytes, readFile(source));
        }
        // The database is a copy of its own: sound, with the unit still in the -wal, and in the
        // rollback-journal mode, so the archive needs no -wal beside it.
        const QByteArray db = entryBytes(target, QStringLiteral("user/shop1/db/db.sqlite"));
        QCOMPARE(db.mid(18, 2), QByteArray("\x01\x01", 2));
        const Units u = archivedUnits(target, QStringLiteral("shop1"), tmp.path());
        QVERIFY(u.sound && u.whole);
        QCOMPARE(u.units, 21);
    }

    void selection_data()
    {
        QTest::addColumn<QString>("userOrAll");
        QTest::addColumn<QStringList>("prefixes"); // every entry starts with one of them, each is used
        QTest::newRow("shop2") << "shop2" << QStringList{"user/shop2/"};
        QTest::newRow("all") << "all" << QStringList{"user/shop1/", "user/shop2/", "user/other/"};
    }
    void selection()
    {
        QFETCH(QString, userOrAll);
        QFETCH(QStringList, prefixes);
        // An account folder without a database (never signed in here) is archived with the rest.
        QVERIFY(writeFile(acct("other/profile.jpg"), "o"));
        const QString target = out + userOrAll + QStringLiteral(".kvx");
        const BackupRun::Result r = backUp(userOrAll, target);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QStringList names = entryNames(target);
        QVERIFY(!names.contains(QStringLiteral("user/")));
        for (const QString &n : names)
            QVERIFY2(std::any_of(prefixes.begin(), prefixes.end(), [&](const QString &p) { return n.startsWith(p); }),
                     qPrintable(n));
        for (const QString &p : prefixes)
            QVERIFY2(names.contains(p), qPrintable(p));
        QCOMPARE(names.contains(QStringLiteral("user/shop1/shop2/x.txt")), userOrAll == "all");
        QVERIFY(!std::any_of(names.begin(), names.end(), [](const QString &n) {
            return n.endsWith(QLatin1String("-wal")) || n.endsWith(QLatin1String("-shm"))
                   || n.endsWith(QLatin1String("-journal"));
        }));
        QVERIFY(archivedUnits(target, QStringLiteral("shop2"), tmp.path()).whole);
        if (userOrAll == "all") {
            // shop1's stale journal was rolled back on a copy; the account's own files are untouched.
            QVERIFY(archivedUnits(target, QStringLiteral("shop1"), tmp.path()).whole);
            QCOMPARE(readFile(acct("shop1/db/db.sqlite-journal")), QByteArray("stale journal"));
        }
    }

    // Links are followed, each real folder once: a link back up ends the walk there.
    void linkLoops()
    {
        QVERIFY(QFile::link(acct("shop1"), acct("shop1/image/loop")));
        QVERIFY(QFile::link(acct("shop1/docs"), acct("shop1/docs_again")));
        QVERIFY(QFile::link(acct("shop1/docs/a.pdf"), acct("shop1/image/a_link.pdf")));
        const QString target = out + QStringLiteral("loop.kvx");
        const BackupRun::Result r = backUp(QStringLiteral("all"), target);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QStringList names = entryNames(target);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QVERIFY(!names.contains(QStringLiteral("user/shop1/image/loop/")));
        QCOMPARE(
            names.count(QStringLiteral("user/shop1/docs/")) + names.count(QStringLiteral("user/shop1/docs_again/")), 1);
        // A link to a file is archived with the file's bytes.
        QCOMPARE(entryBytes(target, QStringLiteral("user/shop1/image/a_link.pdf")), readFile(acct("shop1/docs/a.pdf")));
        QVERIFY(r.bytes < 10 * 1024 * 1024);
    }

    // A failed run leaves nothing under the target's name that was not there, and no part file.
    void failures_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("folder that cannot be written") << "unwritable";
        QTest::newRow("account folder missing") << "no account";
        QTest::newRow("database that fails its check") << "damaged";
    }
    void failures()
    {
        QFETCH(QString, situation);
        QString target = out + QStringLiteral("f.kvx");
        QString user = QStringLiteral("shop1");
        QVERIFY(writeFile(target, "the older backup"));
        if (situation == "unwritable") {
            QVERIFY(writeFile(out + QStringLiteral("blocker"), "a file"));
            target = out + QStringLiteral("blocker/f.kvx");
        } else if (situation == "no account") {
            user = QStringLiteral("nobody");
        } else {
            // Leaf pages overwritten as a bad disk leaves them: the copy is made, its check fails.
            {
                SqlConnection more(acct("shop1/db/db.sqlite"));
                for (int u = 21; u <= 300; ++u)
                    writeUnit(more, u);
            }
            QFile db(acct("shop1/db/db.sqlite"));
            QVERIFY(db.open(QIODevice::ReadWrite));
            QVERIFY(db.size() > 12 * 4096);
            for (int page = 6; page < 10; ++page) {
                db.seek(qint64(page) * 4096 + 8);
                db.write(QByteArray(4000, '\x5a'));
            }
        }
        const BackupRun::Result r = backUp(user, target);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        if (situation == "damaged")
            QVERIFY2(r.error.contains(QStringLiteral("سالم نیست")), qPrintable(r.error));
        QVERIFY(!QFile::exists(BackupRun::partPathOf(target)));
        QCOMPARE(readFile(out + QStringLiteral("f.kvx")), QByteArray("the older backup"));
        QCOMPARE(QDir(staging).entryList({QStringLiteral(".backup-*")}, QDir::Dirs | QDir::Hidden).size(), 0);
    }

    // A file listed and gone when its bytes are read fails the archive.
    void vanishedFile()
    {
        ZipHelpper zip;
        QVERIFY(zip.create(out + QStringLiteral("direct.kvx.part")));
        QVERIFY(QFile::remove(acct("shop1/profile.jpg")));
        QVERIFY(!zip.addFile(acct("shop1/profile.jpg"), QStringLiteral("user/shop1/profile.jpg")));
        QVERIFY(zip.errorString().contains(QStringLiteral("profile.jpg")));
    }

    // An earlier archive at the target is replaced by the rename, whole.
    void replacesAnEarlierArchive()
    {
        const QString target = out + QStringLiteral("again.kvx");
        QVERIFY(writeFile(target, "the older backup"));
        QVERIFY(writeFile(BackupRun::partPathOf(out + QStringLiteral("killed.kvx")), "half an archive"));
        const BackupRun::Result r = backUp(QStringLiteral("shop2"), target);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(ZipReader::verify(target));
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"again.kvx"}); // the stray part is gone
    }

    // An account closed as damaged: its file as found, never opened (it is not a database).
    void damagedAccountIsCopiedAsFound()
    {
        const QByteArray garbage = QByteArray("not a database at all ") + QByteArray(9000, '\x5a');
        QFile::remove(acct("shop2/db/db.sqlite-wal"));
        QFile::remove(acct("shop2/db/db.sqlite-shm"));
        QVERIFY(writeFile(acct("shop2/db/db.sqlite"), garbage));
        const QString target = out + QStringLiteral("damaged.kvx");
        BackupRun::Result r = backUp(QStringLiteral("all"), target, {QStringLiteral("shop2")});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(entryBytes(target, QStringLiteral("user/shop2/db/db.sqlite")), garbage);
        QVERIFY(archivedUnits(target, QStringLiteral("shop1"), tmp.path()).whole);
        // Not marked as damaged, the same file fails the copy and nothing is written.
        r = backUp(QStringLiteral("all"), out + QStringLiteral("unmarked.kvx"));
        QVERIFY(!r.ok);
        QVERIFY(!QFile::exists(out + QStringLiteral("unmarked.kvx")));
    }

    // A writer in another process commits units of work while the backups run: each archived
    // database is sound and holds whole units only.
    void consistentWhileWritten()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--writer", acct("shop1/db/db.sqlite")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        qint64 previous = 0;
        for (int i = 0; i < 4; ++i) {
            const QString target = out + QStringLiteral("busy_%1.kvx").arg(i);
            const BackupRun::Result r = backUp(QStringLiteral("shop1"), target);
            QVERIFY2(r.ok, qPrintable(r.error));
            const Units u = archivedUnits(target, QStringLiteral("shop1"), tmp.path());
            QVERIFY(u.sound);
            QVERIFY(u.whole);
            QVERIFY(u.units > 20);
            QVERIFY(u.units >= previous);
            previous = u.units;
        }
        child.kill(); // mid-unit most of the time; its -wal stays behind, never checkpointed
        QVERIFY(child.waitForFinished());
        QVERIFY(QFileInfo(acct("shop1/db/db.sqlite-wal")).size() > 0);

        // The account is closed now: the copy honours what the -wal holds, and leaves it there.
        const Units live = checkUnits(acct("shop1/db/db.sqlite"));
        QVERIFY(live.whole && live.units > previous);
        const QByteArray walBefore = readFile(acct("shop1/db/db.sqlite-wal"));
        const QString target = out + QStringLiteral("after_kill.kvx");
        const BackupRun::Result r = backUp(QStringLiteral("shop1"), target);
        QVERIFY2(r.ok, qPrintable(r.error));
        const Units u = archivedUnits(target, QStringLiteral("shop1"), tmp.path());
        QVERIFY(u.sound && u.whole);
        QCOMPARE(u.units, live.units);
        QCOMPARE(readFile(acct("shop1/db/db.sqlite-wal")), walBefore);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    TestBackupArchive test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup_archive.moc"
