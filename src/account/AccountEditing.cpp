/*
 * Builds and sends the sign-up, account read and account edit requests, and carries their results
 * into the stored login. A form is checked for a refusal first, then turned into request fields
 * and posted, and the reply goes to the caller's callback. Nothing is stored along the way: the
 * caller has to pass a parsed read to storeRead, or a successful edit to storeEdited. The edit
 * request takes the current password from Login, so the new one may be stored only after the
 * reply.
 */
#include "AccountEditing.h"

#include "account/AccountStatus.h"
#include "core/Common.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyPost.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "core/JsonText.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace AccountEditing {

namespace {
// A missing key gives an undefined value, which is not a string, so absent, null and numeric
// members all come back unset. An empty string counts as present.
std::optional<QString> textMember(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}
} // namespace

// The first failing check wins, so a name that is both too short and badly spelled reports only
// its length. The limits count UTF-16 units: 4 is refused and 5 passes.
std::optional<QString> signUpRefusal(const SignUpForm &form)
{
    if (Sync::isRunning())
        return QStringLiteral(
            "اپلیکیشن در حال همگام سازی اطلاعات می‌باشد. لطفا بعد از اتمام این فرایند، مجدد اقدام نمایید.");
    if (form.userName.size() < 5)
        return QStringLiteral("نام کاربری باید حداقل ۵ کاراکتر باشد.");
    if (!Common::isUserNameValid(form.userName))
        return QStringLiteral("نام کاربری باید شامل حروف انگلیسی یا اعداد انگلیسی باشد.");
    if (form.password.size() < 5)
        return QStringLiteral("کلمه عبور باید حداقل ۵ کاراکتر باشد.");
    if (form.password != form.repeat)
        return QStringLiteral("تکرار کلمه عبور اشتباه می‌باشد.");
    return std::nullopt;
}

std::optional<QString> editRefusal(const QString &password)
{
    if (password.size() < 5)
        return QStringLiteral("کلمه عبور حداقل ۵ کاراکتر باشد.");
    return std::nullopt;
}

RequestFields addUserFields(const SignUpForm &form)
{
    // Starts from the sign-in parameters rather than Common::params, which the requests for an
    // existing account use. The repeated password serves only the local check and is not sent.
    RequestFields f = SignInRequests::signInParams();
    f.insert(QStringLiteral("action"), QStringLiteral("add_user"));
    f.insert(QStringLiteral("name"), form.storeName);
    f.insert(QStringLiteral("userName"), form.userName);
    f.insert(QStringLiteral("pass"), form.password);
    f.insert(QStringLiteral("mobile"), form.mobile);
    f.insert(QStringLiteral("email"), QString());
    // The key is left out altogether when no picture was chosen, instead of being sent empty.
    if (!form.picture.isEmpty())
        f.insert(QStringLiteral("base64string"), form.picture);
    return f;
}

void signUp(const SignUpForm &form, QObject *context, std::function<void(const HttpReply &)> done)
{
    CustomHttpClient::postForm(SignInRequests::loginScriptUrl(InstallSettings::signInSecondaryHost()),
                               addUserFields(form), context, std::move(done));
}

std::optional<AccountRead> AccountRead::parse(const QByteArray &body)
{
    QJsonParseError err{};
    const QJsonDocument doc = JsonText::readDocument(body, &err);
    // Both tests are needed: a JSON array parses without error but has no members to read.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    AccountRead r;
    r.name = textMember(o, "name");
    r.userName = textMember(o, "userName");
    r.password = textMember(o, "password");
    r.mobile = textMember(o, "mobile");
    r.shop_code = textMember(o, "shop_code");
    // The member is brought to text and then to an integer before the comparison; only 1 counts as
    // valid.
    r.mobileValid = Test::tInt(SignInRequests::textForm(o.value(QLatin1String("mobile_valid")))) == 1;
    return r;
}

void readMyAccount(QObject *context, std::function<void(const HttpReply &)> done)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), QStringLiteral("readMyAccount"));
    f.insert(QStringLiteral("userName"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    CustomHttpClient::postForm(SignInRequests::loginScriptUrl(AccountStatus::accountHost()), f, context,
                               std::move(done));
}

void readMyAccountForView(QObject *context, std::function<void(const ApiResponse &)> done)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), QStringLiteral("readMyAccount"));
    f.insert(QStringLiteral("token"), Login::getToken());
    f.insert(QStringLiteral("shop_code"), Login::getLoginShopCode());
    f.insert(QStringLiteral("userName"), Login::getLoginUserName());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    MyPost::post(SignInRequests::loginScriptUrl(AccountStatus::accountHost()).toString(), f, context, std::move(done));
}

// Only the store name and shop code are taken over. The user name, password and mobile in the read
// are left for the caller and do not touch the login.
void storeRead(const AccountRead &read)
{
    if (read.name)
        Login::setStoreName(*read.name);
    if (read.shop_code)
        Login::setShopCode(*read.shop_code);
}

RequestFields editFields(const EditForm &form)
{
    RequestFields f = Common::params();
    f.insert(QStringLiteral("action"), QStringLiteral("edit"));
    f.insert(QStringLiteral("name"), form.storeName);
    f.insert(QStringLiteral("mobile"), form.mobile);
    f.insert(QStringLiteral("userName"), form.userName);
    // Two passwords travel together: "pass" is the new one from the form, "password" the one the
    // account is signed in with. Swapping the keys would send the new password as the current one.
    f.insert(QStringLiteral("pass"), form.newPassword);
    f.insert(QStringLiteral("email"), QString());
    f.insert(QStringLiteral("password"), Login::getLoginPassword());
    if (!form.picture.isEmpty())
        f.insert(QStringLiteral("base64string"), form.picture);
    return f;
}

// The fallback differs from AccountStatus::accountHost, which uses the installation's default
// server, so an account without a server sends its edit and its reads to hosts that are chosen
// separately.
QString editHost()
{
    const QString server = Login::getServer().trimmed();
    return server.isEmpty() ? InstallSettings::signInSecondaryHost() : server;
}

void edit(const EditForm &form, QObject *context, std::function<void(const HttpReply &)> done)
{
    CustomHttpClient::postForm(SignInRequests::loginScriptUrl(editHost()), editFields(form), context, std::move(done));
}

// The body is compared byte for byte, so even a trailing line break makes the edit count as
// failed.
bool isEditSuccess(const HttpReply &reply) { return reply.isOk() && reply.body == "editSuccessful"; }

void storeEdited(const EditForm &form)
{
    Login::setLoginPassword(form.newPassword);
    Login::setStoreName(form.storeName);
    // The list is a local copy: changes to its entries take effect only through setAccountsArray
    // below. The entry is found by user name, and if none matches the list is written back
    // unchanged.
    QList<Account> saved = Login::getAccountsArray();
    for (Account &a : saved) {
        if (a.userName == form.userName) {
            a.storeName = form.storeName;
            a.pass = form.newPassword;
            break;
        }
    }
    Login::setAccountsArray(saved);
}

QString pictureBase64(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing. The whole file is held in
    // memory and grows by a third: 3000 bytes become 4000 characters. An empty file gives an empty
    // string, which the field builders treat as no picture.
    return QString::fromLatin1(f.readAll().toBase64());
}

} // namespace AccountEditing
