#pragma once

#include "core/CustomHttpClient.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The online statement of a person: the account's server makes a link to a page of the
// person's transactions.
namespace StatementLink {

// "https://<account server>/app/zolvani/extra/transactions/actions.php".
QUrl url();
// The common fields, then "action" "get_transaction_link", "person_id", "username", "password".
RequestFields fields(qint64 personId);

enum class Outcome { Link, Refused, Failed };
// A 200 reply of exactly "error" is a refusal, any other 200 body the link as received.
Outcome outcomeOf(const HttpReply &reply);

// Posts the request; `done` runs once with the reply (a time-out as 408 "Error").
void request(qint64 personId, QObject *context, std::function<void(const HttpReply &)> done);

} // namespace StatementLink
