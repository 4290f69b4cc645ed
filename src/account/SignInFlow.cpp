/*
 * Takes a sign-in from the tap to a current account through a chain of callbacks: `login` checks
 * the account limit and the connection, `afterConnectionCheck` the typed fields, `sendSignIn`
 * posts them, and `onSignInReply` branches on the reply's `massage`. `m_onPrimary` is the state
 * these steps share, since it picks the host for the sign-in and for ending sessions. Owner and
 * employee sign-ins then keep one order: close the old database, store the new login, prepare its
 * database, show the main screen.
 */
#include "SignInFlow.h"

#include "account/Access.h"
#include "account/AccountStatus.h"
#include "core/ConnectionErrors.h"
#include "core/Connectivity.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/DbError.h"
#include "db/Settings.h"
#include "core/JsonText.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSignIn, "kestrova.signin")

namespace {
const QString kSending = QStringLiteral("درحال ارسال اطلاعات");
const QString kTryLater = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.");
const QString kServerError = QStringLiteral("خطا در سرور. دوباره تلاش کنید");
const QString kWrongUserPass = QStringLiteral("نام کاربری یا کلمه عبور اشتباه است.");
const QString kAlreadySaved = QStringLiteral("قبلاً با این حساب کاربری وارد شده‌اید.");
} // namespace

SignInFlow::SignInFlow(Ui ui, QObject *parent) : QObject(parent), m_ui(std::move(ui)) { }

QString SignInFlow::hostInUse() const
{
    return m_onPrimary ? InstallSettings::signInPrimaryHost() : InstallSettings::signInSecondaryHost();
}

void SignInFlow::message(const QString &text, const QString &title)
{
    // The callback takes the title first, the reverse of this method, and may be empty.
    if (m_ui.message)
        m_ui.message(title, text);
}

void SignInFlow::login()
{
    // With the limit at 10, a count of 9 passes and 10 is refused. No wait overlay is open yet, so
    // this exit has none to close.
    if (Login::howManyLogin() >= maxAccounts) {
        message(QStringLiteral("حد نصاب ورود به حساب کاربری # عدد می‌باشد.")
                    .replace(QLatin1Char('#'), QString::number(maxAccounts)));
        return;
    }
    m_ui.showWait(kSending, false);
    // Without a sign-in service in the installation settings there is nothing to look for.
    if (hostInUse().trimmed().isEmpty()) {
        // Goes through the event loop, so the result arrives after `login` has returned; with
        // `this` as context the call is dropped if the flow is deleted first.
        QTimer::singleShot(0, this, [this] { afterConnectionCheck(Common::ServerReach::NotConfigured); });
        return;
    }
    Common::reachServer(this, [this](Common::ServerReach reach) { afterConnectionCheck(reach); });
}

void SignInFlow::afterConnectionCheck(Common::ServerReach reach)
{
    if (reach != Common::ServerReach::Answered) {
        m_ui.dismissWait();
        m_ui.showNoConnection(reach);
        return;
    }
    if (m_ui.reached)
        m_ui.reached();
    // Every refusal from here on has to close the overlay that `login` opened.
    auto refuse = [this](const QString &text) {
        m_ui.dismissWait();
        message(text);
    };
    // Tested after the connection check, so a sync that began during that wait is caught as well.
    if (Sync::isRunning()) {
        refuse(QStringLiteral(
            "اپلیکیشن در حال همگام سازی اطلاعات می‌باشد. لطفا بعد از اتمام این فرایند، مجدد اقدام نمایید."));
        return;
    }
    // Read once and passed on by value, so the account is stored with the name and password that
    // were sent, whatever the fields hold when the reply arrives.
    const auto [userName, password] = m_ui.readFields();
    if (Login::isLogedBy(userName))
        refuse(kAlreadySaved);
    else if (userName.isEmpty())
        refuse(QStringLiteral("نام کاربری نمی‌تواند خالی باشد."));
    else if (userName.contains(QLatin1Char(' ')))
        refuse(QStringLiteral("نام کاربری نمی‌تواند فاصله داشته باشد."));
    else if (password.isEmpty())
        refuse(QStringLiteral("کلمه عبور خالی است."));
    else
        sendSignIn(userName, password);
}

void SignInFlow::sendSignIn(const QString &userName, const QString &password)
{
    m_ui.showWait(kSending, false);
    RequestFields f = SignInRequests::signInParams();
    f.insert(QStringLiteral("action"), QStringLiteral("signIn"));
    f.insert(QStringLiteral("userName"), userName);
    f.insert(QStringLiteral("password"), password);
    CustomHttpClient::postForm(
        SignInRequests::loginScriptUrl(hostInUse()), f, this,
        [this, userName, password](const HttpReply &r) { onSignInReply(userName, password, r); });
}

void SignInFlow::onSignInReply(const QString &userName, const QString &password, const HttpReply &reply)
{
    m_ui.dismissWait();
    if (reply.failedWithoutReply()) {
        qCInfo(lcSignIn) << "signIn failed without a reply:" << failureName(reply.failure);
        message(kTryLater, QStringLiteral("خطا"));
        return;
    }
    if (reply.statusCode != 200) {
        Common::handel_connection_error(reply);
        return;
    }
    const auto parsed = SignInRequests::SignInReply::parse(reply.body);
    if (!parsed) {
        qCWarning(lcSignIn) << "signIn reply not usable; nothing stored";
        return;
    }
    const auto &r = *parsed;
    // Stays true for the refusals below, so the server's own notice follows them too; a sign-in
    // that stopped turns it off.
    bool showNotice = true;
    if (r.massage == QLatin1String("logInSuccessful")) {
        showNotice = ownerSignIn(userName, password, r);
    } else if (r.massage == QLatin1String("log_as_marketer")) {
        showNotice = employeeSignIn(userName, password, r);
    } else if (r.massage == QLatin1String("app_version_old")) {
        message(QStringLiteral(
            "نسخه برنامه قدیمی می‌باشد. لطفا از نسخه جدید برنامه استفاده کنید."));
    } else if (r.massage == QLatin1String("login_to_many")) {
        if (m_ui.showTooManyDevices)
            m_ui.showTooManyDevices(r.activeSessionsIsList ? r.activeSessions : QList<SessionRecord>{});
    } else if (r.massage == QLatin1String("logInError")) {
        // A refusal by the primary is not final: `login` runs again in full against the secondary
        // host, and the early return keeps the first reply's notice back. If the secondary refuses
        // too, the message is shown and the flag goes back to the primary, so the hosts are tried
        // once each and the next tap starts over.
        if (m_onPrimary) {
            m_onPrimary = false;
            login();
            return;
        }
        message(kWrongUserPass);
        m_onPrimary = true;
    } else if (r.massage == QLatin1String("errorInServer")) {
        message(kServerError);
    }
    if (showNotice && !r.massage_to_show.isEmpty())
        message(r.massage_to_show);
}

void SignInFlow::storeCurrent(const QString &userName, const QString &password, const QString &storeName,
                              const SignInRequests::SignInReply &r)
{
    // Sets the current login only; the callers add the account to the saved list themselves.
    // `storeName` comes separately because a sign-up passes the name from its form and not the one
    // in the reply.
    Login::setLoginUserName(userName);
    Login::setLoginPassword(password);
    Login::setShopCode(r.shop_code);
    Login::setStoreName(storeName);
    Login::setToken(r.token);
    Login::setServer(r.server);
}

bool SignInFlow::prepareDatabase()
{
    // A failure ends here as a message and a false result. Neither caller takes the sign-in back:
    // the account is already stored, and the main screen opens all the same.
    try {
        LOAD_DB::prepareAccount();
        return true;
    } catch (const DbError &e) {
        qCWarning(lcSignIn) << "account database not prepared:" << e.what();
        message(kTryLater, QStringLiteral("خطا"));
        return false;
    }
}

bool SignInFlow::ownerSignIn(const QString &userName, const QString &password, const SignInRequests::SignInReply &r)
{
    // Asked again because the reply comes later than the first test, and the name may have been
    // saved in between.
    if (Login::isLogedBy(userName)) {
        message(kAlreadySaved);
        return false;
    }
    return makeOwnerCurrent(userName, password, r.shop_name, r);
}

bool SignInFlow::makeOwnerCurrent(const QString &userName, const QString &password, const QString &storeName,
                                  const SignInRequests::SignInReply &r)
{
    // The user name names the account's folders: one that is not a single safe segment could
    // point them anywhere on the disk.
    if (!G::isSafeUserName(userName)) {
        message(QStringLiteral("این نام کاربری در این برنامه قابل استفاده نیست."));
        return false;
    }
    // The guest is signed out while it is still the current login, and a refusal returns before
    // anything is closed or stored.
    if (Login::isLogAsQuest()) {
        if (Login::logOut() == Login::LogOutResult::RefusedWhileSyncing) {
            message(QStringLiteral(
                "اپلیکیشن در حال همگام سازی اطلاعات می‌باشد. لطفا بعد از اتمام این فرایند، مجدد اقدام نمایید."));
            return false;
        }
    }
    // The open database belongs to the previous account, so it is closed before the stored user
    // name, which names the folders, changes.
    DB::dispose();
    G::clearCurrency();
    storeCurrent(userName, password, storeName, r);
    Sync::resetSyncDates();
    Login::setLogAsMarketer(false);
    // The last argument matches the `setLogAsMarketer` value: false for an owner, true in
    // `employeeSignIn`.
    Login::addAccountToArray(userName, storeName, password, r.shop_code, r.token, r.server, false);
    G::onAccountChanged();
    if (prepareDatabase()) {
        try {
            // Written only when empty, so a database that already carries a name keeps it.
            if (Settings::getString(QStringLiteral("user_name")).isEmpty())
                Settings::setString(QStringLiteral("user_name"), userName);
        } catch (const DbError &e) {
            qCWarning(lcSignIn) << "user_name setting not written:" << e.what();
        }
    }
    if (m_ui.showMain)
        m_ui.showMain();
    // The application is the context, not `this`: `showMain` replaces every page, and the flow may
    // go with its screen before the answer arrives.
    AccountStatus::refresh(QCoreApplication::instance());
    return true;
}

bool SignInFlow::employeeSignIn(const QString &userName, const QString &password, const SignInRequests::SignInReply &r)
{
    if (!G::isSafeUserName(userName)) {
        message(QStringLiteral("این نام کاربری در این برنامه قابل استفاده نیست."));
        return false;
    }
    DB::dispose();
    G::clearCurrency();
    Login::setLogAsMarketer(true);
    // Rights are withdrawn before the main screen is built, so it cannot open with those of the
    // account used before.
    Access::setAllPermitonsDeny();
    storeCurrent(userName, password, r.shop_name, r);
    Login::addAccountToArray(userName, r.shop_name, password, r.shop_code, r.token, r.server, true);
    Sync::resetSyncDates();
    G::onAccountChanged();
    prepareDatabase();
    if (m_ui.showMain)
        m_ui.showMain();
    // Until the server's answer arrives every right stays denied.
    AccountStatus::refresh(QCoreApplication::instance());
    return true;
}

void SignInFlow::removeSessions(const QString &token)
{
    // A tap may dismiss this overlay; the reply is handled all the same.
    m_ui.showWait(QStringLiteral("درحال ارسال اطلاعات..."), true);
    const auto [userName, password] = m_ui.readFields();
    RequestFields f = SignInRequests::signInParams();
    f.insert(QStringLiteral("action"), QStringLiteral("removeSessionsForLogin"));
    f.insert(QStringLiteral("token_for_remove"), token);
    f.insert(QStringLiteral("userName"), userName);
    f.insert(QStringLiteral("password"), password);
    // "login_to_many" leaves `m_onPrimary` alone, so this goes to the host that listed the
    // sessions.
    CustomHttpClient::postForm(SignInRequests::loginScriptUrl(hostInUse()), f, this, [this](const HttpReply &reply) {
        m_ui.dismissWait();
        if (reply.failedWithoutReply()) {
            message(kTryLater, QStringLiteral("خطا"));
            return;
        }
        if (reply.statusCode != 200) {
            Common::handel_connection_error(reply);
            return;
        }
        const QJsonObject o = JsonText::readDocument(reply.body).object();
        const QString result = SignInRequests::textForm(o.value(QLatin1String("result")));
        if (result == QLatin1String("ok"))
            message(QStringLiteral("عملیات با موفقیت انجام شد.\nبرای ورود به حساب کاربری دوباره اقدام کنید."));
        else if (result == QLatin1String("user_pass_not_found"))
            message(kWrongUserPass);
        else if (result == QLatin1String("error"))
            message(kServerError);
        const QString extra = SignInRequests::textForm(o.value(QLatin1String("message")));
        // In text form an empty object or list is "{}" or "[]", two characters long, and is not
        // shown; neither is a text that short.
        if (extra.size() > 2)
            message(extra);
    });
}
