/*
 * Hands screen factories and callbacks to the popup, sign-in, welcome and dashboard hooks. Each
 * factory builds a new screen per call, so no widget is shared between them.
 */
#include "account/screens/AccountScreens.h"

#include "account/screens/ActivityAddOrEditAccount.h"
#include "account/screens/ActivityLogin.h"
#include "account/screens/ActivityMustLogin.h"
#include "account/screens/ActivityViewAccount.h"
#include "account/screens/LoginByMobile.h"
#include "core/ScreenHooks.h"
#include "ui/CommonUi.h"
#include "ui/MyPopupInput.h"

namespace AccountScreens {

void install(std::function<QWidget *()> signUpScreen)
{
    // Filled in before it is passed on, so the welcome screen and the popup get the same callable
    // and neither gets an empty one. `false` opens the editor as a sign-up.
    if (!signUpScreen)
        signUpScreen = [] { return new ActivityAddOrEditAccount(false); };
    Common::setMustLoginPageFactory([] { return new ActivityMustLogin; });
    ActivityMustLogin::setSignUpScreen(signUpScreen);
    MyPopup::setLoginScreens([] { return new ActivityLogin; }, signUpScreen);
    ActivityLogin::setMobileSignIn([](ActivityLogin *login) { LoginByMobile::start(login); });
    // The dashboard's avatar opens the account by this name.
    ScreenHooks::set(QStringLiteral("ActivityViewAccount"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityViewAccount, std::move(onClose));
                     });
}

} // namespace AccountScreens
