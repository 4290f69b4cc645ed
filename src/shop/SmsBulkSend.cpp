/*
 * Sends one debt notice per person through the SMS panel, a few at a time. start fills the free
 * places; each reply stores its outcome by index, frees its place, launches the next send and
 * checks for the end. The list of outcomes keeps its size after construction, so those indexes
 * stay valid.
 */
#include "shop/SmsBulkSend.h"

#include "account/Access.h"
#include "shop/SmsPanelRequests.h"

#include <QPointer>

SmsBulkSend::SmsBulkSend(const QList<qint64> &personIds, QObject *parent) : QObject(parent)
{
    m_outcomes.reserve(personIds.size());
    for (qint64 id : personIds)
        m_outcomes.append(Outcome{id, false, false, {}});
}

bool SmsBulkSend::start()
{
    if (m_outcomes.isEmpty() || !Access::isSMS())
        return false;
    launchMore();
    // If the very first post is refused, finished is emitted here, before start returns true;
    // connect to it beforehand.
    finishIfDone();
    return true;
}

void SmsBulkSend::cancel()
{
    m_cancelled = true;
    finishIfDone();
}

void SmsBulkSend::launchMore()
{
    while (!m_cancelled && m_inFlight < kMaxInFlight && m_next < m_outcomes.size()) {
        const int at = m_next++;
        // The person's sums are read now, when the notice is about to leave.
        const RequestFields fields = SmsPanelRequests::sendFields(SmsPanelRequests::debtData(m_outcomes[at].personId));
        QPointer<SmsBulkSend> self(this);
        const bool sent = SmsPanelRequests::post(fields, this, [self, at](const HttpReply &reply) {
            if (!self)
                return;
            Outcome &o = self->m_outcomes[at];
            o.answered = true;
            o.reply = reply;
            --self->m_inFlight;
            ++self->m_answered;
            emit self->progressed(self->m_answered, self->total());
            self->launchMore();
            self->finishIfDone();
        });
        if (!sent) {
            // The right was taken away meanwhile: nothing more leaves.
            m_cancelled = true;
            break;
        }
        m_outcomes[at].started = true;
        ++m_inFlight;
    }
}

void SmsBulkSend::finishIfDone()
{
    if (m_finished || m_inFlight > 0 || (!m_cancelled && m_next < m_outcomes.size()))
        return;
    // Set before the signal, so a slot that calls cancel() cannot make finished come twice.
    m_finished = true;
    emit finished();
}
