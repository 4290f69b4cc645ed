#include "MobileVerification.h"

#include "account/AccountStatus.h"
#include "account/MobileSignIn.h"
#include "account/SignInRequests.h"
#include "core/Common.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "core/JsonText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace MobileVerification {

namespace {

RequestFields accountFields(const QString &action)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), action);
    f.insert(QStringLiteral("token"), Login::getToken());
    f.insert(QStringLiteral("shop_code"), Login::getLoginShopCode());
    f.insert(QStringLiteral("userName"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    return f;
}

RequestOptions options()
{
    RequestOptions o;
    o.substituteFailures = true;
    return o;
}
} // namespace

NumberReply NumberReply::parse(const QByteArray &body)
{
    NumberReply r;
    if (body.isEmpty() || body == "error")
        return r;
    const QJsonObject o = JsonText::readDocument(body).object();
    r.mobile = SignInRequests::textForm(o.value(QLatin1String("mobile")));
    r.message = SignInRequests::textOnly(o.value(QLatin1String("message")));
    r.remaining = Test::tInt(SignInRequests::textForm(o.value(QLatin1String("remaining"))));
    if (Test::tInt(SignInRequests::textForm(o.value(QLatin1String("mobile_valid")))) == 1)
        r.kind = Kind::Confirmed;
    else if (MobileSignIn::isMobileNumber(r.mobile))
        r.kind = Kind::Waiting;
    else
        r.kind = Kind::Incorrect;
    return r;
}

CheckReply CheckReply::parse(const QByteArray &body)
{
    CheckReply r;
    if (body == "error") {
        r.errorBody = true;
        return r;
    }
    const QJsonObject o = JsonText::readDocument(body).object();
    r.result = SignInRequests::textForm(o.value(QLatin1String("result")));
    r.message = SignInRequests::textOnly(o.value(QLatin1String("message")));
    return r;
}

void getMobileNumAddCode(QObject *context, std::function<void(const HttpReply &)> done)
{
    CustomHttpClient::postForm(SignInRequests::loginScriptUrl(AccountStatus::accountHost()),
                               accountFields(QStringLiteral("getMobileNumAddCode")), context, std::move(done),
                               options());
}

void checkCode(const QString &mobile, const QString &code, QObject *context,
               std::function<void(const HttpReply &)> done)
{
    RequestFields f = accountFields(QStringLiteral("checkCode"));
    f.insert(QStringLiteral("mobile"), mobile);
    f.insert(QStringLiteral("code"), Common::faToEn(code));
    CustomHttpClient::postForm(SignInRequests::loginScriptUrl(AccountStatus::accountHost()), f, context,
                               std::move(done), options());
}

QString countdownText(qint64 remaining)
{
    const qint64 r = qMax<qint64>(remaining, 0);
    return MyDate::checkZero(QString::number(r % 60)) + QStringLiteral(" : ")
           + MyDate::checkZero(QString::number(r / 60));
}

} // namespace MobileVerification
