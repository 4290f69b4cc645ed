#include "SchemaAccount.h"

#include "db/Img.h"

#include <QtTest>

using namespace schematest;

class TestImg : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("img_%1").arg(++serial); }

private slots:
    void fetchTimesKeepOneRowPerName()
    {
        QCOMPARE(Img::getLastTryGetImage("person_5"), qint64(0)); // no database
        TestAccount a(nextUser());
        QCOMPARE(Img::getLastTryGetImage("person_5"), qint64(0));
        Img::setLastTryGetImage("person_5", 100);
        Img::setLastTryGetImage("person_5", 4293000999000);
        QCOMPARE(count("img", "name = 'person_5'"), 1);
        QCOMPARE(Img::getLastTryGetImage("person_5"), qint64(4293000999000));
        DB::db().exec("INSERT INTO img (name, updated) VALUES ('x_1', 'abc')");
        QCOMPARE(Img::getLastTryGetImage("x_1"), qint64(0));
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
        QCOMPARE(Img::getLastTryGetImage(name), qint64(0));
        DB::update("person", {{"name", "رضا ۲"}}, {{"person_id", id}}, byUser);
        // A row changed on another device keeps its old time, so its new picture is fetched.
        QCOMPARE(Img::getLastTryGetImage(name), byUser ? TestAccount::clock : qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestImg)
#include "tst_img.moc"
