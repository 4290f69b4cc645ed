/*
 * Shows the sign-in form and, when the account has too many devices connected, a dialog for
 * signing one of them out. The page does no network work itself: it hands SignInFlow a set of
 * callbacks for the wait box, messages, the retry view and the field texts, and the flow calls
 * back through them. Two text controllers, created before the flow and the form, hold the user
 * name and password that both sides share. Removing a device goes from a session card through a
 * confirmation to the flow's removeSessions().
 */
#include "account/screens/ActivityLogin.h"

#include "account/ActiveSessions.h"
#include "account/screens/AuthButton.h"
#include "account/screens/AuthFormCard.h"
#include "account/screens/AuthHeroIcon.h"
#include "account/screens/AuthPageLayout.h"
#include "account/screens/AuthTextField.h"
#include "core/AppVersion.h"
#include "core/Common.h"
#include "core/Hook.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/platform/Platform.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// The static sits inside a function so that it is constructed on first use. Code that installs a
// start during program start-up therefore finds it ready, whatever order the source files are
// initialised in.
Hook<void(ActivityLogin *)> &mobileSignIn()
{
    static Hook<void(ActivityLogin *)> f;
    return f;
}

QWidget *headline(const QString &big, const QString &small)
{
    auto *w = new QWidget;
    auto *col = Boxes::column(w, {0, 8, 0, 8});
    MyText::Options b;
    b.bold = true;
    b.size = 22;
    b.align = Qt::AlignCenter;
    b.color = MyColors::text_black();
    col->addWidget(new MyText(big, b));
    MyText::Options s;
    s.align = Qt::AlignCenter;
    s.color = MyColors::text_gray();
    col->addWidget(new MyText(small, s));
    return w;
}
} // namespace

// Replaces the one start shared by all instances of this page. The mobile button looks it up when
// clicked, so it may be installed after a page has been built.
void ActivityLogin::setMobileSignIn(std::function<void(ActivityLogin *)> start) { mobileSignIn() = std::move(start); }

// The order matters here: the controllers exist first, then the flow, then the form. The flow,
// like the controllers, is a child of the page, so the callbacks that capture the page do not
// outlive it by way of the flow.
ActivityLogin::ActivityLogin(QWidget *parent)
    : QWidget(parent), m_user(new TextController({}, this)), m_pass(new TextController({}, this))
{
    setObjectName(QStringLiteral("ActivityLogin"));
    setLayoutDirection(Qt::RightToLeft);
    SignInFlow::Ui ui;
    ui.showWait = [this](const QString &text, bool dismissible) { Common::wait(this, text, dismissible); };
    ui.dismissWait = [] { Common::dismissWait(); };
    ui.message = [](const QString &title, const QString &text) { MyPopup::message(title, {.desc = text}); };
    ui.showNoConnection = [this](Common::ServerReach reach) { showRetry(reach); };
    // The server answered: the form is back for what follows (a refusal, the devices dialog).
    ui.reached = [this] { m_views.close(); };
    // Read at the moment the flow asks, not when the page is built, so a retry sends what the
    // fields hold by then.
    ui.readFields = [this] { return qMakePair(m_user->text(), m_pass->text()); };
    // m_flow is still unset when this lambda is made. That works because the lambda captures the
    // page and reads the member when it runs, after the assignment below.
    ui.showTooManyDevices = [this](const QList<SessionRecord> &s) {
        TooManyDevices::_showActiveSessionsDialog(m_flow, s);
    };
    ui.showMain = [] { Common::closeAllOpenMainPage(); };
    // The callbacks are moved into the flow, so one that is set on ui after this line would not
    // reach it.
    m_flow = new SignInFlow(std::move(ui), this);

    // The form is one view of a stack; a failed connection puts the retry view in the same stack,
    // and the form keeps its texts meanwhile.
    m_views.stack = new QStackedLayout(this);
    m_views.page = buildPage();
    m_views.stack->addWidget(m_views.page);
}

// Builds the form from top to bottom: picture, headline, card with fields and buttons, version
// line. The fields write into the controllers made by the constructor, so those must exist before
// this runs.
QWidget *ActivityLogin::buildPage()
{
    auto *column = new QWidget;
    auto *col = Boxes::column(column, {0, 0, 0, 0});
    col->addWidget(new AuthHeroIcon(QStringLiteral("assets/images/sign_up.png")));
    col->addWidget(headline(QStringLiteral("خوش آمدید"), QStringLiteral("اطلاعات حساب کاربریتان را وارد کنید")));

    AuthTextField::Options u;
    u.label = QStringLiteral("نام کاربری");
    u.controller = m_user;
    u.icon = AuthIcon::Person;
    // Enter in the user name moves on to the password. m_passField is null when this lambda is
    // created and is read when the key is pressed, by which time it has been set below.
    u.onSubmitted = [this] { m_passField->field()->setFocus(Qt::OtherFocusReason); };
    m_userField = new AuthTextField(u);
    AuthTextField::Options p;
    p.label = QStringLiteral("کلمه عبور");
    p.controller = m_pass;
    p.icon = AuthIcon::Lock;
    p.keyboardType = AuthTextField::Options::Keyboard::VisiblePassword;
    p.inputAction = AuthTextField::Options::Action::Done;
    p.isPassword = true;
    p.onSubmitted = [this] { login(); };
    m_passField = new AuthTextField(p);
    m_signIn = authButton(QStringLiteral("ورود به حساب کاربری"), AuthIcon::SignIn, true, [this] { login(); });
    // The hook is tested at each click; with no start installed, the button does nothing.
    m_mobile = authButton(QStringLiteral("ورود با شمارهٔ موبایل"), AuthIcon::Phone, false, [this] {
        if (mobileSignIn())
            mobileSignIn()(this);
    });
    col->addWidget(new AuthFormCard({m_userField, m_passField, m_signIn, m_mobile}));
    MyText::Options v;
    v.size = 11;
    v.align = Qt::AlignCenter;
    v.color = MyColors::text_gray();
    // In Persian digits, as the side menu shows it.
    auto *version = new MyText(QStringLiteral("شماره نسخه: ") + Common::enToFa(AppVersion::name()), v);
    version->setObjectName(QStringLiteral("versionLine"));
    col->addWidget(version);
    return new AuthPageLayout(
        QStringLiteral("ورود به حساب کاربری"), QStringLiteral("به حساب فروشگاه خود وارد شوید"), column,
        [this] { Common::closePage(this); }, true);
}

// The single way into a sign-in, shared by the button, Enter in the password field and the retry
// view. It passes no texts, because the flow gets them through readFields.
void ActivityLogin::login() { m_flow->login(); }

// Covers the form after a failure to reach the server. If a retry view is already up, a further
// failure changes its message in place and returns, so repeated attempts do not pile up views.
void ActivityLogin::showRetry(Common::ServerReach reach)
{
    const QString text = Common::serverReachText(reach);
    if (m_views.retry) {
        Common::tryAgainFailed(m_views.retry, text);
        return;
    }
    // A network that is down gets the no-network picture; a server that is missing or silent
    // is no fault of the network.
    const MyIcons::Kind icon = reach == Common::ServerReach::NoNetwork ? MyIcons::Kind::WifiOff : MyIcons::Kind::Info;
    // Trying again signs in with the current field texts; the last callback closes the retry view
    // and brings the form back.
    m_views.show(Common::tryAgain(
                     text, [this] { login(); }, icon, QString(), [this] { m_views.close(); }),
                 QStringLiteral("loginRetryView"));
    // Takes the keyboard away from the covered form, so that typing does not go into a field the
    // user cannot see.
    m_views.retry->setFocus(Qt::OtherFocusReason);
}

// ---- too-many-devices dialog ----

namespace TooManyDevices {

namespace {
// Phone and Handset share one picture. The kind starts as Devices, so a value that matches no case
// still yields an icon.
QIcon platformIcon(ActiveSessions::PlatformKind k)
{
    MyIcons::Kind kind = MyIcons::Kind::Devices;
    switch (k) {
    case ActiveSessions::PlatformKind::Phone:
    case ActiveSessions::PlatformKind::Handset:
        kind = MyIcons::Kind::Phone;
        break;
    case ActiveSessions::PlatformKind::Desktop:
        kind = MyIcons::Kind::Devices;
        break;
    case ActiveSessions::PlatformKind::Other:
        kind = MyIcons::Kind::Info;
        break;
    }
    return MyIcons::icon(kind, MyColors::text_black(), 22);
}

// Makes one text of the dialog. Leading alignment follows the layout direction, so in the dialog's
// right-to-left body it starts at the right edge.
MyText *line(const QString &text, bool bold, const QColor &color, double size = 13)
{
    MyText::Options o;
    o.bold = bold;
    o.color = color;
    o.size = size;
    o.align = Qt::AlignLeading | Qt::AlignVCenter;
    return new MyText(text, o);
}
} // namespace

// Builds the card for one session. It is returned without a parent, and the layout that receives
// it takes ownership. The card only reports the click through onRemove; asking for confirmation
// and removing are left to the caller.
QWidget *_buildActiveSessionCard(const SessionRecord &record, std::function<void()> onRemove)
{
    const QString unknown = QStringLiteral("دستگاه ناشناس");
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("sessionCard"));
    // The rule is tied to the object name, so the background and rounded corners do not spread to
    // the labels inside the card.
    card->setStyleSheet(
        QStringLiteral("#sessionCard{background:%1;border-radius:12px;}").arg(MyColors::bg_light().name()));
    auto *col = new QVBoxLayout(card);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(platformIcon(ActiveSessions::platformKind(record.platform)).pixmap(22, 22));
    icon->setObjectName(QStringLiteral("platformIcon"));
    top->addWidget(icon);
    auto *lines = new QVBoxLayout;
    MyText *device = line(ActiveSessions::sessionValue(record.device_model, unknown), true, MyColors::text_black());
    device->setObjectName(QStringLiteral("deviceLine"));
    // Starts from the label's current options and changes just two of them, so the bold type and
    // colour set by line() survive. A long device name is cut with an ellipsis instead of widening
    // the card.
    device->setOptions([&] {
        MyText::Options o = device->options();
        o.maxLines = 1;
        o.overflow = Qt::ElideRight;
        return o;
    }());
    lines->addWidget(device);
    // A platform made up of spaces counts as empty and shows the unknown-device text; otherwise
    // the surrounding spaces are dropped before the name is looked up.
    MyText *platform =
        line(record.platform.trimmed().isEmpty() ? unknown : Platform::shownName(record.platform.trimmed()), false,
             MyColors::text_gray(), 12);
    platform->setObjectName(QStringLiteral("platformLine"));
    lines->addWidget(platform);
    top->addLayout(lines, 1);
    col->addLayout(top);
    auto *seenRow = new QHBoxLayout;
    auto *clock = new QLabel;
    clock->setPixmap(MyIcons::icon(MyIcons::Kind::Clock, MyColors::text_gray(), 14).pixmap(14, 14));
    seenRow->addWidget(clock);
    MyText *seen = line(QStringLiteral("آخرین فعالیت: ") + ActiveSessions::formatSessionLastSeen(record.last_seen),
                        false, MyColors::text_gray(), 12);
    seen->setObjectName(QStringLiteral("lastSeenLine"));
    seenRow->addWidget(seen, 1);
    col->addLayout(seenRow);
    auto *remove = new QPushButton(authIcon(AuthIcon::SignOut, MyColors::red()), QStringLiteral("خروج از این دستگاه"));
    remove->setObjectName(QStringLiteral("removeSessionButton"));
    remove->setStyleSheet(
        QStringLiteral(
            "QPushButton{color:%1;border:1px solid %1;border-radius:10px;padding:6px;background:transparent;}"
            "QPushButton:disabled{color:%2;border-color:%2;}")
            .arg(MyColors::red().name(), MyColors::hint().name()));
    // The token is what names the session to removeSessions(). A record without one stays visible,
    // but its button is disabled and takes the grey of the style rule above.
    remove->setEnabled(!record.token.isEmpty());
    QObject::connect(remove, &QPushButton::clicked, remove, [onRemove] { onRemove(); });
    col->addWidget(remove);
    return card;
}

// Asks before a device is signed out, with its name as the last line of the text. Refusing runs an
// empty action, so the list of devices stays open behind it for another choice.
MyPopupDialog *_confirmRemoveSession(const QString &deviceLine, std::function<void()> onConfirm)
{
    return MyPopup::dialogAlert(
        QStringLiteral("خروج از دستگاه دیگر؟"),
        {.desc =
             QStringLiteral(
                 "با تأیید شما، دسترسی این دستگاه به حساب کاربری قطع می‌شود. سپس می‌توانید وارد "
                 "حساب کاربری شوید.\n")
             + deviceLine,
         .yes = QStringLiteral("خروج از این دستگاه"),
         .no = QStringLiteral("انصراف"),
         .yes_work = std::move(onConfirm),
         .no_work = [] {},
         .title_icon = MyPopup::TitleIcon(authIcon(AuthIcon::SignOut, MyColors::red(), 24)),
         .yes_color = MyColors::red()});
}

// Builds and opens the dialog, then returns it while it is still showing. The result of the user's
// choice arrives later, through the callbacks of the cards.
MyPopupDialog *_showActiveSessionsDialog(SignInFlow *flow, const QList<SessionRecord> &sessions)
{
    auto *body = new QWidget;
    body->setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(body);
    col->addWidget(line(
        QStringLiteral(
            "برای ادامه، یکی از دستگاه‌های زیر را انتخاب کنید و دکمهٔ «خروج از این دستگاه» "
            "را بزنید."),
        false, MyColors::text_white(), 12));
    auto *tip = new QFrame;
    tip->setObjectName(QStringLiteral("sessionTip"));
    tip->setStyleSheet(
        QStringLiteral("#sessionTip{background:%1;border-radius:10px;}").arg(MyColors::bg_light().name()));
    auto *tipRow = new QHBoxLayout(tip);
    auto *info = new QLabel;
    info->setPixmap(MyIcons::icon(MyIcons::Kind::Info, MyColors::text_black(), 16).pixmap(16, 16));
    tipRow->addWidget(info);
    tipRow->addWidget(
        line(QStringLiteral(
                 "این کار فقط دسترسی دستگاه انتخاب‌شده را قطع می‌کند."),
             false, MyColors::text_black(), 12),
        1);
    col->addWidget(tip);
    col->addWidget(line(QStringLiteral("دستگاه‌های متصل"), true, MyColors::text_always_white()));

    // Created before the cards, because their callbacks need it to close the list. Its content is
    // set at the end, once the body is complete.
    auto *dialog = new MyPopupDialog(Common::hostWindow());
    // With no sessions there is nothing to choose, so the body shows a server error and the cancel
    // button is the one action left.
    if (sessions.isEmpty()) {
        MyText *none = line(QStringLiteral("خطا در سرور. دوباره تلاش کنید"), false, MyColors::red());
        none->setObjectName(QStringLiteral("noSessions"));
        col->addWidget(none);
    } else {
        auto *list = new QWidget;
        auto *lc = Boxes::column(list, {0, 0, 0, 0}, 10);
        // Guarded pointers, since the confirmation is answered later: by then the dialog or the
        // flow may be gone, and each is checked on its own.
        QPointer<SignInFlow> f(flow);
        QPointer<MyPopupDialog> d(dialog);
        for (const SessionRecord &s : sessions) {
            const QString device = ActiveSessions::sessionValue(s.device_model, QStringLiteral("دستگاه ناشناس"));
            // The token and device name are copied into the callback, because the sessions list is
            // a reference that need not last beyond this call.
            lc->addWidget(_buildActiveSessionCard(s, [f, d, device, token = s.token] {
                _confirmRemoveSession(device, [f, d, token] {
                    // The list closes first and the removal starts after it, so the dialog does
                    // not stay open over what the flow shows next.
                    if (d)
                        d->dismiss();
                    if (f)
                        f->removeSessions(token);
                });
            }));
        }
        // The dialog's body scrolls already; a second scroll area inside it would give two bars.
        list->setObjectName(QStringLiteral("sessionList"));
        col->addWidget(list);
    }
    auto *cancel = new QPushButton(authIcon(AuthIcon::Clear, MyColors::text_black()), QStringLiteral("انصراف"));
    cancel->setObjectName(QStringLiteral("cancelSessions"));
    // The dialog is also the connection's context, so the connection ends with it and the raw
    // pointer is not used afterwards.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
    auto *cancelRow = new QHBoxLayout;
    cancelRow->addStretch(1);
    cancelRow->addWidget(cancel);
    col->addLayout(cancelRow);

    auto *title = new QWidget;
    auto *tr = new QHBoxLayout(title);
    // The dialog's panel is dark in both themes.
    auto *devices = new QLabel;
    devices->setPixmap(MyIcons::icon(MyIcons::Kind::Devices, MyColors::color_attention(), 22).pixmap(22, 22));
    tr->addWidget(devices);
    tr->addWidget(line(QStringLiteral("ظرفیت دستگاه‌های متصل تکمیل شده است"), true,
                       MyColors::text_always_white(), 14),
                  1);
    dialog->setObjectName(QStringLiteral("tooManyDevices"));
    dialog->setContent(title, body, 300, 520);
    dialog->open();
    return dialog;
}

} // namespace TooManyDevices
