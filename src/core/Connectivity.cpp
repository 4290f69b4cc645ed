/*
 * Finds out whether the configured server answers, and turns the result into a reach value, a yes
 * or no, a time in milliseconds or a Persian label. reachServer is the core: it rules out a
 * missing address and a known lack of network, then sends one GET and counts a received status as
 * an answer. isConnectingToInternet wraps it, and serverPing wraps that with a clock. The system's
 * network status and the interface probe sit in replaceable hooks, which serve to tell a dead
 * network from a silent server.
 */
#include "Connectivity.h"
#include "core/Hook.h"

#include "core/CustomHttpClient.h"
#include "core/HttpExchange.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/ServerAddress.h"
#include "core/Test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {
Hook<Common::NetworkStatus()> &provider()
{
    static Hook<Common::NetworkStatus()> p;
    return p;
}

Common::NetworkStatus systemStatus()
{
    // The backend is loaded once, on the first call, and the outcome is kept for the life of the
    // process.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    auto *info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return Common::NetworkStatus::Unknown;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        return Common::NetworkStatus::Offline;
    case QNetworkInformation::Reachability::Unknown:
        return Common::NetworkStatus::Unknown;
    // Local and site-only reachability count as Online too: what matters here is that a network
    // exists, not that it leads to the internet.
    default:
        return Common::NetworkStatus::Online;
    }
}

Hook<bool()> &interfaceProbe()
{
    static Hook<bool()> p;
    return p;
}

bool anyInterfaceUp()
{
    // An installed probe replaces the whole enumeration below, not just part of it.
    if (interfaceProbe())
        return interfaceProbe()();
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if ((f & QNetworkInterface::IsLoopBack) || !(f & QNetworkInterface::IsUp)
            || !(f & QNetworkInterface::IsRunning))
            continue;
        if (!i.addressEntries().isEmpty())
            return true;
    }
    return false;
}

// Explains a failure that has already happened, so it yields only NoNetwork or NoAnswer. The
// interfaces are consulted only if the status is Unknown.
Common::ServerReach failureReach()
{
    switch (Common::networkStatus()) {
    case Common::NetworkStatus::Offline:
        return Common::ServerReach::NoNetwork;
    case Common::NetworkStatus::Online:
        return Common::ServerReach::NoAnswer;
    case Common::NetworkStatus::Unknown:
        break;
    }
    return anyInterfaceUp() ? Common::ServerReach::NoAnswer : Common::ServerReach::NoNetwork;
}

template <typename T>
void answerLater(QObject *context, std::function<void(T)> done, T value)
{
    // The guard turns null when the context is destroyed before the timer fires. hadContext keeps
    // that case apart from a caller who passed no context and still wants the answer.
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    // Posted to the application object, so done runs from its thread's event loop and not inside
    // the call to reachServer.
    QTimer::singleShot(0, QCoreApplication::instance(), [=] {
        if ((!hadContext || guard) && done)
            done(value);
    });
}
} // namespace

namespace Common {

void setNetworkStatusProvider(std::function<NetworkStatus()> p) { provider() = std::move(p); }

NetworkStatus networkStatus() { return provider() ? provider()() : systemStatus(); }

void setNetworkInterfaceProbe(std::function<bool()> probe) { interfaceProbe() = std::move(probe); }

void reachServer(QObject *context, std::function<void(ServerReach)> done)
{
    QString host = Login::getServer();
    if (host.trimmed().isEmpty())
        host = InstallSettings::defaultServer();
    if (host.trimmed().isEmpty()) {
        answerLater(context, std::move(done), ServerReach::NotConfigured);
        return;
    }
    // Only a definite Offline ends the search early; with Unknown the request is still tried.
    if (networkStatus() == NetworkStatus::Offline) {
        answerLater(context, std::move(done), ServerReach::NoNetwork);
        return;
    }
    const QUrl url = ServerAddress::httpsUrl(host, QStringLiteral("/"));
    auto *client = CustomHttpClient::shared();
    if (!url.isValid() || !client) {
        // An unusable address counts as a configuration matter, whereas a missing client is
        // reported like a failed request.
        answerLater(context, std::move(done), url.isValid() ? failureReach() : ServerReach::NotConfigured);
        return;
    }
    QNetworkRequest req(url);
    // A redirect is not followed, so its 3xx status itself counts as the server's answer.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    runExchange(client->manager()->get(req), {NetTimeouts::scaled(5000), LimitKind::PerPhase, ReplySize::probe},
                context, [done = std::move(done)](const ExchangeResult &x) {
                    // Even a 404 or 500 proves that the server is there. On failure the network
                    // status is read anew, as it may have changed since the check above.
                    if (done)
                        done(!x.timedOut && x.hasStatus ? ServerReach::Answered : failureReach());
                });
}

void isConnectingToInternet(QObject *context, std::function<void(bool)> done)
{
    reachServer(context, [done = std::move(done)](ServerReach r) {
        if (done)
            done(r == ServerReach::Answered);
    });
}

QString serverReachText(ServerReach reach)
{
    switch (reach) {
    case ServerReach::NotConfigured:
        return QStringLiteral("نشانی سرور در تنظیمات نصب برنامه وارد نشده است. با پشتیبانی فروشگاه تماس بگیرید.");
    case ServerReach::NoAnswer:
        return QStringLiteral(
            "سرور پاسخ نمی‌دهد. اتصال شبکه برقرار است؛ چند دقیقهٔ دیگر دوباره تلاش کنید.");
    case ServerReach::NoNetwork:
    case ServerReach::Answered:
        break;
    }
    return QStringLiteral("اتصال به اینترنت یافت نشد.");
}

void serverPing(QObject *context, std::function<void(int)> done)
{
    // Shared ownership keeps the clock alive after this function returns, until the callback has
    // read it.
    auto watch = std::make_shared<QElapsedTimer>();
    watch->start();
    isConnectingToInternet(context, [watch, done = std::move(done)](bool ok) {
        const int ms = int(watch->elapsed());
        if (done)
            done(ok ? ms : -1);
    });
}

QString serverPingAsString(int ms)
{
    // The -1 that serverPing gives for a failure lands here. The later bands include their upper
    // bound: 300 is still «خوب», 301 is «متوسط».
    if (ms <= 0)
        return QStringLiteral("قطع");
    if (ms <= 100)
        return Test::green(QStringLiteral("(عالی)"));
    if (ms <= 300)
        return Test::green(QStringLiteral("(خوب)"));
    if (ms <= 1000)
        return QStringLiteral("(متوسط)");
    return Test::red(QStringLiteral("ضعیف"));
}

} // namespace Common
