#pragma once

#include "account/SignInFlow.h"
#include "account/screens/RetryOverPage.h"
#include "core/TextController.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;
class AuthTextField;
class MyBtn;
class MyPopupDialog;

// The sign-in screen: user name and password, or a code sent to the mobile. A successful
// sign-in replaces the whole page stack with the main screen.
class ActivityLogin : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityLogin(QWidget *parent = nullptr);

    void login();

    TextController *edtUserName() const { return m_user; }
    TextController *edtPassword() const { return m_pass; }
    AuthTextField *userNameField() const { return m_userField; }
    AuthTextField *passwordField() const { return m_passField; }
    MyBtn *signInButton() const { return m_signIn; }
    MyBtn *mobileButton() const { return m_mobile; }
    QWidget *retryView() const { return m_views.retry; }
    SignInFlow *flow() const { return m_flow; }

    // The sign-in by mobile code, installed by its owner; it fills the two fields and runs login().
    static void setMobileSignIn(std::function<void(ActivityLogin *)> start);

private:
    void showRetry(Common::ServerReach reach);
    QWidget *buildPage();

    TextController *m_user;
    TextController *m_pass;
    SignInFlow *m_flow;
    RetryOverPage m_views;
    AuthTextField *m_userField = nullptr;
    AuthTextField *m_passField = nullptr;
    MyBtn *m_signIn = nullptr;
    MyBtn *m_mobile = nullptr;
};

// The too-many-devices dialog and its parts.
namespace TooManyDevices {
// Opens the dialog over the sign-in screen; a session's removal runs through `flow`.
MyPopupDialog *_showActiveSessionsDialog(SignInFlow *flow, const QList<SessionRecord> &sessions);
QWidget *_buildActiveSessionCard(const SessionRecord &record, std::function<void()> onRemove);
MyPopupDialog *_confirmRemoveSession(const QString &deviceLine, std::function<void()> onConfirm);
} // namespace TooManyDevices
