// New variants of a product made from the bulk editor: the combinations of chosen attribute
// values, empty variants and copies, the attribute text and its older bare form, and a creation
// as one unit of work that a refused insert or a killed process leaves whole or absent.
#include "TestAccount.h"

#include "bulk/BENewSku.h"
#include "db/DB.h"

#include <QProcess>
#include <QtTest>

#include <QRandomGenerator>

#include <cstdio>

using namespace testdb;

namespace {

// Rows go in under ids the fixture fixes itself, so a test can name product 7 or attribute 41
// without looking anything up.
qint64 put(const QString &table, KeyValues values) { return DB::insert(table, values, false, false); }

using Chosen = QHash<qint64, QList<qint64>>;

// Product 7 "Shirt" with attributes 1 (values 11, 12 and 13) and 3 (value 20), not advanced.
void putShirt()
{
    // The variables text holds the attribute ids, 41 then 43, and _variablesOf(7) is later asked
    // for them; new attribute texts are expected to list their pairs in this order.
    put("product", {{"product_id", 7}, {"name", "Shirt"}, {"variables", "#41#43"}});
    put("sku_attribute", {{"sku_attribute_id", 41}, {"name", "رنگ"}, {"type", 1}});
    put("sku_attribute", {{"sku_attribute_id", 43}, {"name", "سایز"}});
    put("sku_value", {{"sku_value_id", 411}, {"sku_attribute_id", 41}, {"name", "Red"}, {"color_code", "#ff0000"}});
    put("sku_value", {{"sku_value_id", 412}, {"sku_attribute_id", 41}, {"name", "Blue"}});
    put("sku_value", {{"sku_value_id", 413}, {"sku_attribute_id", 41}, {"name", "Gone"}, {"remove", 1}});
    put("sku_value", {{"sku_value_id", 420}, {"sku_attribute_id", 43}, {"name", "L"}});
}

QStringList skuTexts(const QStringList &keys, const QString &column)
{
    // A made key is the word "sku" followed by the id, so mid(3) turns "sku1006" into 1006. The
    // texts come back in the order of the keys, which lets a test compare creation order as well
    // as content.
    QStringList out;
    for (const QString &key : keys)
        out << row("sku", "sku_id = " + key.mid(3)).value(column).toString();
    return out;
}

// putShirt leaves this column unset, and a null or absent value converts to 0, so 0 stands for a
// product that was not advanced.
qint64 advanced(qint64 productId)
{
    return row("product", "product_id = " + QString::number(productId)).value("is_advanced_product").toLongLong();
}

} // namespace

// One TempEnv lasts for all tests, while a test that touches stored rows opens an account under a
// name of its own from nextUser().
class tst_BulkEditVariants : public QObject
{
    Q_OBJECT

    TempEnv env;
    // Counts up on each call, so even the data rows of one test get separate accounts; they would
    // otherwise collide on the fixed ids of putShirt.
    int serial = 0;
    QString nextUser() { return QStringLiteral("bulk_variants_%1").arg(++serial); }

private slots:
    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("blank") << "  "
                               << "";
        // The key is ordered by attribute id and not by place in the text: 43 is written first
        // here but comes out second. Two texts with the same pairs therefore get the same key.
        QTest::newRow("json") << R"([{"a":43,"b":420},{"a":41,"b":411}])"
                              << "41:411,43:420";
        // Attribute text without quotes around a and b is not valid JSON, yet it must give the
        // same key as the quoted form.
        QTest::newRow("bare form") << "[{a:41,b:411},{a:43,b:420}]"
                                   << "41:411,43:420";
        QTest::newRow("ids as text") << R"([{"a":"1","b":"11"}])"
                                     << "1:11";
        // A pair is dropped when either side is below 1: the first for its attribute 0, the second
        // for its value -1. Only 4:40 is left.
        QTest::newRow("ids below 1 skipped") << R"([{"a":0,"b":11},{"a":2,"b":-1},{"a":4,"b":40}])"
                                             << "4:40";
        QTest::newRow("a later pair replaces") << R"([{"a":41,"b":411},{"a":41,"b":412}])"
                                               << "41:412";
        // Text that cannot be read gives the same empty key as blank text, not an error.
        QTest::newRow("not json") << "[{"
                                  << "";
    }
    void decode()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(BENewSku::_normalizeAttrs(text), key);
    }

    void fromAttributes_data()
    {
        QTest::addColumn<Chosen>("chosen");
        QTest::addColumn<QString>("existing"); // attribute text of a live variant, or none
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("names");
        const QString both1 = R"([{"a":41,"b":411},{"a":43,"b":420}])";
        const QString both2 = R"([{"a":41,"b":412},{"a":43,"b":420}])";
        // Two values times one make two variants. The name is the product name, a space, then the
        // value names joined by the Persian comma, without attribute names.
        QTest::newRow("first attribute slowest")
            << Chosen{{41, {411, 412}}, {43, {420}}} << "" << QStringList{both1, both2}
            << QStringList{"Shirt Red ، L", "Shirt Blue ، L"};
        // The values follow the order of the chosen list, not their ids: 412 before 411 makes Blue
        // before Red.
        QTest::newRow("in the order chosen") << Chosen{{41, {412, 411}}, {43, {420}}} << "" << QStringList{both2, both1}
                                             << QStringList{"Shirt Blue ، L", "Shirt Red ، L"};
        // The stored text starts with 43 and the new one with 41, but both normalise to
        // 41:411,43:420, so Red counts as present and only Blue is made.
        QTest::newRow("an existing one in another order is skipped")
            << Chosen{{41, {411, 412}}, {43, {420}}} << R"([{"a":43,"b":420},{"a":41,"b":411}])" << QStringList{both2}
            << QStringList{"Shirt Blue ، L"};
        QTest::newRow("an existing one in the bare form is skipped")
            << Chosen{{41, {411, 412}}, {43, {420}}} << "[{a:41,b:411},{a:43,b:420}]" << QStringList{both2}
            << QStringList{"Shirt Blue ، L"};
        // Attribute 41 belongs to the product but has no entry in the choice. It is left out of
        // text and name and does not bring the number of combinations down to zero.
        QTest::newRow("an attribute without a choice adds nothing")
            << Chosen{{43, {420}}} << "" << QStringList{R"([{"a":43,"b":420}])"} << QStringList{"Shirt L"};
    }
    void fromAttributes()
    {
        QFETCH(Chosen, chosen);
        QFETCH(QString, existing);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, names);
        TestAccount account(nextUser());
        putShirt();
        // The earlier variant must be stored before the creation runs, since it is what the new
        // combinations are compared with.
        if (!existing.isEmpty())
            put("sku", {{"sku_id", 70}, {"product_id", 7}, {"name", "old"}, {"attributes", existing}});
        const BENewSku::Made made = BENewSku::_createFromAttrs(7, "Shirt", BENewSku::_variablesOf(7), chosen);
        QVERIFY2(made.error.isEmpty(), qPrintable(made.error));
        QCOMPARE(skuTexts(made.keys, "attributes"), texts);
        QCOMPARE(skuTexts(made.keys, "name"), names);
        // Building the expected list from the size of texts also checks that no extra variant was
        // made.
        QCOMPARE(skuTexts(made.keys, "product_id"), QStringList(texts.size(), "7"));
        QCOMPARE(skuTexts(made.keys, "insert_by_user"), QStringList(texts.size(), account.user));
        QCOMPARE(advanced(7), 1);
        // One synchronisation run for the whole creation.
        QCOMPARE(account.syncStarts(), 1);
    }

    void atMostTwoHundred()
    {
        TestAccount account(nextUser());
        put("product", {{"product_id", 8}, {"name", "Big"}, {"variables", "#5#6"}});
        Chosen chosen;
        // Thirty values here and ten below give 30 x 10 = 300 combinations, which is 100 over the
        // limit.
        for (int i = 1; i <= 30; ++i)
            chosen[5].append(500 + i);
        for (int i = 1; i <= 10; ++i)
            chosen[6].append(600 + i);
        // The count reports the full 300; the limit of 200 applies to the creation and not to this
        // number.
        QCOMPARE(BENewSku::combinationCount({5, 6}, chosen), 300);
        // With nothing chosen the count is 0, not the 1 that an empty product of factors would
        // give.
        QCOMPARE(BENewSku::combinationCount({5, 6}, {}), 0);
        const BENewSku::Made made = BENewSku::_createFromAttrs(8, "Big", {5, 6}, chosen);
        QCOMPARE(made.keys.size(), 200);
        QCOMPARE(count("sku", "product_id = 8"), 200);
        QCOMPARE(QSet<QString>(made.keys.begin(), made.keys.end()).size(), 200);
    }

    // The ids of one creation are drawn together: a draw that hits a stored variant or repeats
    // an id of the same batch is drawn again, so every variant is made under an id of its own.
    void idsDrawnTogetherAreFreeAndDistinct()
    {
        TestAccount account(nextUser());
        putShirt();
        put("sku", {{"sku_id", 1005}, {"product_id", 7}, {"name", "Shirt old"}});
        // In this test a draw n stands for id 1000 + n. 5 hits the stored 1005, 6 is taken, the
        // second 6 repeats it, 5 hits again, 7 is taken, 6 repeats, and 8 completes the three.
        QList<quint64> draws{5, 6, 6, 5, 7, 6, 8};
        // The lambda holds draws by reference and empties it as it goes; the fixed 4242 keeps
        // takeFirst() from being called on an empty list.
        DB::setRandomSource([&draws]() -> quint64 { return draws.isEmpty() ? 4242 : draws.takeFirst(); });
        const BENewSku::Made made = BENewSku::_createEmpty(7, "Shirt", 3);
        // The source is reset before the checks because a failing QCOMPARE returns at once, and
        // the lambda would then outlive the list it refers to.
        DB::setRandomSource({});
        QCOMPARE(made.keys, QStringList({"sku1006", "sku1007", "sku1008"}));
        QCOMPARE(count("sku", "product_id = 7"), 4);
    }

    void emptyAndCopies()
    {
        TestAccount account(nextUser());
        putShirt();
        const BENewSku::Made empty = BENewSku::_createEmpty(7, "Shirt", 3);
        QCOMPARE(empty.keys.size(), 3);
        QCOMPARE(skuTexts(empty.keys, "name"), QStringList(3, "Shirt"));
        QCOMPARE(skuTexts(empty.keys, "attributes"), QStringList(3, ""));
        QCOMPARE(skuTexts(empty.keys, "sku_code"), QStringList(3, ""));
        QCOMPARE(advanced(7), 1);

        // The source is removed in the meantime: still copied, without its code and barcode,
        // and a blank buy price is left at its default.
        put("sku", {{"sku_id", 90},
                    {"product_id", 7},
                    {"name", "Shirt Red"},
                    {"attributes", R"([{"a":41,"b":411}])"},
                    {"buy_price", "  "},
                    {"sell_price", "120000"},
                    {"info", " note "},
                    {"sku_code", "C-90"},
                    {"bar_code", "6260000000000"},
                    {"remove", 1}});
        // The default is read from an empty variant, whose buy price nobody set, so the test need
        // not know the value itself.
        const QVariant defaultBuy = row("sku", "sku_id = " + empty.keys.first().mid(3)).value("buy_price");
        const BENewSku::Made copies = BENewSku::_createCopy(7, 90, 2);
        QCOMPARE(copies.keys.size(), 2);
        QCOMPARE(skuTexts(copies.keys, "sell_price"), QStringList(2, "120000"));
        QCOMPARE(skuTexts(copies.keys, "info"), QStringList(2, " note "));
        QCOMPARE(skuTexts(copies.keys, "attributes"), QStringList(2, R"([{"a":41,"b":411}])"));
        QCOMPARE(skuTexts(copies.keys, "name"), QStringList(2, "Shirt Red"));
        QCOMPARE(skuTexts(copies.keys, "sku_code"), QStringList(2, ""));
        QCOMPARE(skuTexts(copies.keys, "bar_code"), QStringList(2, ""));
        // The removed mark is not copied either: the source has 1, its copies are live.
        QCOMPARE(skuTexts(copies.keys, "remove"), QStringList(2, "0"));
        QCOMPARE(row("sku", "sku_id = " + copies.keys.first().mid(3)).value("buy_price"), defaultBuy);

        // A source that does not exist makes nothing.
        QVERIFY(BENewSku::_createCopy(7, 999, 3).keys.isEmpty());
        // Three empty variants, the source and two copies make 6; the call for source 999 added
        // none.
        QCOMPARE(count("sku", "product_id = 7"), 6);
    }

    void aRefusedInsertUndoesAll()
    {
        TestAccount account(nextUser());
        putShirt();
        // The trigger counts rows before each insert, so two pass and the third is refused. In
        // SQLite, ABORT backs out only the failing statement and keeps earlier ones of the
        // transaction, so an empty table afterwards depends on the creation rolling back.
        DB::db().exec("CREATE TEMP TRIGGER refuse_third BEFORE INSERT ON sku WHEN (SELECT count(*) FROM sku) >= 2 "
                      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        const BENewSku::Made made = BENewSku::_createEmpty(7, "Shirt", 5);
        QVERIFY(made.keys.isEmpty());
        QVERIFY(made.error.contains("refused by the test"));
        QCOMPARE(count("sku"), 0);
        QCOMPARE(advanced(7), 0);
        // A creation that was undone must not start a synchronisation run, as there is nothing to
        // send.
        QCOMPARE(account.syncStarts(), 0);
    }

    // A process killed at random while making 200 variants leaves all of them with the product
    // advanced, or none with the product as it was.
    void aKilledCreationIsWholeOrAbsent()
    {
        for (int round = 0; round < 6; ++round) {
            const QString user = nextUser();
            {
                // The inner block closes this account before the child opens the same user, so the
                // two processes do not hold it together.
                TestAccount account(user);
                putShirt();
            }
            QProcess child;
            // The child is this same program; main() sees the flag and runs the endless creation
            // instead of the tests.
            child.start(QCoreApplication::applicationFilePath(), {"--variants-child", user});
            QVERIFY(child.waitForStarted());
            // The first output is the child's "ready", printed once its account is open, so the
            // random wait starts when the creations do.
            QVERIFY(child.waitForReadyRead(20000));
            QTest::qWait(int(QRandomGenerator::global()->bounded(5, 200)));
            child.kill(); // SIGKILL, mid-creation most of the time
            QVERIFY(child.waitForFinished());
            TestAccount account(user);
            const qint64 n = count("sku", "product_id = 7");
            // The child repeats its creation, so several whole batches may be stored: 0, 200 or
            // 400 are fine, while 137 would mean a batch was cut.
            QVERIFY2(n % 200 == 0, qPrintable(QString::number(n)));
            QCOMPARE(advanced(7), n > 0 ? 1 : 0);
        }
    }
};

// The child side: creates 200 empty variants of product 7 again and again until it is killed.
static int bulkEditVariantsChild(const QString &user)
{
    TestAccount account(user);
    std::puts("ready");
    // Output to a pipe is buffered, so without the flush the parent would wait in vain for
    // "ready".
    std::fflush(stdout);
    for (;;)
        BENewSku::_createEmpty(7, "Shirt", 200);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The child branches off before the test object is built, so it makes no TempEnv of its own
    // and runs with the environment inherited from the parent.
    if (argc >= 3 && qstrcmp(argv[1], "--variants-child") == 0)
        return bulkEditVariantsChild(QString::fromLocal8Bit(argv[2]));
    tst_BulkEditVariants test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bulk_edit_variants.moc"
