// The production form of invoice lines: the exact text written, and what reads back.
#include "TestAccount.h"

#include "records/ListStruct.h"
#include "records/Store.h"

#include <QtTest>

class tst_ListStruct : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    void encodeKeepsOrderAndDecimals()
    {
        TestAccount acc(QStringLiteral("ls_encode"));
        Store::setDefStore(3, false);
        ListStruct product;
        QCOMPARE(product.store_id, qint64(3));
        product.product_id = 7;
        product.fee = -1;
        product.count = 2;
        ListStruct service;
        service.service_id = 4;
        service.fee = 1500.5;
        service.count = 0.25;
        service.inout_id = 9;
        service.isSub = true;
        service.service_fix_price = 1000;
        QCOMPARE(ListStruct::encode4Production({product, service}),
                 QStringLiteral("[{\"product_id\":7,\"sku_id\":0,\"service_id\":0,\"inout_id\":0,\"fee\":-1.0,\"count\":2.0,"
                                "\"isSub\":false,\"service_fix_price\":0.0,\"store_id\":3},"
                                "{\"product_id\":0,\"sku_id\":0,\"service_id\":4,\"inout_id\":9,\"fee\":1500.5,\"count\":0.25,"
                                "\"isSub\":true,\"service_fix_price\":1000.0,\"store_id\":3}]"));
        QCOMPARE(ListStruct::encode4Production({}), QStringLiteral("[]"));

        // What is written reads back as it was.
        const auto back = ListStruct::decode4Production(ListStruct::encode4Production({product, service}));
        QVERIFY(back && back->size() == 2);
        QCOMPARE(back->at(0).fee, -1.0);
        QCOMPARE(back->at(0).product_id, qint64(7));
        QCOMPARE(back->at(1).service_fix_price, 1000.0);
        QVERIFY(back->at(1).isSub);
        QCOMPARE(back->at(1).inout_id, qint64(9));
        QCOMPARE(back->at(1).count, 0.25);
    }

    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty text") << QString() << true << 0;
        QTest::newRow("empty array") << QStringLiteral("[]") << true << 0;
        QTest::newRow("raw tab and line breaks in a string")
            << QStringLiteral("[{\"product_id\":5,\"note\":\"a\tb\r\nc\",\"count\":\"3\"}]") << true << 1;
        QTest::newRow("line breaks between members") << QStringLiteral("[\n\t{\"product_id\":5,\n\"count\":3}\n]") << true << 1;
        QTest::newRow("an object, not an array") << QStringLiteral("{\"product_id\":5}") << false << 0;
        QTest::newRow("not JSON") << QStringLiteral("product5") << false << 0;
        QTest::newRow("cut short") << QStringLiteral("[{\"product_id\":5") << false << 0;
        QTest::newRow("an array of numbers") << QStringLiteral("[1,2]") << false << 0;
    }
    void decode()
    {
        TestAccount acc(QStringLiteral("ls_decode"));
        QFETCH(QString, text);
        QFETCH(bool, reads);
        const auto read = ListStruct::decode4Production(text);
        QCOMPARE(bool(read), reads);
        if (!read)
            return;
        QFETCH(int, lines);
        QCOMPARE(int(read->size()), lines);
        if (lines > 0) {
            QCOMPARE(read->at(0).product_id, qint64(5));
            QCOMPARE(read->at(0).count, 3.0);
        }
    }

    void missingMembersTakeDefaults()
    {
        TestAccount acc(QStringLiteral("ls_defaults"));
        Store::setDefStore(2, false);
        const auto lines = ListStruct::decode4Production(QStringLiteral("[{},{\"sku_id\":\"12\",\"fee\":\"۱٬۲۰۰\",\"isSub\":true,\"store_id\":2}]"));
        QVERIFY(lines && lines->size() == 2);
        const ListStruct &bare = lines->at(0);
        QCOMPARE(bare.product_id, qint64(0));
        QCOMPARE(bare.sku_id, qint64(0));
        QCOMPARE(bare.service_id, qint64(0));
        QCOMPARE(bare.inout_id, qint64(0));
        QCOMPARE(bare.fee, 0.0);
        QCOMPARE(bare.count, 0.0);
        QCOMPARE(bare.service_fix_price, 0.0);
        QVERIFY(!bare.isSub);
        QCOMPARE(bare.store_id, qint64(0)); // not the default store
        QVERIFY(bare.productionFormula.isEmpty());
        const ListStruct &given = lines->at(1);
        QCOMPARE(given.sku_id, qint64(12));
        QCOMPARE(given.fee, 1200.0);
        QVERIFY(given.isSub);
        QCOMPARE(given.store_id, qint64(2));
    }
};

QTEST_GUILESS_MAIN(tst_ListStruct)
#include "tst_list_struct.moc"
