/*
 * Checks FileLock between two objects in one process and between two processes. The binary plays
 * two parts: started plainly it runs the tests, and with LOCK_HOLDER in its environment it takes
 * the lock at that path, reports it on stdout and sleeps, so a test can start a copy of itself and
 * kill it while it holds the lock.
 */
#include "TempEnv.h"
#include "core/platform/FileLock.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>

class TestFileLock : public QObject
{
    Q_OBJECT
private slots:
    void oneHolderAtATimeAndNothingLeftBehind();
    void aHolderThatDiesLeavesNoLock();
    void aFileThatCannotBeMadeFailsAtOnce();
};

void TestFileLock::oneHolderAtATimeAndNothingLeftBehind()
{
    TempEnv env;
    const QString path = env.path(QStringLiteral("p.json.lock"));
    FileLock first(path), second(path);
    QVERIFY(first.tryLock(0));
    QVERIFY(!second.tryLock(50));
    first.unlock();
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(second.tryLock(0));
    QVERIFY(second.isLocked());
    QVERIFY(!first.tryLock(0));
    second.unlock();
    QVERIFY(!QFileInfo::exists(path));
}

void TestFileLock::aHolderThatDiesLeavesNoLock()
{
    TempEnv env;
    const QString path = env.path(QStringLiteral("p.json.lock"));
    QProcess holder;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("LOCK_HOLDER"), path);
    holder.setProcessEnvironment(e);
    holder.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(holder.waitForReadyRead(30000));
    // Waiting for this line settles the order: without it, mine could take the lock before the
    // child does.
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
    FileLock mine(path);
    QVERIFY(!mine.tryLock(50));
    holder.kill(); // no chance to let go
    QVERIFY(holder.waitForFinished(30000));
    // The dead holder's file is still there, so a file on disk alone must not count as a held
    // lock.
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(mine.tryLock(0));
}

void TestFileLock::aFileThatCannotBeMadeFailsAtOnce()
{
    // No holder to wait for: the folder is missing, so the whole wait would change nothing.
    TempEnv env;
    FileLock lock(env.path(QStringLiteral("missing/p.json.lock")));
    QElapsedTimer took;
    took.start();
    QVERIFY(!lock.tryLock(15000));
    QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    QVERIFY(!lock.isLocked());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("LOCK_HOLDER")) {
        FileLock lock(qEnvironmentVariable("LOCK_HOLDER"));
        if (!lock.tryLock(10000))
            return 1;
        std::puts("held");
        // Stdout to a pipe is buffered; unflushed, the line would sit in the child through the
        // sleep and the parent would time out.
        std::fflush(stdout);
        QThread::sleep(60);
        return 0;
    }
    TestFileLock tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_file_lock.moc"
