#pragma once

#include "core/HttpExchange.h"
#include "core/RequestParams.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// A reply of the form-encoded client. A time-out is the substitute 408 "Error"; a request that
// fails without a reply keeps status 0 and names the failure, unless the caller asked for the
// substitute 600 "Error" (the sign-in and verification requests). A reply body beyond the
// request's size limit is such a failure (TooLarge): the transfer is aborted.
struct HttpReply
{
    enum class Failure { None, Timeout, NoConnection, Tls, InvalidAddress, Setup, TooLarge, Other };

    int statusCode = 0;
    QByteArray body;
    Failure failure = Failure::None;

    bool isOk() const { return failure == Failure::None && statusCode == 200; }
    // No reply at all (neither a status from the server nor a substitute).
    bool failedWithoutReply() const { return statusCode == 0; }
    QString text() const { return QString::fromUtf8(body); }

    static HttpReply timeout();
    static HttpReply caughtFailure(Failure kind);
};

struct RequestOptions
{
    int timeoutMs = 10000;
    bool substituteFailures = false;
    // A reply body longer than this (announced or received) is aborted, nothing beyond it kept,
    // and the request fails with TooLarge: ReplySize::answer for JSON and text answers,
    // ReplySize::picture for pictures, ReplySize::file for files.
    qint64 maxBodyBytes = ReplySize::answer;
    // Plain http for a GET without secrets (network pictures named by an address).
    bool allowPlainHttp = false;
    // Sent as the "User-Agent" header when set (the map tile service asks its clients to name
    // themselves).
    QByteArray userAgent;
};

// Every server time limit goes through here, so tests can shrink them all at once.
namespace NetTimeouts {
void setScale(double factor);
double scale();
int scaled(int ms);
} // namespace NetTimeouts

class CustomHttpClient : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const HttpReply &)>;

    // Adds the program's two root certificates (and the installation's extra ones) to the
    // process-wide trust store, once. A failure is not remembered: the next call tries again.
    static bool initializeTrustedRoots(QString *error = nullptr);

    // A new client on the trust store; nullptr when the roots cannot be loaded.
    static CustomHttpClient *createCustomClient(QObject *parent = nullptr);

    // The calling thread's client, created on first use; nullptr when the roots cannot be loaded.
    static CustomHttpClient *shared();

    // POST of the fields form-encoded. `done` always runs once, asynchronously, unless
    // `context` is destroyed first.
    void post(const QUrl &url, const RequestFields &fields, QObject *context, Callback done,
              RequestOptions options = {});
    void get(const QUrl &url, QObject *context, Callback done, RequestOptions options = {});

    // Through the shared client, or a Setup failure when there is none.
    static void postForm(const QUrl &url, const RequestFields &fields, QObject *context, Callback done,
                         RequestOptions options = {});
    static void getUrl(const QUrl &url, QObject *context, Callback done, RequestOptions options = {});

    QNetworkAccessManager *manager() const { return m_nam; }

private:
    explicit CustomHttpClient(QObject *parent);
    void send(const QUrl &url, const QByteArray *body, QObject *context, Callback done, RequestOptions options);

    QNetworkAccessManager *m_nam;
};

// Log name of a failure kind; the only detail of a failed request that is ever logged.
QString failureName(HttpReply::Failure f);
