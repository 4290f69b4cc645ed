#pragma once

#include "core/CustomHttpClient.h"

#include <QList>
#include <QObject>

// The balance notice sent to many persons at once. The client keeps only a few connections to
// one host, and a request waiting for one of them would already be spending its own ten
// seconds: so at most kMaxInFlight sends are open at a time, the next one starting when one
// ends, each counting its time from its own start. A send that runs out of time is aborted,
// never sent late. Without the text-message right nothing is sent at all.
class SmsBulkSend : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxInFlight = 4;

    struct Outcome
    {
        qint64 personId = 0;
        bool started = false;
        bool answered = false;
        HttpReply reply;
    };

    explicit SmsBulkSend(const QList<qint64> &personIds, QObject *parent = nullptr);

    // Starts the first sends; false (and nothing sent, `finished` never emitted) without the
    // right or without anyone to send to.
    bool start();
    // Starts no further send; those open still end, then `finished` comes.
    void cancel();

    int total() const { return int(m_outcomes.size()); }
    int answeredCount() const { return m_answered; }
    int inFlight() const { return m_inFlight; }
    bool isFinished() const { return m_finished; }
    bool isCancelled() const { return m_cancelled; }
    // In the order the persons were given.
    const QList<Outcome> &outcomes() const { return m_outcomes; }

signals:
    void progressed(int answered, int total);
    void finished();

private:
    void launchMore();
    void finishIfDone();

    QList<Outcome> m_outcomes;
    int m_next = 0;
    int m_inFlight = 0;
    int m_answered = 0;
    bool m_cancelled = false;
    bool m_finished = false;
};
