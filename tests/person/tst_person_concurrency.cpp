#include "PersonDocs.h"

#include "person/Person.h"

#include <QtTest>

using namespace testdb;
using namespace persontest;

class TestPersonConcurrency : public QObject
{
    Q_OBJECT

    TempEnv env;

private slots:
    // The worker's recomputation races an invoice saved on the UI thread and that thread's own
    // recomputation: whichever writes last, the sums hold every invoice.
    void workerNeverLosesAnInvoiceSavedMeanwhile()
    {
        TestAccount acc(QStringLiteral("race"));
        const qint64 p = person();
        for (int i = 1; i <= 60; ++i) {
            QFuture<bool> worker = Person::update_by_thread(p, false);
            if (i % 3 == 0)
                QThread::usleep(200 * (i % 5));
            invoice(p, -1, "10");
            Person::update(p, false);
            worker.waitForFinished();
            QCOMPARE(text("person", "sell", p), QString::number(10 * i) + QStringLiteral(".0"));
        }
        QVERIFY(!DB::inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestPersonConcurrency)
#include "tst_person_concurrency.moc"
