#pragma once

#include "core/ApiResponse.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The service's messages to the shop owner: the check for unread ones (on the sign-in
// service's primary host) and the listing (on the account's server), with the unread count
// and the read marks kept per signed-in user name on this machine.
namespace ServerMessages {

struct Message
{
    qint64 id = 0;
    QString title;
    QString text;
    QString dateTime; // Jalali
};

// "<user>_have_new_message" and "<user>_is_message_read<id>".
QString countKey(const QString &userName);
QString readMarkKey(const QString &userName, const QString &id);
int unreadCount(const QString &userName);

// The body as a JSON array of messages; nullopt for anything else.
std::optional<QList<Message>> parseList(const QString &body);

// The count of listed messages without a read mark, stored for the dashboard. Only a 200
// reply holding a JSON array touches the count; `done` (may be empty) runs after the reply.
void checkNewMessage(QObject *context, std::function<void()> done = {});

// Lists the messages. A 200 reply holding an array sets the count to 0 and marks every
// listed message read, before `done` gets the list; any other reply changes nothing.
void readMessages(QObject *context, std::function<void(const ApiResponse &, std::optional<QList<Message>>)> done);

// The message text as rich text for a label: everything shown literally except "<br>", which
// breaks the line, and web and e-mail addresses, which become links.
QString messageHtml(const QString &text);

} // namespace ServerMessages
