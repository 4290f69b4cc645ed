#pragma once

#include "account/SignInRequests.h"
#include "core/CustomHttpClient.h"
#include "core/Login.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The signed-in account's sessions on its server ("readSessions", "removeSession") and what
// the session cards and rows show of them.
namespace ActiveSessions {

enum class PlatformKind { Phone, Handset, Desktop, Other };
PlatformKind platformKind(const QString &platform);

// The trimmed value, or the fallback when that is empty.
QString sessionValue(const QString &value, const QString &fallback);
// Jalali, the time first; "دستگاه ناشناس" when empty; the text itself when it is no date.
QString formatSessionLastSeen(const QString &value);
// Jalali, the date first, for the session list.
QString formatListLastSeen(const QString &value);

// `ok` is false for every reply but a 200 whose body is a JSON list; this device's session
// comes first, the others in the order received.
void readSessions(QObject *context, std::function<void(bool ok, const HttpReply &reply, QList<SessionRecord>)> done);
void removeSession(const QString &token, QObject *context, std::function<void(const HttpReply &reply)> done);

// Signing out in the account view: ends this device's session on the server (whatever the
// answer, or none), then signs the account out. While a synchronisation runs it sends nothing
// and answers RefusedWhileSyncing at once.
void signOutThisDevice(QObject *context, std::function<void(Login::LogOutResult)> done = {});

} // namespace ActiveSessions
