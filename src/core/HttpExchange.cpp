#include "HttpExchange.h"

#include <QPointer>
#include <QTimer>

#include <climits>
#include <memory>

namespace {
// The most the network layer holds for a reply before it stops reading from the socket; the
// body is moved out of it as it arrives.
constexpr qint64 kReadBuffer = qint64(256) << 10;

struct ExchangeState
{
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;
};
} // namespace

void runExchange(QNetworkReply *reply, ExchangeLimits limits, QObject *context,
                 std::function<void(const ExchangeResult &)> done)
{
    const int limitMs = qMax(1, limits.limitMs);
    const qint64 maxBytes = qMax<qint64>(0, limits.maxBodyBytes);
    auto state = std::make_shared<ExchangeState>();
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;

    // Qt's HTTP layer (6.4) reads the socket on a thread of its own and passes that thread a read
    // buffer size only when it is set on a reply already started: one set before (as here, right
    // after the request was made) stays with the reply alone, and the socket is then read as fast
    // as the peer sends, however far behind this thread falls, so the size check below could come
    // hundreds of megabytes late. So it is set again once the request is under way: the queued call
    // runs right after the start, `requestSent` covers a start that waits for the upload.
    const qint64 readBuffer = qMin(kReadBuffer, maxBytes + 1);
    auto limitReadAhead = [reply, readBuffer] { reply->setReadBufferSize(readBuffer); };
    limitReadAhead();
    QMetaObject::invokeMethod(reply, limitReadAhead, Qt::QueuedConnection);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, limitReadAhead);

    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(limitMs);
    auto expire = [reply, state] {
        if (reply->isFinished())
            return;
        state->timedOut = true;
        reply->abort();
    };
    QObject::connect(timer, &QTimer::timeout, reply, expire);

    QTimer *deadline = nullptr;
    if (limits.kind == LimitKind::PerPhase) {
        auto restart = [timer] {
            if (timer->isActive())
                timer->start();
        };
        QObject::connect(reply, &QNetworkReply::encrypted, timer, restart);
        QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
        QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
        // Connecting, sending and receiving: never longer than the three phases together.
        deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        deadline->setInterval(int(qMin<qint64>(qint64(limitMs) * 3, INT_MAX)));
        QObject::connect(deadline, &QTimer::timeout, reply, expire);
    }

    auto refuse = [reply, state] {
        if (reply->isFinished())
            return;
        state->tooLarge = true;
        state->body.clear();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, refuse] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > maxBytes)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, maxBytes, refuse] {
        if (state->tooLarge)
            return;
        const qint64 room = maxBytes - state->body.size();
        if (reply->bytesAvailable() > room) {
            refuse();
            return;
        }
        state->body += reply->readAll();
    });

    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, timer, deadline, state, guard, hadContext, maxBytes, done = std::move(done)] {
                         timer->stop();
                         if (deadline)
                             deadline->stop();
                         ExchangeResult r;
                         r.timedOut = state->timedOut;
                         r.tooLarge = state->tooLarge;
                         r.error = reply->error();
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         r.hasStatus = !r.timedOut && status.isValid();
                         r.status = r.hasStatus ? status.toInt() : 0;
                         if (!r.timedOut && !r.tooLarge) {
                             if (reply->bytesAvailable() > maxBytes - state->body.size()) {
                                 r.tooLarge = true;
                             } else {
                                 state->body += reply->readAll();
                                 r.body = std::move(state->body);
                             }
                         }
                         state->body.clear();
                         reply->deleteLater();
                         if (hadContext && !guard)
                             return;
                         if (done)
                             done(r);
                     });
    timer->start();
    if (deadline)
        deadline->start();
}
bool isTlsFailure(QNetworkReply::NetworkError e) { return e == QNetworkReply::SslHandshakeFailedError; }

bool isNoConnection(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}
