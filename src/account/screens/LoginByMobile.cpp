/*
 * Connects MobileSignIn to dialogs and to the sign-in screen through a set of callbacks. start()
 * asks for a mobile number and hands it to the object that of() finds or makes. That object can
 * then call back to show waits, ask for the code, offer accounts and fill the form.
 */
#include "account/screens/LoginByMobile.h"

#include "account/MobileSignIn.h"
#include "account/screens/ActivityLogin.h"
#include "account/screens/ActivityVerify.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyPopupInput.h"

#include <QPointer>

namespace LoginByMobile {

MobileSignIn *of(ActivityLogin *login)
{
    if (auto *existing = login->findChild<MobileSignIn *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    // The callbacks may run after the screen is gone, so those that touch it hold a guarded
    // pointer and then do nothing.
    QPointer<ActivityLogin> screen(login);
    MobileSignIn::Ui ui;
    ui.showWait = [screen](const QString &text) {
        if (screen)
            Common::wait(screen, text, false);
    };
    ui.dismissWait = [] { Common::dismissWait(); };
    ui.message = [](const QString &title, const QString &text) { MyPopup::message(title, {.desc = text}); };
    ui.askCode = [](std::function<void(const QString &)> send) { MyPopup::enter_recived_code(std::move(send)); };
    ui.choose = [](const QList<MobileSignIn::OfferedAccount> &accounts, std::function<void(int)> pick) {
        QList<BottomSheetStruct> rows;
        for (int i = 0; i < accounts.size(); ++i) {
            BottomSheetStruct row;
            row.title = accounts.at(i).user_name;
            row.icon = MyIcons::Kind::Person;
            row.onClick = [pick, i] {
                // Closed before pick() runs, since pick() may open something that would then be
                // the topmost.
                MyPopup::closeTopmost();
                pick(i);
            };
            rows << row;
        }
        MyPopup::listAlert(
            rows, {.title = QStringLiteral("لیست حساب کاربری"),
                   .desc = QStringLiteral(
                       "برای ورود، یکی از حساب‌های کاربری را انتخاب کنید.")});
    };
    ui.fill = [screen](const QString &userName, const QString &password) {
        if (!screen)
            return;
        screen->edtUserName()->setText(userName);
        screen->edtPassword()->setText(password);
    };
    // Parented to the screen, which is how the next call finds it among the direct children.
    return new MobileSignIn(login->flow(), std::move(ui), login);
}

void start(ActivityLogin *login)
{
    QPointer<ActivityLogin> screen(login);
    MyPopup::enter_mobile(
        [screen](const QString &mobile) {
            if (screen)
                of(screen)->sendVerifyCodeToMobile(mobile);
        },
        [] { ActivityVerify::mobileNumberIncorrect(); });
}

} // namespace LoginByMobile
