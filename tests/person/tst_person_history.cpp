/*
 * Tests clearing a person's history: the current year's documents between the person and the shop
 * are removed, while documents that concern someone else or another year stay. Each test builds
 * the same History fixture in a new account, calls Person::setPersonClearHistory and compares the
 * remove flags, cached sums, stock flags and sync starts. The optional movements argument extends
 * the removal to stock lines, and a forced error shows that the work is all or nothing.
 */
#include "PersonDocs.h"

#include "db/DbError.h"
#include "db/Recompute.h"
#include "person/Person.h"
#include "records/Inventory.h"

#include <QtTest>

using namespace testdb;
using namespace persontest;

namespace {

// A person P with documents in both roles, another person Q, and P's documents of last year.
struct History
{
    // Ids of the rows made by the constructor. P is the person whose history is cleared; Q is
    // there to show what must survive.
    qint64 p, q, product;
    qint64 sale, purchase, lastYear, paid, received, backSold, backBought;
    qint64 chequeToP, chequeFromP, chequeEndorsed, chequeEndorsedToP;
    qint64 lineOfProduct, lineWithoutProduct, lineOfQ;

    // The persons and the product come first because the documents store their ids. Document
    // helpers take payer or buyer first, then the other side, with -1 for the shop; a last id on a
    // cheque is the person it was passed on to.
    History()
    {
        p = person("پرویز");
        q = person("قاسم");
        product = DB::insert("product", {{"name", "کالا"}}, false);
        sale = invoice(p, -1, "1000");
        purchase = invoice(-1, p, "400");
        // Year 1 is not the current year, so this invoice lies outside what is cleared.
        lastYear = invoice(p, -1, "9", {{"year", qint64(1)}});
        paid = payment(p, -1, "300");
        received = payment(-1, p, "100");
        backSold = giveBack(p, -1, "50");
        backBought = giveBack(-1, p, "20");
        chequeToP = cheque(-1, p, "70");
        chequeFromP = cheque(p, -1, "60");
        chequeEndorsed = cheque(p, -1, "45", q);
        chequeEndorsedToP = cheque(q, -1, "35", p);
        lineOfProduct = line("buy_sell_id", sale, "", "1", "1000", {{"product_id", product}, {"person_id", p}});
        lineWithoutProduct = line("buy_sell_id", sale, "", "1", "0", {{"person_id", p}});
        // Same product as P's line but Q's movement, so a removal by product instead of by person
        // would be noticed.
        lineOfQ = line("buy_sell_id", 0, "", "1", "0", {{"product_id", product}, {"person_id", q}});
        // Fills P's cached sums, without which finding them at zero after the clearing would prove
        // nothing.
        Person::update(p);
    }

    // The eight documents directly between P and the shop this year, as flags: eight ones mean all
    // removed, eight zeros mean untouched. Last year's invoice and both endorsed cheques are left
    // out because they follow other rules.
    QList<qint64> removedOfP() const
    {
        return {removed("buy_sell", sale),          removed("buy_sell", purchase),
                removed("pay_recive", paid),        removed("pay_recive", received),
                removed("back_buy_sell", backSold), removed("back_buy_sell", backBought),
                removed("cheque", chequeToP),       removed("cheque", chequeFromP)};
    }
};

} // namespace

class TestPersonHistory : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("history_%1").arg(++serial); }

private slots:
    // Runs after every test and every data row. The routine registered below captures a local list
    // by reference, so it must not stay registered once that function has returned.
    void cleanup() { Recompute::setRoutine(Inventory::TABLE, {}); }

    void clearsTheYearAndKeepsWhatIsNotThePersons()
    {
        TestAccount acc(nextUser());
        History h;
        acc.resetSyncStarts();
        Person::setPersonClearHistory(h.p);

        QCOMPARE(h.removedOfP(), QList<qint64>(8, 1));
        QCOMPARE(removed("buy_sell", h.lastYear), qint64(0));
        QCOMPARE(removed("cheque", h.chequeEndorsedToP), qint64(0));
        // The cheque passed on to Q stays for Q, without P as its payer but with P's name.
        QCOMPARE(removed("cheque", h.chequeEndorsed), qint64(0));
        const QVariantMap endorsed = row("cheque", QStringLiteral("cheque_id = %1").arg(h.chequeEndorsed));
        // With P detached as payer, the cheque no longer counts for P, while the stored name still
        // tells where it came from.
        QCOMPARE(endorsed.value("payer_id").toLongLong(), qint64(0));
        QCOMPARE(endorsed.value("name").toString(), QStringLiteral("پرویز"));
        QCOMPARE(endorsed.value("send_to_server").toInt(), 0);
        // Q received the 45 cheque and gave the 35 one, leaving 10 owed; clearing P must not shift
        // this.
        QCOMPARE(Person::getDebitOnly(h.q), 45.0 - 35.0);
        // User writes: stamped.
        QCOMPARE(row("buy_sell", QStringLiteral("buy_sell_id = %1").arg(h.sale)).value("update_by_user").toString(),
                 acc.user);

        // The person stays, with zero sums; the cheque endorsed to P still counts.
        QVERIFY(Person::isExist(h.p));
        QCOMPARE(sums(h.p), QStringList(6, "0.0"));
        // Cheques are outside the six cached sums, which is why the balance can be 35 while all of
        // those are zero.
        QCOMPARE(Person::getDebitOnly(h.p), 35.0);

        // Without remove_inout the movements and the stock flags stay.
        QCOMPARE(removed("in_out", h.lineOfProduct), qint64(0));
        QCOMPARE(Tables::getIntValue("product", "must_update", h.product), qint64(0));
        QCOMPARE(acc.syncStarts(), 1);
    }

    void withMovementsFlagsTheStock_data()
    {
        QTest::addColumn<bool>("stockStep");
        QTest::newRow("no stock step yet: the flags wait") << false;
        QTest::newRow("stock step recomputes the flagged products") << true;
    }
    void withMovementsFlagsTheStock()
    {
        QFETCH(bool, stockStep);
        TestAccount acc(nextUser());
        History h;
        QList<qint64> recomputed;
        // Without a routine the product keeps must_update = 1 for a later run; with one, the
        // product is handed over at once and the flag returns to 0.
        if (stockStep)
            Recompute::setRoutine(Inventory::TABLE,
                                  [&](const QList<qint64> &ids, const Recompute::Context &) { recomputed = ids; });
        acc.resetSyncStarts();
        Person::setPersonClearHistory(h.p, true);

        QCOMPARE(removed("in_out", h.lineOfProduct), qint64(1));
        // A line without a product is removed as well, but contributes no id to the recomputation.
        QCOMPARE(removed("in_out", h.lineWithoutProduct), qint64(1));
        QCOMPARE(removed("in_out", h.lineOfQ), qint64(0));
        QCOMPARE(recomputed, stockStep ? QList<qint64>{h.product} : QList<qint64>{});
        QCOMPARE(Tables::getIntValue("product", "must_update", h.product), stockStep ? qint64(0) : qint64(1));
        QCOMPARE(acc.syncStarts(), 1);
    }

    void failureHalfWayChangesNothing()
    {
        TestAccount acc(nextUser());
        History h;
        // Taken before the failure, since the sums too have to come back unchanged and not as
        // zeros.
        const QStringList before = sums(h.p);
        // Removing the returns (after the invoices and payments) fails.
        DB::db().exec("CREATE TRIGGER fail_returns BEFORE UPDATE OF remove ON back_buy_sell "
                      "BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
        acc.resetSyncStarts();
        bool thrown = false;
        try {
            Person::setPersonClearHistory(h.p, true);
        } catch (const DbError &) {
            thrown = true;
        }
        QVERIFY(thrown);
        // The invoices and payments had already been flagged when the trigger fired, so eight
        // zeros show that those updates were rolled back.
        QCOMPARE(h.removedOfP(), QList<qint64>(8, 0));
        QCOMPARE(removed("in_out", h.lineOfProduct), qint64(0));
        QCOMPARE(sums(h.p), before);
        // A sync must not be started for work that was undone.
        QCOMPARE(acc.syncStarts(), 0);
        QVERIFY(!DB::inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestPersonHistory)
#include "tst_person_history.moc"
