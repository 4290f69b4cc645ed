#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Every saved input of every fuzz target, run with the normal compiler: the inputs that once
// hung, overflowed or broke a reader, and the seeds the fuzzers start from.
class TestFuzzCorpora : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Fuzz::setUp(); }

    void corpus_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        const QDir root(QStringLiteral(KESTROVA_FUZZ_CORPUS));
        for (const Fuzz::Target &t : Fuzz::targets()) {
            const QDir dir(root.filePath(QString::fromLatin1(t.name)));
            const QStringList files = dir.entryList(QDir::Files, QDir::Name);
            QVERIFY2(!files.isEmpty(), t.name); // every target has seeds
            for (const QString &f : files)
                QTest::addRow("%s/%s", t.name, qPrintable(f)) << QString::fromLatin1(t.name) << dir.filePath(f);
        }
        // Every corpus folder belongs to a target.
        for (const QString &d : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(Fuzz::target(qPrintable(d)), qPrintable(d));
    }
    void corpus()
    {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList failures;
        Fuzz::setFailureHandler([&](const QString &what) { failures << what; });
        Fuzz::target(qPrintable(target))->run(f.readAll());
        Fuzz::setFailureHandler({});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
    }
};

QTEST_GUILESS_MAIN(TestFuzzCorpora)
#include "tst_fuzz_corpora.moc"
