#include "TestAccount.h"

#include "core/Test.h"
#include "db/IntegrityCheck.h"
#include "db/LOAD_DB.h"
#include "records/FundAcc.h"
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
// the payment editor does, and saves and passes received cheques, forever, until it is killed.
// It runs in the parent's folders.
int runTreasuryWriter()
{
    TestAccount acc(kCrashUser);
    QList<qint64> holders{1};
    {
        SqlStatement st = DB::db().prepare("SELECT fund_acc_id FROM fund_acc WHERE type = 2 AND remove = 0 ORDER BY id");
        while (st.step())
            holders << st.int64(0);
    }
    while (holders.size() < 3)
        holders << DB::insert(FundAcc::TABLE, {{FundAcc::NAME, "بانک"}, {FundAcc::TYPE, qint64(FundAcc::TYPE_BANK)}}, true);
    qint64 customer = 0;
    {
        SqlStatement st = DB::db().prepare("SELECT person_id FROM person ORDER BY id LIMIT 1");
        customer = st.step() ? st.int64(0) : DB::insert("person", {{"name", "مشتری"}}, true);
    }
    QList<qint64> saved;
    QRandomGenerator rng(QRandomGenerator::global()->generate());
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        const QString amount = QString::number(rng.bounded(1, 100000)) + (rng.bounded(3) ? QStringLiteral(".5") : QString());
        const qint64 holder = holders[rng.bounded(int(holders.size()))];
        if (rng.bounded(4) == 0) {
            ChequeEditing::Form c = ChequeEditing::open(0, 0, customer, -1, false);
            c.amount = amount;
            ChequePassing::pass(ChequeEditing::write(c), holder);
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

} // namespace

// A child saving payments is killed at random moments: every save is whole or absent.
class TestTreasuryCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedSavesLeaveWholePayments();
};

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
                for (const QString &v : column("SELECT deposit || ' ' || withdrawal FROM fund_acc WHERE fund_acc_id = " + holder)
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
    QVERIFY2(count("cheque", "is_passed = 2") > 0, "the writer never passed a cheque");
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], "--treasury-writer") == 0)
        return runTreasuryWriter();
    TestTreasuryCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_treasury_crash.moc"
