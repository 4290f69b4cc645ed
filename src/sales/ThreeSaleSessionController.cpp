/*
 * Tracks the open sales as one flag per slot and publishes the shown slot through a heap-allocated
 * index object, which select() and finish() move and dispose() deletes.
 */
#include "sales/ThreeSaleSessionController.h"

ThreeSaleSessionController::ThreeSaleSessionController() : m_active(new SaleSessionIndex(0)) { }

void ThreeSaleSessionController::select(int index)
{
    if (index < 0 || index >= slotCount)
        return;
    m_open[size_t(index)] = true;
    if (m_active)
        m_active->setValue(index);
}

bool ThreeSaleSessionController::finish(int index)
{
    if (index < 0 || index >= slotCount)
        return false;
    m_open[size_t(index)] = false;
    // With slots 1 and 2 open, ending slot 1 shows slot 2.
    for (int i = 0; i < slotCount; ++i) {
        if (m_open[size_t(i)]) {
            if (m_active)
                m_active->setValue(i);
            return false;
        }
    }
    return true;
}

int ThreeSaleSessionController::activeCount() const
{
    int n = 0;
    for (bool open : m_open)
        n += open ? 1 : 0;
    return n;
}

void ThreeSaleSessionController::dispose()
{
    delete m_active;
    m_active = nullptr;
}
