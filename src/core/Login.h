#pragma once

#include <QString>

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
};
