/*
 * Shows one page in two modes, sign-up and editing the current account, by swapping widgets in a
 * stacked layout. `showCurrent` picks what is visible from `m_retry`, the kind of login and
 * `m_loaded`; an edit gets its form only after `loadFromServer` has filled the controllers. The
 * controllers and the picture belong to the page, not to one form. `signup` and `save` check the
 * texts, add the picture and post; their reply handlers reach the page through a `QPointer`,
 * because it may be closed by then.
 */
#include "account/screens/ActivityAddOrEditAccount.h"

#include "account/AccountEditing.h"
#include "account/SignInFlow.h"
#include "account/screens/AuthButton.h"
#include "account/screens/AuthFormCard.h"
#include "account/screens/AuthPageLayout.h"
#include "account/screens/AuthTextField.h"
#include "account/screens/FailedReply.h"
#include "core/AppVersion.h"
#include "core/Common.h"
#include "core/ConnectionErrors.h"
#include "core/Connectivity.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyCrop.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/PageLook.h"
#include "ui/MyText.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const QString kSending = QStringLiteral("درحال ارسال اطلاعات");

void attention(const QString &text) { MyPopup::message(S::attention(), {.desc = text}); }

// The account picture inside a ring running from the attention to the primary colour.
class PictureRing : public QWidget
{
public:
    explicit PictureRing(QWidget *picture)
    {
        setObjectName(QStringLiteral("pictureRing"));
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(6, 6, 6, 6);
        l->addWidget(picture);
        // The page hides the picture while no form holds it, and a widget hidden explicitly stays
        // hidden under a new parent until it is shown.
        picture->show();
        // Twice the 6-pixel margin: a picture 100 wide gets a ring 112 wide.
        setFixedSize(picture->width() + 12, picture->height() + 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, MyColors::color_attention());
        g.setColorAt(1, MyColors::color_primary());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // Fills the whole ellipse; the picture on top covers the middle, and the margin is what
        // shows as a ring.
        p.drawEllipse(rect());
    }
};

MyText *line(const QString &text, double size, bool bold, const QColor &color)
{
    MyText::Options o;
    o.size = size;
    o.bold = bold;
    o.align = Qt::AlignCenter;
    o.color = color;
    return new MyText(text, o);
}
} // namespace

// `m_loaded` starts true for a sign-up, which has nothing to read, and false for an edit, which
// makes `showCurrent` start the read.
ActivityAddOrEditAccount::ActivityAddOrEditAccount(bool isEdit, QWidget *parent)
    : QWidget(parent), m_isEdit(isEdit), m_loaded(!isEdit), m_store(new TextController({}, this)),
      m_user(new TextController({}, this)), m_pass(new TextController({}, this)), m_pass2(new TextController({}, this)),
      m_mobile(new TextController({}, this))
{
    setObjectName(QStringLiteral("ActivityAddOrEditAccount"));
    setLayoutDirection(Qt::RightToLeft);
    MyCrop::clearCropFile();
    MyImageView::Options io;
    io.size = 100;
    io.circle_mode = true;
    io.edit_mode = true;
    io.icon = MyIcons::Kind::Person;
    // The page keeps the picture until a form's ring takes it: a page that never shows its form
    // (no permission) still deletes it.
    m_img = new MyImageView(isEdit ? G::PROFILE() : QStringLiteral("f"), io, this);
    m_img->setObjectName(QStringLiteral("accountPicture"));
    m_img->hide();
    // Only the callbacks that `makeOwnerCurrent` uses are set. `login` calls `showWait` and others
    // without a test, so it must not be run on this flow.
    SignInFlow::Ui ui;
    ui.message = [](const QString &title, const QString &text) { MyPopup::message(title, {.desc = text}); };
    ui.showMain = [] { Common::closeAllOpenMainPage(); };
    m_flow = new SignInFlow(std::move(ui), this);
    m_stack = new QStackedLayout(this);
    showCurrent();
}

void ActivityAddOrEditAccount::leave() { Common::closePage(this); }

// Looks up the object names given in `buildForm`; null while no form exists, and for "repeatField"
// in edit mode.
AuthTextField *ActivityAddOrEditAccount::field(const QString &name) const { return findChild<AuthTextField *>(name); }

void ActivityAddOrEditAccount::showCurrent()
{
    QWidget *next = nullptr;
    // The order counts: a retry page hides every other state, and the employee test comes before
    // loading, so such a login never sends the read.
    if (m_retry) {
        next = m_retry;
    } else if (Login::isLogAsMarketer()) {
        next = Common::noPermissionUi();
    } else if (!m_loaded) {
        next = Common::loading_screen(S::reciving_data());
        next->setObjectName(QStringLiteral("accountLoading"));
        loadFromServer();
    } else {
        next = buildForm();
    }
    // Holds when the retry page is asked for while it is already showing.
    if (next == m_shown)
        return;
    QWidget *old = m_shown;
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    m_shown = next;
    if (old && old != m_retry) {
        m_stack->removeWidget(old);
        // Deletion waits for the event loop, so a button handler of the old page that led here can
        // still finish.
        old->deleteLater();
    }
}

void ActivityAddOrEditAccount::showRetry(const QString &text, bool noNetwork)
{
    // Once `m_retry` is cleared, `showCurrent` finds `m_loaded` still false, builds a new loading
    // page and reads again.
    if (PageLook::makeRetry(
            &m_retry, m_stack, text, noNetwork, QString(), QStringLiteral("accountRetry"), [this] { showCurrent(); },
            [this] { leave(); }))
        showCurrent();
}

void ActivityAddOrEditAccount::loadFromServer()
{
    if (m_reading)
        return;
    // One read at a time. While the page lives, each way out of the callbacks must clear this
    // before it shows the retry page, or the next try would stop at the test above.
    m_reading = true;
    QPointer<ActivityAddOrEditAccount> self(this);
    Common::isConnectingToInternet(this, [self](bool online) {
        if (!self)
            return;
        if (!online) {
            self->m_reading = false;
            self->showRetry(QStringLiteral("اتصال به اینترنت یافت نشد."), true);
            return;
        }
        AccountEditing::readMyAccount(self, [self](const HttpReply &reply) {
            if (!self)
                return;
            self->m_reading = false;
            const auto read = reply.isOk() ? AccountEditing::AccountRead::parse(reply.body) : std::nullopt;
            if (!read) {
                // The form stays away until a read succeeds: saved empty, it would blank the
                // store name and the mobile on the server.
                if (reply.statusCode != 0 && reply.statusCode != 200)
                    Common::handel_connection_error(reply);
                self->showRetry(reply.failure == HttpReply::Failure::Timeout
                                    ? QStringLiteral("پاسخی دریافت نشد. دوباره تلاش کنید.")
                                    : QStringLiteral("خطا در دریافت اطلاعات"),
                                false);
                return;
            }
            // All of this is set before `showCurrent`, because `buildForm` copies the texts into
            // the fields and locks the mobile by `m_mobileValid`. A value missing from the reply
            // becomes an empty text.
            self->m_store->setText(read->name.value_or(QString()));
            self->m_user->setText(read->userName.value_or(QString()));
            self->m_pass->setText(read->password.value_or(QString()));
            self->m_mobile->setText(read->mobile.value_or(QString()));
            self->m_mobileValid = read->mobileValid;
            self->m_loaded = true;
            self->showCurrent();
        });
    });
}

QWidget *ActivityAddOrEditAccount::buildForm()
{
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 8, 0, 8);
    auto *ringRow = new QHBoxLayout;
    ringRow->addStretch(1);
    // The picture moves from form to form; the ring of the old form must not take it along.
    ringRow->addWidget(new PictureRing(m_img));
    ringRow->addStretch(1);
    col->addLayout(ringRow);
    col->addWidget(line(m_isEdit ? QStringLiteral("حساب شما") : QStringLiteral("شروعی ساده و سریع"), 22, true,
                        MyColors::text_black()));
    if (!m_isEdit)
        col->addWidget(line(QStringLiteral("اطلاعات پایهٔ فروشگاه را تکمیل کنید"), 13, false, MyColors::text_gray()));

    QList<QWidget *> card;
    auto add = [&](const QString &name, const QString &label, TextController *c, AuthIcon icon,
                   AuthTextField::Options::Keyboard kb, bool password, bool readOnly) {
        AuthTextField::Options o;
        o.label = label;
        o.controller = c;
        o.icon = icon;
        o.keyboardType = kb;
        o.isPassword = password;
        o.readOnly = readOnly;
        auto *f = new AuthTextField(o);
        f->setObjectName(name);
        // The controller can hold text before its field exists, as after a read, so the field is
        // given that text here.
        f->field()->setText(c->text());
        card << f;
    };
    using KB = AuthTextField::Options::Keyboard;
    add(QStringLiteral("storeNameField"), S::store_name(), m_store, AuthIcon::Store, KB::Text, false, false);
    // The last argument makes the field read-only: the user name can be typed for a new account
    // but not changed in an edit.
    add(QStringLiteral("userNameField"), S::username(), m_user, AuthIcon::Person, KB::Text, false, m_isEdit);
    add(QStringLiteral("passwordField"), S::password(), m_pass, AuthIcon::Lock, KB::VisiblePassword, true, false);
    // Only `signup` passes `m_pass2` on; `save` works with `m_pass` alone, so an edit has no
    // repeat field.
    if (!m_isEdit)
        add(QStringLiteral("repeatField"), QStringLiteral("تکرار ") + S::password(), m_pass2, AuthIcon::LockRepeat,
            KB::VisiblePassword, true, false);
    // Locked only if the server reported the number as valid; otherwise an edit can still change
    // it.
    add(QStringLiteral("mobileField"), S::phone_number(), m_mobile, AuthIcon::Phone, KB::Phone, false, m_mobileValid);
    if (m_isEdit) {
        auto *note = new QWidget;
        auto *nr = new QHBoxLayout(note);
        nr->setContentsMargins(4, 0, 4, 0);
        auto *icon = new QLabel;
        icon->setPixmap(authIcon(AuthIcon::Info, MyColors::text_gray(), 14).pixmap(14, 14));
        nr->addWidget(icon);
        MyText::Options o;
        o.size = 11;
        o.color = MyColors::text_gray();
        o.align = Qt::AlignLeading | Qt::AlignVCenter;
        nr->addWidget(new MyText(QStringLiteral("نام کاربری و شمارهٔ تأییدشده قابل ویرایش نیستند."), o), 1);
        card << note;
    }
    m_button = m_isEdit
                   ? authButton(QStringLiteral("ذخیرهٔ تغییرات"), AuthIcon::Save, true, [this] { save(); })
                   : authButton(QStringLiteral("ساخت حساب کاربری"), AuthIcon::AddPerson, true, [this] { signup(); });
    m_button->setObjectName(QStringLiteral("accountSubmit"));
    card << m_button;
    col->addWidget(new AuthFormCard(card));
    if (!m_isEdit) {
        auto *version =
            line(QStringLiteral("شماره نسخه: ") + Common::enToFa(AppVersion::name()), 11, false, MyColors::text_gray());
        version->setObjectName(QStringLiteral("versionLine"));
        col->addWidget(version);
    }
    return new AuthPageLayout(
        m_isEdit ? QStringLiteral("ویرایش حساب کاربری") : S::signup(),
        m_isEdit ? QString() : QStringLiteral("چند قدم تا ساخت حساب فروشگاهی شما مانده است"), column,
        [this] { leave(); }, true);
}

RequestFields &ActivityAddOrEditAccount::addImageToParam(MyImageView *img, RequestFields &params,
                                                         const QString &extention)
{
    // On each early return "base64string" is left out, and the callers then put an empty text in
    // `form.picture`: no picture to send.
    if (!img || !img->is_edited)
        return params;
    // Without a path from the picture itself, the crop file in the image folder is used. The
    // folder must end in a separator: "/data/img/" and "png" give "/data/img/crop.png".
    const QString path = img->cropFilePath.value_or(
        G::imgDir().isEmpty() ? QString() : G::imgDir() + QStringLiteral("crop.") + extention);
    if (path.isEmpty() || !QFile::exists(path))
        return params;
    const QString base64 = AccountEditing::pictureBase64(path);
    if (!base64.isEmpty())
        params.insert(QStringLiteral("base64string"), base64);
    return params;
}

void ActivityAddOrEditAccount::signup()
{
    // A copy of the texts, captured by value below, so the account is made from what was sent even
    // if the fields change meanwhile.
    AccountEditing::SignUpForm form{m_store->text(), m_user->text(),   m_pass->text(),
                                    m_pass2->text(), m_mobile->text(), {}};
    if (const auto refusal = AccountEditing::signUpRefusal(form)) {
        attention(*refusal);
        return;
    }
    // Only a carrier for `addImageToParam`: the one value is taken out, and the set itself is not
    // sent.
    RequestFields picture;
    addImageToParam(m_img, picture);
    form.picture = picture.value(QStringLiteral("base64string"));
    Common::wait(this, kSending, false);
    QPointer<ActivityAddOrEditAccount> self(this);
    AccountEditing::signUp(form, this, [self, form](const HttpReply &reply) {
        // Before the page test, so the overlay goes even when the page is already closed.
        Common::dismissWait();
        if (!self)
            return;
        // A failed request closes the page; the refusals further down leave it open, so the texts
        // can be corrected and sent again.
        if (reply.statusCode != 200) {
            self->leave();
            tellFailedReply(reply);
            return;
        }
        const auto r = SignInRequests::SignInReply::parse(reply.body);
        if (!r) {
            attention(S::error_try_again_later());
            return;
        }
        if (r->massage == QLatin1String("userNameExist")) {
            attention(QStringLiteral("نام کاربری قبلاً انتخاب شده است."));
            return;
        }
        if (r->massage == QLatin1String("signInSuccessful")) {
            // The flow outlives this screen, which the main screen replaces.
            SignInFlow *flow = self->m_flow;
            flow->setParent(nullptr);
            const bool current = flow->makeOwnerCurrent(form.userName, form.password, form.storeName, *r);
            // With its parent taken away nothing else deletes the flow. `showMain` may have closed
            // the page by now, so `self` must not be used from here on.
            flow->deleteLater();
            // On false, `makeOwnerCurrent` has already told the user why, so nothing is added
            // here.
            if (current)
                attention(QStringLiteral("حساب کاربری با موفقیت ثبت شد."));
        } else {
            attention(S::error_try_again_later());
        }
        if (!r->massage_to_show.isEmpty())
            attention(r->massage_to_show);
    });
}

void ActivityAddOrEditAccount::save()
{
    // Only the password is checked before an edit; the other texts go to the server as they stand.
    if (const auto refusal = AccountEditing::editRefusal(m_pass->text())) {
        attention(*refusal);
        return;
    }
    AccountEditing::EditForm form{m_store->text(), m_user->text(), m_pass->text(), m_mobile->text(), {}};
    RequestFields picture;
    addImageToParam(m_img, picture);
    form.picture = picture.value(QStringLiteral("base64string"));
    Common::wait(this, kSending, false);
    QPointer<ActivityAddOrEditAccount> self(this);
    AccountEditing::edit(form, this, [self, form](const HttpReply &reply) {
        Common::dismissWait();
        // Also ahead of the page test: the server may have taken a new picture even though this
        // page is gone, so the old one must not be reused.
        MyImageView::_evict(G::PROFILE());
        if (!self)
            return;
        if (AccountEditing::isEditSuccess(reply)) {
            // Stored before the main screen is opened again, so that screen is built with the new
            // values.
            AccountEditing::storeEdited(form);
            Common::closeAllOpenMainPage();
            attention(QStringLiteral("تغییرات ذخیره شد."));
            return;
        }
        // A 200 reply that is no success keeps the page and its texts for another try; any other
        // status closes it.
        if (reply.statusCode == 200) {
            attention(QStringLiteral("خطا. لطفا دوباره تلاش کنید."));
            return;
        }
        self->leave();
        tellFailedReply(reply);
    });
}
