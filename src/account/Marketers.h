#pragma once

#include "core/CustomHttpClient.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The shop's employee accounts as the account's server keeps them: the list, one employee,
// saving and removing ("/app/zolvani/actions.php", the owner's "userName" and "password"
// after the request's own fields). Nothing of it is stored on this machine.
namespace Marketers {

QUrl actionsUrl();

// One row of "readMyMarketer".
struct ListEntry
{
    qint64 id = 0;
    QString name;
    QString userName;
    QString lastSeen; // Jalali, " - " for a date before the year 100
};

// The "array" member of the list reply, in the server's order; a missing or null "array" is
// no employees. nullopt when the body is not a JSON object or "array" is neither a list nor null.
std::optional<QList<ListEntry>> parseList(const QByteArray &body);
void readMyMarketer(QObject *context, std::function<void(const HttpReply &)> done);

// One employee of "readMarketer"; `rights` holds the 65 values in the order of
// Access::rightNames().
struct Record
{
    QString userName;
    QString name;
    QString phone;
    QString info;
    QString pass;
    QList<int> rights;
};

// nullopt unless the body is a JSON object whose user name, password and permissions are
// texts and whose permissions text is a JSON object (name, phone and note may be missing or
// null): the editor never shows a half-read employee.
std::optional<Record> parseRecord(const QByteArray &body);
// Each right's member turned into text and read leniently as an integer; missing is 0.
QList<int> rightsFromPermissions(const QJsonObject &permissions);
// The permissions text: all 65 members in their fixed order, compact.
QString generatePermitionJson(const QList<int> &rights);

void readMarketer(qint64 id, QObject *context, std::function<void(const HttpReply &)> done);

struct Form
{
    qint64 id = 0; // 0: a new employee
    QString name;
    QString userName;
    QString phone;
    QString pass;
    QString info;
    QList<int> rights;
};

// The first failing check of the form as the message to show; empty when it may be saved.
// Lengths count the characters as typed; nothing is trimmed.
QString checkForm(const Form &form);
RequestFields updateFields(const Form &form);
void updateMarketer(const Form &form, QObject *context, std::function<void(const HttpReply &)> done);

struct RemoveReply
{
    QString result;
    QString message;
};
// A missing member (or a body that is no JSON object) reads as empty.
RemoveReply parseRemoveReply(const QByteArray &body);
void removeMarketer(qint64 id, QObject *context, std::function<void(const HttpReply &)> done);

} // namespace Marketers
