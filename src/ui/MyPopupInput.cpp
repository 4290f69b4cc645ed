/*
 * Builds the input dialogs on top of panel() and listAlert(): a received code, a mobile number,
 * the login menu and the program's entry password. An input dialog starts as a body whose text
 * controllers are its children, so one QPointer to the body tells the button handlers whether all
 * of them still exist. The handlers are made before the dialog and find it later by climbing up
 * from the body. What was typed goes to the caller's action or to IntroPassword::save().
 */
#include "ui/MyPopupInput.h"
#include "core/Hook.h"

#include "core/IntroPassword.h"
#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/S.h"
#include "core/TextController.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QPointer>

namespace MyPopup {

namespace {
// Makers of the login and signup screens, stored by setLoginScreens() and read when a row of
// login() is tapped.
Hook<QWidget *()> g_signIn;
Hook<QWidget *()> g_signUp;

MyEditText *dialogField(const QString &label, int maxLength, bool password, TextController *holder,
                        std::function<void(const QString &)> onSubmit)
{
    MyEditText::Options o;
    o.controller = holder;
    o.labelText = label;
    o.max_lenght = maxLength;
    o.passText = password;
    o.fillColor = QColor(Qt::transparent);
    o.textColor = MyColors::text_always_white();
    // The dialogs' panel is dark in both themes: an unfocused field's label and border take the
    // hint colour lightened until it reads there.
    o.border_color_unfoucse = MyColors::legibleOn(MyColors::hint(), MyColors::color_primary_dark());
    o.alwaysShowClearBtn = false;
    // Without a submit action the field keeps the Enter behaviour its options start with, as the
    // password fields do.
    if (onSubmit) {
        o.onSubmitted = std::move(onSubmit);
        o.textInputAction = MyEditText::EnterAction::Done;
    }
    return new MyEditText(o);
}

MyText *line(const QString &text)
{
    MyText::Options o;
    o.color = MyColors::text_always_white();
    auto *t = new MyText(text, o);
    t->setWordWrap(true);
    return t;
}

MyBtn *button(const QString &text, std::function<void()> action, int width)
{
    auto *b = new MyBtn(std::move(action), text, {.type = 3});
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    if (width > 0)
        b->setFixedWidth(width);
    return b;
}
void closeDialogOf(QWidget *inside)
{
    // Looked up at the time of the click, because the dialog does not exist yet when a button's
    // action is made. Outside a dialog nothing happens.
    if (MyPopupDialog *dialog = dialogOf(inside))
        dialog->dismiss();
}

// The dialog opens with the keyboard in its first field.
MyPopupDialog *focusFirstField(MyPopupDialog *dialog)
{
    // Has to follow open(), which gives the focus to the dialog itself. The callers pass what
    // panel() returns, and that dialog is already open.
    if (auto *field = dialog->findChild<MyEditText *>())
        field->editor()->setFocus(Qt::PopupFocusReason);
    return dialog;
}
} // namespace

void setLoginScreens(std::function<QWidget *()> signIn, std::function<QWidget *()> signUp)
{
    g_signIn = std::move(signIn);
    g_signUp = std::move(signUp);
}

MyPopupDialog *enter_recived_code(std::function<void(const QString &)> action)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("codeDialog"));
    // As a child of the body the controller goes when the body goes, so the test of guard in the
    // handlers covers this raw pointer too.
    auto *holder = new TextController(QString(), body);
    auto *col = new QVBoxLayout(body);
    col->addSpacing(25);
    col->addWidget(line(QStringLiteral("لطفا کد دریافتی را وارد کنید.")));
    col->addSpacing(15);
    QPointer<QWidget> guard(body);
    auto send = [guard, holder, action] {
        if (!guard)
            return;
        // The dialog is dismissed before the action runs, so it cannot take the focus back from
        // something the action opens. The code is passed on as typed, an empty one included.
        const QString code = holder->text();
        closeDialogOf(guard);
        if (action)
            action(code);
    };
    col->addWidget(dialogField(QStringLiteral("کد تایید"), 6, false, holder, [send](const QString &) { send(); }));
    col->addSpacing(10);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *sendBtn = button(QStringLiteral("ارسال"), send, 120);
    sendBtn->setObjectName(QStringLiteral("sendButton"));
    row->addWidget(sendBtn);
    row->addSpacing(10);
    auto *cancel = button(
        QStringLiteral("لغو"),
        [guard] {
            if (guard)
                closeDialogOf(guard);
        },
        120);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    row->addWidget(cancel);
    row->addStretch();
    col->addLayout(row);
    // Esc and clicks outside do not close this dialog; the cancel button is there to leave without
    // sending.
    return focusFirstField(panel(QStringLiteral("کد تایید"), body, 250, false));
}

MyPopupDialog *enter_mobile(std::function<void(const QString &)> action, std::function<void()> refused)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("mobileDialog"));
    auto *holder = new TextController(QString(), body);
    auto *col = new QVBoxLayout(body);
    col->addSpacing(25);
    col->addWidget(line(QStringLiteral("لطفا شماره موبایل خود را وارد کنید.")));
    col->addSpacing(15);
    QPointer<QWidget> guard(body);
    auto send = [guard, holder, action, refused] {
        if (!guard)
            return;
        const QString mobile = holder->text();
        // Length and prefix are what is tested: "0912" is refused for having 4 characters, and a
        // text of 11 that starts with "98" for its prefix.
        if (mobile.size() == 11 && mobile.startsWith(QLatin1String("09"))) {
            closeDialogOf(guard);
            if (action)
                action(mobile);
            return;
        }
        // The dialog stays open with the text in place, so the number can be corrected and sent
        // again.
        if (refused)
            refused();
    };
    col->addWidget(dialogField(QStringLiteral("شماره موبایل"), 11, false, holder, [send](const QString &) { send(); }));
    col->addSpacing(10);
    auto *sendBtn = button(QStringLiteral("ارسال"), send, 120);
    sendBtn->setObjectName(QStringLiteral("sendButton"));
    col->addWidget(sendBtn, 0, Qt::AlignHCenter);
    return focusFirstField(panel(QStringLiteral("ورود با شماره موبایل"), body, 250, true));
}

MyPopupDialog *login()
{
    // The rows close the dialog they sit in before opening the screen.
    auto dialog = std::make_shared<QPointer<MyPopupDialog>>();
    // The rows are made before the dialog, so their handlers share a pointer that is filled in
    // when listAlert() returns. If no screen maker was set, a tap just closes the dialog.
    auto closeThen = [dialog](const std::function<QWidget *()> &make) {
        if (*dialog)
            (*dialog)->dismiss();
        if (make)
            Common::openActivity(make());
    };
    BottomSheetStruct signIn;
    signIn.title = S::login();
    signIn.icon = MyIcons::Kind::Login;
    // The maker is fetched at the tap, so one stored while the menu is open is used too.
    signIn.onClick = [closeThen] { closeThen(g_signIn.function()); };
    BottomSheetStruct signUp;
    signUp.title = S::signup();
    signUp.icon = MyIcons::Kind::Badge;
    signUp.onClick = [closeThen] { closeThen(g_signUp.function()); };
    *dialog = listAlert(QList<BottomSheetStruct>{signIn, signUp},
                        {.title = S::user_account(), .title_icon = MyIcons::Kind::Login});
    return *dialog;
}

MyPopupDialog *enter_password_popup()
{
    const QString p = IntroPassword::current();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("passwordDialog"));
    auto *oldH = new TextController(QString(), body);
    auto *newH = new TextController(QString(), body);
    auto *repH = new TextController(QString(), body);
    auto *col = new QVBoxLayout(body);
    col->addSpacing(15);
    // The old password is asked for only when one is set. Otherwise oldH has no field, stays
    // empty, and save() receives an empty old password.
    if (!p.isEmpty()) {
        auto *f = dialogField(QStringLiteral("رمز ورود قبلی"), 4, true, oldH, {});
        f->setObjectName(QStringLiteral("oldPassword"));
        col->addWidget(f);
    }
    auto *nf = dialogField(QStringLiteral("رمز ورود جدید"), 4, true, newH, {});
    nf->setObjectName(QStringLiteral("newPassword"));
    col->addWidget(nf);
    auto *rf = dialogField(QStringLiteral("تکرار رمز ورود جدید"), 4, true, repH, {});
    rf->setObjectName(QStringLiteral("repeatPassword"));
    col->addWidget(rf);
    col->addSpacing(10);
    QPointer<QWidget> guard(body);
    auto *save = button(
        QStringLiteral("ذخیره"),
        [guard, oldH, newH, repH] {
            if (!guard)
                return;
            const IntroPasswordCheck r = IntroPassword::save(oldH->text(), newH->text(), repH->text());
            // On success this dialog closes before the message opens, because dismiss() moves the
            // focus and would take it from the message. On failure it stays open beneath the
            // message with the typed text.
            if (r.ok)
                closeDialogOf(guard);
            message(S::attention(), {.desc = r.message});
        },
        150);
    save->setObjectName(QStringLiteral("saveButton"));
    col->addWidget(save, 0, Qt::AlignHCenter);
    return focusFirstField(
        panel(p.isEmpty() ? QStringLiteral("تنظیم رمز ورود به برنامه") : QStringLiteral("ویرایش رمز ورود به برنامه"),
              body, 250, true));
}

} // namespace MyPopup
