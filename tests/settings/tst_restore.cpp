/*
 * Tests restoring account folders from backup archives into a program folder, from the filter on
 * entry names to the recovery after a restore that was cut off. Apart from entryPaths() and
 * recovery(), a test builds a live folder under app, gets an archive from backUp() or writes one
 * itself when it has to be malformed, restores it and compares the folders on disk. restore() runs
 * everything in one call; tests that look between the steps call stage(), swapIn() and finish() in
 * that order. init() gives each test function and data row new paths, so their folders never meet.
 */
#include "RestoreFixture.h"

#include "settings/BackupRun.h"
#include "settings/RestoreRun.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace backupfx;
using namespace restorefx;

class TestRestore : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Counted up by init() before each test function and each data row. tmp lives as long as the
    // test object, so without a new number a test would find the folders of the one before.
    int serial = 0;
    QString app; // this test function's program folder, "…/app/"
    QString src; // another machine's program folder, where archives are made

    // The root has to end in a slash, because "user/" is appended to it as it stands.
    QString userDir(const QString &root, const QString &account) const { return root + "user/" + account; }

    // An account folder: a database of `units` units of work and a few pictures.
    void makeAccount(const QString &root, const QString &account, int units, char picture)
    {
        makeDatabase(userDir(root, account) + "/db/db.sqlite", units);
        // The pictures get 1000, 1001 and 1002 bytes, so a mix-up shows in the length as well as
        // in the content. A QVERIFY that fails in this helper returns from the helper only: the
        // test is marked as failed, but its caller goes on.
        for (int i = 0; i < 3; ++i)
            QVERIFY(writeFile(userDir(root, account) + QStringLiteral("/image/p%1.jpg").arg(i),
                              QByteArray(1000 + i, picture)));
        // This folder stays empty, so it reaches the other side only if the archive carries
        // folders of their own. tree() lists folders too, which makes a lost one show in
        // sameAsArchived().
        QDir().mkpath(userDir(root, account) + "/docs");
    }

    QString backUp(const QString &userOrAll)
    {
        // Archives one account of src, or each of them for "all", and answers with the path of the
        // archive. An empty string means that the backup failed, so a caller has to look at it
        // before it blames the restore.
        BackupRun::Plan plan;
        plan.accountsRoot = src + "user/";
        plan.userOrAll = userOrAll;
        plan.target = tmp.path() + QStringLiteral("/%1_%2.kvx").arg(userOrAll).arg(serial);
        plan.stagingParent = src;
        const BackupRun::Result r = BackupRun::run(plan);
        return r.ok ? plan.target : QString();
    }

    // The restored folder holds what the archived one held: the same files byte for byte, and
    // its database (which the backup copied consistently, so its bytes differ) the same units.
    bool sameAsArchived(const QString &account) const
    {
        QMap<QString, QByteArray> got = tree(userDir(app, account));
        QMap<QString, QByteArray> want = tree(userDir(src, account));
        // remove() gives the number of entries taken out, so this both notes whether there was a
        // database and leaves it out of the byte comparison. An account archived without one must
        // also come back without one.
        const bool hasDb = want.remove("db/db.sqlite") > 0;
        if ((got.remove("db/db.sqlite") > 0) != hasDb || got != want)
            return false;
        if (!hasDb)
            return true;
        // The restored database has to be sound and whole by itself; the source only supplies the
        // number of units to expect.
        const Units a = checkUnits(userDir(app, account) + "/db/db.sqlite");
        const Units b = checkUnits(userDir(src, account) + "/db/db.sqlite");
        return a.sound && a.whole && a.units == b.units;
    }

    RestoreRun::StageResult restore(const QString &archive)
    {
        // After restoreClosed() the accounts are already in place and the working folders removed,
        // so there is nothing to look at in between. The size limits keep the defaults of Plan.
        RestoreRun::Plan plan;
        plan.appDir = app;
        plan.archive = archive;
        return RestoreRun::restoreClosed(plan);
    }

    void restoreFolderIsEmpty()
    {
        // The restore folder itself may stay behind, but no journal, staged copy or old folder
        // may. This is checked after failed restores as well as good ones.
        QVERIFY(!QFileInfo::exists(RestoreRun::journalPath(app)));
        QVERIFY(!QFileInfo::exists(app + "restore/staging"));
        QVERIFY(!QFileInfo::exists(app + "restore/old"));
    }

private slots:
    void init()
    {
        ++serial;
        // For serial 3 these are ".../app3/" and ".../src3/". Neither folder exists until a test
        // makes it.
        app = tmp.path() + QStringLiteral("/app%1/").arg(serial);
        src = tmp.path() + QStringLiteral("/src%1/").arg(serial);
    }

    // An empty account marks a name that has to be refused; inner and folder are then placeholders
    // that entryPaths() never compares.
    void entryPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("account"); // "" when skipped
        QTest::addColumn<QString>("inner");
        QTest::addColumn<bool>("folder");
        QTest::newRow("parent") << "../x.txt"
                                << ""
                                << "" << false;
        QTest::newRow("root") << "/x.txt"
                              << ""
                              << "" << false;
        QTest::newRow("drive") << "C:/x.txt"
                               << ""
                               << "" << false;
        QTest::newRow("drive inside") << "user/shop1/C:/x.txt"
                                      << ""
                                      << "" << false;
        QTest::newRow("up from user") << "user/../x.txt"
                                      << ""
                                      << "" << false;
        // Backslashes count as separators, so this is the same climb as in the row above.
        QTest::newRow("up, backslashes") << "user\\..\\x.txt"
                                         << ""
                                         << "" << false;
        // This name never leaves "user/", yet it crosses from one account into another. Staying
        // below the user folder is therefore not enough to be taken.
        QTest::newRow("up inside the account") << "user/shop1/../shop2/db/db.sqlite"
                                               << ""
                                               << "" << false;
        QTest::newRow("dot") << "user/shop1/./a"
                             << ""
                             << "" << false;
        QTest::newRow("directly under user") << "user/x.txt"
                                             << ""
                                             << "" << false;
        QTest::newRow("user itself") << "user/"
                                     << ""
                                     << "" << true;
        QTest::newRow("empty account") << "user//shop1/a"
                                       << ""
                                       << "" << false;
        QTest::newRow("empty inside") << "user/shop1//a"
                                      << ""
                                      << "" << false;
        // Windows reserves device names such as CON, NUL and COM1 in any letter case, and also
        // with an extension behind them. They are refused as a file and, in the LPT9 row, as an
        // account.
        QTest::newRow("device") << "user/shop1/CON"
                                << ""
                                << "" << false;
        QTest::newRow("device with extension") << "user/shop1/image/nul.jpg"
                                               << ""
                                               << "" << false;
        QTest::newRow("device COM1") << "user/shop1/com1.txt"
                                     << ""
                                     << "" << false;
        QTest::newRow("device as account") << "user/LPT9/a"
                                           << ""
                                           << "" << false;
        QTest::newRow("control character") << QStringLiteral("user/shop1/a\u0001b") << ""
                                           << "" << false;
        // Windows drops dots and blanks at the end of a file name, so two different entries could
        // end up as one file there.
        QTest::newRow("ends in dot and blank") << "user/shop1/image/x. "
                                               << ""
                                               << "" << false;
        QTest::newRow("ends in dot") << "user/shop1/image/x."
                                     << ""
                                     << "" << false;
        // SQLite looks for these side files next to a database when it opens it. One that came out
        // of an archive could be applied to a database it does not belong to.
        QTest::newRow("wal") << "user/shop1/db/db.sqlite-wal"
                             << ""
                             << "" << false;
        QTest::newRow("shm") << "user/shop1/db/db.sqlite-shm"
                             << ""
                             << "" << false;
        QTest::newRow("journal") << "user/shop1/db/db.sqlite-journal"
                                 << ""
                                 << "" << false;
        // This account name is refused, while a Persian file name inside shop1 is taken in the row
        // "persian file" below.
        QTest::newRow("unsafe account") << QStringLiteral("user/شاپ-1/db/db.sqlite") << ""
                                        << "" << false;
        // The top folder has to match in letter case, unlike the "DB" folder further down, which
        // is folded.
        QTest::newRow("Users") << "User/shop1/db/db.sqlite"
                               << ""
                               << "" << false;
        // Without a slash at the end this is a file standing where an account folder belongs. With
        // the slash, in the next row, it is the account folder itself and its inner path is empty.
        QTest::newRow("file as account folder") << "user/shop1"
                                                << ""
                                                << "" << false;
        QTest::newRow("account folder") << "user/shop1/"
                                        << "shop1"
                                        << "" << true;
        QTest::newRow("plain") << "user/x.txt/"
                               << ""
                               << "" << true;
        QTest::newRow("database") << "user/shop1/db/db.sqlite"
                                  << "shop1"
                                  << "db/db.sqlite" << false;
        // The folder name is folded to "db", so that on a file system that tells case apart the
        // database still lands at db/db.sqlite and not in a second folder beside it.
        QTest::newRow("DB") << "user/shop1/DB/db.sqlite"
                            << "shop1"
                            << "db/db.sqlite" << false;
        QTest::newRow("backslashes") << "user\\shop1\\image\\a.jpg"
                                     << "shop1"
                                     << "image/a.jpg" << false;
        // The literal holds two backslashes in front of "user", and the result is the same as
        // without them. "/x.txt" above is different, as there is no "user/" behind its slash.
        QTest::newRow("leading run") << "\\\\user/shop1/image/a.jpg"
                                     << "shop1"
                                     << "image/a.jpg" << false;
        // The slash at the end sets folder and does not become part of the inner path.
        QTest::newRow("folder") << "user/shop1/image/"
                                << "shop1"
                                << "image" << true;
        QTest::newRow("persian file") << QStringLiteral("user/shop1/docs/فاکتور.pdf") << "shop1"
                                      << QStringLiteral("docs/فاکتور.pdf") << false;
        QTest::newRow("superuser") << "user/superuser/db/db.sqlite"
                                   << "superuser"
                                   << "db/db.sqlite" << false;
    }
    void entryPaths()
    {
        QFETCH(QString, name);
        QFETCH(QString, account);
        QFETCH(QString, inner);
        QFETCH(bool, folder);
        const RestoreRun::EntryPath p = RestoreRun::cleanEntryPath(name);
        // A refused name ends the test here, since the remaining fields carry no expectation for
        // it.
        QCOMPARE(p.taken, !account.isEmpty());
        if (!p.taken)
            return;
        QCOMPARE(p.account, account);
        QCOMPARE(p.inner, inner);
        QCOMPARE(p.folder, folder);
    }

    // Bad names in a real archive write nothing outside the account folders.
    void skippedEntriesWriteNothing()
    {
        makeAccount(app, "shop1", 5, 'a');
        const QString archive = tmp.path() + "/names.kvx";
        {
            // The block destroys the writer before restore() opens the same file.
            RawArchive a(archive);
            QVERIFY(a.isOpen());
            for (const char *name :
                 {"../x.txt", "/x.txt", "C:/x.txt", "user/../x.txt", "user\\..\\x.txt", "user/x.txt", "user//shop1/a",
                  "user/shop1/CON", "user/shop1/image/nul.jpg", "user/shop1/image/x. ", "user/shop1/db/db.sqlite-wal"})
                a.file(QString::fromLatin1(name), "bad");
            a.file(QStringLiteral("user/shop1/a\u0001b"), "bad");
            QDir().mkpath(src);
            // Seven units tell the archived database from the five that shop1 starts with. Its
            // entry is named "DB", so the check of the tree below also proves the folded name on
            // disk.
            makeDatabase(src + "db.sqlite", 7);
            a.file("user/shop1/DB/db.sqlite", readFile(src + "db.sqlite"));
        }
        const RestoreRun::StageResult r = restore(archive);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.staged, QStringList{"shop1"});
        // Only what was taken is there: the database, under "db".
        QCOMPARE(tree(userDir(app, "shop1")).keys(), (QStringList{"db/", "db/db.sqlite"}));
        QCOMPARE(checkUnits(userDir(app, "shop1") + "/db/db.sqlite").units, 7);
        // The refused names aim at different places: the program folder, the user folder and the
        // account itself. Each is compared with its exact list of entries, so one stray file
        // anywhere among them fails the test.
        QCOMPARE(QDir(app).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"restore", "user"}));
        QCOMPARE(QDir(app + "user").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"shop1"});
        // "../x.txt", taken from the program folder, would land here.
        QVERIFY(!QFileInfo::exists(tmp.path() + "/x.txt"));
        restoreFolderIsEmpty();
    }

    void oneAccountLeavesTheOthers()
    {
        makeAccount(app, "shop1", 5, 'a');
        makeAccount(app, "shop2", 6, 'b');
        makeAccount(app, "superuser", 4, 's');
        // This picture exists nowhere in src. If shop1 were replaced or emptied by mistake, its
        // loss would change the digest.
        QVERIFY(writeFile(userDir(app, "shop1") + "/image/only_here.jpg", "old"));
        makeAccount(src, "superuser", 20, 'n');
        // src has a shop1 of its own with other content, so a backup that took more than the
        // account asked for would overwrite the live shop1 and be noticed.
        makeAccount(src, "shop1", 30, 'm');
        const QByteArray shop1 = treeDigest(userDir(app, "shop1"));
        const QByteArray shop2 = treeDigest(userDir(app, "shop2"));
        const QString archive = backUp("superuser");
        QVERIFY(!archive.isEmpty());

        const RestoreRun::StageResult r = restore(archive);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.accounts, QStringList{"superuser"});
        QCOMPARE(r.staged, QStringList{"superuser"});
        QVERIFY(sameAsArchived("superuser"));
        QCOMPARE(checkUnits(userDir(app, "superuser") + "/db/db.sqlite").units, 20);
        QCOMPARE(treeDigest(userDir(app, "shop1")), shop1);
        QCOMPARE(treeDigest(userDir(app, "shop2")), shop2);
        restoreFolderIsEmpty();
    }

    void allCreatesMissingAccounts()
    {
        makeAccount(app, "shop1", 5, 'a');
        // The archive does not hold this picture, so it has to be gone afterwards: a restore
        // replaces an account folder and does not merge into it.
        QVERIFY(writeFile(userDir(app, "shop1") + "/image/gone.jpg", "old"));
        makeAccount(src, "shop1", 30, 'm');
        makeAccount(src, "shop3", 12, 'k');
        QDir().mkpath(userDir(src, "empty_one") + "/image"); // an account without a database
        const QString archive = backUp("all");
        QVERIFY(!archive.isEmpty());
        const RestoreRun::StageResult r = restore(archive);
        QVERIFY2(r.ok, qPrintable(r.error));
        // The accounts are expected in order of name, with shop3 and empty_one created although
        // the program folder never had them.
        QCOMPARE(r.accounts, (QStringList{"empty_one", "shop1", "shop3"}));
        QCOMPARE(r.staged, r.accounts);
        for (const QString &account : r.accounts)
            QVERIFY2(sameAsArchived(account), qPrintable(account));
        QVERIFY(!QFileInfo::exists(userDir(app, "shop1") + "/image/gone.jpg"));
        restoreFolderIsEmpty();
    }

    // A bad account keeps its old folder byte for byte; the other account of the archive is restored.
    void badAccountKeepsItsFolder_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("flipped byte") << "crc";
        QTest::newRow("database fails its check") << "check";
        QTest::newRow("no database") << "nodb";
        QTest::newRow("100 MB declared as 1 KB") << "size";
    }
    void badAccountKeepsItsFolder()
    {
        QFETCH(QString, fault);
        makeAccount(app, "shop1", 5, 'a');
        makeAccount(app, "shop2", 6, 'b');
        // Opening the file for writing is enough to create it; the temporary QFile closes it again
        // at the end of the statement.
        QFile(userDir(app, "shop1") + "/db/db.sqlite-wal").open(QIODevice::WriteOnly); // an empty log beside it
        const QMap<QString, QByteArray> old1 = tree(userDir(app, "shop1"), true);
        makeAccount(src, "shop1", 30, 'm');
        makeAccount(src, "shop2", 40, 'n');
        const QByteArray db1 = readFile(userDir(src, "shop1") + "/db/db.sqlite");
        const QString archive = tmp.path() + QStringLiteral("/bad_%1.kvx").arg(fault);
        {
            // "nodb" matches no branch below, so shop1 then consists of its folders and one
            // picture without a database.
            RawArchive a(archive);
            a.folder("user/shop1/");
            a.folder("user/shop1/db/");
            // The content is intact here, but the checksum passed with it has its lowest bit
            // turned over, so the two cannot agree.
            if (fault == "crc")
                a.file("user/shop1/db/db.sqlite", db1, -1, qint64(crc32(db1) ^ 1));
            else if (fault == "check") {
                QByteArray broken = db1;
                // The first 4096 bytes, which include the 100-byte header of SQLite, stay as they
                // are, so the file still looks like a database. From there each 97th byte is
                // damaged: 4096, 4193, 4290 and so on.
                for (int i = 4096; i < broken.size(); i += 97)
                    broken[i] = char(broken[i] ^ 0x5a);
                a.file("user/shop1/db/db.sqlite", broken);
            } else if (fault == "size") {
                // The entry holds 104857600 bytes but declares 1024, with a checksum that fits
                // exactly those first 1024. A reader that stopped there would find the checksum
                // right, so the surplus itself has to count as the fault.
                const QByteArray big(100 << 20, 'z');
                a.file("user/shop1/db/db.sqlite", big, 1024, qint64(crc32(big.left(1024))));
            }
            // This picture is good in each row, yet it must not be restored either: one bad part
            // holds back the whole account.
            a.file("user/shop1/image/p0.jpg", "new picture");
            a.file("user/shop2/db/db.sqlite", readFile(userDir(src, "shop2") + "/db/db.sqlite"));
        }
        RestoreRun::Plan plan;
        plan.appDir = app;
        plan.archive = archive;
        const RestoreRun::StageResult r = RestoreRun::stage(plan);
        // One failed account does not make the run fail. ok stays true, and the account is listed
        // in failed instead of staged.
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.accounts, (QStringList{"shop1", "shop2"}));
        QCOMPARE(r.staged, QStringList{"shop2"});
        QCOMPARE(r.failed.size(), 1);
        QCOMPARE(r.failed.first().account, QStringLiteral("shop1"));
        // Never written past its declared size.
        const QFileInfo staged(RestoreRun::stagingRoot(app) + "shop1/db/db.sqlite");
        // The limit applies to the "size" row only, where the file may be missing or hold up to
        // 1024 bytes; for the other faults the last term lets any size pass.
        QVERIFY(!staged.exists() || staged.size() <= 1024 || fault != "size");
        // Only staged accounts are swapped in. finish() has to come after that, because the
        // staging folder is gone once it has run.
        for (const QString &account : r.staged)
            QVERIFY(RestoreRun::swapIn(app, account));
        RestoreRun::finish(app);

        QCOMPARE(tree(userDir(app, "shop1"), true), old1);
        QCOMPARE(checkUnits(userDir(app, "shop2") + "/db/db.sqlite").units, 40);
        restoreFolderIsEmpty();
    }

    void overTheCapWritesNothing_data()
    {
        QTest::addColumn<quint64>("cap");
        QTest::addColumn<qint64>("free");
        // The three pictures alone make 1000 + 1001 + 1002 = 3003 bytes, so the archive is over
        // this cap whatever the database adds. The second row keeps the default cap, which leaves
        // the free space as the reason to refuse.
        QTest::newRow("over the cap") << quint64(1000) << qint64(-1);
        QTest::newRow("over the free space") << RestoreRun::defaultCapBytes << qint64(1000);
    }
    void overTheCapWritesNothing()
    {
        QFETCH(quint64, cap);
        QFETCH(qint64, free);
        makeAccount(app, "shop1", 5, 'a');
        makeAccount(src, "shop1", 30, 'm');
        const QByteArray before = treeDigest(app + "user");
        const QString archive = backUp("shop1");
        RestoreRun::Plan plan;
        plan.appDir = app;
        plan.archive = archive;
        plan.capBytes = cap;
        plan.freeBytes = free;
        const RestoreRun::StageResult r = RestoreRun::stage(plan);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // entryList() is also empty for a folder that does not exist, so it makes no difference
        // here whether staging was created and left empty or never made.
        QCOMPARE(QDir(RestoreRun::stagingRoot(app)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        RestoreRun::finish(app);
        QCOMPARE(treeDigest(app + "user"), before);
    }

    void notAnArchive()
    {
        makeAccount(app, "shop1", 5, 'a');
        const QByteArray before = treeDigest(app + "user");
        // The name ends like that of a real archive, so the refusal has to come from the content.
        QVERIFY(writeFile(tmp.path() + "/junk.kvx", QByteArray(5000, 'j')));
        const RestoreRun::StageResult r = restore(tmp.path() + "/junk.kvx");
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(treeDigest(app + "user"), before);
        // No finish() is called in this test: restoreClosed() has to tidy up by itself even when
        // it fails.
        restoreFolderIsEmpty();
    }

    // What the journal says when a restore was cut off, and what the start-up step makes of it.
    void recovery_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<int>("movedOut"); // 0: nothing renamed, 1: the old folder moved out, 2: both
        QTest::addColumn<bool>("expectNew");
        QTest::newRow("begun, nothing moved") << "begin shop1\n" << 0 << false;
        // The account has no folder in its place in this state, and recovery has to bring the old
        // one back.
        QTest::newRow("begun, old moved out") << "begin shop1\n" << 1 << false;
        // There is no "done" line, but both renames have happened, so the new folder is complete
        // in its place and is kept.
        QTest::newRow("begun, both moved") << "begin shop1\n" << 2 << true;
        QTest::newRow("done") << "begin shop1\ndone shop1\n" << 2 << true;
        // The last line decides: an undo that was begun is carried through to the old folder,
        // although "done" stands before it.
        QTest::newRow("undo begun") << "begin shop1\ndone shop1\nundo shop1\n" << 2 << false;
        // With 3 the new folder has gone back to staging while the old one is still moved out, so
        // again nothing stands in the place of the account.
        QTest::newRow("undo, new moved out") << "begin shop1\ndone shop1\nundo shop1\n" << 3 << false;
        // The text stops inside a word and without a line end, so "do" does not count and the
        // outcome is that of "begun, both moved".
        QTest::newRow("torn line") << "begin shop1\ndo" << 2 << true;
    }
    void recovery()
    {
        QFETCH(QString, journal);
        QFETCH(int, movedOut);
        QFETCH(bool, expectNew);
        makeAccount(app, "shop1", 5, 'a');
        makeAccount(app, "shop2", 6, 'b');
        const QByteArray oldDigest = treeDigest(userDir(app, "shop1"));
        const QByteArray shop2 = treeDigest(userDir(app, "shop2"));
        makeAccount(RestoreRun::stagingRoot(app), "shop1", 9, 'n'); // ".../staging/user/shop1"
        const QString staged = RestoreRun::stagingRoot(app) + "shop1";
        // makeAccount() puts "user/" between root and account, one level deeper than staging is
        // laid out. The folder is lifted out of it and the rest removed, so that it does not look
        // like a staged account.
        QVERIFY(QDir().rename(RestoreRun::stagingRoot(app) + "user/shop1", staged));
        QDir(RestoreRun::stagingRoot(app) + "user").removeRecursively();
        const QByteArray newDigest = treeDigest(staged);
        QDir().mkpath(RestoreRun::oldRoot(app));
        const QString current = userDir(app, "shop1");
        const QString old = RestoreRun::oldRoot(app) + "shop1";
        // The steps add up: 2 performs the first two renames and 3 all of them, each starting from
        // the state the one before has left.
        if (movedOut >= 1)
            QVERIFY(QDir().rename(current, old));
        if (movedOut >= 2)
            QVERIFY(QDir().rename(staged, current));
        if (movedOut >= 3)
            QVERIFY(QDir().rename(current, staged));
        QVERIFY(writeFile(RestoreRun::journalPath(app), journal.toUtf8()));

        QVERIFY(RestoreRun::recover(app));
        QCOMPARE(treeDigest(current), expectNew ? newDigest : oldDigest);
        QCOMPARE(treeDigest(userDir(app, "shop2")), shop2);
        QVERIFY(checkUnits(current + "/db/db.sqlite").sound);
        restoreFolderIsEmpty();
        // The second call finds nothing left to recover and says so with false.
        QVERIFY(!RestoreRun::recover(app));
    }
};

QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
