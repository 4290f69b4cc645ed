/*
 * Runs table migration, single-value reads by business id, and the flagging and restoring of rows
 * against a real SQLite database. Every slot builds its own Account; the migration slots pass
 * false and create their tables themselves, while the others work on tables that are already
 * there. Failure cases check both the exception and the state left behind, since a half-applied
 * change would be as wrong as a missing error.
 */
#include "DbTestTables.h"

#include <QtTest>

using namespace dbtest;

class TestTables : public QObject
{
    Q_OBJECT
private slots:
    void migrationOnlyAdds();
    void migrationRaisesRealErrors();
    void readersByBusinessId();
    void mustUpdate();
    void unRemoveFlagsInvoicePersonAndProduct();
    void unRemoveIsAllOrNothing();
};

// An older database: person lacks two columns, buy_sell is missing.
void TestTables::migrationOnlyAdds()
{
    Account acc(false);
    // Derived from the current column list, so the old table differs from it by just these two
    // columns, even when the schema grows.
    QList<Colume> oldPerson = personColumns();
    oldPerson.removeIf([](const Colume &c) { return c.name == "group_id" || c.name == "must_update"; });
    Tables::createOrUpdate("person", oldPerson);
    // Inserted before the migration, so it can show what existing rows get in added columns.
    DB::insert("person", {{"name", "old"}}, false);
    QVERIFY(!Tables::isTableExists("buy_sell"));

    // The CREATE texts of the whole database; the fixed order makes two snapshots comparable.
    auto schema = [] { return DB::db().queryColumn("SELECT sql FROM sqlite_master ORDER BY name"); };
    for (int run = 0; run < 2; ++run) {
        const QStringList before = schema();
        Tables::createOrUpdate("person", personColumns());
        Tables::createOrUpdate("buy_sell", buySellColumns());
        QStringList expected;
        for (const Colume &c : personColumns())
            expected << c.name;
        // Equal size plus every name present means no column is missing or extra. Order is left
        // out because SQLite appends added columns at the end of the table.
        QCOMPARE(Tables::storedColumns("person").size(), expected.size());
        for (const QString &name : expected)
            QVERIFY2(Tables::storedColumns("person").contains(name), qPrintable(name));
        QVERIFY(Tables::isTableExists("buy_sell"));
        if (run == 1)
            QCOMPARE(schema(), before); // the second run changes nothing
    }
    // The added columns carry their defaults into the existing row.
    const QVariantMap r = row("person", "name = 'old'");
    QCOMPARE(r.value("group_id"), QVariant(qint64(0)));
    QCOMPARE(r.value("must_update"), QVariant(qint64(0)));
}

void TestTables::migrationRaisesRealErrors()
{
    Account acc(false);
    // This person_id is a plain column, so the full list still has a primary key to add.
    Tables::createOrUpdate("person", {{"person_id", "INTEGER"}, {"name", "TEXT DEFAULT ''"}});
    // A primary key cannot be added to an existing table: that is an error, not a skip.
    QVERIFY_THROWS_EXCEPTION(DbError, Tables::createOrUpdate("person", personColumns()));
    // All-or-nothing: none of the other missing columns were added either.
    QCOMPARE(Tables::storedColumns("person"), (QStringList{"person_id", "name"}));
    // Column types go into the SQL as text. A type carrying a second statement must be refused
    // before that statement runs, which the surviving person table confirms below.
    QVERIFY_THROWS_EXCEPTION(DbError, Tables::createOrUpdate("bad", {{"a", "INTEGER; DROP TABLE person"}}));
    QVERIFY_THROWS_EXCEPTION(DbError, Tables::createOrUpdate("bad", {{"a", "NO SUCH TYPE ((("}}));
    QVERIFY(Tables::isTableExists("person"));
}

void TestTables::readersByBusinessId()
{
    Account acc;
    // Persian digits with Arabic separators: the text reads as 1234.5 through getDoubleValue, and
    // getIntValue drops the fraction to give 1234.
    const qint64 id = DB::insert("person", {{"name", "ali"}, {"sum_buy", "۱٬۲۳۴٫۵"}, {"group_id", 7}}, true);
    QCOMPARE(Tables::getStringValue("person", "name", id), QString("ali"));
    QCOMPARE(Tables::getIntValue("person", "group_id", id), qint64(7));
    QCOMPARE(Tables::getDoubleValue("person", "sum_buy", id), 1234.5);
    QCOMPARE(Tables::getIntValue("person", "sum_buy", id), qint64(1234));
    QCOMPARE(Tables::getStringValue("person", "parent_id", id), QString()); // NULL
    // No row has id 999, and the readers then return an empty string or zero instead of throwing.
    QCOMPARE(Tables::getStringValue("person", "name", 999), QString());
    QCOMPARE(Tables::getIntValue("person", "group_id", 999), qint64(0));
    QCOMPARE(Tables::getDoubleValue("person", "sum_buy", 999), 0.0);
    // A soft delete only marks the row, and the readers do not filter on that mark.
    DB::softDelete("person", {{"person_id", id}}, true);
    QCOMPARE(Tables::getStringValue("person", "name", id), QString("ali"));
}

void TestTables::mustUpdate()
{
    Account acc;
    const qint64 id = DB::insert("person", {{"name", "a"}}, false);
    // Gives the call with id 0 a row it could match, so the count of 0 proves that the id itself
    // is ignored.
    DB::insert("person", {{"person_id", 0}, {"name", "zero"}}, false);
    const QVariantMap before = row("person", "person_id = " + QString::number(id));
    const int syncBefore = acc.syncStarts();
    Tables::mustUpdate("person", 0);
    QCOMPARE(count("person", "must_update = 1"), qint64(0));
    Tables::mustUpdate("person", id);
    QVariantMap after = row("person", "person_id = " + QString::number(id));
    QCOMPARE(after.value("must_update").toLongLong(), 1);
    // With the one expected change put back, comparing the whole row shows that no other column
    // moved.
    after.insert("must_update", before.value("must_update"));
    QCOMPARE(after, before); // no stamps, send_to_server untouched
    QCOMPARE(acc.syncStarts(), syncBefore);
}

void TestTables::unRemoveFlagsInvoicePersonAndProduct()
{
    Account acc;
    const qint64 person = DB::insert("person", {{"name", "customer"}}, false);
    const qint64 product = DB::insert("product", {{"name", "p"}}, false);
    // The line does not name the person directly. unRemove has to go from in_out through
    // buy_sell_id to this invoice, and from its buyer_id to the person.
    const qint64 invoice = DB::insert("buy_sell", {{"buyer_id", person}, {"seller_id", -1}}, false);
    const qint64 line = DB::insert("in_out", {{"buy_sell_id", invoice}, {"product_id", product}}, false);
    DB::softDelete("in_out", {{"in_out_id", line}}, false);
    // Read after the soft delete, so the difference covers unRemove alone: one sync start,
    // although four rows change.
    const int syncBefore = acc.syncStarts();

    Tables::unRemove("in_out", line);
    const QVariantMap r = row("in_out", "in_out_id = " + QString::number(line));
    QCOMPARE(r.value("remove").toLongLong(), 0);
    QCOMPARE(r.value("send_to_server").toLongLong(), 0);
    QCOMPARE(r.value("update_by_user").toString(), QString("ali_1"));
    QCOMPARE(Tables::getIntValue("buy_sell", "must_update", invoice), qint64(1));
    QCOMPARE(Tables::getIntValue("person", "must_update", person), qint64(1));
    QCOMPARE(Tables::getIntValue("product", "must_update", product), qint64(1));
    QCOMPARE(acc.syncStarts() - syncBefore, 1);
}

void TestTables::unRemoveIsAllOrNothing()
{
    Account acc;
    // back_buy_sell is not a table here: the follow-up fails after the restore was written.
    const qint64 line = DB::insert("in_out", {{"back_buy_sell_id", 5}}, false);
    DB::softDelete("in_out", {{"in_out_id", line}}, false);
    QVERIFY_THROWS_EXCEPTION(DbError, Tables::unRemove("in_out", line));
    // Still 1 because the restore was rolled back together with the failed follow-up. The
    // transaction must be closed too, or later writes would end up inside it.
    QCOMPARE(Tables::getIntValue("in_out", "remove", line), qint64(1));
    QVERIFY(!DB::inTransaction());
}

QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
