#pragma once

#include "core/ApiResponse.h"
#include "core/RequestParams.h"

#include <QObject>
#include <QString>

#include <functional>

// The online page of a product: the account's server makes the link, the product row keeps it
// in `_link`.
namespace ProductOnlineLink {

// The account's server and "/app/zolvani/extra/product_online/action.php", without a scheme.
QString address();
// The common fields, then "action" "get_online_product_link", "product_id", "username" and
// "password".
RequestFields fields(qint64 productId);

// The request's answer as the dialog reads it: "noInternet" for no network or a time-out, ""
// for any other failure or a status other than 200, else the body as received.
QString resultOf(const ApiResponse &reply);

// A link the program may hand to the browser (and store as the product's link): trimmed, an
// https address with a host. The reply and the stored link are outside text.
bool isWebLink(const QString &text);

// Posts the request; a reply that is such a link is stored, trimmed, as the product's link
// (as in step with the server). `done` gets resultOf the reply, unless `context` has gone.
void request(qint64 productId, QObject *context, std::function<void(const QString &result)> done);

} // namespace ProductOnlineLink
