#pragma once

#include "core/CustomHttpClient.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The online page of an invoice: the account's server publishes the invoice and answers with
// its link.
namespace InvoiceLink {

// "https://<account server>/app/zolvani/invoice.php".
QUrl url();
// The common fields, then "action" "add_invoice_online", "buy_sell_id", "username", "password".
RequestFields fields(qint64 buySellId);

enum class Outcome { Link, Refused, Failed };
// A 200 reply of exactly "error" is a refusal, any other 200 body the link as received.
Outcome outcomeOf(const HttpReply &reply);
// Only an https address with a host is opened in the browser; any reply can be copied.
bool isOpenable(const QString &link);

// Posts the request; `done` runs once with the reply (a time-out after 10 s as 408 "Error").
void request(qint64 buySellId, QObject *context, std::function<void(const HttpReply &)> done);

} // namespace InvoiceLink
