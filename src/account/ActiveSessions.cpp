/*
 * Lists the account's sessions, ends one of them on the server, signs this device out, and
 * prepares session details for display. The requests share one set of account fields and go to the
 * account's host. Signing out here happens in two steps, the server session first and the local
 * login second, because the request needs the token and credentials that the local sign-out is
 * about to drop.
 */
#include "ActiveSessions.h"

#include "account/AccountStatus.h"
#include "core/MyDate.h"
#include "core/SyncHooks.h"
#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ActiveSessions {

// The order of the tests decides, since platform texts can name several systems. "Linux; Android
// 14" contains both words and is a Phone because android is tested first; an iPhone text with
// "like Mac OS X" is a Handset because iphone is tested before mac.
PlatformKind platformKind(const QString &platform)
{
    const QString p = platform.toLower();
    if (p.contains(QLatin1String("android")))
        return PlatformKind::Phone;
    if (p.contains(QLatin1String("ios")) || p.contains(QLatin1String("iphone")) || p.contains(QLatin1String("ipad")))
        return PlatformKind::Handset;
    if (p.contains(QLatin1String("web")) || p.contains(QLatin1String("windows")) || p.contains(QLatin1String("mac"))
        || p.contains(QLatin1String("linux")))
        return PlatformKind::Desktop;
    return PlatformKind::Other;
}

QString sessionValue(const QString &value, const QString &fallback)
{
    const QString t = value.trimmed();
    return t.isEmpty() ? fallback : t;
}

namespace {
QString jalali(const QString &value, bool timeFirst)
{
    const QString t = value.trimmed();
    if (t.isEmpty())
        return QStringLiteral("دستگاه ناشناس");
    // If the conversion gives nothing, the trimmed original is shown, so an unexpected date format
    // still tells the user something.
    const QString out = MyDate::convertToShamsi(t, timeFirst);
    return out.isEmpty() ? t : out;
}

// The shop code goes out as "shopCode" here, while readMyAccountForView sends it as "shop_code";
// the two spellings are not interchangeable.
RequestFields accountFields(const QString &action)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), action);
    f.insert(QStringLiteral("shopCode"), Login::getLoginShopCode());
    f.insert(QStringLiteral("userName"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    return f;
}
} // namespace

QString formatSessionLastSeen(const QString &value) { return jalali(value, true); }
QString formatListLastSeen(const QString &value) { return jalali(value, false); }

// The callback must be set, because it is called without a test. On a failed request or a body
// that is not an array it gets false and an empty list, with the reply for details.
void readSessions(QObject *context, std::function<void(bool, const HttpReply &, QList<SessionRecord>)> done)
{
    CustomHttpClient::postForm(SignInRequests::loginScriptUrl(AccountStatus::accountHost()),
                               accountFields(QStringLiteral("readSessions")), context, [done](const HttpReply &reply) {
                                   QList<SessionRecord> list;
                                   const QJsonDocument doc = JsonText::readDocument(reply.body);
                                   if (!reply.isOk() || !doc.isArray()) {
                                       done(false, reply, list);
                                       return;
                                   }
                                   const QString mine = Login::getToken();
                                   for (const QJsonValue &v : doc.array()) {
                                       SessionRecord s = SessionRecord::fromJson(v);
                                       // Puts this device's session at the top and keeps the
                                       // others in the server's order: A, B, C with B as our own
                                       // becomes B, A, C. Without the test for an empty token,
                                       // sessions that carry no token would be taken for this
                                       // device.
                                       if (!mine.isEmpty() && s.token == mine)
                                           list.prepend(s);
                                       else
                                           list.append(s);
                                   }
                                   done(true, reply, list);
                               });
}

void removeSession(const QString &token, QObject *context, std::function<void(const HttpReply &)> done)
{
    RequestFields f = accountFields(QStringLiteral("removeSession"));
    f.insert(QStringLiteral("tokenForRemove"), token);
    CustomHttpClient::postForm(SignInRequests::loginScriptUrl(AccountStatus::accountHost()), f, context,
                               std::move(done));
}

void signOutThisDevice(QObject *context, std::function<void(Login::LogOutResult)> done)
{
    // The sign-out would be refused after the session had ended on the server, leaving this
    // device signed in with a dead token: refuse before anything is sent.
    if (Sync::isRunning()) {
        if (done)
            done(Login::LogOutResult::RefusedWhileSyncing);
        return;
    }
    // The reply is not looked at, so the device is signed out locally even when the server could
    // not be reached. A synchronisation may have started while the request ran, so logOut can
    // still refuse, and its result is passed on instead of assuming success.
    removeSession(Login::getToken(), context, [done](const HttpReply &) {
        const auto result = Login::logOut();
        if (done)
            done(result);
    });
}

} // namespace ActiveSessions
