/*
 * Asks the server for a product's online link and stores it on the product when the answer is one.
 * request posts what fields builds to the URL from address, resultOf reduces the reply to one
 * text, and isWebLink decides whether it is saved.
 */
#include "product/ProductOnlineLink.h"

#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyPost.h"
#include "product/Product.h"

#include <QUrl>

namespace ProductOnlineLink {

QString address()
{
    QString host = Login::getServer().trimmed();
    if (host.isEmpty())
        host = InstallSettings::defaultServer().trimmed();
    return host + QStringLiteral("/app/zolvani/extra/product_online/action.php");
}

RequestFields fields(qint64 productId)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), QStringLiteral("get_online_product_link"));
    f.insert(QStringLiteral("product_id"), QString::number(productId));
    f.insert(QStringLiteral("username"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    return f;
}

// Gives "noInternet" for a lost connection or timeout and an empty text for other failures;
// neither passes isWebLink, so a failure does not overwrite a stored link.
QString resultOf(const ApiResponse &reply)
{
    if (reply.status == ApiStatus::noInternet || reply.status == ApiStatus::timeout)
        return QStringLiteral("noInternet");
    if (reply.status != ApiStatus::success || reply.statusCode.value_or(0) != 200)
        return {};
    return reply.body.value_or(QString());
}

bool isWebLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void request(qint64 productId, QObject *context, std::function<void(const QString &result)> done)
{
    MyPost::post(address(), fields(productId), context, [productId, done = std::move(done)](const ApiResponse &reply) {
        const QString result = resultOf(reply);
        // The link is stored before done runs, so the callback can read it from the product. done
        // also gets failures, and the text untrimmed.
        if (isWebLink(result))
            Product::setOnlineLink(productId, result.trimmed());
        if (done)
            done(result);
    });
}

} // namespace ProductOnlineLink
