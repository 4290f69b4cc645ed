#include "TempEnv.h"
#include "core/ProgramLock.h"

#include <QtTest>

#include <QProcess>

namespace {

// The second copy: tries the lock, says what it found through its exit code, and with
// "hold" keeps the lock until its input closes.
int runCopy(bool hold)
{
    const ProgramLock::Result r = ProgramLock::acquire();
    if (hold && r == ProgramLock::Result::Acquired) {
        QFile in;
        in.open(stdin, QIODevice::ReadOnly);
        fputs("held\n", stdout);
        fflush(stdout);
        in.readLine();
    }
    return int(r);
}

} // namespace

class TestProgramLock : public QObject
{
    Q_OBJECT

    static void startCopy(QProcess &p, const char *mode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PROGRAM_COPY"), QString::fromLatin1(mode));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
    }

private slots:
    void secondCopyFindsTheFirst()
    {
        TempEnv env;
        QProcess first;
        startCopy(first, "hold");
        QVERIFY(first.waitForReadyRead(30000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("held"));
        QCOMPARE(ProgramLock::acquire(), ProgramLock::Result::HeldByAnother);

        // A copy that ended without letting go leaves its lock behind; it is taken over.
        first.kill();
        QVERIFY(first.waitForFinished(30000));
        QVERIFY(QFile::exists(ProgramLock::lockPath()));
        QCOMPARE(ProgramLock::acquire(), ProgramLock::Result::Acquired);

        QProcess third;
        startCopy(third, "try");
        QVERIFY(third.waitForFinished(30000));
        QCOMPARE(third.exitCode(), int(ProgramLock::Result::HeldByAnother));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = qgetenv("PROGRAM_COPY");
    if (!mode.isEmpty())
        return runCopy(mode == "hold");
    TestProgramLock tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_program_lock.moc"
