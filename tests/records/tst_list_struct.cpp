// Invoice lines in their two stored forms, the line JSON and the production formula: the exact
// text written, and what reads back.
#include "TestAccount.h"

#include "core/Formater.h"
#include "core/TextController.h"
#include "records/ListStruct.h"
#include "records/Store.h"

#include <QtTest>

// Checks that invoice lines survive the trip to JSON text and back, for encode and decode (full
// lines) and for encode4Production and decode4Production (formula lines). Several tests compare
// whole strings, so key order, the decimal on amounts and the escaping are part of the format. The
// two readers differ on empty text and on whether a line gets text fields, but both refuse an id
// of the wrong type. TempEnv lives as long as the test object and is shared by its tests. Each
// test makes its own TestAccount before it touches a ListStruct, while the _data functions only
// build rows.
class tst_ListStruct : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // Amounts are written with a decimal even when whole (fee -1 gives -1.0, count 2 gives 2.0),
    // while ids stay bare integers.
    void encodeKeepsOrderAndDecimals()
    {
        TestAccount acc(QStringLiteral("ls_encode"));
        // The default store has to be set before the lines are made, because a new ListStruct
        // takes its store_id from it. That is where the 3 in both expected objects comes from.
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
        // All nine keys are written for each line, zeros included, in a fixed order that is not
        // the alphabetical one of encode. Another order would fail here even though the JSON would
        // mean the same.
        QCOMPARE(ListStruct::encode4Production({product, service}),
                 QStringLiteral(
                     "[{\"product_id\":7,\"sku_id\":0,\"service_id\":0,\"inout_id\":0,\"fee\":-1.0,\"count\":2.0,"
                     "\"isSub\":false,\"service_fix_price\":0.0,\"store_id\":3},"
                     "{\"product_id\":0,\"sku_id\":0,\"service_id\":4,\"inout_id\":9,\"fee\":1500.5,\"count\":0.25,"
                     "\"isSub\":true,\"service_fix_price\":1000.0,\"store_id\":3}]"));
        // No lines give an empty array, not an empty text; the reader takes either as zero lines.
        QCOMPARE(ListStruct::encode4Production({}), QStringLiteral("[]"));

        // What is written reads back as it was.
        const auto back = ListStruct::decode4Production(ListStruct::encode4Production({product, service}));
        // The result is false when the text was refused, so this has to be checked before size()
        // and at() are used.
        QVERIFY(back && back->size() == 2);
        QCOMPARE(back->at(0).fee, -1.0);
        QCOMPARE(back->at(0).product_id, qint64(7));
        QCOMPARE(back->at(1).service_fix_price, 1000.0);
        QVERIFY(back->at(1).isSub);
        QCOMPARE(back->at(1).inout_id, qint64(9));
        QCOMPARE(back->at(1).count, 0.25);
    }

    // The lines column matters only for rows that read; in the others its 0 is a filler.
    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<int>("lines");
        // Empty text is a formula with no lines here, whereas decode refuses it.
        QTest::newRow("empty text") << QString() << true << 0;
        QTest::newRow("empty array") << QStringLiteral("[]") << true << 0;
        // The literal puts a real tab, CR and LF inside a JSON string, which strict JSON forbids
        // but the reader has to accept. The row also carries an unknown key, note, and a count
        // given as text, which reads as 3.
        QTest::newRow("raw tab and line breaks in a string")
            << QStringLiteral("[{\"product_id\":5,\"note\":\"a\tb\r\nc\",\"count\":\"3\"}]") << true << 1;
        // Here the breaks stand between tokens, where JSON allows them, so the treatment of raw
        // breaks inside strings must leave them harmless.
        QTest::newRow("line breaks between members")
            << QStringLiteral("[\n\t{\"product_id\":5,\n\"count\":3}\n]") << true << 1;
        QTest::newRow("an object, not an array") << QStringLiteral("{\"product_id\":5}") << false << 0;
        QTest::newRow("not JSON") << QStringLiteral("product5") << false << 0;
        QTest::newRow("cut short") << QStringLiteral("[{\"product_id\":5") << false << 0;
        QTest::newRow("an array of numbers") << QStringLiteral("[1,2]") << false << 0;
        // An id of another type is refused, not read as 0 (which turned a product line into a
        // free row).
        QTest::newRow("product id as text") << QStringLiteral("[{\"product_id\":\"abc\"}]") << false << 0;
        // 5.0 equals 5 as a number but is still refused: an id has to be written as an integer.
        QTest::newRow("product id as decimal") << QStringLiteral("[{\"product_id\":5.0}]") << false << 0;
        QTest::newRow("isSub as a number") << QStringLiteral("[{\"product_id\":5,\"isSub\":1}]") << false << 0;
        // A null counts as a missing member, so it does not fall under the type check that refuses
        // 1 for isSub.
        QTest::newRow("nulls read as defaults")
            << QStringLiteral("[{\"product_id\":5,\"count\":3,\"sku_id\":null,\"isSub\":null}]") << true << 1;
    }
    void decode()
    {
        TestAccount acc(QStringLiteral("ls_decode"));
        QFETCH(QString, text);
        QFETCH(bool, reads);
        const auto read = ListStruct::decode4Production(text);
        QCOMPARE(bool(read), reads);
        // A refused text has nothing more to compare, and the check above has already confirmed
        // that the refusal was expected.
        if (!read)
            return;
        QFETCH(int, lines);
        QCOMPARE(int(read->size()), lines);
        // Each row with lines uses product 5 and count 3, which is why the values can be fixed
        // here; a new row has to keep to them.
        if (lines > 0) {
            QCOMPARE(read->at(0).product_id, qint64(5));
            QCOMPARE(read->at(0).count, 3.0);
        }
    }

    void missingMembersTakeDefaults()
    {
        TestAccount acc(QStringLiteral("ls_defaults"));
        // With a default store of 2, a new ListStruct would start with store_id 2. The 0 expected
        // for the bare line therefore proves that the reader does not fall back on the default.
        Store::setDefStore(2, false);
        // The second fee is text in Persian digits with a thousands separator, and must read as
        // 1200.
        const auto lines = ListStruct::decode4Production(
            QStringLiteral("[{},{\"sku_id\":12,\"fee\":\"۱٬۲۰۰\",\"isSub\":true,\"store_id\":2}]"));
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
        // A formula holds no name, unit or tax, and its lines get no text fields.
        QVERIFY(bare.name.isEmpty() && bare.unit.isEmpty());
        QCOMPARE(bare.tax, 0.0);
        // A ListStruct made directly, or read by decode, does have these four fields. Code that
        // handles formula lines must therefore not use them without a null check.
        QVERIFY(!bare.feeText && !bare.countText && !bare.offText && !bare.infoText);
        const ListStruct &given = lines->at(1);
        QCOMPARE(given.sku_id, qint64(12));
        QCOMPARE(given.fee, 1200.0);
        QVERIFY(given.isSub);
        QCOMPARE(given.store_id, qint64(2));
    }
    // Sets each key that encode writes, mostly to a value other than its default, so a key that is
    // dropped or renamed shows in the text. The ids 11 to 15 all differ, so two swapped ids show
    // as well.
    void lineWithEveryKey()
    {
        TestAccount acc(QStringLiteral("ls_every_key"));
        ListStruct l;
        l.back_attach_id = 11;
        l.count = 2;
        l.expire_date = QStringLiteral("1405/09/24");
        l.expire_date_type = 1;
        l.fee = 2500.5;
        l.haveSubProduct = true;
        l.inout_id = 12;
        l.invoice_cost_id = 13;
        l.invoice_info = QStringLiteral("شرح\nدوم\t«۲»");
        l.invoice_row_id = 3;
        l.isSub = true;
        l.is_edited = true;
        l.is_remove = false;
        // A quote gets a backslash of its own before the JSON escaping, so each one is stored as
        // \\\" in the text. The lone backslash at the end gets the JSON escaping only and is
        // stored as two.
        l.name = QStringLiteral("کیف \"چرم\" \\");
        l.off = 0;
        l.off_percent = 10;
        l.product_id = 7;
        l.selectedPriceColumName = QStringLiteral("sell_price_sub2");
        l.service_fix_price = 0;
        l.service_id = 14;
        l.sku_id = 15;
        l.store_id = 2;
        l.sub_unit = QStringLiteral("عدد");
        l.tax = 9;
        l.unit = QStringLiteral("کارتن");
        // The keys stand in ASCII order, where capitals sort before the underscore, so isSub comes
        // ahead of is_edited.
        const QString expected = QStringLiteral(
            R"([{"back_attach_id":11,"count":2.0,"expire_date":"1405/09/24","expire_date_type":1,"fee":2500.5,)"
            R"("haveSubProduct":true,"inout_id":12,"invoice_cost_id":13,"invoice_info":"شرح\nدوم\t«۲»","invoice_row_id":3,)"
            R"("isSub":true,"is_edited":true,"is_remove":false,"name":)"
            "\"کیف \\\\\\\"چرم\\\\\\\" \\\\\""
            R"(,"off":0.0,"off_percent":10.0,)"
            R"("product_id":7,"selectedPriceColumName":"sell_price_sub2","service_fix_price":0.0,"service_id":14,"sku_id":15,)"
            R"("store_id":2,"sub_unit":"عدد","tax":9.0,"unit":"کارتن"}])");
        QCOMPARE(ListStruct::encode(QList<ListStruct>{l}), expected);
        // The overload for shared pointers has to give the same text as the one for plain values.
        QCOMPARE(ListStruct::encode(QList<std::shared_ptr<ListStruct>>{std::make_shared<ListStruct>(l)}), expected);
        QCOMPARE(ListStruct::encode(QList<ListStruct>{}), QStringLiteral("[]"));

        // Every member reads back; the text fields hold what the line does.
        const auto back = ListStruct::decode(expected);
        QVERIFY(back && back->size() == 1);
        const ListStruct &r = back->at(0);
        QCOMPARE(r.name, l.name);
        QCOMPARE(r.invoice_info, l.invoice_info);
        QCOMPARE(r.fee, 2500.5);
        QCOMPARE(r.count, 2.0);
        QCOMPARE(r.off_percent, 10.0);
        QCOMPARE(r.tax, 9.0);
        QCOMPARE(r.expire_date_type, qint64(1));
        QVERIFY(r.haveSubProduct && r.isSub && r.is_edited && !r.is_remove);
        QCOMPARE(r.sku_id, qint64(15));
        QCOMPARE(r.store_id, qint64(2));
        QCOMPARE(r.selectedPriceColumName, l.selectedPriceColumName);
        QVERIFY(r.feeText && r.countText && r.offText && r.infoText);
        // The field shows the amount as Formater writes it, so the expected text is taken from
        // there. infoText below holds the remark unchanged, line break included.
        QCOMPARE(r.feeText->text(), Formater::formater(2500.5));
        QCOMPARE(r.countText->text(), Formater::formater(2));
        QCOMPARE(r.infoText->text(), l.invoice_info);
        // Writing the lines just read must give the same text, which also covers the members not
        // compared one by one above.
        QCOMPARE(ListStruct::encode(*back), expected);
    }

    // Each row is a text in exactly the form encode writes: all keys, ASCII order, a decimal on
    // amounts. A text that decode accepts but encode would write differently, such as one with
    // keys left out, cannot be a row here.
    void storedTextsRoundTrip_data()
    {
        QTest::addColumn<QString>("stored");
        // As the server holds them: other clients' writes.
        QTest::newRow("two lines, one removed") << QStringLiteral(
            R"([{"back_attach_id":0,"count":1.0,"expire_date":"","expire_date_type":0,"fee":125000.0,"haveSubProduct":false,)"
            R"("inout_id":4477120,"invoice_cost_id":0,"invoice_info":"","invoice_row_id":1,"isSub":false,"is_edited":false,)"
            R"("is_remove":false,"name":)"
            "\"شامپو \\\\\\\"گلرنگ\\\\\\\"\""
            R"(,"off":0.0,"off_percent":0.0,"product_id":90211,)"
            R"("selectedPriceColumName":"sell_price","service_fix_price":0.0,"service_id":0,"sku_id":0,"store_id":1,)"
            R"("sub_unit":"","tax":0.0,"unit":"عدد"},)"
            R"({"back_attach_id":0,"count":2.5,"expire_date":"","expire_date_type":0,"fee":0.5,"haveSubProduct":true,)"
            R"("inout_id":0,"invoice_cost_id":0,"invoice_info":"ارسال فوری","invoice_row_id":2,"isSub":true,)"
            R"("is_edited":true,"is_remove":true,"name":"برنج","off":1500.75,"off_percent":0.0,"product_id":5,)"
            R"("selectedPriceColumName":"buy_price_sub","service_fix_price":0.0,"service_id":0,"sku_id":0,"store_id":3,)"
            R"("sub_unit":"کیلو","tax":9.0,"unit":"کیسه"}])");
        // The first line has only a service id and a negative fee, the second no product or
        // service id at all. The four backslashes in its name stand for two in memory, and must
        // not be merged into one.
        QTest::newRow("a service and a free row") << QStringLiteral(
            R"([{"back_attach_id":0,"count":1.0,"expire_date":"","expire_date_type":0,"fee":-250.0,"haveSubProduct":false,)"
            R"("inout_id":0,"invoice_cost_id":0,"invoice_info":"","invoice_row_id":1,"isSub":false,"is_edited":false,)"
            R"("is_remove":false,"name":"نصب","off":0.0,"off_percent":12.5,"product_id":0,"selectedPriceColumName":"",)"
            R"("service_fix_price":100.0,"service_id":31,"sku_id":0,"store_id":1,"sub_unit":"","tax":0.0,"unit":""},)"
            R"({"back_attach_id":0,"count":3.0,"expire_date":"","expire_date_type":0,"fee":10.0,"haveSubProduct":false,)"
            R"("inout_id":0,"invoice_cost_id":0,"invoice_info":"","invoice_row_id":2,"isSub":false,"is_edited":false,)"
            R"("is_remove":false,"name":"ردیف \\\\ آزاد","off":0.0,"off_percent":0.0,"product_id":0,)"
            R"("selectedPriceColumName":"","service_fix_price":0.0,"service_id":0,"sku_id":0,"store_id":1,"sub_unit":"",)"
            R"("tax":0.0,"unit":"بسته"}])");
        // Amounts with more digits than a double holds keep every digit (not "1e+23").
        QTest::newRow("long amounts") << QStringLiteral(
            R"([{"back_attach_id":0,"count":12345678901234567.5,"expire_date":"","expire_date_type":0,)"
            R"("fee":99999999999999999999999.0,"haveSubProduct":false,"inout_id":0,"invoice_cost_id":0,)"
            R"("invoice_info":"","invoice_row_id":1,"isSub":false,"is_edited":false,"is_remove":false,"name":"ساعت",)"
            R"("off":9999999999999999.99,"off_percent":0.0,"product_id":7,"selectedPriceColumName":"sell_price",)"
            R"("service_fix_price":0.0,"service_id":0,"sku_id":0,"store_id":1,"sub_unit":"","tax":0.0,"unit":"عدد"}])");
    }
    void storedTextsRoundTrip()
    {
        TestAccount acc(QStringLiteral("ls_round_trip"));
        QFETCH(QString, stored);
        QString error;
        const auto lines = ListStruct::decode(stored, &error);
        QVERIFY2(lines, qPrintable(error));
        // Comparing the whole text catches what comparing values would miss. In the long amounts
        // row, a count that went only through a double would come back as 12345678901234568 in
        // place of 12345678901234567.5.
        QCOMPARE(ListStruct::encode(*lines), stored);
    }

    // Rows that must be refused carry fillers in the last four columns, which the test never
    // reaches. The column types have to equal those of the members, since QTEST compares without
    // converting.
    void decodeLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("count");
        QTest::addColumn<qint64>("product");
        QTest::addColumn<qint64>("store");
        QTest::addColumn<QString>("info");
        // Wraps the members in an array of one object, so a row spells out only what it is about.
        const auto line = [](const QString &members) -> QString {
            return QStringLiteral("[{") + members + QStringLiteral("}]");
        };
        QTest::newRow("count as text") << line(R"("product_id":5,"count":"2","store_id":1)") << true << 2.0 << qint64(5)
                                       << qint64(1) << QString();
        QTest::newRow("count in Persian digits") << line(R"("product_id":5,"count":"۲٬۵۰۰","store_id":1)") << true
                                                 << 2500.0 << qint64(5) << qint64(1) << QString();
        QTest::newRow("count as integer")
            << line(R"("product_id":5,"count":7,"store_id":1)") << true << 7.0 << qint64(5) << qint64(1) << QString();
        QTest::newRow("no store reads 0")
            << line(R"("product_id":5,"count":1.0)") << true << 1.0 << qint64(5) << qint64(0) << QString();
        QTest::newRow("nulls are defaults")
            << line(R"("product_id":null,"count":null,"name":null,"isSub":null,"store_id":1)") << true << 0.0
            << qint64(0) << qint64(1) << QString();
        // This is an ordinary literal, not a raw one, so the remark holds real CR, LF and tab
        // characters. They must come back unchanged, not dropped or replaced by spaces.
        QTest::newRow("raw line break in a remark")
            << line("\"product_id\":5,\"count\":1.0,\"store_id\":1,\"invoice_info\":\"a\r\nb\tc\"") << true << 1.0
            << qint64(5) << qint64(1) << QStringLiteral("a\r\nb\tc");
        // productionFormula is a member of ListStruct but not a key of the stored line, so it is
        // skipped like an unknown key.
        QTest::newRow("unknown keys are ignored")
            << line(R"("product_id":5,"count":1.0,"store_id":1,"productionFormula":"[]")") << true << 1.0 << qint64(5)
            << qint64(1) << QString();
        // Unlike count, an id is not converted from text, even when the text is a plain number.
        QTest::newRow("product id as text")
            << line(R"("product_id":"5")") << false << 0.0 << qint64(0) << qint64(0) << QString();
        QTest::newRow("product id as decimal")
            << line(R"("product_id":5.0)") << false << 0.0 << qint64(0) << qint64(0) << QString();
        QTest::newRow("product id as boolean")
            << line(R"("product_id":true)") << false << 0.0 << qint64(0) << qint64(0) << QString();
        QTest::newRow("name as number") << line(R"("product_id":5,"name":5)") << false << 0.0 << qint64(0) << qint64(0)
                                        << QString();
        QTest::newRow("isSub as 1") << line(R"("product_id":5,"isSub":1)") << false << 0.0 << qint64(0) << qint64(0)
                                    << QString();
        // The first line is good, yet no partial list comes back: the text "true" in the second
        // line's flag fails the whole read.
        QTest::newRow("one bad line fails all")
            << QStringLiteral(R"([{"product_id":5},{"product_id":6,"is_remove":"true"}])") << false << 0.0 << qint64(0)
            << qint64(0) << QString();
        QTest::newRow("an object") << QStringLiteral(R"({"product_id":5})") << false << 0.0 << qint64(0) << qint64(0)
                                   << QString();
        QTest::newRow("an array of arrays")
            << QStringLiteral("[[]]") << false << 0.0 << qint64(0) << qint64(0) << QString();
        QTest::newRow("empty text") << QString() << false << 0.0 << qint64(0) << qint64(0) << QString();
        QTest::newRow("not JSON") << QStringLiteral("product5") << false << 0.0 << qint64(0) << qint64(0) << QString();
    }
    void decodeLines()
    {
        TestAccount acc(QStringLiteral("ls_decode_lines"));
        // No row expects store 4, so a default store filled in for a missing store_id would show
        // up in the "no store reads 0" row.
        Store::setDefStore(4, false);
        QFETCH(QString, text);
        QFETCH(bool, reads);
        const auto lines = ListStruct::decode(text);
        QCOMPARE(bool(lines), reads);
        if (!lines)
            return;
        QCOMPARE(lines->size(), qsizetype(1));
        const ListStruct &l = lines->at(0);
        QTEST(l.count, "count");
        QTEST(l.product_id, "product");
        QTEST(l.store_id, "store");
        QTEST(l.invoice_info, "info");
    }

    void quotesInNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("readBack");
        // The name a"b first becomes a\"b, then JSON escapes both the backslash and the quote,
        // giving a\\\"b in the text. Reading undoes the two steps in reverse.
        QTest::newRow("a quote") << QStringLiteral("a\"b") << QStringLiteral("\"a\\\\\\\"b\"")
                                 << QStringLiteral("a\"b");
        // The name already holds a backslash, so the added one makes two before the quote, and
        // JSON turns these into five. Reading must take away only the added one, or the name would
        // lose its own.
        QTest::newRow("a backslash before a quote survives")
            << QStringLiteral("a\\\"b") << QStringLiteral("\"a\\\\\\\\\\\"b\"") << QStringLiteral("a\\\"b");
        // Without a quote after it, a backslash gets no extra one; only JSON doubles it.
        QTest::newRow("a lone backslash")
            << QStringLiteral("a\\b") << QStringLiteral(R"("a\\b")") << QStringLiteral("a\\b");
    }
    void quotesInNames()
    {
        TestAccount acc(QStringLiteral("ls_quotes"));
        QFETCH(QString, name);
        ListStruct l;
        l.name = name;
        const QString text = ListStruct::encode(QList<ListStruct>{l});
        QFETCH(QString, stored);
        // Looks for the name member alone, so the test does not depend on the defaults written for
        // the other keys.
        QVERIFY2(text.contains(QStringLiteral("\"name\":") + stored), qPrintable(text));
        const auto back = ListStruct::decode(text);
        QVERIFY(back);
        QTEST(back->at(0).name, "readBack");
        // getForViewString has to undo getFixString, so a quote is shown to the user without the
        // added backslash.
        QCOMPARE(ListStruct::getForViewString(ListStruct::getFixString(QStringLiteral("x\"y"))),
                 QStringLiteral("x\"y"));
    }

    // Copying a ListStruct copies its pointers to the text fields, not the fields. Setting "12"
    // through b is therefore seen through a, and a copy cannot be edited independently of its
    // source.
    void copiesShareTextFields()
    {
        TestAccount acc(QStringLiteral("ls_copy"));
        ListStruct a;
        QVERIFY(a.feeText && a.countText && a.offText && a.infoText);
        // Unlike the four text fields, these two stay null in a new line.
        QVERIFY(!a.firstPrice && !a.lastSaleToPersonPrice);
        ListStruct b = a;
        b.feeText->setText(QStringLiteral("12"));
        QCOMPARE(a.feeText->text(), QStringLiteral("12"));
        QList<ListStruct> rows{a, b};
        QCOMPARE(rows.size(), qsizetype(2));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_ListStruct)
#include "tst_list_struct.moc"
