// The database statistics: which rows each count takes, over every fiscal year.
#include "TempEnv.h"
#include "TestAccount.h"

#include "db/DB.h"
#include "schema/DbTablesInfo.h"

#include <QtTest>

namespace {

// Keyed by label, so each label must be given once; of two equal ones just the later value would
// remain.
QHash<QString, qint64> counts()
{
    QHash<QString, qint64> out;
    for (const DbTablesInfo::Count &c : DbTablesInfo::load())
        out.insert(c.label, c.value);
    return out;
}

// What changed between two loads, by label (unchanged counts left out).
QHash<QString, qint64> delta(const QHash<QString, qint64> &before, const QHash<QString, qint64> &after)
{
    // A label missing from the earlier load counts as 0 there. With 3 before and 4 after the
    // result holds 1; with 4 and 4 the label is left out, so an unexpected change shows up as an
    // extra entry.
    QHash<QString, qint64> out;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() != before.value(it.key()))
            out.insert(it.key(), it.value() - before.value(it.key()));
    return out;
}

// Returns what the insert returns, which deletedAndSent() uses as the new row's id.
qint64 put(const QString &table, const KeyValues &values)
{
    KeyValues kv = values;
    return DB::insert(table, kv, true);
}

// The last count of the list. It goes across the tables, so in these tests a new row raises it
// whatever table it went into.
const QString kUnsent = QStringLiteral("پشتیبان آنلاین ندارد");

} // namespace

class TestDbTablesInfo : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    // Fixes the number of rows and the places of some of them, since the statistics are shown in
    // this order.
    void rowsInOrder()
    {
        TestAccount account(QStringLiteral("order"));
        const QList<DbTablesInfo::Count> c = DbTablesInfo::load();
        QCOMPARE(c.size(), 22);
        QCOMPARE(c.first().label, QStringLiteral("تعداد اشخاص"));
        QCOMPARE(c[6].label, QStringLiteral("تعداد ورودی"));
        QCOMPARE(c.last().label, kUnsent);
        // The default rows (the first cash box among them) came from the server.
        QCOMPARE(c[8].value, 1);
        // A new account has rows of its own already, yet none may count as unsent.
        QCOMPARE(c.last().value, 0);
    }

    // For invoices, returns and payments the side holding -1 decides the kind: seller_id -1 is a
    // sale, buyer_id -1 a purchase. The 7 on the other side needs no person with that id.
    void whatEachRowCounts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("label"); // empty: counted nowhere but among the unsent
        QTest::newRow("sale") << "buy_sell" << QVariantMap{{"seller_id", -1}, {"buyer_id", 7}} << "تعداد فروش";
        QTest::newRow("purchase") << "buy_sell" << QVariantMap{{"seller_id", 7}, {"buyer_id", -1}} << "تعداد خرید";
        QTest::newRow("sale return") << "back_buy_sell" << QVariantMap{{"seller_id", -1}, {"buyer_id", 7}}
                                     << "تعداد برگشت از فروش";
        QTest::newRow("purchase return") << "back_buy_sell" << QVariantMap{{"seller_id", 7}, {"buyer_id", -1}}
                                         << "تعداد برگشت از خرید";
        QTest::newRow("receipt") << "pay_recive" << QVariantMap{{"payer_id", 7}, {"receiver_id", -1}} << "تعداد دریافت";
        QTest::newRow("payment") << "pay_recive" << QVariantMap{{"payer_id", -1}, {"receiver_id", 7}} << "تعداد پرداخت";
        QTest::newRow("bank account") << "fund_acc" << QVariantMap{{"type", 2}} << "تعداد حساب بانکی";
        QTest::newRow("input") << "in_out" << QVariantMap{{"input", "5"}, {"output", "0"}} << "تعداد ورودی";
        QTest::newRow("output") << "in_out" << QVariantMap{{"input", ""}, {"output", "2.5"}} << "تعداد خروجی";
        // Texts compared as numbers: "0.0" and "" are no quantity.
        QTest::newRow("input 0.0") << "in_out" << QVariantMap{{"input", "0.0"}, {"output", ""}} << QString();
        QTest::newRow("older fiscal year") << "cost" << QVariantMap{{"year", 3}} << "تعداد هزینه";
        QTest::newRow("variant attribute") << "sku_attribute" << QVariantMap{} << "تعداد ویژگی تنوع";
    }
    // Inserts one row into a new account and compares the complete difference, so a row that is
    // counted under a second label fails as well.
    void whatEachRowCounts()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, values);
        QFETCH(QString, label);
        TestAccount account(QStringLiteral("kinds"));
        const QHash<QString, qint64> before = counts();
        KeyValues kv;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            kv.append(KeyValue(it.key(), it.value()));
        put(table, kv);
        // Each inserted row is unsent, so this entry is always expected. A sale gives two entries
        // of 1, the unsent and the sales; "input 0.0" gives the unsent alone.
        QHash<QString, qint64> expected{{kUnsent, 1}};
        if (!label.isEmpty())
            expected.insert(label, 1);
        QCOMPARE(delta(before, counts()), expected);
    }

    // A deleted invoice leaves its count but stays among the unsent until it is sent; unchanged
    // data gives the same numbers again.
    void deletedAndSent()
    {
        TestAccount account(QStringLiteral("deleted"));
        const QHash<QString, qint64> before = counts();
        // The invoice is both added and deleted between the two loads, so the count of sales ends
        // where it began and just the unsent one has grown.
        const qint64 id = put(QStringLiteral("buy_sell"), {KeyValue(QStringLiteral("seller_id"), -1)});
        DB::softDelete(QStringLiteral("buy_sell"), {KeyValue(QStringLiteral("buy_sell_id"), id)}, true);
        const QHash<QString, qint64> afterDelete = counts();
        QCOMPARE(delta(before, afterDelete), (QHash<QString, qint64>{{kUnsent, 1}}));
        QCOMPARE(counts(), afterDelete);
        // Marks the deleted invoice as sent. With that nothing distinguishes the numbers from
        // those of the untouched account.
        DB::db().exec(QStringLiteral("UPDATE buy_sell SET send_to_server = 1"));
        QCOMPARE(counts(), before);
    }
};

// No widgets here, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestDbTablesInfo)
#include "tst_db_tables_info.moc"
