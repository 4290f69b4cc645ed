/*
 * Each question searches the slot-to-number map by value, so no second index has to be kept in
 * step; reserve() stores its result before returning, and the next slot's call already skips it.
 */
#include "sales/SaleInvoiceReservations.h"

bool SaleInvoiceReservations::held(qint64 number) const
{
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
        if (it.value() == number)
            return true;
    return false;
}

qint64 SaleInvoiceReservations::reserve(int slot, qint64 firstCandidate)
{
    qint64 n = firstCandidate;
    // With 7 and 8 held, a first candidate of 7 gives 9.
    while (held(n))
        ++n;
    m_numbers.insert(slot, n);
    return n;
}

bool SaleInvoiceReservations::isReservedByAnotherSession(int slot, qint64 number) const
{
    if (number < 1)
        return false;
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
        if (it.key() != slot && it.value() == number)
            return true;
    return false;
}

void SaleInvoiceReservations::update(int slot, qint64 number)
{
    if (number < 1)
        m_numbers.remove(slot);
    else
        m_numbers.insert(slot, number);
}

void SaleInvoiceReservations::release(int slot) { m_numbers.remove(slot); }
