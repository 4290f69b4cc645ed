/*
 * Shows the signed-in account and leads to what can be done with it. build() picks one of three
 * views (retry, loading or content) and puts it in the place of the one shown before.
 * getAccountInfo() reads the account, fills the fields the content is made from and calls build(),
 * or turns a failure into the retry view or into closing the screen. Edits and mobile confirmation
 * happen on other screens, whose closing callbacks start a new read. Callbacks that may outlive
 * the screen hold it through a QPointer and test it first.
 */
#include "account/screens/ActivityViewAccount.h"

#include "account/AccountEditing.h"
#include "account/AccountStatus.h"
#include "account/ActiveSessions.h"
#include "account/MobileSignIn.h"
#include "account/screens/ActivityAddOrEditAccount.h"
#include "account/screens/ActivitySessions.h"
#include "account/screens/ActivityVerify.h"
#include "core/G.h"
#include "core/InstallSettings.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/ServerAddress.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/PageLook.h"
#include "ui/MyScaffold.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *iconLabel(MyIcons::Kind kind)
{
    auto *l = new QLabel;
    l->setPixmap(MyIcons::icon(kind, MyColors::text_gray(), 22).pixmap(22, 22));
    return l;
}

// An empty saved server counts as the default one. Both addresses go through normalizeHost(), so
// they are compared in the same form.
bool onDefaultServer()
{
    const QString server = ServerAddress::normalizeHost(Login::getServer());
    return server.isEmpty() || server == ServerAddress::normalizeHost(InstallSettings::defaultServer());
}
} // namespace

// The cached profile picture is dropped before the first build(), so the view made later does not
// start from an older copy. The status refresh is tied to the application object, not to this
// screen, so closing the screen does not take its context away.
ActivityViewAccount::ActivityViewAccount(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ActivityViewAccount"));
    setLayoutDirection(Qt::RightToLeft);
    MyImageView::_evict(G::PROFILE());
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    // An employee's rights, a missing server or an ended session: asked each time the view opens.
    AccountStatus::refresh(QCoreApplication::instance());
    build();
}

void ActivityViewAccount::leave() { Common::closePage(this); }

// Uses the same test as the badge that build() draws, so the number and the badge agree while the
// server stays the same.
int ActivityViewAccount::serverMark() const { return onDefaultServer() ? 1 : 2; }

void ActivityViewAccount::build()
{
    // The order of the tests matters: an existing retry view wins over everything, and the content
    // is built only after one read has succeeded.
    QWidget *next = nullptr;
    if (m_retry) {
        next = m_retry;
    } else {
        QPointer<ActivityViewAccount> self(this);
        // The picture is saved independently of the account read, so it may arrive while the
        // loading view is up. m_picture is then null and nothing needs redrawing; otherwise the
        // cached copy is evicted first, or the rebuilt image would still be the old one.
        Login::save_img(this, [self](bool written) {
            if (written && self && self->m_picture) {
                MyImageView::_evict(G::PROFILE());
                self->m_picture->_buildImage();
            }
        });
        // m_loaded stays false when the first read fails, so a later build() without a retry view
        // comes through here and reads again.
        if (!m_loaded) {
            next = Common::loading_screen(S::reciving_data());
            next->setObjectName(QStringLiteral("accountViewLoading"));
            getAccountInfo();
        } else {
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("accountViewContent"));
            content->setMaximumWidth(700);
            auto *col = new QVBoxLayout(content);
            MyImageView::Options io;
            io.size = 120;
            io.circle_mode = true;
            io.icon = MyIcons::Kind::Person;
            m_picture = new MyImageView(G::PROFILE(), io);
            col->addWidget(m_picture, 0, Qt::AlignHCenter);

            const bool second = !onDefaultServer();
            auto *mark = new QLabel(second ? QStringLiteral("۲") : QStringLiteral("۱"));
            mark->setObjectName(QStringLiteral("serverMark"));
            mark->setAlignment(Qt::AlignCenter);
            mark->setFixedSize(24, 24);
            // The radius is half of the fixed 24 px side, which makes the border a circle. Change
            // both together.
            mark->setStyleSheet(
                QStringLiteral("QLabel{border:2px solid %1;border-radius:12px;color:%1;font-weight:bold;}")
                    .arg(MyColors::text_gray().name()));
            m_mark = mark;
            col->addWidget(new MyTextView({.value = QStringLiteral("<bold>") + m_storeName + QStringLiteral("<//bold>"),
                                           .label = S::store_name(),
                                           .prefixIcon = iconLabel(MyIcons::Kind::Store),
                                           .suffixIcon = mark}));
            // The user name comes from Login, while the store name and mobile come from the fields
            // the last read filled.
            col->addWidget(new MyTextView(
                {.value = QStringLiteral("<bold>") + Login::getLoginUserName() + QStringLiteral("<//bold>"),
                 .label = S::username(),
                 .prefixIcon = iconLabel(MyIcons::Kind::Person)}));
            // Stays null for a marketer sign-in, so the mobile row has no suffix and
            // verifyButton() returns null.
            MyBtn *verify = nullptr;
            if (!Login::isLogAsMarketer()) {
                const QColor c = m_mobileValid ? MyColors::green() : MyColors::text_black();
                // The button is also present for a confirmed number, as a green label;
                // verifyMobile() then returns at once.
                verify = new MyBtn(
                    [self] {
                        if (self)
                            self->verifyMobile();
                    },
                    m_mobileValid ? QStringLiteral("تایید شده") : QStringLiteral("تایید شماره موبایل"),
                    {.icon = m_mobileValid ? MyIcons::Kind::Verified : MyIcons::Kind::Phone,
                     .text_color = c,
                     .type = 6});
                verify->setObjectName(QStringLiteral("verifyMobileButton"));
            }
            m_verify = verify;
            col->addWidget(new MyTextView({.value = QStringLiteral("<bold>") + m_mobile + QStringLiteral("<//bold>"),
                                           .label = S::phone_number(),
                                           .prefixIcon = iconLabel(MyIcons::Kind::Phone),
                                           .suffixIcon = verify}));
            MyScaffold::ViewOptions o;
            o.id = 0;
            o.onRefresh = [self] {
                if (self)
                    self->getAccountInfo();
            };
            o.right_fun = [self] {
                if (self)
                    self->openBottomSheet();
            };
            QWidget *centring = MyPadding::centred(content);
            next = MyScaffold::getViewUi(
                [self] {
                    if (self)
                        self->openEditor(true);
                },
                {centring}, this, S::view_account(), o);
        }
    }
    // Holds when the retry view is already on screen and is chosen again. Going on would treat the
    // same widget as both the new view and the old one to delete.
    if (next == m_shown)
        return;
    QWidget *old = m_shown;
    m_col->addWidget(next);
    m_shown = next;
    // deleteLater() lets the old view live until control is back in the event loop, because
    // build() can be running from one of that view's own callbacks, such as the retry action.
    if (old && old != m_retry) {
        m_col->removeWidget(old);
        old->deleteLater();
    } else if (old) {
        old->hide();
    }
}

// makeRetry() gets the address of m_retry so that it can set the view there, and build() then
// finds it and shows it. When it returns false, nothing is rebuilt.
void ActivityViewAccount::showRetry(const QString &text, bool noNetwork)
{
    if (PageLook::makeRetry(
            &m_retry, m_col, text, noNetwork, S::view_account(), QStringLiteral("accountViewRetry"),
            [this] { build(); }, [this] { leave(); }))
        build();
}

// Starts one read at a time: a call made while another is running is dropped, not queued. No
// network, an untrusted certificate and a timeout lead to the retry view; any other answer that
// cannot be parsed closes the screen.
void ActivityViewAccount::getAccountInfo()
{
    if (m_reading)
        return;
    m_reading = true;
    QPointer<ActivityViewAccount> self(this);
    AccountEditing::readMyAccountForView(this, [self](const ApiResponse &r) {
        if (!self)
            return;
        // Cleared before any of the exits below, so that a failed read does not block the next
        // one.
        self->m_reading = false;
        if (r.status == ApiStatus::noInternet) {
            self->showRetry(QStringLiteral("اتصال به اینترنت یافت نشد."), true);
            return;
        }
        if (r.untrustedCertificate) {
            self->showRetry(ApiResponse::untrustedCertificateMessage(), false);
            return;
        }
        if (r.status == ApiStatus::timeout) {
            self->showRetry(QStringLiteral("پاسخی دریافت نشد. دوباره تلاش کنید."), false);
            return;
        }
        // Only a successful 200 answer with a body reaches the parser. A 500, or a 200 without a
        // body, becomes nullopt just like a body that does not parse.
        const auto read = (r.status == ApiStatus::success && r.statusCode == 200 && r.body)
                              ? AccountEditing::AccountRead::parse(r.body->toUtf8())
                              : std::nullopt;
        if (!read) {
            self->leave();
            return;
        }
        // A value the server left out becomes an empty string and replaces what an earlier read
        // had stored.
        self->m_storeName = read->name.value_or(QString());
        self->m_mobile = read->mobile.value_or(QString());
        self->m_shopCode = read->shop_code.value_or(QString());
        self->m_mobileValid = read->mobileValid;
        AccountEditing::storeRead(*read);
        // Taken before m_loaded is set, because the test below needs the state from before this
        // read.
        const bool first = !self->m_loaded;
        self->m_loaded = true;
        // A later read does not rebuild while a retry view exists. The fields are already up to
        // date, so the next content view will use them.
        if (first || !self->m_retry)
            self->build();
    });
}

// reloadAfter decides whether the callback given to openActivity() reads the account again.
void ActivityViewAccount::openEditor(bool reloadAfter)
{
    QPointer<ActivityViewAccount> self(this);
    Common::openActivity(new ActivityAddOrEditAccount(true), [self, reloadAfter] {
        if (self && reloadAfter)
            self->getAccountInfo();
    });
}

// Goes on only for an unconfirmed, well-formed number. The user is shown the number first: yes
// opens the code screen, no opens the editor to change it.
void ActivityViewAccount::verifyMobile()
{
    if (m_mobileValid)
        return;
    if (!MobileSignIn::isMobileNumber(m_mobile)) {
        ActivityVerify::mobileNumberIncorrect();
        return;
    }
    QPointer<ActivityViewAccount> self(this);
    MyPopup::dialogAlert(
        QStringLiteral("مالکیت حساب کاربری"),
        {.desc =
             QStringLiteral(
                 "مالکیت حساب کاربری صرفاً بر اساس شماره موبایل تأیید شده مشخص می‌شود.\n"
                 "آیا شماره موبایل زیر صحیح می‌باشد؟\n<bold>")
             + m_mobile + QStringLiteral("<//bold>"),
         .yes = QStringLiteral("بله"),
         .no = QStringLiteral("خیر. ویرایش شماره"),
         .yes_work =
             [self] {
                 // The number is not passed along, since ActivityVerify asks for it itself. The
                 // read afterwards brings the new verified state.
                 Common::openActivity(new ActivityVerify, [self] {
                     if (self)
                         self->getAccountInfo();
                 });
             },
         .no_work =
             [self] {
                 if (self)
                     self->openEditor(false);
             },
         .title_icon = MyIcons::Kind::Phone});
}

void ActivityViewAccount::openBottomSheet()
{
    QPointer<ActivityViewAccount> self(this);
    // Wraps each action so that the sheet is closed before it runs, and the page or dialog it
    // opens does not have to share the screen with the sheet.
    auto row = [](const QString &title, MyIcons::Kind icon, std::function<void()> action) {
        return BottomSheetStruct{.title = title, .icon = icon, .onClick = [action] {
                                     MyBottomSheet::closeShown();
                                     action();
                                 }};
    };
    QList<BottomSheetStruct> rows;
    rows << row(QStringLiteral("ویرایش اطلاعات حساب کاربری"), MyIcons::Kind::Edit, [self] {
        if (self)
            self->openEditor(true);
    });
    rows << row(QStringLiteral("نشست‌های فعال"), MyIcons::Kind::Devices,
                [] { Common::openActivity(new ActivitySessions); });
    if (!Login::isLogAsMarketer())
        rows << row(QStringLiteral("همکاری در فروش"), MyIcons::Kind::Percent,
                    [] { ScreenHooks::open(QStringLiteral("ActivitySalesCooperation")); });
    // Kept in a variable instead of being appended directly, because its bar colour is set before
    // it joins the list.
    BottomSheetStruct out = row(QStringLiteral("خروج از حساب کاربری"), MyIcons::Kind::SignOut, [self] {
        if (self)
            self->signOut();
    });
    out.barColor = MyColors::red();
    rows << out;
    MyBottomSheet(this, rows).show();
}

// Asks before signing out. Only a refusal during a sync is reported to the user here; other
// results show no message.
void ActivityViewAccount::signOut()
{
    MyPopup::dialogAlert(
        QStringLiteral("خروج از حساب کاربری"),
        {.desc = QStringLiteral("آیا برای خروج از حساب کاربری مطمئن هستید؟"),
         .yes = QStringLiteral("بله"),
         .no = QStringLiteral("خیر"),
         .yes_work =
             [] {
                 // The page stack is replaced by the sign-out: the answer must not depend on this screen.
                 ActiveSessions::signOutThisDevice(QCoreApplication::instance(), [](Login::LogOutResult result) {
                     if (result == Login::LogOutResult::RefusedWhileSyncing)
                         MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
                 });
             },
         .no_work = [] {}});
}
