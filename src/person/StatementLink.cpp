/*
 * Sends a form request for a person's online statement link and sorts the reply. request() joins
 * the address of url() with the form of fields() and passes the reply on unread; telling a link
 * from a refusal is left to outcomeOf().
 */
#include "person/StatementLink.h"

#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/ServerAddress.h"

namespace StatementLink {

QUrl url()
{
    QString host = Login::getServer();
    // A login server of nothing but blanks counts as none, so the installation's default server is
    // used.
    if (host.trimmed().isEmpty())
        host = InstallSettings::defaultServer();
    return ServerAddress::httpsUrl(host, QStringLiteral("/app/zolvani/extra/transactions/actions.php"));
}

RequestFields fields(qint64 personId)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), QStringLiteral("get_transaction_link"));
    f.insert(QStringLiteral("person_id"), QString::number(personId));
    f.insert(QStringLiteral("username"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    return f;
}

Outcome outcomeOf(const HttpReply &reply)
{
    // The transport is judged before the body: "error" with status 500 is Failed, and only with a
    // 200 reply is it Refused.
    if (reply.statusCode != 200 || reply.failure != HttpReply::Failure::None)
        return Outcome::Failed;
    return reply.body == "error" ? Outcome::Refused : Outcome::Link;
}

void request(qint64 personId, QObject *context, std::function<void(const HttpReply &)> done)
{
    CustomHttpClient::postForm(url(), fields(personId), context, std::move(done));
}

} // namespace StatementLink
