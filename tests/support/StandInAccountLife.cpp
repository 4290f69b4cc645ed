// The stand-in's account lifecycle on the sign-in script: signing in with a texted code
// (sign-in hosts), signing up (secondary host), and on the account server reading and editing
// the account and confirming its mobile. The "texted" code is the one the seed names.
#include "StandInServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {
QByteArray compactJson(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Length and prefix decide: 09120000000 passes, while 9120000000, with ten characters, does not.
bool isMobileNumber(const QString &m) { return m.size() == 11 && m.startsWith(QLatin1String("09")); }

QString freshToken()
{
    // Two 64-bit random numbers in hex without padding, so the length varies and is at most 32
    // characters.
    return QString::number(QRandomGenerator::global()->generate64(), 16)
           + QString::number(QRandomGenerator::global()->generate64(), 16);
}
} // namespace

// The current member is passed as each default, so a key the seed leaves out keeps the value
// already set. The accounts must be in place beforehand, because a user name that account() does
// not find is skipped.
void StandInServer::seedAccountLife(const QJsonObject &seed)
{
    m_smsCode = seed.value(QStringLiteral("smsCode")).toString(m_smsCode);
    m_codeWaitSeconds = seed.value(QStringLiteral("codeWaitSeconds")).toInt(m_codeWaitSeconds);
    for (const auto &v : seed.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject o = v.toObject();
        // An account that is listed without this key becomes unconfirmed; one that is not listed
        // is left alone.
        if (AccountState *a = account(o.value(QStringLiteral("userName")).toString()))
            a->mobileValid = o.value(QStringLiteral("mobileValid")).toBool(false);
    }
}

// Starts the wait for a number, or reports what is left of it. Nothing is texted: the time in
// m_codeSentAt is the whole record that a code is out, and both code checks look for it. With a
// wait of 120 and a code sent 30.5 seconds ago, 30 whole seconds count, so 90 is returned and sent
// is false. Once the rest reaches 0 a new code counts as sent and the full 120 is returned.
int StandInServer::textCode(const QString &mobile, bool *sent)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto it = m_codeSentAt.constFind(mobile);
    if (it != m_codeSentAt.constEnd()) {
        const int left = m_codeWaitSeconds - int((now - *it) / 1000);
        if (left > 0) {
            *sent = false;
            return left;
        }
    }
    // Reached only when no wait is running, so asking again too early does not prolong the wait.
    m_codeSentAt.insert(mobile, now);
    *sent = true;
    return m_codeWaitSeconds;
}

// Returns nullopt for an action that is not handled here for this role, which differs from a reply
// that reports an error. The sign-in actions are tried first, and the account server's actions
// follow after the cut-off for the sign-in hosts.
std::optional<StandInServer::Reply> StandInServer::accountLifeAction(Role role, const HttpRequestData &req)
{
    const QString action = req.field(QStringLiteral("action"));
    const bool signInHost = role != Role::Account;
    const QString sentText = QStringLiteral("کد تایید به شماره موبایل ارسال شد.");
    const QString wrongCode = QStringLiteral("کد وارد شده صحیح نیست.");

    if (signInHost && action == QLatin1String("sendVerifyCodeToMobile")) {
        const QString mobile = req.field(QStringLiteral("mobile"));
        // An account may have no mobile, so an empty number must be ruled out or it would match
        // that account. Marketers cannot sign in by code.
        const bool known = std::any_of(m_accounts.begin(), m_accounts.end(), [&](const AccountState &a) {
            return !a.marketer && !mobile.isEmpty() && a.mobile == mobile;
        });
        if (!known)
            return Reply::json(R"({"result":"mobile_not_found","remaining":0,"message":null})");
        bool sent = false;
        const int remaining = textCode(mobile, &sent);
        // A repeat within the wait is still "ok": it carries the seconds left and a null message,
        // and only a newly sent code brings the text.
        QJsonObject o{{QStringLiteral("result"), QStringLiteral("ok")},
                      {QStringLiteral("remaining"), remaining},
                      {QStringLiteral("message"), sent ? QJsonValue(sentText) : QJsonValue()}};
        return Reply::json(compactJson(o));
    }

    if (signInHost && action == QLatin1String("sendCodeToServerForCheck")) {
        const QString mobile = req.field(QStringLiteral("mobile"));
        // The right code is not enough: a code must have been sent to this same number first. The
        // record stays in place after a successful check.
        if (!m_codeSentAt.contains(mobile) || req.field(QStringLiteral("code")) != m_smsCode) {
            QJsonObject o{{QStringLiteral("result"), QStringLiteral("error")}, {QStringLiteral("message"), wrongCode}};
            return Reply::json(compactJson(o));
        }
        // Several accounts may share one number, so the answer is a list with the user name and
        // password of each match.
        QJsonArray list;
        for (const AccountState &a : m_accounts)
            if (!a.marketer && a.mobile == mobile)
                list.append(
                    QJsonObject{{QStringLiteral("user_name"), a.userName}, {QStringLiteral("pass"), a.password}});
        QJsonObject o{{QStringLiteral("result"), QStringLiteral("successful")},
                      {QStringLiteral("message"), QJsonValue()},
                      {QStringLiteral("accounts"), list}};
        return Reply::json(compactJson(o));
    }

    if (role == Role::SignInSecondary && action == QLatin1String("add_user")) {
        const QString user = req.field(QStringLiteral("userName"));
        // An empty user name gets the same answer as a taken one. This must come before
        // addAccount(), or the new account would find itself.
        if (user.isEmpty() || account(user))
            return Reply::json(R"({"massage":"userNameExist","massage_to_show":null})");
        AccountState a;
        a.userName = user;
        a.password = req.field(QStringLiteral("pass"));
        a.storeName = req.field(QStringLiteral("name"));
        a.mobile = req.field(QStringLiteral("mobile"));
        // Counted before the new account is added: with three accounts present the code is 5003.
        a.shopCode = QString::number(5000 + m_accounts.size());
        if (req.hasField(QStringLiteral("base64string")))
            a.picture = QByteArray::fromBase64(req.field(QStringLiteral("base64string")).toLatin1());
        addAccount(a);
        // Signing up also signs in: the token stored in this session is the one the reply returns.
        Session s{user,
                  freshToken(),
                  req.field(QStringLiteral("platform")),
                  req.field(QStringLiteral("device_model")),
                  QStringLiteral("127.0.0.1"),
                  QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        addSession(s);
        // The reply keys are spelled "massage", as in the refusal above; the spelling is part of
        // what the client receives.
        QJsonObject o{{QStringLiteral("massage"), QStringLiteral("signInSuccessful")},
                      {QStringLiteral("shop_code"), a.shopCode},
                      {QStringLiteral("token"), s.token},
                      {QStringLiteral("server"), host(Role::Account)},
                      {QStringLiteral("massage_to_show"), QJsonValue()}};
        return Reply::json(compactJson(o));
    }

    if (signInHost)
        return std::nullopt;

    // The account server: every action names the account by its user name and current password.
    const bool mine = action == QLatin1String("readMyAccount") || action == QLatin1String("edit")
                      || action == QLatin1String("getMobileNumAddCode") || action == QLatin1String("checkCode");
    // Decided before the password check, so an action unknown here gives nullopt even when the
    // credentials are wrong.
    if (!mine)
        return std::nullopt;
    // The branches below change the account through this pointer.
    AccountState *a = checkUser(req.field(QStringLiteral("userName")), req.field(QStringLiteral("password")));
    if (!a)
        return Reply::text("error");

    if (action == QLatin1String("readMyAccount")) {
        // An employee reads the shop of its owner.
        const AccountState *owner = a->marketer ? account(a->owner) : a;
        // An employee whose owner is not found reads the shop data of their own account.
        if (!owner)
            owner = a;
        QJsonObject o{{QStringLiteral("name"), owner->storeName},
                      {QStringLiteral("userName"), a->userName},
                      {QStringLiteral("password"), a->password},
                      {QStringLiteral("mobile"), a->mobile},
                      {QStringLiteral("mobile_valid"), a->mobileValid ? QStringLiteral("1") : QStringLiteral("0")},
                      {QStringLiteral("shop_code"), owner->shopCode}};
        return Reply::json(compactJson(o));
    }
    // Reading is all an employee may do; editing and both mobile actions end here.
    if (a->marketer)
        return Reply::text("error");
    if (action == QLatin1String("edit")) {
        // The name is taken as sent, even when empty, while an empty password means that the old
        // one stays.
        a->storeName = req.field(QStringLiteral("name"));
        if (!req.field(QStringLiteral("pass")).isEmpty())
            a->password = req.field(QStringLiteral("pass"));
        // A confirmed number stays as it is; a changed one must be confirmed again.
        const QString mobile = req.field(QStringLiteral("mobile"));
        if (!a->mobileValid && mobile != a->mobile) {
            a->mobile = mobile;
            // Forgets any earlier sending to the new number, so its first code is not held back by
            // an old wait, and checkCode fails until a code is requested.
            m_codeSentAt.remove(mobile);
        }
        if (req.hasField(QStringLiteral("base64string")))
            a->picture = QByteArray::fromBase64(req.field(QStringLiteral("base64string")).toLatin1());
        return Reply::text("editSuccessful");
    }
    if (action == QLatin1String("getMobileNumAddCode")) {
        // Here mobile_valid is a number, while readMyAccount sends it as a string. The zero wait
        // and null message stand when the number is already confirmed or is not a mobile number.
        QJsonObject o{{QStringLiteral("mobile"), a->mobile},
                      {QStringLiteral("mobile_valid"), a->mobileValid ? 1 : 0},
                      {QStringLiteral("remaining"), 0},
                      {QStringLiteral("message"), QJsonValue()}};
        if (!a->mobileValid && isMobileNumber(a->mobile)) {
            bool sent = false;
            o.insert(QStringLiteral("remaining"), textCode(a->mobile, &sent));
            if (sent)
                o.insert(QStringLiteral("message"), sentText);
        }
        return Reply::json(compactJson(o));
    }
    // checkCode
    const bool right = req.field(QStringLiteral("mobile")) == a->mobile && m_codeSentAt.contains(a->mobile)
                       && req.field(QStringLiteral("code")) == m_smsCode;
    // The number sent must be the account's present one, so a code requested before a change of
    // number does not confirm the new one. A failed check never takes a confirmation away.
    if (right)
        a->mobileValid = true;
    QJsonObject o{{QStringLiteral("result"), right ? QStringLiteral("successful") : QStringLiteral("error")},
                  {QStringLiteral("message"), right ? QJsonValue() : QJsonValue(wrongCode)}};
    return Reply::json(compactJson(o));
}
