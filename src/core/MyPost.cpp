/*
 * Posts a set of text fields as one multipart form and reduces however the exchange ends to a
 * single ApiResponse. post() checks the client and address, builds the body, and hands the reply
 * to runExchange, whose result handler picks the status. A request that cannot start goes through
 * deliverLater instead, so the callback does not run inside the call to post().
 */
#include "MyPost.h"

#include "core/CustomHttpClient.h"
#include "core/HttpExchange.h"
#include "core/ServerAddress.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPost, "kestrova.post")

namespace {
// Queues the callback on the application object's event loop. A null context means "always
// deliver", while a context destroyed in the meantime drops the call; the guard alone is null in
// both cases, hence the separate hadContext flag.
void deliverLater(QObject *context, MyPost::Callback done, ApiResponse r)
{
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    QTimer::singleShot(0, QCoreApplication::instance(), [=] {
        if (hadContext && !guard)
            return;
        if (done)
            done(r);
    });
}

QString statusName(ApiStatus s)
{
    switch (s) {
    case ApiStatus::success:
        return QStringLiteral("success");
    case ApiStatus::timeout:
        return QStringLiteral("timeout");
    case ApiStatus::serverError:
        return QStringLiteral("serverError");
    case ApiStatus::noInternet:
        return QStringLiteral("noInternet");
    }
    return {};
}
} // namespace

void MyPost::post(const QString &url, const RequestFields &fields, QObject *context, Callback done,
                  qint64 maxReplyBytes)
{
    auto *client = CustomHttpClient::shared();
    const QUrl target = ServerAddress::fromAddress(url);
    if (!client || !target.isValid()) {
        qCWarning(lcPost).noquote() << "type =" << (client ? "invalid address" : "client set-up");
        deliverLater(context, std::move(done), ApiResponse{});
        return;
    }

    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields.fields()) {
        QHttpPart part;
        QString quoted = name;
        // A bare quote would end the quoted name early, so a"b is sent as a%22b.
        quoted.replace(QLatin1Char('"'), QLatin1String("%22"));
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(quoted).toUtf8());
        part.setBody(value.toUtf8());
        multi->append(part);
    }
    QNetworkRequest req(target);
    // Redirects are not followed: a 302 reaches the handler below as a status outside 200-299 and
    // becomes serverError with statusCode 302.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = client->manager()->post(req, multi);
    // The manager reads the parts while sending, so they must live as long as the reply, which now
    // deletes them.
    multi->setParent(reply);

    runExchange(reply, {NetTimeouts::scaled(phaseLimitMs()), LimitKind::PerPhase, maxReplyBytes}, context,
                [done = std::move(done)](const ExchangeResult &x) {
                    ApiResponse r;
                    // The order matters: an exchange cut off by time or size may already have a
                    // 200 status, and testing that first would report a partial body as success.
                    if (x.timedOut) {
                        r.status = ApiStatus::timeout;
                    } else if (x.tooLarge) {
                        r.status = ApiStatus::serverError;
                    } else if (x.hasStatus && x.status >= 200 && x.status <= 299) {
                        r.status = ApiStatus::success;
                        r.body = QString::fromUtf8(x.body);
                        r.statusCode = x.status;
                    } else if (x.hasStatus) {
                        // The body is dropped here; only the code, such as 404, reaches the
                        // caller.
                        r.status = ApiStatus::serverError;
                        r.statusCode = x.status;
                    } else if (isTlsFailure(x.error)) {
                        r.status = ApiStatus::serverError;
                        r.untrustedCertificate = true;
                    } else if (isNoConnection(x.error)) {
                        r.status = ApiStatus::noInternet;
                    } else {
                        r.status = ApiStatus::serverError;
                    }
                    // The log takes the code from the exchange, so it can show one that the
                    // response leaves unset, as after an oversized reply.
                    if (r.status != ApiStatus::success)
                        qCInfo(lcPost).noquote()
                            << "type =" << statusName(r.status)
                            << "statusCode =" << (x.hasStatus ? QString::number(x.status) : QStringLiteral("null"))
                            << "error ="
                            << (x.tooLarge ? QStringLiteral("reply too large") : QString::number(int(x.error)));
                    if (done)
                        done(r);
                });
}
