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
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(
        QNetworkInformation::Feature::Reachability);
    auto *info = loaded ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return Common::NetworkStatus::Unknown;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected: return Common::NetworkStatus::Offline;
    case QNetworkInformation::Reachability::Unknown: return Common::NetworkStatus::Unknown;
    default: return Common::NetworkStatus::Online;
    }
}

void answerLater(QObject *context, std::function<void(bool)> done, bool value)
{
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    QTimer::singleShot(0, QCoreApplication::instance(), [=] {
        if ((!hadContext || guard) && done)
            done(value);
    });
}
} // namespace

namespace Common {

void setNetworkStatusProvider(std::function<NetworkStatus()> p) { provider() = std::move(p); }

NetworkStatus networkStatus() { return provider() ? provider()() : systemStatus(); }

void isConnectingToInternet(QObject *context, std::function<void(bool)> done)
{
    QString host = Login::getServer();
    if (host.trimmed().isEmpty())
        host = InstallSettings::defaultServer();
    if (networkStatus() == NetworkStatus::Offline) {
        answerLater(context, std::move(done), false);
        return;
    }
    const QUrl url = ServerAddress::httpsUrl(host, QStringLiteral("/"));
    auto *client = CustomHttpClient::shared();
    if (!url.isValid() || !client) {
        answerLater(context, std::move(done), false);
        return;
    }
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    runExchange(client->manager()->get(req), {NetTimeouts::scaled(5000), LimitKind::PerPhase, ReplySize::probe},
                context,
                [done = std::move(done)](const ExchangeResult &x) {
        if (done)
            done(!x.timedOut && x.hasStatus);
    });
}

void serverPing(QObject *context, std::function<void(int)> done)
{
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

