#include "Login.h"

#include "core/MyPreferences.h"

QString Login::getLoginUserName() { return MyPreferences::getString(QStringLiteral("LogedUserName")); }
void Login::setLoginUserName(const QString &v) { MyPreferences::setString(QStringLiteral("LogedUserName"), v); }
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
bool Login::isLogAsMarketer() { return MyPreferences::getString(QStringLiteral("log_as_marketer")) == QLatin1String("1"); }
void Login::setLogAsMarketer(bool v)
{
    MyPreferences::setString(QStringLiteral("log_as_marketer"), v ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Login::isLogIn() { return !getLoginUserName().isEmpty() && !getLoginPassword().isEmpty(); }
bool Login::isLogAsQuest() { return getLoginUserName() == QLatin1String("Quest"); }
