/*
 * Checks the pre-invoice list against rows written straight into the database. A test opens an
 * account under a new name, enters the same small set of persons and pre-invoices, loads the list
 * for one fixed moment, and compares the ids that come back, in order. The filter test runs on
 * loaded rows, so it covers the search over what load() produced, including the worded age.
 */
#include "TestAccount.h"

#include "core/MyDate.h"
#include "preinvoice/PreInvoiceList.h"
#include "records/PreInvoice.h"

#include <QtTest>

namespace {

// Writes one row directly, with no model class in between, and gives the id back. Fields in extra
// are appended after the two ids.
qint64 put(qint64 id, qint64 personId, KeyValues extra = {})
{
    KeyValues v{{PreInvoice::ID, id}, {PreInvoice::PERSON_ID, personId}};
    v.append(extra);
    DB::insert(PreInvoice::TABLE, v, false, false);
    return id;
}

QList<qint64> ids(const QList<PreInvoiceList::Row> &rows)
{
    QList<qint64> out;
    for (const auto &r : rows)
        out << r.id;
    return out;
}

} // namespace

// The pre-invoice list's rows and search.
class TestPreInvoiceList : public QObject
{
    Q_OBJECT

    TempEnv env;
    // A new user name for each test and data row keeps the fixed ids of fixture() from being
    // entered twice for one account.
    int serial = 0;
    QString nextUser() { return QStringLiteral("pre_invoice_list_%1").arg(++serial); }

    const qint64 now = TestAccount::clock;
    QString ago(qint64 ms) const { return MyDate::convertTimeMilliToDateTime(QString::number(now - ms)); }

    // Two persons, a walk-in buyer, a removed one; entered in this order.
    void fixture()
    {
        DB::insert("person", {{"person_id", qint64(5)}, {"name", "علی رضایی"}}, false, false);
        DB::insert("person", {{"person_id", qint64(6)}, {"name", "مریم"}}, false, false);
        // 26 hours back is the day before, which the list words as "دیروز"; row 102, five minutes
        // back, is worded in minutes.
        put(101, 5, {{"sum", "12500.0"}, {"date_time", ago(26 * 3600000LL)}});
        put(102, 0,
            {{"sum", "980.5"},
             {"name", "رهگذر"},
             {"phone", "09121234567"},
             {"address", "Tehran"},
             {"date_time", ago(5 * 60000)}});
        // This date cannot be read, so the age stays empty and dateLine() falls back to the stored
        // text.
        put(103, 6, {{"sum", "7000.0"}, {"info", "Urgent"}, {"date_time", "not a date"}});
        put(104, 5, {{"sum", "1.0"}, {"remove", qint64(1)}});
        // Entered last but dated three days back, and still expected first: the order follows the
        // ids downwards, not the dates.
        put(105, 5, {{"sum", "300.0"}, {"date_time", ago(3 * 86400000LL)}});
    }

private slots:
    void load()
    {
        TestAccount acc(nextUser());
        fixture();
        const auto all = PreInvoiceList::load(0, now);
        QCOMPARE(ids(all), (QList<qint64>{105, 103, 102, 101}));
        const auto ali = PreInvoiceList::load(5, now);
        QCOMPARE(ids(ali), (QList<qint64>{105, 101}));
        QCOMPARE(ali.at(1).name, QStringLiteral("علی رضایی"));
        QCOMPARE(ali.at(1).age, QStringLiteral("دیروز"));
        QCOMPARE(all.at(2).name, QStringLiteral("رهگذر"));
        QVERIFY(all.at(1).age.isEmpty());
        QCOMPARE(PreInvoiceList::dateLine(all.at(1)), QStringLiteral("not a date"));
        QVERIFY(PreInvoiceList::titleLine(all.at(3), "تومان").startsWith(QStringLiteral("علی رضایی | ")));
        QVERIFY(PreInvoiceList::titleLine(all.at(3), "تومان").endsWith(QStringLiteral(" تومان")));
        // Removed: gone after the next load too.
        PreInvoice::remove(105);
        QCOMPARE(ids(PreInvoiceList::load(5, now)), QList<qint64>{101});
    }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("empty") << "" << QList<qint64>{103, 102, 101};
        QTest::newRow("a sum's digits") << "12500" << QList<qint64>{101};
        QTest::newRow("a sum's number text") << "12500.0" << QList<qint64>{101};
        QTest::newRow("part of a phone") << "1234" << QList<qint64>{102};
        QTest::newRow("part of a name") << "رضا" << QList<qint64>{101};
        QTest::newRow("info, any case") << "urgent" << QList<qint64>{103};
        QTest::newRow("address, upper case") << "TEHRAN" << QList<qint64>{102};
        QTest::newRow("part of the age word") << "دیرو" << QList<qint64>{101};
        QTest::newRow("minutes ago") << "دقیقه" << QList<qint64>{102};
        QTest::newRow("nothing") << "zzz" << QList<qint64>{};
    }
    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, found);
        TestAccount acc(nextUser());
        fixture();
        // With 105 gone as well as 104, the data rows deal with three ids.
        PreInvoice::remove(105);
        const auto all = PreInvoiceList::load(0, now);
        QCOMPARE(ids(PreInvoiceList::filter(all, text)), found);
    }
};

// A core application is enough, since no widget is made here.
QTEST_GUILESS_MAIN(TestPreInvoiceList)
#include "tst_pre_invoice_list.moc"
