#include "account/screens/AccountScreens.h"

#include "account/screens/ActivityLogin.h"
#include "account/screens/ActivityMustLogin.h"
#include "ui/CommonUi.h"
#include "ui/MyPopupInput.h"

namespace AccountScreens {

void install(std::function<QWidget *()> signUpScreen)
{
    Common::setMustLoginPageFactory([] { return new ActivityMustLogin; });
    ActivityMustLogin::setSignUpScreen(signUpScreen);
    MyPopup::setLoginScreens([] { return new ActivityLogin; }, signUpScreen);
}

} // namespace AccountScreens
