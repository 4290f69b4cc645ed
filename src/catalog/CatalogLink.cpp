/*
 * Builds and reads the exchange that turns a catalogue into a public link. `request` posts the
 * login's name and password with the catalogue's id to the address from `url`; its caller hands
 * the reply to `outcomeOf` to learn whether it holds a link, a refusal or a failure.
 */
#include "catalog/CatalogLink.h"

#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/ServerAddress.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace CatalogLink {

QUrl url()
{
    // Blanks alone count as no server, so the install's default steps in; the trimming serves this
    // test only, and a filled host goes on as it was read.
    QString host = Login::getServer();
    if (host.trimmed().isEmpty())
        host = InstallSettings::defaultServer();
    return ServerAddress::httpsUrl(host, QStringLiteral("/app/zolvani/extra/catalog.php"));
}

RequestFields fields(qint64 catalogId)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), QStringLiteral("add_catalog_online"));
    f.insert(QStringLiteral("catalog_id"), QString::number(catalogId));
    f.insert(QStringLiteral("username"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    return f;
}

Outcome outcomeOf(const HttpReply &reply)
{
    if (!reply.isOk())
        return {Outcome::Failed, {}};
    // A body that isn't JSON gives a null document, so it skips the block below and is returned as
    // the link.
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        const QString result = o.value(QStringLiteral("result")).toString();
        if (result == QLatin1String("error"))
            return {Outcome::Error, {}};
        if (result == QLatin1String("not_found"))
            return {Outcome::NotFound, o.value(QStringLiteral("message")).toString()};
    }
    return {Outcome::Link, reply.text()};
}

void request(qint64 catalogId, QObject *context, std::function<void(const HttpReply &)> done)
{
    RequestOptions options;
    options.timeoutMs = 10000;
    CustomHttpClient::postForm(url(), fields(catalogId), context, std::move(done), options);
}

} // namespace CatalogLink
