#pragma once

#include "core/RequestParams.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// A session of an account as the sign-in service and the account's server list them. Every
// value in its text form; platform, device_model and last_seen trimmed, the token not.
struct SessionRecord
{
    QString token;
    QString platform;
    QString device_model;
    QString ip;
    QString last_seen;

    static SessionRecord fromJson(const QJsonValue &v);
};

// The conventions of the sign-in script "/app/zolvani/login/action.php".
namespace SignInRequests {

// "https://<host>/app/zolvani/login/action.php"; invalid when the host is not acceptable.
QUrl loginScriptUrl(const QString &host);

// The common fields for a request about an account that is not (yet) the signed-in one: the
// signed-in account's shop code, token and server belong to another account and go empty.
RequestFields signInParams();

// The text form of a reply value: text as it stands, numbers and booleans written out,
// null or missing empty, objects and lists as compact JSON.
QString textForm(const QJsonValue &v);
// A text value as it stands; anything else (null, missing, numbers) empty.
QString textOnly(const QJsonValue &v);

// The reply of "signIn". nullopt when the body is not a JSON object, when `massage`,
// `shop_code`, `token` or `shop_name` has another type than the reply allows, or when the
// server it names is not an acceptable host.
struct SignInReply
{
    QString massage;
    QString shop_code;
    QString token;
    QString shop_name;
    QString server; // normalised host, or empty
    bool activeSessionsIsList = false;
    QList<SessionRecord> activeSessions;
    QString massage_to_show;

    static std::optional<SignInReply> parse(const QByteArray &body);
};

} // namespace SignInRequests
