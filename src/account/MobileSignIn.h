#pragma once

#include "account/SignInFlow.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// Signing in with a code texted to the mobile: "sendVerifyCodeToMobile" asks the sign-in
// service to text a code, "sendCodeToServerForCheck" sends the typed code back and gets the
// accounts registered under the number. Both go to the sign-in host in use of `flow`, which
// they move like "signIn" does; the chosen account then signs in through the flow's own guards.
class MobileSignIn : public QObject
{
    Q_OBJECT
public:
    struct OfferedAccount
    {
        QString user_name;
        QString pass;
    };

    struct Ui
    {
        std::function<void(const QString &text)> showWait;
        std::function<void()> dismissWait;
        std::function<void(const QString &title, const QString &text)> message;
        // Opens the code dialog; `send` takes the code as typed.
        std::function<void(std::function<void(const QString &code)> send)> askCode;
        // Several accounts: the user picks one (in the order given).
        std::function<void(const QList<OfferedAccount> &accounts, std::function<void(int index)> pick)> choose;
        // Puts the account into the sign-in fields; the flow's login() follows.
        std::function<void(const QString &userName, const QString &password)> fill;
    };

    MobileSignIn(SignInFlow *flow, Ui ui, QObject *parent = nullptr);

    void sendVerifyCodeToMobile(const QString &mobile);
    void sendCodeToServerForCheck(const QString &mobile, const QString &code);

    // "#" before each saved user name, newest first: "#ali#reza".
    static QString logedUsers();
    // Exactly 11 characters beginning with "09".
    static bool isMobileNumber(const QString &text);

private:
    RequestFields fields(const QString &action, const QString &mobile) const;
    // Posts the form to the sign-in host in use with the wait shown: a failed reply or one
    // saying "error" is told here, any other goes to `answered` as its object.
    void post(const RequestFields &f, std::function<void(const QJsonObject &answer)> answered);
    void signInWith(const OfferedAccount &account);

    SignInFlow *m_flow;
    Ui m_ui;
};
