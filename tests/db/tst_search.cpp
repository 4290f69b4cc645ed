#include "TestAccount.h"
#include "schema/DBHelper.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "core/Login.h"

#include "db/SearchEngin.h"
#include "db/SearchTable.h"

#include <QtTest>

using namespace testdb;

class TestSearch : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;

private slots:
    void scoreItem_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<int>("score");
        QTest::newRow("name equals search") << "" << "شیر" << "شیر" << "" << 4200;
        QTest::newRow("barcode equals search") << "" << "شیر" << "6260" << "6260" << 4100;
        QTest::newRow("barcode equal, name contains") << "" << "x 6260" << "6260" << "6260" << 4200;
        QTest::newRow("name and barcode equal") << "" << "123" << "123" << "123" << 8300;
        QTest::newRow("Persian-digit barcode") << "" << "نان" << "۱۲۳" << "۱۲۳" << 3000 + 20;
        QTest::newRow("lower-case only") << "" << "Coca Cola" << "coca" << "" << 30;
        QTest::newRow("Persian digits for Latin ones") << "" << "Cola 330" << "۳۳۰" << "" << 30;
        QTest::newRow("word at start") << "" << "شیر کاله" << "شیر" << "" << 100 + 100 + 40 + 30 + 30 + 30;
        QTest::newRow("two words") << "" << "پنیر لیقوان تازه" << "لیقوان تازه" << ""
                                   << 100 + (40 + 40 + 40 + 30 + 30 + 30) + (40 + 30 + 30 + 30);
        QTest::newRow("Arabic letters in name") << "" << "كيك" << "کیک" << "" << 1100 + 100 + 100 + 30 + 30 + 30;
        QTest::newRow("extra text") << "تهران" << "علی" << "تهران" << "" << 20;
        QTest::newRow("blank item") << "  " << " " << "شیر" << "" << 0;
        QTest::newRow("blank search") << "x" << "شیر" << "   " << "" << 0;
        QTest::newRow("no match") << "" << "شیر" << "نان" << "" << 0;
    }
    void scoreItem()
    {
        QFETCH(QString, extra);
        QFETCH(QString, name);
        QFETCH(QString, search);
        QFETCH(QString, barcode);
        QFETCH(int, score);
        QCOMPARE(SearchEngin::scoreItem(extra, name, search, barcode), score);
        // The prepared forms give the same score.
        QCOMPARE(SearchEngin::scoreItem(SearchEngin::prepareItem(extra, name, barcode), SearchEngin::prepareQuery(search)),
                 score);
    }

    void keywords()
    {
        TestAccount a(QStringLiteral("search_%1").arg(++serial));
        SearchTable::addKeyWord("ActivityListPerson", "  ");
        QCOMPARE(count("search"), 0);
        SearchTable::addKeyWord("ActivityListPerson", "علی");
        SearchTable::addKeyWord("ActivityListPerson", "علی");
        SearchTable::addKeyWord("ActivityListPerson", " علی ");
        SearchTable::addKeyWord("ActivityListProduct", "علی");
        QCOMPARE(count("search", "class_name = 'ActivityListPerson' AND keyword = 'علی' AND count = 1"), 1);
        QCOMPARE(count("search", "class_name = 'ActivityListPerson'"), 2);

        for (int i = 0; i < 15; ++i)
            for (int k = 0; k <= i; ++k)
                SearchTable::addKeyWord("s", QString::number(i));
        const QStringList top = SearchTable::getKeyWords("s");
        QCOMPARE(top.size(), 10);
        QCOMPARE(top.first(), QStringLiteral("14"));
        QCOMPARE(top.last(), QStringLiteral("5"));

        SearchTable::deleteKeyWord("ActivityListPerson", "علی");
        QCOMPARE(SearchTable::getKeyWords("ActivityListPerson"), QStringList{" علی "});
        QCOMPARE(count("search", "class_name = 'ActivityListProduct'"), 1);
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
