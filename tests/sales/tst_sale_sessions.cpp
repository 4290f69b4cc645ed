#include "sales/SaleInvoiceReservations.h"
#include "sales/ThreeSaleSessionController.h"

#include <QSignalSpy>
#include <QtTest>

// The numbers the open sales of the three-sales screen hold, and which slots are open.
class TestSaleSessions : public QObject
{
    Q_OBJECT
private slots:
    void reservations()
    {
        SaleInvoiceReservations r;
        QCOMPARE(r.reserve(0, 7), qint64(7));
        QCOMPARE(r.reserve(1, 7), qint64(8));
        QCOMPARE(r.reserve(2, 7), qint64(9));
        // Slot 0 saved as 7 and opened again: the next free number above the others.
        r.release(0);
        QCOMPARE(r.reserve(0, 8), qint64(10));
        QVERIFY(r.isReservedByAnotherSession(1, 10));
        QVERIFY(!r.isReservedByAnotherSession(0, 10)); // its own
        QVERIFY(!r.isReservedByAnotherSession(1, 0));
        QVERIFY(!r.isReservedByAnotherSession(1, -3));
        // A typed number is held at once; an emptied field holds none.
        r.update(1, 42);
        QVERIFY(r.isReservedByAnotherSession(0, 42));
        QVERIFY(!r.isReservedByAnotherSession(0, 8));
        r.update(1, 0);
        QVERIFY(!r.isReservedByAnotherSession(0, 42));
        QCOMPARE(r.numberOf(1), qint64(0));
        // A slot's own old number is not free for it when it reserves again.
        QCOMPARE(r.reserve(2, 9), qint64(11));
    }

    void controller()
    {
        ThreeSaleSessionController c;
        QCOMPARE(c.activeCount(), 1);
        QCOMPARE(c.activeSaleIndex(), 0);
        QSignalSpy moved(c.activeIndex(), &SaleSessionIndex::changed);
        c.select(2);
        c.select(1);
        QCOMPARE(c.activeCount(), 3);
        QCOMPARE(c.activeSaleIndex(), 1);
        c.select(7); // outside the slots
        QCOMPARE(c.activeSaleIndex(), 1);
        QVERIFY(!c.finish(5));
        // The lowest open slot is shown after one ends.
        QVERIFY(!c.finish(1));
        QCOMPARE(c.activeSaleIndex(), 0);
        QVERIFY(!c.finish(0));
        QCOMPARE(c.activeSaleIndex(), 2);
        QVERIFY(c.finish(2));
        QCOMPARE(c.activeCount(), 0);
        QCOMPARE(c.activeSaleIndex(), 2); // the last keeps its value
        QCOMPARE(moved.count(), 4);
        c.dispose();
        QVERIFY(!c.activeIndex());
    }
};

QTEST_GUILESS_MAIN(TestSaleSessions)
#include "tst_sale_sessions.moc"
