#include "HttpExchange.h"

#include <QPointer>
#include <QTimer>

void runExchange(QNetworkReply *reply, int limitMs, LimitKind kind, QObject *context,
                 std::function<void(const ExchangeResult &)> done)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(qMax(1, limitMs));
    auto timedOut = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;

    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    if (kind == LimitKind::PerPhase) {
        auto restart = [timer] {
            if (timer->isActive())
                timer->start();
        };
        QObject::connect(reply, &QNetworkReply::encrypted, timer, restart);
        QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
        QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
    }
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, timer, timedOut, guard, hadContext, done = std::move(done)] {
        timer->stop();
        ExchangeResult r;
        r.timedOut = *timedOut;
        r.error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        r.hasStatus = !r.timedOut && status.isValid();
        r.status = r.hasStatus ? status.toInt() : 0;
        if (!r.timedOut)
            r.body = reply->readAll();
        reply->deleteLater();
        if (hadContext && !guard)
            return;
        if (done)
            done(r);
    });
    timer->start();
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
