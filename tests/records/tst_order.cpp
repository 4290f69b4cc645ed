// The order row read back (removed rows too, NULL texts and a text buyer id) and its removal.
#include "TestAccount.h"

#include "records/Order.h"

#include <QtTest>

using namespace testdb;

// Checks how an order row is read into an Order_i and what Order::remove changes in the table.
// Each test opens its own TestAccount, writes rows straight through DB::insert with fixed ids,
// then calls Order and compares the result.
class tst_Order : public QObject
{
    Q_OBJECT
    TempEnv env;

private slots:
    void getInstance()
    {
        TestAccount acc(QStringLiteral("order_get"));
        DB::insert(Order::TABLE,
                   {{Order::ID, qint64(10)},
                    {"person_id", "123"},
                    {"title", "t"},
                    {"content", "[]"},
                    {"date_time", "1405/09/01 - 10:00:00"},
                    {"mobile", "0912"},
                    {"note", "n"},
                    {"address", "a"},
                    {"info", "i"},
                    {"remove", 1}},
                   false, false);
        // NULL buyer and texts, as rows from elsewhere may hold them.
        DB::insert(Order::TABLE, {{Order::ID, qint64(11)}}, false, false);
        // A column left out of an insert takes the table's default, so the NULLs have to be set by
        // a statement of their own.
        DB::db().exec(QStringLiteral(
            "UPDATE orderr SET person_id = NULL, mobile = NULL, note = NULL, address = NULL, info = NULL "
            "WHERE orderr_id = 11"));
        // Row 10 has remove set to 1 and is still returned, so callers have to look at that flag
        // themselves. Its buyer id, stored as the text "123", reads as a number.
        const Order_i removed = Order::getInstance(10);
        QCOMPARE(removed.ID, qint64(10));
        QCOMPARE(removed.PERSON_ID, qint64(123));
        QCOMPARE((QStringList{removed.TITLE, removed.CONTENT, removed.DATE_TIME, removed.MOBILE, removed.NOTE,
                              removed.ADDRESS, removed.INFO}),
                 (QStringList{"t", "[]", "1405/09/01 - 10:00:00", "0912", "n", "a", "i"}));
        const Order_i nulls = Order::getInstance(11);
        QCOMPARE(nulls.ID, qint64(11));
        QCOMPARE(nulls.PERSON_ID, qint64(0));
        QVERIFY(nulls.MOBILE.isEmpty() && nulls.NOTE.isEmpty() && nulls.ADDRESS.isEmpty() && nulls.INFO.isEmpty());
        // No such row gives an empty Order_i. ID tells the cases apart: 0 here, but 11 for the row
        // of NULLs.
        const Order_i missing = Order::getInstance(12);
        QCOMPARE(missing.ID, qint64(0));
        QCOMPARE(missing.PERSON_ID, qint64(0));
        QVERIFY(missing.TITLE.isEmpty() && missing.CONTENT.isEmpty() && missing.DATE_TIME.isEmpty());
    }

    void removeIsAUserSoftDelete()
    {
        TestAccount acc(QStringLiteral("order_remove"));
        // send_to_server starts at 1 so that its reset to 0 by the removal can be seen.
        DB::insert(Order::TABLE, {{Order::ID, qint64(20)}, {"content", "[]"}, {"send_to_server", 1}}, false, false);
        DB::insert(Order::TABLE, {{Order::ID, qint64(21)}, {"send_to_server", 1}}, false, false);
        // Clears the count after the inserts, so the check at the end sees only syncs started by
        // remove.
        acc.resetSyncStarts();
        Order::remove(20);
        const QVariantMap r = row(Order::TABLE, "orderr_id = 20");
        QCOMPARE(r.value("remove").toLongLong(), qint64(1));
        QCOMPARE(r.value("send_to_server").toLongLong(), qint64(0));
        QCOMPARE(r.value("update_by_user").toString(), acc.user);
        QCOMPARE(r.value("content").toString(), QStringLiteral("[]"));
        // The second row shows that the removal touches only the given id.
        QCOMPARE(row(Order::TABLE, "orderr_id = 21").value("remove").toLongLong(), qint64(0));
        QVERIFY(acc.syncStarts() > 0);
    }
};

QTEST_MAIN(tst_Order)
#include "tst_order.moc"
