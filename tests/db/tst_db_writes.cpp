/*
 * Drives the database write layer (inserts, updates, soft deletes, id draws and prepared multi-row
 * updates) and reads the stored rows back to compare them. Tests that touch the database first
 * open an Account, which supplies the fixed clock, the year and a counter of sync starts. Random
 * source, clock and picture-time handlers are replaced through static setters, so a test installs
 * its own before the write it observes. The recurring contrast is the byUser flag: a user's write
 * is stamped, left unsent and starts a sync, while a write from server data is marked as sent and
 * starts none.
 */
#include "DbTestTables.h"
#include "db/DbIdDraws.h"
#include "db/RowUpdate.h"

#include <QtTest>

using namespace dbtest;

class TestDbWrites : public QObject
{
    Q_OBJECT
private slots:
    void insert_data();
    void insert();
    void idAbove32BitsReadsBackUnchanged();
    void takenIdIsDrawnAgain();
    void batchOfIdsPassesTakenAndRepeated();
    void givenIdIsNotChecked();
    void addedPairsReachTheCaller();
    void keptInsertFollowsAMigration();
    void keptInsertFollowsTheAccount();
    void absentValueStoresTheColumnDefault();
    void updateByUserAlwaysMarksUnsent();
    void updateFromServerKeepsPictureFetchTime();
    void updateWithIdZeroWritesNothing();
    void rowUpdateWritesLikeUpdate_data();
    void rowUpdateWritesLikeUpdate();
    void writesWithoutConditionFail();
    void softDelete_data();
    void softDelete();
    void unknownNamesAreRefused_data();
    void unknownNamesAreRefused();
    void quotesAreStoredUnchanged();
    void keyValueTextForms_data();
    void keyValueTextForms();
    void keyValueJson();
};

void TestDbWrites::insert_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("byUser");
    QTest::addColumn<qint64>("givenId"); // 0: none given

    // Makes 10 rows: 3 tables × 2 writers × 2 id choices are 12, less the two draft rows with a
    // given id.
    for (const char *table : {"person", "buy_sell", "pay_recive_draft"})
        for (bool byUser : {true, false})
            for (qint64 id : {qint64(0), qint64(77)}) {
                if (QByteArray(table) == "pay_recive_draft" && id)
                    continue; // the draft key is the table's own
                QTest::addRow("%s %s %s", table, byUser ? "user" : "server", id ? "given id" : "drawn id")
                    << QString::fromLatin1(table) << byUser << id;
            }
}

void TestDbWrites::insert()
{
    QFETCH(QString, table);
    QFETCH(bool, byUser);
    QFETCH(qint64, givenId);
    Account acc;
    const bool draft = DB::isDraftTable(table);
    const QString idColumn = table + "_id";

    // A row already there, so a draft key is not trivially 1.
    KeyValues first{{"amount", "1"}};
    if (table == "person")
        first = {{"name", "x"}};
    // Written as server data, and before syncBefore is read, so this preparing row cannot count as
    // a sync start of the insert under test.
    DB::insert(table, first, false);

    KeyValues values;
    values << KeyValue(table == "person" ? "name" : "amount", "12");
    if (givenId)
        values << KeyValue(idColumn, givenId);
    const int syncBefore = acc.syncStarts();
    const qint64 id = DB::insert(table, values, byUser);

    // The key has three sources: a draft table counts its own, so the second row gets 2; a given
    // id is taken as it is; otherwise one is drawn, with 1000 as the lowest value.
    if (draft)
        QCOMPARE(id, qint64(2));
    else if (givenId)
        QCOMPARE(id, givenId);
    else
        QVERIFY(id >= 1000 && id <= 4293000999LL);

    const QVariantMap r = row(table, idColumn + " = " + QString::number(id));
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.value(idColumn).toLongLong(), id);
    QCOMPARE(r.value("insert_time_milli").toString(), QString::number(Account::clock));
    QCOMPARE(r.value("update_time_milli").toString(), QString::number(Account::clock));
    // 0 means the row still has to be sent. A server row arrives with 1, so it is not sent back to
    // where it came from.
    QCOMPARE(r.value("send_to_server").toLongLong(), byUser ? 0 : 1);
    QCOMPARE(r.value("insert_by_user").toString(), byUser ? QString("ali_1") : QString());
    QCOMPARE(r.value("update_by_user").toString(), byUser ? QString("ali_1") : QString());
    if (DB::isYearlyTable(table))
        QCOMPARE(r.value("year").toLongLong(), Account::year);
    else
        QVERIFY(!r.contains("year"));
    QCOMPARE(acc.syncStarts() - syncBefore, byUser ? 1 : 0);
    // insert() appends the pairs it adds to the caller's list. For a draft the key must not be
    // among them, since the table assigns it.
    if (draft)
        QVERIFY(!KeyValue::isArrayHaveKey(values, idColumn));
}

void TestDbWrites::idAbove32BitsReadsBackUnchanged()
{
    Account acc;
    // The draw adds 1000 to the random number, so 4292999999 gives the top id, 4293000999. Passed
    // through a signed 32-bit integer anywhere on the way, it would come back as -1966297.
    DB::setRandomSource([] { return quint64(4292999999ULL); });
    const qint64 id = DB::insert("person", {{"name", "a"}}, true);
    QCOMPARE(id, 4293000999LL);
    QVERIFY(id > (qint64(1) << 31)); // beyond a signed 32-bit integer
    QCOMPARE(Tables::getIntValue("person", "person_id", id), id);
    QCOMPARE(Tables::getStringValue("person", "name", id), QString("a"));
}

void TestDbWrites::takenIdIsDrawnAgain()
{
    Account acc;
    // The first insert uses one 5 and gets 1005. The second meets 5 and 5 again, both taken, and
    // settles on 9, which gives 1009 after four draws in all.
    QList<quint64> script{5, 5, 5, 9};
    int draws = 0;
    DB::setRandomSource([&] { return script.at(draws++); });
    QCOMPARE(DB::insert("person", {{"name", "a"}}, true), qint64(1005));
    QCOMPARE(draws, 1);
    // A removed row still holds its id.
    DB::softDelete("person", {{"person_id", 1005}}, true);
    QCOMPARE(DB::insert("person", {{"name", "b"}}, true), qint64(1009));
    QCOMPARE(draws, 4);
}

void TestDbWrites::batchOfIdsPassesTakenAndRepeated()
{
    // A batch of ids: the table's and the batch's own are drawn again; a source that keeps
    // repeating itself ends the batch short instead of drawing for ever.
    Account acc;
    // The insert uses the first 5. The batch then takes 7, passes 5 (in the table) and 7 (already
    // in the batch), and takes 8 and 9, which makes six draws.
    QList<quint64> script{5, 7, 5, 7, 8, 9};
    int draws = 0;
    DB::setRandomSource([&] { return script.at(draws++); });
    QCOMPARE(DB::insert("person", {{"name", "a"}}, true), qint64(1005));
    draws = 1;
    QCOMPARE(DbIdDraws::draw("person", 3), (QList<qint64>{1007, 1008, 1009}));
    QCOMPARE(draws, 6);
    // 1007 was handed out by the batch above and is still free here, because drawing writes no
    // row. The result can be shorter than asked for, so a caller has to look at its size.
    DB::setRandomSource([] { return quint64(7); });
    QCOMPARE(DbIdDraws::draw("person", 3), QList<qint64>{1007});
    // A table holding more rows than the batch is asked about each draw.
    script = {3, 11};
    draws = 0;
    DB::setRandomSource([&] { return script.at(draws++); });
    QCOMPARE(DB::insert("person", {{"name", "b"}}, true), qint64(1003));
    QCOMPARE(DB::insert("person", {{"name", "c"}}, true), qint64(1011));
    // The table now holds 1005, 1003 and 1011, three rows against a batch of one. The first three
    // draws hit them and the fourth gives 1013.
    script = {5, 11, 3, 13};
    draws = 0;
    QCOMPARE(DbIdDraws::draw("person", 1), QList<qint64>{1013});
    QCOMPARE(draws, 4);
    // Ids given out before are passed too, and the drawn ones join them.
    QSet<qint64> used{1020};
    // 1020 is in no row, only in the set, and is passed all the same. The set is changed in place,
    // so handing the same one to several calls keeps their ids apart.
    script = {20, 21};
    draws = 0;
    QCOMPARE(DbIdDraws::draw("person", 1, used), QList<qint64>{1021});
    QCOMPARE(used, (QSet<qint64>{1020, 1021}));
    QVERIFY_THROWS_EXCEPTION(DbError, DbIdDraws::draw("no_such_table", 1));
}

void TestDbWrites::givenIdIsNotChecked()
{
    Account acc;
    // The column has no uniqueness rule and insert() does not look for the id, so the second row
    // is added beside the first. Whoever passes an id answers for duplicates. Text "1" and number
    // 1 both come back as the integer 1.
    QCOMPARE(DB::insert("person", {{"person_id", "1"}, {"name", "a"}}, false), qint64(1));
    QCOMPARE(DB::insert("person", {{"person_id", 1}, {"name", "b"}}, false), qint64(1));
    QCOMPARE(count("person", "person_id = 1"), qint64(2));
}

void TestDbWrites::addedPairsReachTheCaller()
{
    Account acc;
    KeyValues values{{"amount", 12000.0}, {"buyer_id", 5}};
    const qint64 id = DB::insert("buy_sell", values, true);
    QStringList names;
    for (const KeyValue &kv : values)
        names << kv.name;
    // The order counts here: the caller's own pairs stay in front, then come the id, the times,
    // the year and the user names. send_to_server is not among the added pairs of a user's insert.
    QCOMPARE(names, (QStringList{"amount", "buyer_id", "buy_sell_id", "update_time_milli", "insert_time_milli", "year",
                                 "insert_by_user", "update_by_user"}));
    QCOMPARE(KeyValue::find(values, "buy_sell_id")->value.toLongLong(), id);
    // The decimal lands as its text form in the TEXT column.
    QCOMPARE(Tables::getStringValue("buy_sell", "amount", id), QString("12000.0"));
}

// An absent value used to be stored as the text "null", which an INTEGER column then ranks
// above every number (buyer_id > 0 held for it).
void TestDbWrites::keptInsertFollowsAMigration()
{
    // Inserts keep their statement per table and column list; a migration that adds columns
    // is written from the next insert on, stamps and defaults included.
    Account acc;
    // This table has an id column but no stamp columns, so the first insert also shows that stamps
    // without a matching column are left out instead of failing the write.
    const QList<Colume> before = {
        {"id", "INTEGER PRIMARY KEY AUTOINCREMENT "}, {"kept_id", "INTEGER"}, {"name", "TEXT DEFAULT ''"}};
    Tables::createOrUpdate("kept", before);
    const qint64 a = DB::insert("kept", KeyValues{{"name", "a"}}, true);
    // The column list of the caller's next insert is the same as before, {name}, so only noticing
    // the changed table can bring the new stamp columns into the statement. Row a keeps the empty
    // default that the migration gave it.
    Tables::createOrUpdate("kept", before
                                       + QList<Colume>{{"insert_by_user", "TEXT DEFAULT ''"},
                                                       {"insert_time_milli", "TEXT DEFAULT ''"},
                                                       {"shelf", "TEXT DEFAULT 'front'"}});
    const qint64 b = DB::insert("kept", KeyValues{{"name", "b"}}, true);
    // Another column list for the same table, so another statement. The absent shelf must end as
    // the column's default 'front'.
    const qint64 c = DB::insert("kept", KeyValues{{"name", "c"}, {"shelf", QVariant()}}, true);
    const QVariantMap rowA = row("kept", "kept_id = " + QString::number(a));
    const QVariantMap rowB = row("kept", "kept_id = " + QString::number(b));
    QCOMPARE(rowA.value("insert_by_user").toString(), QString());
    QCOMPARE(rowB.value("insert_by_user").toString(), QStringLiteral("ali_1"));
    QCOMPARE(rowB.value("insert_time_milli").toString(), QString::number(DB::clockNow()));
    QCOMPARE(row("kept", "kept_id = " + QString::number(c)).value("shelf").toString(), QStringLiteral("front"));

    // A table dropped and made again under the same name takes the new rows.
    DB::db().exec("DROP TABLE kept");
    Tables::createOrUpdate("kept", before);
    DB::insert("kept", KeyValues{{"name", "d"}}, true);
    QCOMPARE(count("kept"), qint64(1));
}

void TestDbWrites::keptInsertFollowsTheAccount()
{
    // A statement kept for one account's connection never writes to it after the switch.
    Account acc;
    DB::insert("person", KeyValues{{"name", "first"}}, true);
    // Remembered now because the file is opened directly at the end, when another connection has
    // to show what it holds.
    const QString firstFile = LOAD_DB::dbFilePath(QStringLiteral("ali_1"));
    DB::dispose();
    LOAD_DB::db(QStringLiteral("ali_2"));
    // The table made by hand: the registry stays as it was, so only the switch can drop the
    // kept statement.
    QString create = "CREATE TABLE person (";
    for (const Colume &c : personColumns())
        create += c.name + ' ' + c.type + ',';
    // Removes the comma after the last column, which would be a syntax error before the closing
    // bracket.
    create.chop(1);
    DB::db().exec(create + ')');
    DB::insert("person", KeyValues{{"name", "second"}}, true);
    // Had the insert gone through the first account's statement, 'second' would be missing here
    // and 'first' would have company in the other file.
    QCOMPARE(count("person", "name = 'second'"), qint64(1));
    QCOMPARE(count("person", "name = 'first'"), qint64(0));
    // A worker's end (closeConnection) and the open of the first account again.
    DB::closeConnection();
    LOAD_DB::db(QStringLiteral("ali_1"));
    DB::insert("person", KeyValues{{"name", "third"}}, true);
    // The rows are 'first' and 'third': going back to the first account finds its earlier row and
    // adds to it.
    QCOMPARE(count("person"), qint64(2));
    QCOMPARE(count("person", "name = 'second'"), qint64(0));
    DB::dispose();
    // A separate read-only connection, opened after dispose(), looks at the file itself, so the
    // result does not depend on which account the DB layer thinks is open.
    SqlConnection other(firstFile, SqlConnection::Access::ReadOnly);
    SqlStatement st = other.prepareOnce("SELECT COUNT(*) FROM person WHERE name = 'second'");
    QVERIFY(st.step());
    QCOMPARE(st.int64(0), qint64(0));
}

void TestDbWrites::absentValueStoresTheColumnDefault()
{
    Account acc;
    // Both values are absent, and each column falls back to its own default: buyer_id to the
    // integer 0, amount to the empty text.
    const qint64 id = DB::insert("buy_sell", {{"buyer_id", QVariant()}, {"amount", QVariant()}}, true);
    QCOMPARE(count("buy_sell", "buyer_id > 0"), qint64(0));
    QCOMPARE(row("buy_sell", "buy_sell_id = " + QString::number(id)).value("buyer_id"), QVariant(qint64(0)));
    QCOMPARE(Tables::getStringValue("buy_sell", "amount", id), QString());

    const qint64 p = DB::insert("person", {{"name", "a"}, {"parent_id", 4}}, true);
    DB::update("person", {{"parent_id", QVariant()}}, {{"person_id", p}}, true);
    // parent_id reads back as NULL, so an absent value in an update replaces the earlier 4 and
    // does not leave the column untouched.
    QVERIFY(row("person", "person_id = " + QString::number(p)).value("parent_id").isNull());
    // A condition on an absent value finds the rows that hold the default.
    DB::update("person", {{"name", "b"}}, {{"parent_id", QVariant()}}, true);
    QCOMPARE(Tables::getStringValue("person", "name", p), QString("b"));
}

void TestDbWrites::updateByUserAlwaysMarksUnsent()
{
    Account acc;
    const qint64 id = DB::insert("person", {{"name", "a"}}, false);
    // Set after the insert so the two times differ: the update must move update_time_milli and
    // leave insert_time_milli at Account::clock.
    DB::setClock([] { return qint64(1800000000000); });
    const int before = acc.syncStarts();
    // The caller's "1" loses against byUser: the row ends with 0. The server update further down
    // shows the reverse, where a passed "0" ends as 1.
    DB::update("person", {{"name", "b"}, {"send_to_server", "1"}}, {{"person_id", id}}, true);
    const QVariantMap r = row("person", "person_id = " + QString::number(id));
    QCOMPARE(r.value("send_to_server").toLongLong(), 0);
    QCOMPARE(r.value("update_time_milli").toString(), QString("1800000000000"));
    QCOMPARE(r.value("insert_time_milli").toString(), QString::number(Account::clock));
    QCOMPARE(r.value("update_by_user").toString(), QString("ali_1"));
    QCOMPARE(acc.syncStarts() - before, 1);

    DB::update("person", {{"name", "c"}, {"send_to_server", "0"}}, {{"person_id", id}}, false);
    QCOMPARE(row("person", "person_id = " + QString::number(id)).value("send_to_server").toLongLong(), 1);
    QCOMPARE(acc.syncStarts() - before, 1);
}

void TestDbWrites::updateFromServerKeepsPictureFetchTime()
{
    Account acc;
    QStringList touched;
    // The handler is in place before the user's insert, so the empty list checked after the server
    // update shows that neither of these two calls it. Only the user's update does, with the table
    // name and id joined as the picture's name.
    DB::setImageFetchTimeHandler([&](const QString &name, qint64) { touched << name; });
    const qint64 id = DB::insert("person", {{"name", "a"}}, true);
    DB::update("person", {{"name", "server"}}, {{"person_id", id}}, false);
    QVERIFY(touched.isEmpty());
    DB::update("person", {{"name", "user"}}, {{"person_id", id}}, true);
    QCOMPARE(touched, QStringList{"person_" + QString::number(id)});
}

void TestDbWrites::rowUpdateWritesLikeUpdate_data()
{
    QTest::addColumn<bool>("byUser");
    QTest::newRow("by user") << true;
    QTest::newRow("from server data") << false;
}

// Many rows through one statement end up as DB::update leaves them, with one run after the
// commit and the picture times of all of them.
void TestDbWrites::rowUpdateWritesLikeUpdate()
{
    QFETCH(bool, byUser);
    Account acc;
    QStringList touched, touchedOneByOne;
    // Two separate hooks: DB::update reports one name at a time, RowUpdate hands over a list.
    // Keeping two lists shows which way each row was written.
    DB::setImageFetchTimeHandler([&](const QString &name, qint64) { touchedOneByOne << name; });
    RowUpdate::setImageFetchTimesHandler([&](const QStringList &names, qint64 ms) {
        QCOMPARE(ms, Account::clock);
        touched << names;
    });
    QList<qint64> ids;
    // Four equal rows. 0 and 1 are changed by DB::update, 2 and 3 get the same changes through
    // RowUpdate, so row i can be compared with row i + 2.
    for (int i = 0; i < 4; ++i)
        ids << DB::insert("person", {{"name", "a"}, {"sum_buy", "1"}, {"parent_id", 4}}, false);
    const int before = acc.syncStarts();
    DB::update("person", {{"name", "b"}, {"sum_buy", 2.5}}, {{"person_id", ids[0]}}, byUser);
    DB::update("person", {{"name", "c"}, {"parent_id", QVariant()}}, {{"person_id", ids[1]}}, byUser);
    {
        Transaction unit;
        // The column list is fixed when the object is made, and run() takes the id and then the
        // values in that same order. One object therefore serves many rows with one statement.
        RowUpdate nameAndSum("person", {"name", "sum_buy"}, byUser);
        nameAndSum.run(ids[2], {QString("b"), 2.5});
        RowUpdate nameAndParent("person", {"name", "parent_id"}, byUser);
        nameAndParent.run(ids[3], {QString("c"), QVariant()});
        // Both objects are finished while the transaction is still open. Up to the commit the
        // counter stands at the two single updates; no sync may start for rows that could still be
        // rolled back.
        nameAndSum.finish();
        nameAndParent.finish();
        QCOMPARE(acc.syncStarts(), before + (byUser ? 2 : 0)); // the two single updates
        unit.commit();
    }
    // Two RowUpdate objects in one transaction add a single start, giving 3 and not 4.
    QCOMPARE(acc.syncStarts(), before + (byUser ? 3 : 0));
    const QStringList expected{"person_" + QString::number(ids[2]), "person_" + QString::number(ids[3])};
    QCOMPARE(touched, byUser ? expected : QStringList());
    QCOMPARE(touchedOneByOne.size(), byUser ? 2 : 0);
    for (int i : {0, 1}) {
        QVariantMap single = row("person", "person_id = " + QString::number(ids[i]));
        QVariantMap many = row("person", "person_id = " + QString::number(ids[i + 2]));
        // These two columns must differ between the rows. All others, stamps and sent mark
        // included, have to be equal.
        for (const char *own : {"id", "person_id"}) {
            single.remove(own);
            many.remove(own);
        }
        QCOMPARE(many, single);
    }
    // The constructor already refuses an unknown column and an empty column list, before a row is
    // run.
    QVERIFY_THROWS_EXCEPTION(DbError, RowUpdate("person", {"no_such_column"}, byUser));
    QVERIFY_THROWS_EXCEPTION(DbError, RowUpdate("person", {}, byUser));
}

void TestDbWrites::updateWithIdZeroWritesNothing()
{
    Account acc;
    DB::insert("person", {{"name", "a"}}, false);
    const int before = acc.syncStarts();
    // A condition on id 0, as text or as number, is a quiet no-op: no exception, no change and no
    // sync. That differs from an empty condition, which throws.
    DB::update("person", {{"name", "b"}}, {{"id", "0"}}, true);
    DB::softDelete("person", {{"id", 0}}, true);
    QCOMPARE(count("person", "name = 'a' AND remove = 0"), qint64(1));
    QCOMPARE(acc.syncStarts(), before);
}

void TestDbWrites::writesWithoutConditionFail()
{
    Account acc;
    DB::insert("person", {{"name", "a"}}, false);
    try {
        // An UPDATE without a WHERE would change the whole table, so an empty condition list is an
        // error with a code of its own. QFAIL is reached only if nothing was thrown.
        DB::update("person", {{"name", "b"}}, {}, true);
        QFAIL("an update without a condition passed");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), int(DbError::EmptyCondition));
    }
    QVERIFY_THROWS_EXCEPTION(DbError, DB::softDelete("person", {}, true));
    QCOMPARE(count("person", "name = 'a' AND remove = 0"), qint64(1));
}

void TestDbWrites::softDelete_data()
{
    QTest::addColumn<bool>("byUser");
    QTest::addColumn<bool>("startSync");
    QTest::newRow("user") << true << true;
    QTest::newRow("user, no run") << true << false;
    QTest::newRow("server") << false << true;
}

void TestDbWrites::softDelete()
{
    QFETCH(bool, byUser);
    QFETCH(bool, startSync);
    Account acc;
    // Inserted with the opposite writer, so send_to_server starts at the other value: 1 before a
    // user's delete that must make it 0, and 0 before a server delete that must make it 1.
    const qint64 id = DB::insert("person", {{"name", "a"}}, !byUser);
    DB::setClock([] { return qint64(1800000000000); });
    const int before = acc.syncStarts();
    DB::softDelete("person", {{"person_id", id}}, byUser, startSync);
    const QVariantMap r = row("person", "person_id = " + QString::number(id));
    QCOMPARE(r.value("remove").toLongLong(), 1);
    QCOMPARE(r.value("send_to_server").toLongLong(), byUser ? 0 : 1);
    // Only a user's delete takes the new clock. A server delete leaves the time of the insert in
    // place.
    QCOMPARE(r.value("update_time_milli").toString(),
             byUser ? QString("1800000000000") : QString::number(Account::clock));
    QCOMPARE(acc.syncStarts() - before, byUser && startSync ? 1 : 0);
    // The row stays in the table with its values; only the remove mark tells that it is gone.
    QCOMPARE(Tables::getStringValue("person", "name", id), QString("a"));
}

void TestDbWrites::unknownNamesAreRefused_data()
{
    // Each row has exactly one bad name and keeps the other valid, so the refusal can come only
    // from the name under test.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("table") << "personx"
                           << "name";
    QTest::newRow("column") << "person"
                            << "nme";
    QTest::newRow("injection in column") << "person"
                                         << "name) VALUES ('x'); DROP TABLE person; --";
    QTest::newRow("injection in table") << "person; DROP TABLE person"
                                        << "name";
}

void TestDbWrites::unknownNamesAreRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    Account acc;
    // Takes the write as a callable and accepts just the code UnknownName, so a syntax error
    // reported by the database would not pass for a refusal.
    auto expectRefused = [](auto &&write) {
        try {
            write();
            QFAIL("an unknown name was accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), int(DbError::UnknownName));
        }
    };
    expectRefused([&] { DB::insert(table, {{column, "x"}}, true); });
    expectRefused([&] { DB::update(table, {{column, "x"}}, {{"person_id", 1}}, true); });
    // Here the bad name sits in the condition. With an unknown table the column is the valid
    // "name", and this write to person would go through, so those rows are skipped.
    if (table == "person")
        expectRefused([&] { DB::update("person", {{"name", "x"}}, {{column, 1}}, true); });
    expectRefused([&] { Tables::getStringValue(table, column, 1); });
    // The table still exists and is empty, so the refusals came before any part of the text was
    // executed.
    QVERIFY(Tables::isTableExists("person"));
    QCOMPARE(count("person"), qint64(0));
}

void TestDbWrites::quotesAreStoredUnchanged()
{
    Account acc;
    // Holds both kinds of quotes, a closing bracket and a comment mark. It is used as a stored
    // value and then as a condition value, and has to be plain data in both places.
    const QString name = "O'Neil \"x\" ', 1); --";
    const qint64 id = DB::insert("person", {{"name", name}}, true);
    QCOMPARE(Tables::getStringValue("person", "name", id), name);
    DB::update("person", {{"sum_buy", "ok"}}, {{"name", name}}, true);
    QCOMPARE(Tables::getStringValue("person", "sum_buy", id), QString("ok"));
}

void TestDbWrites::keyValueTextForms_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QVariant("a'b") << "a'b";
    QTest::newRow("integer") << QVariant(qint64(-42)) << "-42";
    QTest::newRow("large id") << QVariant(qint64(4293000999LL)) << "4293000999";
    // A double keeps its decimal part, so 12000.0 and the integer 12000 have different text forms.
    QTest::newRow("whole double") << QVariant(12000.0) << "12000.0";
    // The sum needs all 17 digits to read back as the same double; rounding to 15 would give 0.3.
    QTest::newRow("fraction") << QVariant(0.1 + 0.2) << "0.30000000000000004";
    QTest::newRow("small") << QVariant(1.5) << "1.5";
    QTest::newRow("negative zero") << QVariant(-0.0) << "-0.0";
    // This is the text form only. An insert or update stores an absent value as the column default
    // or NULL, not as this word.
    QTest::newRow("absent") << QVariant() << "null";
}

void TestDbWrites::keyValueTextForms()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(KeyValue("c", value).text(), text);
}

void TestDbWrites::keyValueJson()
{
    const KeyValues pairs{{"color", "red"}, {"size", 3}};
    // The list becomes an array with one object per pair, which keeps the order of the pairs. The
    // number 3 stays a number, without quotes.
    QCOMPARE(QJsonDocument(KeyValue::toJson(pairs)).toJson(QJsonDocument::Compact),
             QByteArray(R"([{"color":"red"},{"size":3}])"));
    QVERIFY(KeyValue::isArrayHaveKey(pairs, "size"));
    // Names are matched with regard to case.
    QVERIFY(!KeyValue::isArrayHaveKey(pairs, "Size"));
}

QTEST_GUILESS_MAIN(TestDbWrites)
#include "tst_db_writes.moc"
