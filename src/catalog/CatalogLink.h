#pragma once

#include "core/CustomHttpClient.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The public page of a catalogue: the account's server makes its link.
namespace CatalogLink {

// "https://<account server>/app/zolvani/extra/catalog.php".
QUrl url();
// The common fields, then "action" "add_catalog_online", "catalog_id", "username", "password".
RequestFields fields(qint64 catalogId);

struct Outcome
{
    enum Kind { Link, Error, NotFound, Failed } kind = Failed;
    QString text; // the link (the whole body) or the server's message
};
// A 200 reply whose JSON "result" is "error" or "not_found" is a refusal; any other 200 body,
// JSON or not, is the link as received. Anything else failed.
Outcome outcomeOf(const HttpReply &reply);

// Posts the request with ten seconds to answer; `done` runs once (a time-out as 408 "Error").
void request(qint64 catalogId, QObject *context, std::function<void(const HttpReply &)> done);

} // namespace CatalogLink
