/*
 * Sends form posts and GETs over HTTPS and hands each outcome to a callback as an HttpReply. The
 * static postForm and getUrl take the calling thread's client from shared(), which loads the
 * trusted roots before it creates one; both verbs then meet in send, which checks the address,
 * starts the request and translates the exchange's result. Failures found before anything is sent
 * travel through deliverLater, so callers get them asynchronously like a real reply. The roots and
 * the time-out scale are shared by the whole process, the client by one thread.
 */
#include "CustomHttpClient.h"

#include "core/HttpExchange.h"
#include "core/InstallSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <utility>

Q_LOGGING_CATEGORY(lcHttp, "kestrova.http")

HttpReply HttpReply::timeout()
{
    HttpReply r;
    r.statusCode = 408;
    r.body = "Error";
    r.failure = Failure::Timeout;
    return r;
}

// The kind of failure survives in the failure field while status and body are replaced.
// Common::handel_connection_error stays silent on this 600, as it does on the 408 of timeout().
HttpReply HttpReply::caughtFailure(Failure kind)
{
    HttpReply r;
    r.statusCode = 600;
    r.body = "Error";
    r.failure = kind;
    return r;
}

QString failureName(HttpReply::Failure f)
{
    using F = HttpReply::Failure;
    static constexpr std::pair<F, const char *> kNames[] = {
        {F::None, "none"},
        {F::Timeout, "timeout"},
        {F::NoConnection, "no connection"},
        {F::Tls, "tls handshake"},
        {F::InvalidAddress, "invalid address"},
        {F::Setup, "client set-up"},
        {F::TooLarge, "reply too large"},
        {F::Other, "other"},
    };
    for (const auto &[failure, name] : kNames)
        if (failure == f)
            return QString::fromLatin1(name);
    return {};
}

namespace {
std::atomic<double> g_scale{1.0};
// Guards g_rootsLoaded and the update of the default TLS configuration, since clients can be
// created on several threads at once.
QMutex g_rootsMutex;
bool g_rootsLoaded = false;
// One client per thread, because a QNetworkAccessManager may only be used from the thread it
// belongs to. The QPointer clears itself when the client is deleted, so shared() then makes a new
// one.
thread_local QPointer<CustomHttpClient> t_shared;

// Changes conf only on success; on failure it writes the reason to error, which must not be null
// here.
bool addPemFile(QSslConfiguration &conf, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    const auto certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    if (certs.isEmpty()) {
        *error = QStringLiteral("no certificate in %1").arg(path);
        return false;
    }
    conf.addCaCertificates(certs);
    return true;
}

void deliverLater(QObject *context, CustomHttpClient::Callback done, HttpReply reply)
{
    // A context destroyed before the timer fires cancels the callback; hadContext tells that apart
    // from a call made without one.
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    // On the caller's thread (the context's, else the calling one), as a reply would come: a
    // worker's client must not call back on the UI thread.
    auto fire = [=] {
        if (hadContext && !guard)
            return;
        if (done)
            done(reply);
    };
    if (context)
        QTimer::singleShot(0, context, fire);
    else
        QTimer::singleShot(0, fire);
}

// A request with no client to send it: a set-up failure, answered as a reply would be.
void deliverSetupFailure(QObject *context, CustomHttpClient::Callback done, const RequestOptions &options)
{
    HttpReply r;
    r.failure = HttpReply::Failure::Setup;
    if (options.substituteFailures)
        r = HttpReply::caughtFailure(r.failure);
    deliverLater(context, std::move(done), r);
}
} // namespace

namespace NetTimeouts {
// Zero, a negative factor and NaN all fail the comparison and reset the scale to 1.
void setScale(double factor) { g_scale.store(factor > 0 ? factor : 1.0); }
double scale() { return g_scale.load(); }
// At least 1 ms, so a tiny scale cannot turn a limit into 0: 5000 at 0.01 gives 50, at 0.0001 it
// gives 1.
int scaled(int ms) { return qMax(1, int(ms * g_scale.load())); }
} // namespace NetTimeouts

bool CustomHttpClient::initializeTrustedRoots(QString *error)
{
    QMutexLocker lock(&g_rootsMutex);
    if (g_rootsLoaded)
        return true;
    // Works on a copy that is installed only after both bundled certificates are in. An early
    // return therefore leaves the default as it was and the flag unset, and the next call tries
    // again.
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    QString err;
    for (const char *asset : {":/assets/certs/isrg-root-x1.pem", ":/assets/certs/isrg-root-x2.pem"}) {
        if (!addPemFile(conf, QString::fromLatin1(asset), &err)) {
            qCWarning(lcHttp).noquote() << "Error loading Windows trusted roots:" << err;
            if (error)
                *error = err;
            return false;
        }
    }
    // Unlike the bundled roots, an extra certificate that cannot be read is logged and skipped,
    // and the set-up still succeeds.
    for (const QString &extra : InstallSettings::extraCaCertificateFiles()) {
        QString extraErr;
        if (!addPemFile(conf, extra, &extraErr))
            qCWarning(lcHttp).noquote() << "extra certificate skipped:" << extraErr;
    }
    // Process-wide: it also applies to requests that carry no TLS configuration of their own,
    // which is how the requests made here get the roots.
    QSslConfiguration::setDefaultConfiguration(conf);
    g_rootsLoaded = true;
    return true;
}

CustomHttpClient::CustomHttpClient(QObject *parent) : QObject(parent), m_nam(new QNetworkAccessManager(this))
{
    // A redirect would carry the password elsewhere; the servers never redirect.
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// Gives null when the roots cannot be loaded, so callers must check. The parent, if there is one,
// owns the client.
CustomHttpClient *CustomHttpClient::createCustomClient(QObject *parent)
{
    if (!initializeTrustedRoots())
        return nullptr;
    return new CustomHttpClient(parent);
}

CustomHttpClient *CustomHttpClient::shared()
{
    if (t_shared)
        return t_shared;
    // The UI thread's client lives as long as the application object.
    auto *app = QCoreApplication::instance();
    const bool onAppThread = app && app->thread() == QThread::currentThread();
    // A parent must live in the same thread as its child, so the application object is passed only
    // on its own thread.
    auto *c = createCustomClient(onAppThread ? app : nullptr);
    t_shared = c;
    if (c && onAppThread) {
        // Taken down while the application object still stands: its HTTP thread then finishes
        // its own clean-up instead of being cut off with the application's children.
        static QPointer<CustomHttpClient> s_appClient;
        s_appClient = c;
        // qAddPostRoutine takes a plain function pointer, so the lambda can capture nothing and
        // reaches the client through the static. If the client is already gone, the pointer is
        // null and the delete does nothing.
        qAddPostRoutine([] { delete s_appClient.data(); });
    }
    return c;
}

void CustomHttpClient::post(const QUrl &url, const RequestFields &fields, QObject *context, Callback done,
                            RequestOptions options)
{
    // A local is enough, since send passes the bytes to the network manager before it returns.
    const QByteArray body = fields.toFormEncoded();
    send(url, &body, context, std::move(done), options);
}

void CustomHttpClient::get(const QUrl &url, QObject *context, Callback done, RequestOptions options)
{
    // The null body is what marks a GET in send.
    send(url, nullptr, context, std::move(done), options);
}

void CustomHttpClient::send(const QUrl &url, const QByteArray *body, QObject *context, Callback done,
                            RequestOptions options)
{
    // Plain http needs both a GET and allowPlainHttp; a post with that option set is still
    // refused, so form fields travel over https only.
    const bool schemeOk = url.scheme() == QLatin1String("https")
                          || (!body && options.allowPlainHttp && url.scheme() == QLatin1String("http"));
    if (!url.isValid() || !schemeOk || url.host().isEmpty()) {
        qCWarning(lcHttp) << "request refused:" << failureName(HttpReply::Failure::InvalidAddress);
        HttpReply r;
        r.failure = HttpReply::Failure::InvalidAddress;
        if (options.substituteFailures)
            r = HttpReply::caughtFailure(r.failure);
        deliverLater(context, std::move(done), r);
        return;
    }
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!options.userAgent.isEmpty())
        req.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
    QNetworkReply *reply;
    if (body) {
        req.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
        reply = m_nam->post(req, *body);
    } else {
        reply = m_nam->get(req);
    }
    const bool substitute = options.substituteFailures;
    runExchange(reply, {NetTimeouts::scaled(options.timeoutMs), LimitKind::Whole, options.maxBodyBytes}, context,
                [done = std::move(done), substitute](const ExchangeResult &x) {
                    HttpReply r;
                    // The time-out is tested first, so a status that arrived before the limit
                    // struck is discarded. It gives 408 whether or not substitution was asked for.
                    if (x.timedOut) {
                        r = HttpReply::timeout();
                    } else if (x.hasStatus && !x.tooLarge) {
                        // An error status such as 404 or 500 is a reply like any other and keeps
                        // its body; judging it is left to the caller.
                        r.statusCode = x.status;
                        r.body = x.body;
                    } else {
                        // Size comes first, because an oversized reply may well have a status and
                        // would otherwise be filed under a network error.
                        r.failure = x.tooLarge                ? HttpReply::Failure::TooLarge
                                    : isTlsFailure(x.error)   ? HttpReply::Failure::Tls
                                    : isNoConnection(x.error) ? HttpReply::Failure::NoConnection
                                                              : HttpReply::Failure::Other;
                        // Callers who ask for substitution see 600 and the body Error; the others
                        // get the failure kind without that status.
                        if (substitute)
                            r = HttpReply::caughtFailure(r.failure);
                    }
                    if (r.failure != HttpReply::Failure::None)
                        qCInfo(lcHttp).noquote() << "request failed:" << failureName(r.failure);
                    else if (r.statusCode != 200)
                        qCInfo(lcHttp) << "reply status" << r.statusCode;
                    if (done)
                        done(r);
                });
}

void CustomHttpClient::postForm(const QUrl &url, const RequestFields &fields, QObject *context, Callback done,
                                RequestOptions options)
{
    // Without a client the callback still gets its answer, as a Setup failure from the event loop,
    // so a caller waiting for done is not left hanging.
    if (auto *c = shared()) {
        c->post(url, fields, context, std::move(done), options);
        return;
    }
    deliverSetupFailure(context, std::move(done), options);
}

void CustomHttpClient::getUrl(const QUrl &url, QObject *context, Callback done, RequestOptions options)
{
    if (auto *c = shared()) {
        c->get(url, context, std::move(done), options);
        return;
    }
    deliverSetupFailure(context, std::move(done), options);
}
