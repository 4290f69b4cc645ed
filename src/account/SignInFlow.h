#pragma once

#include "account/SignInRequests.h"
#include "core/Connectivity.h"
#include "core/CustomHttpClient.h"

#include <QObject>
#include <QPair>
#include <QString>

#include <functional>

// The sign-in of one sign-in screen: the guards, the "signIn" request to the sign-in host in
// use (primary first, the secondary after a "logInError" from the primary), and making the
// new owner or employee account current with its database. The screen supplies what the user
// sees through Ui; this class holds no widget.
class SignInFlow : public QObject
{
    Q_OBJECT
public:
    struct Ui
    {
        std::function<void(const QString &text, bool dismissible)> showWait;
        std::function<void()> dismissWait;
        std::function<void(const QString &title, const QString &text)> message;
        // The server was not reached, and why.
        std::function<void(Common::ServerReach reach)> showNoConnection;
        // The server answered (may be empty).
        std::function<void()> reached;
        // The user name and the password exactly as typed.
        std::function<QPair<QString, QString>()> readFields;
        std::function<void(const QList<SessionRecord> &sessions)> showTooManyDevices;
        // Replace every page with the main screen.
        std::function<void()> showMain;
    };

    static constexpr int maxAccounts = 10;

    explicit SignInFlow(Ui ui, QObject *parent = nullptr);

    // Runs the guards in order and, when all pass, sends "signIn".
    void login();

    QString hostInUse() const;
    bool onPrimaryHost() const { return m_onPrimary; }

    // Ends another device's session ("removeSessionsForLogin") with the typed user name and
    // password, on the sign-in host in use.
    void removeSessions(const QString &token);

    // Test seam: the sign-in host in use (only "logInError" and "mobile_not_found" move it).
    void useSecondaryHost(bool secondary) { m_onPrimary = !secondary; }

    // Makes a new owner account current, as a sign-in or a sign-up does: the guest account
    // signed out, the open database closed, the account stored and saved first in the list,
    // then its folders and database prepared and the main screen shown. `storeName` is the
    // account's store name (the reply's, or the sign-up form's). False, with a message, when
    // the account cannot be made current (nothing of it is stored then).
    bool makeOwnerCurrent(const QString &userName, const QString &password, const QString &storeName,
                          const SignInRequests::SignInReply &r);

private:
    void afterConnectionCheck(Common::ServerReach reach);
    void sendSignIn(const QString &userName, const QString &password);
    void onSignInReply(const QString &userName, const QString &password, const HttpReply &reply);
    // Returns false when the sign-in stopped and the notice must not follow.
    bool ownerSignIn(const QString &userName, const QString &password, const SignInRequests::SignInReply &r);
    bool employeeSignIn(const QString &userName, const QString &password, const SignInRequests::SignInReply &r);
    void storeCurrent(const QString &userName, const QString &password, const QString &storeName,
                      const SignInRequests::SignInReply &r);
    bool prepareDatabase();
    void message(const QString &text, const QString &title = QStringLiteral("توجه"));

    Ui m_ui;
    bool m_onPrimary = true;
};
