#pragma once

#include <QMap>
#include <QtGlobal>

// The sale numbers held by the open sales of the three-sales screen, one per slot, so that
// two open sales never propose the same number. Nothing outside the screen knows of them.
class SaleInvoiceReservations
{
public:
    // The smallest number from `firstCandidate` up that no slot holds (the slot's own number
    // included) becomes the slot's number.
    qint64 reserve(int slot, qint64 firstCandidate);
    // Whether a slot other than `slot` holds the number; never for numbers below 1.
    bool isReservedByAnotherSession(int slot, qint64 number) const;
    // The slot now holds the number its field shows; below 1 it holds none.
    void update(int slot, qint64 number);
    void release(int slot);
    // The slot's number, 0 when it holds none.
    qint64 numberOf(int slot) const { return m_numbers.value(slot, 0); }

private:
    bool held(qint64 number) const;
    QMap<int, qint64> m_numbers;
};
