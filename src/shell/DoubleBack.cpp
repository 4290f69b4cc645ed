/*
 * Lets a back request through only when an earlier refusal lies at most windowMs back.
 */
#include "shell/DoubleBack.h"

#include <QDeadlineTimer>

DoubleBack::DoubleBack(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDeadlineTimer::current().deadline(); }))
{ }

bool DoubleBack::request()
{
    const qint64 now = m_clock();
    // Inclusive: after a refusal at 1000, 3000 passes, while 3001 is refused and opens a new
    // window.
    if (m_lastRefused && now - *m_lastRefused <= windowMs)
        return true;
    m_lastRefused = now;
    return false;
}
