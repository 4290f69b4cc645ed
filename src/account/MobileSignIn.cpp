#include "MobileSignIn.h"

#include "account/SignInRequests.h"
#include "core/ConnectionErrors.h"
#include "core/Login.h"
#include "core/Test.h"
#include "core/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kSending = QStringLiteral("درحال ارسال اطلاعات");
const QString kAttention = QStringLiteral("توجه");
const QString kTryLater = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.");

RequestOptions signInOptions()
{
    RequestOptions o;
    o.substituteFailures = true;
    return o;
}

} // namespace

void MobileSignIn::post(const RequestFields &f, std::function<void(const QJsonObject &answer)> answered)
{
    m_ui.showWait(kSending);
    CustomHttpClient::postForm(
        SignInRequests::loginScriptUrl(m_flow->hostInUse()), f, this,
        [this, answered = std::move(answered)](const HttpReply &reply) {
            m_ui.dismissWait();
            if (reply.statusCode != 200) {
                Common::handel_connection_error(reply);
                return;
            }
            if (reply.body == "error") {
                m_ui.message(QStringLiteral("خطا"), QStringLiteral("خطا"));
                return;
            }
            answered(JsonText::readDocument(reply.body).object());
        },
        signInOptions());
}

MobileSignIn::MobileSignIn(SignInFlow *flow, Ui ui, QObject *parent)
    : QObject(parent), m_flow(flow), m_ui(std::move(ui))
{ }

QString MobileSignIn::logedUsers()
{
    QString out;
    for (const Account &a : Login::getAccountsArray())
        out += QLatin1Char('#') + a.userName;
    return out;
}

bool MobileSignIn::isMobileNumber(const QString &text)
{
    return text.size() == 11 && text.startsWith(QLatin1String("09"));
}

RequestFields MobileSignIn::fields(const QString &action, const QString &mobile) const
{
    // The request is about whichever account owns the number, not the one signed in here:
    // that account's token and password stay on this machine.
    RequestFields f = SignInRequests::signInParams();
    f.insert(QStringLiteral("action"), action);
    f.insert(QStringLiteral("token"), QString());
    f.insert(QStringLiteral("userName"), QString());
    f.insert(QStringLiteral("password"), QString());
    f.insert(QStringLiteral("mobile"), mobile);
    return f;
}

void MobileSignIn::sendVerifyCodeToMobile(const QString &mobile)
{
    RequestFields f = fields(QStringLiteral("sendVerifyCodeToMobile"), mobile);
    f.insert(QStringLiteral("loged_users"), logedUsers());
    post(f, [this, mobile](const QJsonObject &o) {
        const QString result = SignInRequests::textOnly(o.value(QLatin1String("result")));
        if (result == QLatin1String("mobile_not_found")) {
            if (m_flow->onPrimaryHost()) {
                m_flow->useSecondaryHost(true);
                sendVerifyCodeToMobile(mobile);
                return;
            }
            m_ui.message(kAttention, QStringLiteral("شماره موبایل یافت نشد."));
            m_flow->useSecondaryHost(false);
            return;
        }
        const QString message = SignInRequests::textOnly(o.value(QLatin1String("message")));
        const qint64 remaining = Test::tInt(SignInRequests::textForm(o.value(QLatin1String("remaining"))));
        if (!message.isEmpty())
            m_ui.message(kAttention, message);
        if (remaining > 0)
            m_ui.askCode([this, mobile](const QString &code) { sendCodeToServerForCheck(mobile, code); });
        else if (message.isEmpty())
            m_ui.message(kAttention, kTryLater);
    });
}

void MobileSignIn::sendCodeToServerForCheck(const QString &mobile, const QString &code)
{
    RequestFields f = fields(QStringLiteral("sendCodeToServerForCheck"), mobile);
    f.insert(QStringLiteral("code"), code);
    post(f, [this](const QJsonObject &o) {
        const QString result = SignInRequests::textForm(o.value(QLatin1String("result")));
        const QString message = SignInRequests::textOnly(o.value(QLatin1String("message")));
        if (!message.isEmpty())
            m_ui.message(kAttention, message);
        if (result == QLatin1String("successful")) {
            QList<OfferedAccount> offered;
            for (const QJsonValue &v : o.value(QLatin1String("accounts")).toArray()) {
                const QJsonObject a = v.toObject();
                OfferedAccount acc{SignInRequests::textOnly(a.value(QLatin1String("user_name"))),
                                   SignInRequests::textOnly(a.value(QLatin1String("pass")))};
                if (!Login::isLogedBy(acc.user_name))
                    offered << acc;
            }
            if (offered.isEmpty()) {
                m_ui.message(kAttention, QStringLiteral("حساب کاربری یافت نشد."));
            } else if (offered.size() == 1) {
                signInWith(offered.first());
            } else {
                m_ui.choose(offered, [this, offered](int i) {
                    if (i >= 0 && i < offered.size())
                        signInWith(offered.at(i));
                });
            }
        } else if (result == QLatin1String("error") && message.isEmpty()) {
            m_ui.message(kAttention, kTryLater);
        }
    });
}

void MobileSignIn::signInWith(const OfferedAccount &account)
{
    m_ui.fill(account.user_name, account.pass);
    m_flow->login();
}
