// Renumbering and zeroing the year's sale numbers, on the real schema: the order by time, what
// is left alone, the rows' stamps, and that a failure part-way changes no number.
#include "TestAccount.h"

#include "db/DB.h"
#include "db/Settings.h"
#include "printing/SaleNumbering.h"
#include "records/Buy_Sell.h"

#include <QtTest>

namespace {

constexpr qint64 kYear = 7;

// A sale (or, with a supplier, a purchase) written as server data, dated and numbered.
qint64 invoice(const QString &dateTime, qint64 number, bool sale = true, bool removed = false)
{
    KeyValues v{{"buyer_id", sale ? qint64(5) : qint64(-1)},
                {"seller_id", sale ? qint64(-1) : qint64(6)},
                {"date_time", dateTime},
                {"invoice_number", number},
                {"remove", qint64(removed ? 1 : 0)}};
    return DB::insert(QStringLiteral("buy_sell"), v, false);
}

qint64 numberOf(qint64 id)
{
    return testdb::row(QStringLiteral("buy_sell"), QStringLiteral("buy_sell_id = %1").arg(id))
        .value("invoice_number")
        .toLongLong();
}

// A sale of another fiscal year.
qint64 otherYearSale(qint64 number)
{
    const qint64 id = invoice(QStringLiteral("1402/12/01 - 08:00:00"), number);
    SqlStatement st = DB::db().prepare(QStringLiteral("UPDATE buy_sell SET year = ? WHERE buy_sell_id = ?"));
    st.bind(1, kYear - 1).bind(2, id);
    st.exec();
    return id;
}

} // namespace

class TestSaleNumbering : public QObject
{
    Q_OBJECT
    TempEnv env;
    int serial = 0;

    std::unique_ptr<TestAccount> account()
    {
        return std::make_unique<TestAccount>(QStringLiteral("numbering_%1").arg(++serial), TestAccount::Create::Schema,
                                             kYear);
    }

private slots:
    // The year's live sales by time from the start number; rows of one time by their order.
    void renumbersByTime_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("three days, start 1")
            << QStringList{"1403/01/05 - 10:00:00", "1403/01/02 - 10:00:00", "1403/01/03 - 10:00:00"} << qint64(1)
            << QList<qint64>{3, 1, 2};
        QTest::newRow("same day by hour, start 100")
            << QStringList{"1403/02/01 - 18:00:00", "1403/02/01 - 09:15:00", "1403/01/30 - 23:59:59"} << qint64(100)
            << QList<qint64>{102, 101, 100};
        QTest::newRow("equal times keep the rows' order")
            << QStringList{"1403/03/03 - 12:00:00", "1403/03/03 - 12:00:00", "1403/03/01 - 12:00:00",
                           "1403/03/03 - 12:00:00"}
            << qint64(1) << QList<qint64>{2, 3, 1, 4};
    }
    void renumbersByTime()
    {
        QFETCH(QStringList, times);
        QFETCH(qint64, start);
        QFETCH(QList<qint64>, expected);
        auto acc = account();
        QList<qint64> ids;
        for (const QString &t : times)
            ids << invoice(t, 50);
        QCOMPARE(SaleNumbering::renumber(start), int(times.size()));
        QList<qint64> numbers;
        for (qint64 id : ids)
            numbers << numberOf(id);
        QCOMPARE(numbers, expected);
    }

    // Another year's sale, a removed sale and a purchase keep their numbers; no row is stamped
    // and no synchronisation starts.
    void leavesTheRestAlone()
    {
        auto acc = account();
        const qint64 sale = invoice(QStringLiteral("1403/01/05 - 10:00:00"), 40);
        const qint64 removed = invoice(QStringLiteral("1403/01/01 - 10:00:00"), 41, true, true);
        const qint64 purchase = invoice(QStringLiteral("1403/01/01 - 10:00:00"), 42, false);
        const qint64 earlier = otherYearSale(43);
        const QString where = QStringLiteral("buy_sell_id = %1").arg(sale);
        const QVariantMap before = testdb::row(QStringLiteral("buy_sell"), where);
        acc->resetSyncStarts();
        QCOMPARE(SaleNumbering::renumber(1), 1);
        QCOMPARE(numberOf(sale), qint64(1));
        QCOMPARE(numberOf(removed), qint64(41));
        QCOMPARE(numberOf(purchase), qint64(42));
        QCOMPARE(numberOf(earlier), qint64(43));
        const QVariantMap after = testdb::row(QStringLiteral("buy_sell"), where);
        for (const char *column : {"update_time_milli", "update_by_user", "send_to_server"})
            QCOMPARE(after.value(column), before.value(column));
        QCOMPARE(SaleNumbering::zero(), 2); // the live and the removed sale of the year
        QCOMPARE(numberOf(sale), qint64(0));
        QCOMPARE(numberOf(removed), qint64(0));
        QCOMPARE(numberOf(purchase), qint64(42));
        QCOMPARE(numberOf(earlier), qint64(43));
        QCOMPARE(testdb::row(QStringLiteral("buy_sell"), where).value("update_time_milli"),
                 before.value("update_time_milli"));
        QCOMPARE(acc->syncStarts(), 0);
    }

    // A year without a sale renumbers nothing and does not fail.
    void emptyYear()
    {
        auto acc = account();
        const qint64 purchase = invoice(QStringLiteral("1403/01/01 - 10:00:00"), 9, false);
        QCOMPARE(SaleNumbering::renumber(1), 0);
        QCOMPARE(numberOf(purchase), qint64(9));
    }

    // An update that fails part-way rolls every earlier one back: no two sales share a number.
    void failureChangesNothing()
    {
        auto acc = account();
        QList<qint64> ids;
        for (int day = 1; day <= 5; ++day)
            ids << invoice(QStringLiteral("1403/01/0%1 - 10:00:00").arg(day), 10 + day);
        DB::db().exec(QStringLiteral("CREATE TEMP TRIGGER planted BEFORE UPDATE OF invoice_number ON buy_sell "
                                     "WHEN NEW.buy_sell_id = %1 BEGIN SELECT RAISE(ABORT, 'planted'); END")
                          .arg(ids[3]));
        QVERIFY_THROWS_EXCEPTION(std::exception, SaleNumbering::renumber(1));
        QVERIFY(!DB::inTransaction());
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(numberOf(ids[i]), qint64(11 + i));
        DB::db().exec(QStringLiteral("DROP TRIGGER planted"));
        QCOMPARE(SaleNumbering::renumber(1), 5);
        QCOMPARE(numberOf(ids[4]), qint64(5));
    }

    // After zeroing, the next sale is numbered from the start setting again.
    void nextSaleAfterZeroing()
    {
        auto acc = account();
        Settings::setString(QStringLiteral("invoice_number"), QStringLiteral("30"), false);
        invoice(QStringLiteral("1403/01/01 - 10:00:00"), 31);
        invoice(QStringLiteral("1403/01/02 - 10:00:00"), 32);
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(), qint64(33));
        SaleNumbering::zero();
        QCOMPARE(Buy_Sell::getNextSellInvoiceNumber(), qint64(30));
        QCOMPARE(SaleNumbering::startNumber(), qint64(30));
    }
};

QTEST_GUILESS_MAIN(TestSaleNumbering)
#include "tst_sale_numbering.moc"
