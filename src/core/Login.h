#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// One saved account of the accounts list.
struct Account
{
    QString userName;
    QString storeName;
    QString pass;
    QString shop_code;
    QString token;
    QString server;
    bool isMarketer = false;

    static Account fromJson(const QJsonObject &o);
    QJsonObject toMap() const;
    // The object in its stored form: members in field order, no blanks.
    QString toJsonText() const;

    static QString encode(const QList<Account> &accounts);
    // The stored list; a text that is not a JSON array of objects reads as no accounts.
    static QList<Account> decode(const QString &text);

    bool operator==(const Account &) const = default;
};

// The account signed in on this machine. Everything lives in encrypted text preferences;
// nothing is held in memory.
class Login
{
public:
    static QString getLoginUserName();
    static void setLoginUserName(const QString &v);
    static QString getLoginPassword();
    static void setLoginPassword(const QString &v);
    static QString getToken();
    static void setToken(const QString &v);
    static QString getLoginShopCode();
    static void setShopCode(const QString &v);
    static QString getLoginStoreName();
    static void setStoreName(const QString &v);
    static QString getServer();
    static void setServer(const QString &v);
    static bool isLogAsMarketer();
    static void setLogAsMarketer(bool v);

    static bool isLogIn();
    static bool isLogAsQuest();

    // The saved accounts, newest first.
    static QList<Account> getAccountsArray();
    static void setAccountsArray(const QList<Account> &accounts);
    static void addAccountToArray(const QString &userName, const QString &storeName, const QString &pass,
                                  const QString &shopCode, const QString &token, const QString &server,
                                  bool isMarketer);
    static int howManyLogin();
    static bool isLogedBy(const QString &userName);

    // The current account's picture file in its account folder.
    static QString profilePicturePath();

    // Fetches the account's picture from its server; the file is replaced only by a 200 reply
    // whose bytes decode as a picture. `done` gets whether the file was written.
    static void save_img(QObject *context = nullptr, std::function<void(bool)> done = {});

    // What signing out needs of the database, the globals and the navigation. Each part is
    // installed by its owner at start; a missing one is skipped.
    struct LogOutHooks
    {
        std::function<void()> disposeDatabase; // close the account's database
        std::function<void()> forgetCurrency; // drop the cached currency name
        std::function<void()> prepareAccount; // folders, tables and database of the new current account
        std::function<void()> showWelcome; // replace every page with the welcome screen
        std::function<void()> showMain; // replace every page with the main screen
    };
    static void setLogOutHooks(LogOutHooks hooks);

    enum class LogOutResult { RefusedWhileSyncing, NoAccountLeft, NextAccountCurrent };
    // Signs the current account out and makes the first remaining saved account current.
    // Refused while a synchronisation run is active: it would write into the next account.
    static LogOutResult logOut();
};
