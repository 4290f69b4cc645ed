/*
 * Asks the account's server for its status and applies the answer to the local login. The reply is
 * first matched against the account that asked, then sorted by its result: an ended session signs
 * the account out, "ok" may fill in a missing server and, for an employee, replaces the rights
 * through Access. Each path ends in one call of the finishing lambda.
 */
#include "AccountStatus.h"

#include "account/Access.h"
#include "account/SignInRequests.h"
#include "core/CustomHttpClient.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/ServerAddress.h"
#include "core/JsonText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStatus, "kestrova.accountstatus")

namespace AccountStatus {

// Trimming serves only the emptiness test; a server that is set is returned exactly as stored.
QString accountHost()
{
    const QString server = Login::getServer();
    return server.trimmed().isEmpty() ? InstallSettings::defaultServer() : server;
}

void refresh(QObject *context, std::function<void(Outcome)> done)
{
    // Lets the paths below report an outcome without testing for an absent callback each time.
    auto finish = [done](Outcome o) {
        if (done)
            done(o);
    };
    if (!Login::isLogIn()) {
        finish(Outcome::Ignored);
        return;
    }
    // Name and token are copied now so that the reply can be compared with them. The token is part
    // of the test because the same user may have signed out and in again meanwhile.
    const QString user = Login::getLoginUserName();
    const QString token = Login::getToken();
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), QStringLiteral("getAccountStatus"));
    f.insert(QStringLiteral("userName"), user);
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    CustomHttpClient::postForm(
        SignInRequests::loginScriptUrl(accountHost()), f, context, [user, token, finish](const HttpReply &reply) {
            // The answer is about the account that asked: never apply it to another one.
            if (Login::getLoginUserName() != user || Login::getToken() != token) {
                finish(Outcome::Ignored);
                return;
            }
            if (!reply.isOk()) {
                qCInfo(lcStatus) << "status not fetched:" << reply.statusCode << failureName(reply.failure);
                finish(Outcome::Ignored);
                return;
            }
            const QJsonDocument doc = JsonText::readDocument(reply.body);
            // A body that is not a JSON object gives an empty object here, hence an empty result,
            // and ends as Ignored below.
            const QJsonObject o = doc.object();
            const QString result = o.value(QLatin1String("result")).toString();
            if (result == QLatin1String("session_expired") || result == QLatin1String("user_not_found")) {
                finish(Login::logOut() == Login::LogOutResult::RefusedWhileSyncing ? Outcome::Refused
                                                                                   : Outcome::SignedOut);
                return;
            }
            if (result != QLatin1String("ok")) {
                finish(Outcome::Ignored);
                return;
            }
            // A server that is already set is not replaced by the one in the reply.
            if (Login::getServer().trimmed().isEmpty()) {
                const QString host =
                    ServerAddress::normalizeHost(SignInRequests::textForm(o.value(QLatin1String("server"))).trimmed());
                if (!host.isEmpty()) {
                    Login::setServer(host);
                    // The saved copy too, so switching back to this account finds its server.
                    QList<Account> saved = Login::getAccountsArray();
                    // Only saved entries of this user that have no server are filled in; one that
                    // already names a server keeps it.
                    for (Account &a : saved)
                        if (a.userName == user && a.server.trimmed().isEmpty())
                            a.server = host;
                    Login::setAccountsArray(saved);
                }
            }
            if (Login::isLogAsMarketer()) {
                // The permissions arrive as JSON text inside a JSON string, so they are parsed a
                // second time. A bare object in this place is not a string and denies everything.
                // A rejected text is only logged, and the outcome is still Applied.
                const QJsonValue p = o.value(QLatin1String("permitions"));
                QString error;
                // Rights stay denied unless the server hands over a permissions text.
                if (!p.isString())
                    Access::setAllPermitonsDeny();
                else if (!Access::prosesOnPermitionsJson(p.toString(), &error))
                    qCWarning(lcStatus) << "permissions not applied:" << error;
            }
            finish(Outcome::Applied);
        });
}

} // namespace AccountStatus
