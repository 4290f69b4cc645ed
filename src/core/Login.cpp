/*
 * Turns saved accounts into JSON text and back, keeps the current account's fields as separate
 * preference strings, downloads its picture and signs it out. The saved list and the current
 * account are stored apart, so adding to the list doesn't switch accounts; logOut() is where an
 * entry of the list is copied into the current fields. The user name also has a copy in memory
 * behind a mutex, which setLoginUserName() renews on each change. Signing out calls functions
 * installed through the setters here, and their order matters because they run between changes to
 * the stored account.
 */
#include "Login.h"

#include "core/Hook.h"
#include "core/SignOutHooks.h"
#include "core/SignedInUser.h"
#include "core/CustomHttpClient.h"
#include "core/ImageDecode.h"
#include "core/InstallSettings.h"
#include "core/JsonText.h"
#include "core/MyPreferences.h"
#include "core/ServerAddress.h"
#include "core/SyncHooks.h"
#include "core/platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>

#include <algorithm>

Q_LOGGING_CATEGORY(lcLogin, "kestrova.login")

// ---- Account ----

namespace {
// A missing member and one that isn't a string both give an empty string, so an incomplete entry
// still loads instead of failing.
QString textMember(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}
} // namespace

Account Account::fromJson(const QJsonObject &o)
{
    Account a;
    a.userName = textMember(o, "userName");
    a.storeName = textMember(o, "storeName");
    a.pass = textMember(o, "pass");
    a.shop_code = textMember(o, "shop_code");
    a.token = textMember(o, "token");
    a.server = textMember(o, "server");
    // Only a JSON true sets the flag; the text "1" or a number reads as false.
    a.isMarketer = o.value(QLatin1String("isMarketer")).toBool(false);
    return a;
}

QJsonObject Account::toMap() const
{
    return QJsonObject{{QStringLiteral("userName"), userName},
                       {QStringLiteral("storeName"), storeName},
                       {QStringLiteral("pass"), pass},
                       {QStringLiteral("shop_code"), shop_code},
                       {QStringLiteral("token"), token},
                       {QStringLiteral("server"), server},
                       {QStringLiteral("isMarketer"), isMarketer}};
}

// Put together by hand because QJsonObject sorts its keys, so writing out toMap() would change the
// member order.
QString Account::toJsonText() const
{
    return QStringLiteral("{\"userName\":") + JsonText::quote(userName) + QStringLiteral(",\"storeName\":")
           + JsonText::quote(storeName) + QStringLiteral(",\"pass\":") + JsonText::quote(pass)
           + QStringLiteral(",\"shop_code\":") + JsonText::quote(shop_code) + QStringLiteral(",\"token\":")
           + JsonText::quote(token) + QStringLiteral(",\"server\":") + JsonText::quote(server)
           + QStringLiteral(",\"isMarketer\":") + JsonText::boolean(isMarketer) + QLatin1Char('}');
}

// An empty list becomes "[]", which decode() reads back as an empty list.
QString Account::encode(const QList<Account> &accounts)
{
    QStringList parts;
    for (const auto &a : accounts)
        parts << a.toJsonText();
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QList<Account> Account::decode(const QString &text)
{
    // Blank text is the normal state when no list has been stored, so it gives no warning, unlike
    // malformed text below.
    if (text.trimmed().isEmpty())
        return {};
    // Our own reader: the document reader drops a U+FEFF that starts a member's text, and a
    // user name or password may start with one.
    JsonValue doc;
    if (!parseJson(text, doc) || doc.kind() != JsonValue::Array) {
        qCWarning(lcLogin) << "saved accounts list is not a JSON array; read as empty";
        return {};
    }
    QList<Account> out;
    for (const JsonValue &v : doc.items()) {
        // One element of the wrong kind empties the whole result, including the accounts already
        // read before it.
        if (v.kind() != JsonValue::Object) {
            qCWarning(lcLogin) << "saved accounts list holds a non-object; read as empty";
            return {};
        }
        QJsonObject o;
        // Copies just the two kinds fromJson() looks at. A number, null or nested value is left
        // out, and its field gets the default.
        for (const auto &m : v.members()) {
            if (m.second.kind() == JsonValue::String)
                o.insert(m.first, m.second.toString());
            else if (m.second.kind() == JsonValue::Bool)
                o.insert(m.first, m.second.toBool());
        }
        out << fromJson(o);
    }
    return out;
}

// ---- Login: current account ----

QString Login::getLoginUserName() { return MyPreferences::getString(QStringLiteral("LogedUserName")); }
namespace {
// Guards g_loginSharedUser; hold it for every access to that string, reads included.
QMutex g_loginSharedUserMutex;
QString g_loginSharedUser;
} // namespace

// The return value is copied while the lock is held, so the caller can go on using it during a
// later share().
QString SignedInUser::shared()
{
    QMutexLocker lock(&g_loginSharedUserMutex);
    return g_loginSharedUser;
}

void SignedInUser::share(const QString &userName)
{
    QMutexLocker lock(&g_loginSharedUserMutex);
    g_loginSharedUser = userName;
}

// Loads the stored name into the shared copy. A new process starts with that copy empty, and it
// stays so until this or setLoginUserName() runs.
void SignedInUser::publish() { share(Login::getLoginUserName()); }

// Writes both places, so shared() follows the preference. Storing the name under its key directly
// would leave the shared copy behind.
void Login::setLoginUserName(const QString &v)
{
    MyPreferences::setString(QStringLiteral("LogedUserName"), v);
    SignedInUser::share(v);
}
QString Login::getLoginPassword() { return MyPreferences::getString(QStringLiteral("LogedPassword")); }
void Login::setLoginPassword(const QString &v) { MyPreferences::setString(QStringLiteral("LogedPassword"), v); }
QString Login::getToken() { return MyPreferences::getString(QStringLiteral("LogedToken")); }
void Login::setToken(const QString &v) { MyPreferences::setString(QStringLiteral("LogedToken"), v); }
QString Login::getLoginShopCode() { return MyPreferences::getString(QStringLiteral("LogedShopCode")); }
void Login::setShopCode(const QString &v) { MyPreferences::setString(QStringLiteral("LogedShopCode"), v); }
QString Login::getLoginStoreName() { return MyPreferences::getString(QStringLiteral("LogedStoreName")); }
void Login::setStoreName(const QString &v) { MyPreferences::setString(QStringLiteral("LogedStoreName"), v); }
QString Login::getServer() { return MyPreferences::getString(QStringLiteral("Server")); }
void Login::setServer(const QString &v) { MyPreferences::setString(QStringLiteral("Server"), v); }
bool Login::isLogAsMarketer()
{
    // Anything but exactly "1" means no, including a preference that was never written.
    return MyPreferences::getString(QStringLiteral("log_as_marketer")) == QLatin1String("1");
}
void Login::setLogAsMarketer(bool v)
{
    MyPreferences::setString(QStringLiteral("log_as_marketer"), v ? QStringLiteral("1") : QStringLiteral("0"));
}

// Looks at the stored name and password alone: no server is asked, and an empty token still counts
// as signed in.
bool Login::isLogIn() { return !getLoginUserName().isEmpty() && !getLoginPassword().isEmpty(); }
bool Login::isLogAsQuest() { return getLoginUserName() == QLatin1String("Quest"); }

// ---- Login: saved accounts ----

QList<Account> Login::getAccountsArray()
{
    return Account::decode(MyPreferences::getString(QStringLiteral("LogedAccounts")));
}

void Login::setAccountsArray(const QList<Account> &accounts)
{
    MyPreferences::setString(QStringLiteral("LogedAccounts"), Account::encode(accounts));
}

// Reads, changes and rewrites the whole list. An existing entry with the same user name is kept
// beside the new one; isLogedBy() tells a caller beforehand whether there is one.
void Login::addAccountToArray(const QString &userName, const QString &storeName, const QString &pass,
                              const QString &shopCode, const QString &token, const QString &server, bool isMarketer)
{
    QList<Account> list = getAccountsArray();
    list.prepend(Account{userName, storeName, pass, shopCode, token, server, isMarketer});
    setAccountsArray(list);
}

int Login::howManyLogin() { return int(getAccountsArray().size()); }

bool Login::isLogedBy(const QString &userName)
{
    const auto list = getAccountsArray();
    return std::any_of(list.begin(), list.end(), [&](const Account &a) { return a.userName == userName; });
}

// ---- Login: profile picture ----

namespace {
// A user name names a folder: one that would climb out of the accounts folder gets none.
bool usableAsFolderName(const QString &name)
{
    // With ".." the picture path would become "Kestrova/app/user/../profile.jpg", outside the user
    // folder. Both slashes are refused whatever the platform.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}
} // namespace

// An empty result means the current name can't be a folder, and callers must check for it before
// using the path.
QString Login::profilePicturePath()
{
    const QString name = getLoginUserName();
    if (!usableAsFolderName(name))
        return {};
    return QDir(Platform::localAppData())
        .filePath(QStringLiteral("Kestrova/app/user/") + name + QStringLiteral("/profile.jpg"));
}

void Login::save_img(QObject *context, std::function<void(bool)> done)
{
    const QString user = getLoginUserName().trimmed();
    const QString target = profilePicturePath();
    // Both checks are needed: a name of blanks passes as a folder name but is empty once trimmed.
    // Here `done` runs before save_img() returns.
    if (user.isEmpty() || target.isEmpty()) {
        if (done)
            done(false);
        return;
    }
    const QUrl url =
        ServerAddress::httpsUrl(getServer(), QStringLiteral("/app/zolvani/login/userImages/")
                                                 + ServerAddress::pathSegment(user) + QStringLiteral(".jpg"));
    RequestOptions opt;
    opt.timeoutMs = 5000;
    opt.maxBodyBytes = ReplySize::picture;
    // The lambda holds its own copy of the target path, so if the current account changes during
    // the request, the picture still goes to the folder of the account it was asked for.
    CustomHttpClient::postForm(
        url, RequestFields{}, context,
        [target, done](const HttpReply &r) {
            bool written = false;
            // An error page must not replace a good picture: only a picture answered with 200.
            if (r.isOk() && r.body.size() > 400 && ImageDecode::isPicture(r.body, ImageDecode::Source::Network)) {
                // The result isn't checked because a folder that couldn't be made shows up as a
                // failed open() below.
                QDir().mkpath(QFileInfo(target).absolutePath());
                // QSaveFile writes to a temporary file and puts it in place on commit(). After a
                // short write commit() is skipped, so the old picture stays.
                QSaveFile f(target);
                if (f.open(QIODevice::WriteOnly) && f.write(r.body) == r.body.size())
                    written = f.commit();
            }
            if (done)
                done(written);
        },
        opt);
}

// ---- Login: signing out ----

namespace {
// Created on first use, so it can be called during static initialisation too. The second static
// registers the reset function once, however often hooks() is called.
Login::LogOutHooks &hooks()
{
    static Login::LogOutHooks h;
    static const bool enrolled = (Hooks::onReset([] { h = {}; }), true);
    Q_UNUSED(enrolled);
    return h;
}
Hook<void()> g_forgetRights;
// Calling an empty std::function throws std::bad_function_call, so a hook nobody installed has to
// be skipped here.
void call(const std::function<void()> &f)
{
    if (f)
        f();
}
} // namespace

// Replaces the whole set: a member left empty in `h` drops the hook installed earlier.
void Login::setLogOutHooks(LogOutHooks h) { hooks() = std::move(h); }

void SignOutHooks::setForgetRights(std::function<void()> forget) { g_forgetRights = std::move(forget); }
void SignOutHooks::forgetRights() { call(g_forgetRights.function()); }

Login::LogOutResult Login::logOut()
{
    // Checked before anything is changed, so a refused call leaves the account and the list as
    // they were.
    if (Sync::isRunning())
        return LogOutResult::RefusedWhileSyncing;

    Sync::clearRowsForSend();
    Sync::resetSyncDates();

    // Taken before the setters below blank it. All entries with this name go: from A, B, A with A
    // current, only B remains and becomes current.
    const QString current = getLoginUserName();
    QList<Account> list = getAccountsArray();
    list.removeIf([&](const Account &a) { return a.userName == current; });

    // Runs while the preferences still name the old account, so the hook can still look up whose
    // database it closes.
    call(hooks().disposeDatabase);
    setAccountsArray(list);

    // Every field is cleared even if another account follows, so with an empty list nothing of the
    // old account stays and isLogIn() is false.
    setStoreName(QString());
    setLoginUserName(QString());
    setLoginPassword(QString());
    setShopCode(QString());
    setToken(QString());
    setServer(QString());
    setLogAsMarketer(false);
    SignOutHooks::forgetRights();
    call(hooks().forgetCurrency);

    if (list.isEmpty()) {
        call(hooks().showWelcome);
        return LogOutResult::NoAccountLeft;
    }

    // Refers into the local list, which must not be changed from here on.
    const Account &next = list.first();
    setLoginUserName(next.userName);
    setLoginPassword(next.pass);
    setToken(next.token);
    // An entry saved with a blank server gets the default one; otherwise the stored text is used
    // untrimmed.
    setServer(next.server.trimmed().isEmpty() ? InstallSettings::defaultServer() : next.server);
    setStoreName(next.storeName);
    setShopCode(next.shop_code);
    // No else branch is needed, as the flag was already set to false above.
    if (next.isMarketer) {
        SignOutHooks::forgetRights();
        setLogAsMarketer(true);
    }
    // Comes after all the setters because it prepares whichever account is current; the main
    // screen is opened only once that has returned.
    call(hooks().prepareAccount);
    call(hooks().showMain);
    return LogOutResult::NextAccountCurrent;
}
