#include "TestAccount.h"

#include "core/Test.h"
#include "db/IntegrityCheck.h"
#include "db/LOAD_DB.h"
#include "person/Person.h"
#include "records/FundAcc.h"
#include "treasury/CostEditing.h"
#include "treasury/MovementEditing.h"
#include "records/Cheque.h"
#include "treasury/ChequeEditing.h"
#include "treasury/ChequePassing.h"
#include "treasury/PayReciveEditing.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

using namespace testdb;

namespace {

const QString kCrashUser = QStringLiteral("treasury_crash");

// The child side: saves new receipts and payments and changes of their amount and holder, as
// the payment editor does, transfers and costs as their editors do, and saves and passes received
// cheques, forever, until it is killed. It runs in the parent's folders.
int runTreasuryWriter()
{
    TestAccount acc(kCrashUser);
    QList<qint64> holders{1};
    {
        SqlStatement st =
            DB::db().prepare("SELECT fund_acc_id FROM fund_acc WHERE type = 2 AND remove = 0 ORDER BY id");
        while (st.step())
            holders << st.int64(0);
    }
    while (holders.size() < 3)
        holders << DB::insert(FundAcc::TABLE, {{FundAcc::NAME, "بانک"}, {FundAcc::TYPE, qint64(FundAcc::TYPE_BANK)}},
                              true);
    qint64 customer = 0;
    {
        SqlStatement st = DB::db().prepare("SELECT person_id FROM person ORDER BY id LIMIT 1");
        customer = st.step() ? st.int64(0) : DB::insert("person", {{"name", "مشتری"}}, true);
    }
    QList<qint64> saved;
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    std::puts("ready");
    std::fflush(stdout);
    QList<qint64> transfers, costs;
    for (;;) {
        const QString amount =
            QString::number(rng.bounded(1, 100000)) + (rng.bounded(3) ? QStringLiteral(".5") : QString());
        const qint64 holder = holders[rng.bounded(int(holders.size()))];
        if (rng.bounded(4) == 0) {
            ChequeEditing::Form c = ChequeEditing::open(0, 0, customer, -1, false);
            c.amount = amount;
            ChequePassing::pass(ChequeEditing::write(c), holder);
            continue;
        }
        const int kind = rng.bounded(3);
        if (kind == 1) {
            // A transfer from either side, new or changed (amount and other holder).
            const auto side = rng.bounded(2) ? MovementEditing::Side::Deposit : MovementEditing::Side::Withdrawal;
            const bool fresh = transfers.isEmpty() || rng.bounded(2);
            MovementEditing::Form f =
                MovementEditing::open(fresh ? side : MovementEditing::Side::Deposit,
                                      fresh ? 0 : transfers[rng.bounded(int(transfers.size()))], holder);
            f.amount = amount;
            f.other = holders[(holders.indexOf(f.holder) + 1 + rng.bounded(int(holders.size()) - 1)) % holders.size()];
            const qint64 id = MovementEditing::write(f);
            if (fresh && side == MovementEditing::Side::Deposit)
                transfers << id;
            continue;
        }
        if (kind == 2) {
            // A cost, new or changed (amount, 0 now and then, and holder).
            CostEditing::Form f =
                CostEditing::open(costs.isEmpty() || rng.bounded(2) ? 0 : costs[rng.bounded(int(costs.size()))]);
            f.name = QStringLiteral("هزینه");
            f.amount = rng.bounded(5) ? amount : QStringLiteral("0");
            f.holder = holder;
            const bool fresh = CostEditing::isNew(f);
            const qint64 id = CostEditing::write(f);
            if (fresh)
                costs << id;
            continue;
        }
        if (saved.isEmpty() || rng.bounded(3) == 0) {
            const bool pay = rng.bounded(2) == 0;
            PayReciveEditing::Form f = PayReciveEditing::open(pay ? -1 : customer, pay ? customer : -1, 0, 0, false);
            f.amount = amount;
            f.fundAccId = holder;
            saved << PayReciveEditing::write(f);
        } else {
            PayReciveEditing::Form f = PayReciveEditing::open(0, 0, saved[rng.bounded(int(saved.size()))], 0, false);
            f.amount = amount;
            f.fundAccId = holder;
            PayReciveEditing::write(f);
        }
    }
}

const QString kBalanceUser = QStringLiteral("treasury_balance_crash");

// A customer and two persons who pay each other, each with sales enough that recomputing them
// takes a while after each save.
void seedPersons()
{
    TestAccount acc(kBalanceUser);
    Transaction unit;
    for (const char *name : {"مشتری", "شخص اول", "شخص دوم"}) {
        const qint64 person = DB::insert("person", {{"name", QString::fromUtf8(name)}}, true);
        for (int i = 0; i < 40; ++i) {
            const qint64 sale = DB::insert("buy_sell", {{"buyer_id", person}, {"seller_id", qint64(-1)}}, true);
            DB::insert("in_out", {{"buy_sell_id", sale}, {"output", "2"}, {"price", "1500"}, {"person_id", person}},
                       true);
        }
    }
    unit.commit();
    Person::updateAll();
}

// The child side: saves payments as the payment editor does (the persons recomputed after each
// commit), new ones and changes of their amount, with the shop or between the two persons,
// forever, until it is killed.
int runPaymentWriter()
{
    TestAccount acc(kBalanceUser);
    const QStringList persons = column("SELECT person_id FROM person ORDER BY id");
    const qint64 customer = persons.value(0).toLongLong(), first = persons.value(1).toLongLong(),
                 second = persons.value(2).toLongLong();
    QList<qint64> saved;
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        const QString amount = QString::number(rng.bounded(1, 100000));
        PayReciveEditing::Form f;
        if (saved.isEmpty() || rng.bounded(2) == 0) {
            switch (rng.bounded(3)) {
            case 0:
                f = PayReciveEditing::open(-1, customer, 0, 0, false);
                break;
            case 1:
                f = PayReciveEditing::open(customer, -1, 0, 0, false);
                break;
            default:
                f = rng.bounded(2) ? PayReciveEditing::open(first, second, 0, 0, false)
                                   : PayReciveEditing::open(second, first, 0, 0, false);
            }
            f.amount = amount;
            saved << PayReciveEditing::save(f);
        } else {
            f = PayReciveEditing::open(0, 0, saved[rng.bounded(int(saved.size()))], 0, false);
            f.amount = amount;
            PayReciveEditing::save(f);
        }
    }
}

} // namespace

// A child saving payments is killed at random moments: every save is whole or absent.
class TestTreasuryCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedSavesLeaveWholePayments();
    void killedSavesLeaveNoStaleBalance();
};

// Killed after a commit and before the persons' recomputation, a save leaves them flagged: each
// person's cached sums are a full recomputation's, or the person is flagged for one.
void TestTreasuryCrash::killedSavesLeaveNoStaleBalance()
{
    TempEnv env;
    seedPersons();
    const QStringList columns{"sell", "buy", "pay", "receive", "back_from_sell", "back_from_buy"};
    const auto sums = [&columns](const QString &person) {
        QStringList t;
        for (const QString &c : columns)
            t << Test::tDecimal(Tables::getStringValue("person", c, person.toLongLong())).toAmountText();
        return t;
    };
    int flagged = 0;
    // A probe run sets KESTROVA_KILL_ROUNDS to kill the writer hundreds of times.
    const int rounds = qEnvironmentVariableIntValue("KESTROVA_KILL_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("KESTROVA_KILL_ROUNDS")
                           : 16;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--payment-writer"});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        QTest::qWait(int(QRandomGenerator::global()->bounded(30, 400)));
        child.kill();
        QVERIFY(child.waitForFinished());

        TestAccount acc(kBalanceUser);
        for (const QString &person : column("SELECT person_id FROM person WHERE remove = 0")) {
            if (Tables::getIntValue("person", "must_update", person.toLongLong()) != 0) {
                ++flagged;
                continue;
            }
            const QStringList cached = sums(person);
            Transaction probe;
            Person::update(person.toLongLong(), true);
            const QStringList full = sums(person);
            probe.rollback();
            QCOMPARE(cached, full);
        }
    }
    TestAccount acc(kBalanceUser);
    QVERIFY2(count("pay_recive", "payer_id > 0 AND receiver_id > 0") > 0, "the writer never paid between persons");
    qInfo("persons found flagged after %d kills: %d", rounds, flagged);
}

void TestTreasuryCrash::killedSavesLeaveWholePayments()
{
    TempEnv env;
    qint64 lastSaved = 0;
    for (int round = 0; round < 8; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--treasury-writer"});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        QTest::qWait(int(QRandomGenerator::global()->bounded(30, 300)));
        child.kill(); // SIGKILL: no destructor, no close, mid-save most of the time
        QVERIFY(child.waitForFinished());

        TestAccount acc(kCrashUser);
        QVERIFY(IntegrityCheck::run(DB::db()).ok);
        // Every live payment with the shop on a side has exactly one live movement of its kind,
        // with its amount and holder, and none of the other kind.
        SqlStatement payments = DB::db().prepare(
            "SELECT pay_recive_id, payer_id, amount, fund_acc_id FROM pay_recive WHERE remove = 0 AND (payer_id = -1 OR receiver_id = -1)");
        qint64 n = 0;
        while (payments.step()) {
            ++n;
            const qint64 id = payments.int64(0);
            const bool pay = payments.int64(1) == -1;
            const QString kind = pay ? "withdrawal" : "deposit", other = pay ? "deposit" : "withdrawal";
            const QString where = QStringLiteral("pay_recive_id = %1 AND remove = 0").arg(id);
            QCOMPARE(count(kind, where), qint64(1));
            QCOMPARE(count(other, where), qint64(0));
            const QVariantMap m = row(kind, where);
            QCOMPARE(m.value("price").toString(), Test::amountText(payments.text(2)));
            QCOMPARE(m.value("fund_acc_id").toLongLong(), payments.int64(3));
        }
        payments.reset();
        // Every live half of a transfer has its live other half, naming it back, with its amount
        // and date.
        for (const auto &[mine, theirs] :
             {std::pair<QString, QString>{"deposit", "withdrawal"}, {"withdrawal", "deposit"}}) {
            const QString orphans =
                QStringLiteral("SELECT COUNT(*) FROM %1 m WHERE m.remove = 0 AND IFNULL(m.%2_id, 0) > 0 AND NOT EXISTS "
                               "(SELECT 1 FROM %2 t WHERE t.%2_id = m.%2_id AND t.remove = 0 AND t.%1_id = m.%1_id "
                               "AND t.price = m.price AND IFNULL(t.date_time, '') = IFNULL(m.date_time, ''))")
                    .arg(mine, theirs);
            QCOMPARE(column(orphans).value(0), QStringLiteral("0"));
        }
        // Every paid cost has one live withdrawal of its amount from its holder; an unpaid one none.
        QCOMPARE(column("SELECT COUNT(*) FROM cost c WHERE c.remove = 0 AND (SELECT COUNT(*) FROM withdrawal w WHERE "
                        "w.cost_id = c.cost_id "
                        "AND w.remove = 0 AND w.price = c.price AND w.fund_acc_id = c.pay_from_id) != "
                        "(CAST(c.price AS REAL) > 0 AND c.pay_from_id > 0)")
                     .value(0),
                 QStringLiteral("0"));
        QCOMPARE(column("SELECT COUNT(*) FROM withdrawal w WHERE w.remove = 0 AND IFNULL(w.cost_id, 0) > 0 AND (SELECT "
                        "COUNT(*) FROM "
                        "withdrawal x WHERE x.cost_id = w.cost_id AND x.remove = 0) > 1")
                     .value(0),
                 QStringLiteral("0"));
        // A cheque is passed exactly when its deposit is there, with its amount.
        SqlStatement cheques = DB::db().prepare("SELECT cheque_id, is_passed, amount FROM cheque WHERE remove = 0");
        while (cheques.step()) {
            const QString where = QStringLiteral("cheque_id = %1 AND remove = 0").arg(cheques.int64(0));
            const bool passed = cheques.int64(1) == Cheque::PASSED;
            QCOMPARE(count("deposit", where), qint64(passed ? 1 : 0));
            if (passed)
                QCOMPARE(row("deposit", where).value("price").toString(), Test::amountText(cheques.text(2)));
        }
        cheques.reset();
        // Every holder's cached totals are a full recomputation's.
        for (const QString &holder : column("SELECT fund_acc_id FROM fund_acc WHERE remove = 0")) {
            // Compared as exact numbers: a holder nothing has moved yet still holds "".
            const auto totals = [&holder] {
                QStringList t;
                for (const QString &v :
                     column("SELECT deposit || ' ' || withdrawal FROM fund_acc WHERE fund_acc_id = " + holder)
                         .value(0)
                         .split(' '))
                    t << Test::tDecimal(v).toAmountText();
                return t;
            };
            const QStringList cached = totals();
            Transaction probe;
            FundAcc::update(holder.toLongLong());
            const QStringList full = totals();
            probe.rollback();
            QCOMPARE(cached, full);
        }
        QVERIFY(n >= lastSaved);
        lastSaved = n;
    }
    QVERIFY2(lastSaved > 0, "the writer never saved a payment");
    TestAccount acc(kCrashUser);
    QVERIFY2(count("deposit", "withdrawal_id > 0") > 0 && count("cost") > 0,
             "the writer never saved a transfer or a cost");
    QVERIFY2(count("cheque", "is_passed = 2") > 0, "the writer never passed a cheque");
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], "--treasury-writer") == 0)
        return runTreasuryWriter();
    if (argc >= 2 && qstrcmp(argv[1], "--payment-writer") == 0)
        return runPaymentWriter();
    TestTreasuryCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_treasury_crash.moc"
