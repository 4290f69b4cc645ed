/*
 * Builds the welcome page with two buttons, one opening the sign-in screen and one opening
 * whatever screen the installed factory returns. The page also watches the sign-in state: showing
 * and painting both ask leaveWhenSignedIn(), and the first that finds an account signed in queues
 * the closing of the main page stack.
 */
#include "account/screens/ActivityMustLogin.h"

#include "account/screens/ActivityLogin.h"
#include "account/screens/AuthButton.h"
#include "account/screens/AuthFormCard.h"
#include "account/screens/AuthHeroIcon.h"
#include "account/screens/AuthIcon.h"
#include "account/screens/AuthPageLayout.h"
#include "core/Hook.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyText.h"

#include <QTimer>
#include <QVBoxLayout>

namespace {
// A function-local static is built on first use, so the factory can be installed before a page
// exists.
Hook<QWidget *()> &signUpScreen()
{
    static Hook<QWidget *()> f;
    return f;
}
} // namespace

void ActivityMustLogin::setSignUpScreen(std::function<QWidget *()> make) { signUpScreen() = std::move(make); }

ActivityMustLogin::ActivityMustLogin(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ActivityMustLogin"));
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new AuthHeroIcon(QStringLiteral("assets/images/start.png")));
    MyText::Options b;
    b.bold = true;
    b.size = 22;
    b.align = Qt::AlignCenter;
    b.color = MyColors::text_black();
    col->addWidget(new MyText(QStringLiteral("به Kestrova خوش آمدید"), b));
    MyText::Options s;
    s.align = Qt::AlignCenter;
    s.color = MyColors::text_gray();
    col->addWidget(new MyText(QStringLiteral("برای شروع، وارد حساب خود شوید یا یک حساب جدید بسازید"), s));
    m_signIn = authButton(QStringLiteral("ورود به حساب کاربری"), AuthIcon::SignIn, true,
                          [] { Common::openActivity(new ActivityLogin); });
    // The hook is read at the click, so a factory installed after this page was built still
    // counts; with none installed the click does nothing.
    m_signUp = authButton(QStringLiteral("ساخت حساب کاربری جدید"), AuthIcon::AddPerson, false, [] {
        if (signUpScreen())
            Common::openActivity(signUpScreen()());
    });
    col->addWidget(new AuthFormCard({m_signIn, m_signUp}));
    auto *page = new AuthPageLayout(
        QStringLiteral("اپلیکیشن ") + S::app_name(),
        QStringLiteral("برای ادامه، یکی از گزینه‌های زیر را انتخاب کنید"),
        column, [] {}, false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
}

bool ActivityMustLogin::leaveWhenSignedIn()
{
    if (!Login::isLogIn())
        return false;
    // Several paints can come before the timer fires; the flag keeps them from queuing the closing
    // again. With this as context, the call is dropped if the page dies first.
    if (!m_leaving) {
        m_leaving = true;
        // Not from inside a paint: replacing the stack deletes this page.
        QTimer::singleShot(0, this, [] { Common::closeAllOpenMainPage(); });
    }
    return true;
}

void ActivityMustLogin::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    leaveWhenSignedIn();
}

// Signing in while the page is already visible brings no new show event, so the next paint has to
// notice it.
void ActivityMustLogin::paintEvent(QPaintEvent *e)
{
    if (leaveWhenSignedIn())
        return;
    QWidget::paintEvent(e);
}
