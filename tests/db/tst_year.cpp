/*
 * Checks which year ids and names are returned when years are absent, removed or unreadable. Slots
 * insert or delete year rows under a new account and then ask Year. The forget handler and the
 * current-year source are set through static calls and outlive a slot, so they are put back after
 * use.
 */
#include "TestAccount.h"
#include "schema/DBHelper.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "core/Login.h"

#include "db/Year.h"

#include <QtTest>

using namespace testdb;

class TestYear : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("year_%1").arg(++serial); }

private slots:
    void emptyTableCreatesTheFirstYear()
    {
        TestAccount a(nextUser());
        int forgotten = 0;
        Year::setForgetCurrentYearHandler([&] { ++forgotten; });
        DB::db().exec("DELETE FROM year");
        QCOMPARE(Year::getLastYearId(), qint64(0));
        QCOMPARE(forgotten, 1);
        // Emptied again to show that this read also recreates year 0, not just getLastYearId.
        DB::db().exec("DELETE FROM year");
        QCOMPARE(Year::getLargestAssignedYearId(), qint64(0));
        QCOMPARE(count("year", "year_id = 0 AND remove = 0 AND send_to_server = 1"), 1);
        // The handler holds a reference to the local counter, so it must not outlive this slot.
        Year::setForgetCurrentYearHandler({});
    }

    void deletedYearsCountForTheLargestId()
    {
        TestAccount a(nextUser());
        DB::insert("year", KeyValues{{"year_id", qint64(1)}, {"name", "دوم"}}, false);
        DB::insert("year", KeyValues{{"year_id", qint64(2)}, {"name", "سوم"}, {"remove", qint64(1)}}, false);
        // The last id skips the removed year 2, while the largest assigned id counts it, as its
        // number is already taken.
        QCOMPARE(Year::getLastYearId(), qint64(1));
        QCOMPARE(Year::getLargestAssignedYearId(), qint64(2));
        QCOMPARE(Year::getName(2), QStringLiteral("سوم"));
        const Year_i y = Year::getInstance(1);
        QCOMPARE(y.id, qint64(1));
        QCOMPARE(y.name, QStringLiteral("دوم"));
        // Year 0 can be a real year, so the empty name is what tells an unknown id apart.
        QCOMPARE(Year::getInstance(9).id, qint64(0));
        QVERIFY(Year::getInstance(9).name.isEmpty());
    }

    void currentYearName()
    {
        TestAccount a(nextUser());
        DB::insert("year", KeyValues{{"year_id", qint64(2)}, {"name", "سوم"}, {"remove", qint64(1)}}, false);
        QCOMPARE(Year::getCurrentYearName(), QStringLiteral("دوره اول"));
        DB::setCurrentYearSource([] { return qint64(2); });
        // Year 2 is removed, so its stored name is not the one returned.
        QCOMPARE(Year::getCurrentYearName(), QStringLiteral("دوره مالی اول"));
        DB::dispose();
        TableRegistry::clear();
        DB::setCurrentYearSource([] { return qint64(0); });
        Login::setLoginUserName(QString()); // no database can be opened: the read fails
        QCOMPARE(Year::getCurrentYearName(), QString());
    }
};

QTEST_GUILESS_MAIN(TestYear)
#include "tst_year.moc"
