#pragma once

#include <QWidget>

#include <functional>

class MyBtn;

// The welcome screen, alone on the page stack while no account is signed in: sign in to an
// existing account or create a new one.
class ActivityMustLogin : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityMustLogin(QWidget *parent = nullptr);

    MyBtn *signInButton() const { return m_signIn; }
    MyBtn *signUpButton() const { return m_signUp; }

    // The account editor in sign-up mode, installed by its owner.
    static void setSignUpScreen(std::function<QWidget *()> make);

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // A signed-in account has no business here: hand over to the main screen, once.
    bool leaveWhenSignedIn();

    MyBtn *m_signIn = nullptr;
    MyBtn *m_signUp = nullptr;
    bool m_leaving = false;
};
