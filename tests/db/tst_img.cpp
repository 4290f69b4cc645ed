/*
 * Checks the fetch times that Img keeps in the img table and the move of a newly taken picture to
 * its record's file name. Each test or data row opens its own TestAccount under a new name, so
 * tables start without rows from the one before. The times are read back through Img and the rows
 * counted in SQL, which shows both the value and that no name is stored twice. The picture tests
 * work on real files in G::imgDir(), which is read after the account is opened.
 */
#include "TestAccount.h"
#include "schema/DBHelper.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "core/Login.h"

#include "core/G.h"
#include "db/Img.h"

#include <QtTest>

using namespace testdb;

class TestImg : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Raised before use, so the first account is img_1 and no name comes twice within a run.
    int serial = 0;
    QString nextUser() { return QStringLiteral("img_%1").arg(++serial); }

private slots:
    void fetchTimesKeepOneRowPerName()
    {
        // Asked before an account is opened on purpose: reading a time must give 0 then and not
        // fail.
        QCOMPARE(Img::getLastTryGetImage("person_5"), qint64(0)); // no database
        TestAccount a(nextUser());
        QCOMPARE(Img::getLastTryGetImage("person_5"), qint64(0));
        Img::setLastTryGetImage("person_5", 100);
        // Too large for 32 bits, so a time cut short anywhere between writing and reading would
        // show up below.
        Img::setLastTryGetImage("person_5", 4293000999000);
        QCOMPARE(count("img", "name = 'person_5'"), 1);
        QCOMPARE(Img::getLastTryGetImage("person_5"), qint64(4293000999000));
        // Written past Img to get a value that isn't a number; it has to read as 0, the same as no
        // record.
        DB::db().exec("INSERT INTO img (name, updated) VALUES ('x_1', 'abc')");
        QCOMPARE(Img::getLastTryGetImage("x_1"), qint64(0));
    }

    // Many names at once: the same rows as one name at a time would leave.
    void fetchTimesOfManyNames()
    {
        TestAccount a(nextUser());
        Img::setLastTryGetImage("product_1", 100);
        // One call mixes a name that has a row, a new name given twice and a name with a quote in
        // it. Three rows must result, not four, and the quote must not break the statement.
        Img::setLastTryGetImages({"product_1", "product_2", "sku_\"3", "product_2"}, 200);
        QCOMPARE(count("img", "1"), 3);
        for (const char *name : {"product_1", "product_2", "sku_\"3"})
            QCOMPARE(Img::getLastTryGetImage(name), qint64(200));
        Img::setLastTryGetImages({"product_2", "sku_\"3"}, 300);
        QCOMPARE(count("img", "1"), 3);
        // product_1 wasn't in the second list, so it keeps 200 while the others move to 300.
        QCOMPARE(Img::getLastTryGetImage("product_1"), qint64(200));
        QCOMPARE(Img::getLastTryGetImage("sku_\"3"), qint64(300));
    }

    void onlyUserUpdatesRecordTheFetchTime_data()
    {
        QTest::addColumn<bool>("byUser");
        QTest::newRow("by user") << true;
        QTest::newRow("from server data") << false;
    }
    void onlyUserUpdatesRecordTheFetchTime()
    {
        QFETCH(bool, byUser);
        TestAccount a(nextUser());
        const qint64 id = DB::insert("person", KeyValues{{"name", "رضا"}}, false);
        const QString name = "person_" + QString::number(id);
        // Adding the row with false as the last argument leaves no fetch time, so whatever is
        // found after the update comes from the update.
        QCOMPARE(Img::getLastTryGetImage(name), qint64(0));
        DB::update("person", {{"name", "رضا ۲"}}, {{"person_id", id}}, byUser);
        // A row changed on another device keeps its old time, so its new picture is fetched.
        QCOMPARE(Img::getLastTryGetImage(name), byUser ? TestAccount::clock : qint64(0));
    }

    void saveImageMovesTheTakenPicture_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QString>("viewName");
        QTest::addColumn<bool>("ownCropPath");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("moved");
        QTest::newRow("from crop.jpg") << true << "person" << false << false << true;
        QTest::newRow("from the view's crop path") << true << "person" << true << false << true;
        // QFile::rename() doesn't overwrite, so a target that already exists is a case of its own.
        QTest::newRow("replaces the old picture") << true << "person" << false << true << true;
        QTest::newRow("never edited") << false << "person" << false << false << false;
        // Without a view name nothing is moved, even though the picture was edited and crop.jpg is
        // there.
        QTest::newRow("view without a name") << true << "" << false << false << false;
    }
    void saveImageMovesTheTakenPicture()
    {
        QFETCH(bool, edited);
        QFETCH(QString, viewName);
        QFETCH(bool, ownCropPath);
        QFETCH(bool, targetExists);
        QFETCH(bool, moved);
        TestAccount a(nextUser());
        const QString dir = G::imgDir();
        const QString source = dir + (ownCropPath ? "edited_42.jpg" : "crop.jpg");
        const QString target = dir + "person_42.jpg";
        // The file is closed when the lambda returns, so the bytes are on disk before saveImage()
        // moves it.
        auto write = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write(source, "new picture");
        if (targetExists)
            write(target, "old picture");

        // An empty crop path makes saveImage() fall back on crop.jpg in the image folder.
        Img::TakenPicture view{edited, viewName, ownCropPath ? source : QString()};
        // The target name is built from the prefix and the id: "person_" and 42 give
        // person_42.jpg.
        QCOMPARE(Img::saveImage(view, "person_", 42), moved);
        // The picture is moved and not copied, so the source is gone exactly when the call returns
        // true.
        QCOMPARE(QFile::exists(source), !moved);
        if (moved) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("new picture"));
            // The view's path is cleared after a move, as the file it named is no longer there;
            // otherwise it stays as it was.
            QVERIFY(view.cropFilePath.isEmpty());
        } else {
            QCOMPARE(QFile::exists(target), targetExists);
            QCOMPARE(view.cropFilePath, ownCropPath ? source : QString());
        }
        QCOMPARE(count("img"), 0); // the row's own update records the time
    }

    void saveImageWithoutSourceChangesNothing()
    {
        TestAccount a(nextUser());
        const QString missing = G::imgDir() + "gone.jpg";
        Img::TakenPicture view{true, "person", missing};
        QVERIFY(!Img::saveImage(view, "person_", 7));
        // The view is edited and named, so only the missing file stops the save. The path is kept,
        // as nothing was moved.
        QCOMPARE(view.cropFilePath, missing);
        QVERIFY(!QFile::exists(G::imgDir() + "person_7.jpg"));
    }
};

QTEST_GUILESS_MAIN(TestImg)
#include "tst_img.moc"
