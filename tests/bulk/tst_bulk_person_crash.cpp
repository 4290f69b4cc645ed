/*
 * Tests that a bulk save of persons is stored whole or not at all when its process is killed. The
 * program starts itself again as a child, which prepares a large job, reports "ready" and calls
 * BPSave::writeAll. The parent kills it after a random wait, opens the same account and compares
 * persons, opening payments and picture files. This repeats for 20 users, so the kill falls at
 * different points of the save.
 */
#include "TestAccount.h"

#include "bulk/BPSave.h"
#include "core/G.h"
#include "db/DB.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

using namespace testdb;

namespace {

constexpr int kCrashRows = 5000;
// Beyond the range of a 32-bit integer, so ids must stay qint64 all the way, including when read
// back from file names.
constexpr qint64 kCrashFirstId = 3000000000;

// The child side: 5,000 new persons, a third with an opening balance, every hundredth with a
// picture waiting in its staging file, saved in one go until it is killed.
int bpCrashWriter(const QString &user)
{
    TestAccount account(user);
    BPSave::Job job;
    job.columns = {"name", "phone", "__debt"};
    job.imgDir = G::imgDir();
    job.newId = [] { return DB::generateRandomNumber("person"); };
    for (int i = 0; i < kCrashRows; ++i) {
        BPSave::Row r;
        r.key = QString::number(i);
        r.id = kCrashFirstId + i;
        r.typed = {{"name", QStringLiteral("crash %1").arg(i)}, {"phone", QString::number(9120000 + i)}};
        if (i % 3 == 0)
            r.typed.insert("__debt", QString::number(1000 + i));
        if (i % 100 == 0) {
            r.hasImage = true;
            // The picture must lie at its work address before the save starts; rows 0, 100 up to
            // 4900 give 50 of them.
            QFile f(BPSave::imgWorkAddress(job.imgDir, r.id));
            if (!f.open(QIODevice::WriteOnly))
                return 2;
            f.write("face");
        }
        job.rows << r;
    }
    // Printed only once the job is complete, so the parent's wait runs against the save and not
    // the preparation.
    std::puts("ready");
    std::fflush(stdout);
    const BPSave::Result result = BPSave::writeAll(job);
    std::puts(result.ok ? "saved" : "failed");
    std::fflush(stdout);
    return result.ok ? 0 : 1;
}

} // namespace

class TestBulkPersonCrash : public QObject
{
    Q_OBJECT
private slots:
    void aKilledSaveLeavesAllOrNothing()
    {
        TempEnv env;
        int whole = 0, none = 0;
        for (int round = 0; round < 20; ++round) {
            const QString user = QStringLiteral("bp_crash_%1").arg(round);
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {"--bp-writer", user});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(60000));
            QTest::qWait(int(QRandomGenerator::global()->bounded(0, 250)));
            // SIGKILL: no destructor, no close; a save that got through first is fine too.
            if (child.state() != QProcess::NotRunning) {
                child.kill();
                // Waiting on a process that has already ended returns false, so this is done only
                // for a child still running.
                QVERIFY(child.waitForFinished());
            }

            TestAccount account(user, TestAccount::Create::Nothing);
            const qint64 persons = count("person", "name LIKE 'crash %'");
            const qint64 payments = count("pay_recive", "info IN ('بدهی قبلی شخص', 'طلب قبلی شخص')");
            QVERIFY2(persons == 0 || persons == kCrashRows, qPrintable(QString::number(persons)));
            // Rows 0, 3 up to 4998 have a balance, which is 5000 / 3 rounded up: 5002 / 3 = 1667.
            QCOMPARE(payments, persons == 0 ? 0 : qint64((kCrashRows + 2) / 3));
            (persons ? whole : none)++;
            // No picture under a final name without its person.
            for (const QString &file : QDir(G::imgDir()).entryList({"person_*.jpg"})) {
                // Cuts "person_" and ".jpg" off, so person_3000000100.jpg gives 3000000100.
                const qint64 id = file.mid(7).chopped(4).toLongLong();
                QVERIFY2(count("person", QStringLiteral("person_id = %1").arg(id)) == 1, qPrintable(file));
            }
        }
        // The tally is only printed, since how many saves finish in time depends on the machine.
        qInfo("whole saves %d, none %d", whole, none);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--bp-writer") == 0) {
        QCoreApplication app(argc, argv);
        return bpCrashWriter(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestBulkPersonCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bulk_person_crash.moc"
