/*
 * Asks the server, by a form post, for the online link of one sale or purchase invoice: the
 * request is built from the login's server and credentials, and its reply is later sorted into
 * link, refusal or failure.
 */
#include "sales/InvoiceLink.h"

#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/ServerAddress.h"
#include "person/StatementLink.h"
#include "product/ProductOnlineLink.h"

namespace InvoiceLink {

QUrl url()
{
    QString host = Login::getServer();
    // A server name of nothing but spaces counts as unset too, so the default host takes its
    // place.
    if (host.trimmed().isEmpty())
        host = InstallSettings::defaultServer();
    return ServerAddress::httpsUrl(host, QStringLiteral("/app/zolvani/invoice.php"));
}

RequestFields fields(qint64 buySellId)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), QStringLiteral("add_invoice_online"));
    f.insert(QStringLiteral("buy_sell_id"), QString::number(buySellId));
    f.insert(QStringLiteral("username"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    return f;
}

Outcome outcomeOf(const HttpReply &reply)
{
    // The statement link's server speaks the same way.
    switch (StatementLink::outcomeOf(reply)) {
    case StatementLink::Outcome::Link:
        return Outcome::Link;
    case StatementLink::Outcome::Refused:
        return Outcome::Refused;
    // Leaves the switch for the shared return below, so a value matching no case also ends as
    // Failed.
    case StatementLink::Outcome::Failed:
        break;
    }
    return Outcome::Failed;
}

bool isOpenable(const QString &link) { return ProductOnlineLink::isWebLink(link); }

void request(qint64 buySellId, QObject *context, std::function<void(const HttpReply &)> done)
{
    RequestOptions o;
    // In milliseconds, so ten seconds.
    o.timeoutMs = 10000;
    CustomHttpClient::postForm(url(), fields(buySellId), context, std::move(done), o);
}

} // namespace InvoiceLink
