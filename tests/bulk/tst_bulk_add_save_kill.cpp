#include "TestAccount.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAColumns.h"
#include "bulk/BASave.h"
#include "core/G.h"
#include "db/DB.h"
#include "db/IntegrityCheck.h"
#include "records/Inventory.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

#include <cstdio>

using namespace testdb;

namespace {

constexpr int kKillRows = 2000;
const QString kKillUser = QStringLiteral("bulk_add_kill");

// The child: a grid of 2,000 products with opening stock and pictures, saved once; then it
// waits to be killed.
int runSaver(const QString &root)
{
    TempEnv env(root);
    TestAccount account(kKillUser);
    _ActivityBulkAddState s(0);
    s.initState();
    s._addRows(kKillRows);
    const BAColumn name = s._nameColumn;
    const BAColumn stock = *BAColumns::byKey(QStringLiteral("__inventory"));
    const BAColumn buy = *BAColumns::byKey(QStringLiteral("buy_price"));
    const QByteArray picture(20000, 'j');
    for (int i = 0; i < s.rowCount(); ++i) {
        BARow &r = *s.row(i);
        s._set(r, name, QStringLiteral("killed %1").arg(i));
        s._set(r, stock, QString::number(1 + i % 7));
        s._set(r, buy, QString::number(100 + i));
        s._setPicture(r, picture);
    }
    std::puts("ready");
    std::fflush(stdout);
    const BASaveOutcome out = s._writeRows(s._rowsToSave());
    std::puts(out.ok ? "saved" : "failed");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

// The stock cache without its empty rows (a full recomputation adds them).
QString stockRows()
{
    return column(
               QStringLiteral(
                   "SELECT product_id || ':' || COALESCE(sku_id, 0) || ':' || store_id || ':' || COALESCE(input, '') "
                   "|| ':' || COALESCE(output, '') || ':' || COALESCE(sub_input, '') || ':' || "
                   "COALESCE(sub_output, '') FROM inventory WHERE COALESCE(input, 0) != 0 OR "
                   "COALESCE(output, 0) != 0 OR COALESCE(sub_input, 0) != 0 OR COALESCE(sub_output, 0) != 0 "
                   "ORDER BY 1"))
        .join(QLatin1Char(','));
}

bool baKillAnyPicture(const QString &root)
{
    QDirIterator it(root, {QStringLiteral("product_*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}

} // namespace

class tst_BulkAddSaveKill : public QObject
{
    Q_OBJECT

private slots:
    // Killed at a random moment, a save leaves every product of it or none, a stock cache that a
    // recomputation gives again, and no picture without its record.
    void killedSaveLeavesAllOrNothing()
    {
        int whole = 0, none = 0;
        // The first round learns how long the writes take here (until the first picture); the
        // others are killed at a random moment up to half as long again.
        qint64 saveMs = 0;
        for (int round = 0; round < 6; ++round) {
            QTemporaryDir root;
            QVERIFY(root.isValid());
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--save-child"), root.path()});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(60000));
            QElapsedTimer clock;
            clock.start();
            if (round == 0) {
                // The first picture is written right after the commit.
                while (!baKillAnyPicture(root.path())) {
                    QVERIFY(clock.elapsed() < 120000);
                    QTest::qWait(5);
                }
                saveMs = qMax<qint64>(1, clock.elapsed());
            } else {
                QTest::qWait(int(QRandomGenerator::global()->bounded(qMax<qint64>(2, saveMs * 3 / 2))));
            }
            child.kill(); // SIGKILL: no destructor, no rollback, no close
            QVERIFY(child.waitForFinished());

            TempEnv env(root.path());
            TestAccount account(kKillUser);
            QVERIFY(IntegrityCheck::run(DB::db()).ok);
            const qint64 products = count(QStringLiteral("product"));
            QVERIFY2(products == 0 || products == kKillRows, qPrintable(QString::number(products)));
            (products ? whole : none) += 1;
            QCOMPARE(count(QStringLiteral("in_out")), products);
            const QString cached = stockRows();
            Inventory::updateAllInventory();
            QCOMPARE(stockRows(), cached);
            const QStringList files = QDir(G::imgDir()).entryList({QStringLiteral("product_*.jpg")}, QDir::Files);
            static const QRegularExpression idOf(QStringLiteral("^product_(\\d+)\\.jpg$"));
            for (const QString &f : files) {
                const QRegularExpressionMatch m = idOf.match(f);
                QVERIFY2(m.hasMatch(), qPrintable(f));
                QVERIFY2(count(QStringLiteral("product"), QStringLiteral("product_id = ") + m.captured(1)) == 1,
                         qPrintable(f));
            }
        }
        qInfo("writes %lld ms; whole saves %d, none %d", saveMs, whole, none);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--save-child") == 0) {
        QCoreApplication app(argc, argv);
        return runSaver(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    tst_BulkAddSaveKill t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_bulk_add_save_kill.moc"
