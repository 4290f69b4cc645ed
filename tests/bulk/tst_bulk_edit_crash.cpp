// The bulk editor's save killed at random moments by another process: every row keeps its old
// value or every row has the new one, and the database stays sound.
#include "TestAccount.h"

#include "bulk/ActivityBulkEditState.h"
#include "bulk/BEColumns.h"
#include "db/DB.h"
#include "db/IntegrityCheck.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

using namespace testdb;

namespace {

const QString kBulkCrashUser = QStringLiteral("bulk_edit_crash");
constexpr int kBulkCrashRows = 10000;

QStringList bulkCrashKeys()
{
    QStringList keys;
    for (int i = 1; i <= kBulkCrashRows; ++i)
        keys << QStringLiteral("product%1").arg(i);
    return keys;
}

void bulkCrashSeed()
{
    TestAccount acc(kBulkCrashUser);
    DB::db().exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                 "INSERT INTO product (product_id, name, sell_price, remove) "
                                 "SELECT i, 'p' || i, '100', 0 FROM k")
                      .arg(kBulkCrashRows));
}

// The child: saves a new price on every row, round after round, until it is killed.
int bulkCrashWriter()
{
    TestAccount acc(kBulkCrashUser);
    BEColumn price;
    for (const BEColumn &c : BEColumns::all())
        if (c.key == QLatin1String("sell_price"))
            price = c;
    const QStringList keys = bulkCrashKeys();
    for (int round = 1;; ++round) {
        _ActivityBulkEditState s(keys);
        s.start();
        s._cols = {price};
        const QString value = QString::number(1000 + round);
        for (const QString &key : keys)
            s._inputs.set(key + QStringLiteral("|sell_price"), value);
        s._recountAll();
        const QList<_Change> changes = s._changes();
        if (round == 1) {
            std::puts("ready");
            std::fflush(stdout);
        }
        const auto r = s._writeChanges(changes);
        if (!r.ok) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(r.error));
            return 1;
        }
        std::puts("saved");
        std::fflush(stdout);
    }
}

} // namespace

class tst_BulkEditCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedSavesLeaveEveryRowOldOrNew()
    {
        TempEnv env;
        bulkCrashSeed();
        int changed = 0;
        for (int round = 0; round < 20; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {"--bulk-save-writer"});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(60000));
            // Every other round waits for a whole save first, so that some saves finish however
            // slowly this build runs, and kills the next one midway.
            if (round % 2 == 1) {
                QByteArray out = child.readAll();
                while (!out.contains("saved") && child.waitForReadyRead(120000))
                    out += child.readAll();
            }
            QTest::qWait(int(QRandomGenerator::global()->bounded(20, 600)));
            child.kill();
            QVERIFY(child.waitForFinished());

            TestAccount acc(kBulkCrashUser);
            QVERIFY(IntegrityCheck::run(DB::db()).ok);
            const QStringList prices = column("SELECT DISTINCT sell_price FROM product");
            QCOMPARE(prices.size(), 1);
            QCOMPARE(count("product"), qint64(kBulkCrashRows));
            if (prices.value(0) != QLatin1String("100"))
                ++changed;
        }
        QVERIFY2(changed > 0, "the writer never finished a save");
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], "--bulk-save-writer") == 0)
        return bulkCrashWriter();
    tst_BulkEditCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bulk_edit_crash.moc"
