/*
 * Puts cheques built in memory before ChequeFilter::matches() and compares the answer with a table
 * of expectations, then checks the filter's copying and its test for being active; no account or
 * database is involved. The rows show how group ids combine: 1 and 2 are alternatives for the
 * direction, 3 to 5 for the state, and a cheque must satisfy both kinds when both are given. Date
 * bounds and the endorsement come on top, and an empty filter lets everything in the table
 * through.
 */
#include "records/Cheque.h"
#include "treasury/ChequeFilter.h"

#include <QtTest>

// declared before the data tables that use it
Q_DECLARE_METATYPE(Cheque_i)

// The cheque list's criteria, decided in memory for one cheque at a time.
class TestChequeFilter : public QObject
{
    Q_OBJECT

    static Cheque_i cheque(qint64 payer, qint64 receiver, qint64 state,
                           const QString &registered = "1403/02/10 - 09:00:00", const QString &due = "1403/03/01",
                           qint64 endorsee = 0)
    {
        // Rows that give no dates rest on the defaults: registered on 1403/02/10 and due on
        // 1403/03/01, which the due date rows use as their boundary.
        Cheque_i c;
        c.cheque_id = 7;
        c.payer_id = payer;
        c.RECEIVER_ID = receiver;
        c.IS_PASSED = state;
        c.DATE_TIME = registered;
        c.due_date = due;
        c.TRANSFER_TO_ID = endorsee;
        return c;
    }

private slots:
    void matches_data()
    {
        QTest::addColumn<ChequeFilter>("filter");
        QTest::addColumn<Cheque_i>("cheque");
        QTest::addColumn<bool>("passes");
        // The third argument is the stored state: 1 pending, 2 passed, 3 not passed. A side of -1
        // is the shop, and with 4 and 5 both sides are persons.
        const Cheque_i receivedPassed = cheque(4, -1, 2);
        const Cheque_i receivedPending = cheque(4, -1, 1);
        const Cheque_i paidNotPassed = cheque(-1, 4, 3);
        const Cheque_i paidPassed = cheque(-1, 4, 2);
        const Cheque_i between = cheque(4, 5, 1);

        QTest::newRow("empty filter, between persons") << ChequeFilter{} << between << true;
        QTest::newRow("empty filter, no dates") << ChequeFilter{} << cheque(4, -1, 1, "", "") << true;
        QTest::newRow("{1,3} received passed") << ChequeFilter{.groupIds = {1, 3}} << receivedPassed << true;
        // The direction fits group 1 but the state does not fit group 3. Were the ids plain
        // alternatives, this cheque would pass.
        QTest::newRow("{1,3} received pending") << ChequeFilter{.groupIds = {1, 3}} << receivedPending << false;
        QTest::newRow("{1,3} paid passed") << ChequeFilter{.groupIds = {1, 3}} << paidPassed << false;
        QTest::newRow("{1,2} received") << ChequeFilter{.groupIds = {1, 2}} << receivedPending << true;
        QTest::newRow("{1,2} paid") << ChequeFilter{.groupIds = {1, 2}} << paidNotPassed << true;
        // Even with both directions chosen, a cheque without the shop on either side belongs to
        // neither. A filter on state alone still finds it, as the {4,5} row shows.
        QTest::newRow("{1,2} between persons") << ChequeFilter{.groupIds = {1, 2}} << between << false;
        QTest::newRow("{1} between persons") << ChequeFilter{.groupIds = {1}} << between << false;
        QTest::newRow("{2} between persons") << ChequeFilter{.groupIds = {2}} << between << false;
        QTest::newRow("{4,5} pending between persons") << ChequeFilter{.groupIds = {4, 5}} << between << true;
        QTest::newRow("{4,5} not passed paid") << ChequeFilter{.groupIds = {4, 5}} << paidNotPassed << true;
        QTest::newRow("{4,5} passed") << ChequeFilter{.groupIds = {4, 5}} << receivedPassed << false;
        // A stored state of 0 is not taken for pending.
        QTest::newRow("{4} stored 0") << ChequeFilter{.groupIds = {4}} << cheque(4, -1, 0) << false;
        QTest::newRow("only endorsed, not endorsed") << ChequeFilter{.onlyDelegated = true} << receivedPending << false;
        QTest::newRow("only endorsed, endorsed")
            << ChequeFilter{.onlyDelegated = true} << cheque(4, -1, 1, "1403/02/10", "", 9) << true;
        // A cheque without a due date drops out once either due bound is set. For the upper bound
        // this needs a check of its own, since an empty text sorts before "1403/12/29" and would
        // pass.
        QTest::newRow("empty due vs due from")
            << ChequeFilter{.dueFrom = "1403/01/01"} << cheque(4, -1, 1, "1403/02/10", "") << false;
        QTest::newRow("empty due vs due to")
            << ChequeFilter{.dueTo = "1403/12/29"} << cheque(4, -1, 1, "1403/02/10", "") << false;
        // The bound itself belongs to the range. One row further, 1403/03/01 sorts after
        // 1403/02/31 and is out.
        QTest::newRow("due on the lower bound") << ChequeFilter{.dueFrom = "1403/03/01"} << receivedPending << true;
        QTest::newRow("due after the upper bound") << ChequeFilter{.dueTo = "1403/02/31"} << receivedPending << false;
        // The registration text carries a time. Compared whole, "1403/02/10 - 23:59:59" sorts
        // after "1403/02/10", so only its date part may count or the last day would be lost.
        QTest::newRow("registered late on the last day")
            << ChequeFilter{.registrationFrom = "1403/02/01", .registrationTo = "1403/02/10"}
            << cheque(4, -1, 1, "1403/02/10 - 23:59:59") << true;
        QTest::newRow("registered the day after")
            << ChequeFilter{.registrationTo = "1403/02/10"} << cheque(4, -1, 1, "1403/02/11 - 00:00:01") << false;
        QTest::newRow("registered before the first day")
            << ChequeFilter{.registrationFrom = "1403/02/11"} << cheque(4, -1, 1, "1403/02/10 - 23:59:59") << false;
        // Groups 1 and 4 both fit, but the due date 1403/03/01 lies after 1403/02/01, and that
        // alone rejects the cheque.
        QTest::newRow("all criteria must hold")
            << ChequeFilter{.groupIds = {1, 4}, .dueTo = "1403/02/01"} << receivedPending << false;
    }
    void matches()
    {
        QFETCH(ChequeFilter, filter);
        QFETCH(Cheque_i, cheque);
        QFETCH(bool, passes);
        QCOMPARE(filter.matches(cheque), passes);
    }

    void activeAndCopy()
    {
        // A single criterion is enough to make the filter active, be it a group, the endorsement
        // or one end of a date range.
        QVERIFY(!ChequeFilter{}.hasActiveFilters());
        QVERIFY(ChequeFilter{.groupIds = {5}}.hasActiveFilters());
        QVERIFY(ChequeFilter{.onlyDelegated = true}.hasActiveFilters());
        QVERIFY(ChequeFilter{.registrationTo = "1403/01/01"}.hasActiveFilters());
        QVERIFY(ChequeFilter{.dueFrom = "1403/01/01"}.hasActiveFilters());

        QList<int> groups{1, 3};
        ChequeFilter original{.groupIds = groups, .dueTo = "1403/01/01"};
        // Changed after the filter was built from it. The filter must keep {1, 3}, so it holds its
        // own list and not a view of the caller's.
        groups << 4;
        QCOMPARE(original.groupIds, QList<int>({1, 3}));
        ChequeFilter copy = original.copy();
        QCOMPARE(copy, original);
        // The copy equals the original at first, but adding a group to it must not reach back into
        // the original.
        copy.groupIds << 5;
        QCOMPARE(original.groupIds, QList<int>({1, 3}));
    }
};

QTEST_GUILESS_MAIN(TestChequeFilter)
#include "tst_cheque_filter.moc"
