/*
 * Shows the user's API key, the number of requests left and a help button, and lets the user
 * replace the key. read() checks the right, then the connection, then asks the service; handle()
 * puts the reply in the fields and build() makes a new page from them. A reset clears the key
 * first, and once the service confirms it, handle() fetches the new key through another read().
 * Callbacks hold the page in a QPointer, because a reply can come after the page is closed.
 */
#include "settings/screens/ActivityAPI.h"

#include "account/Access.h"
#include "core/ConnectionErrors.h"
#include "core/Connectivity.h"
#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "settings/HelpRequests.h"
#include "settings/screens/HelpPages.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kApiTitle = QStringLiteral("رابط برنامه‌نویسی (API)");
}

ActivityAPI::ActivityAPI(bool load, QWidget *parent) : ServerPage(parent)
{
    setObjectName(QStringLiteral("ActivityAPI"));
    if (load)
        read();
}

// Fills the same fields as a service reply and marks them loaded, so a later read() leaves this
// page up while it waits instead of covering it with the loading view.
void ActivityAPI::showInfo(const QString &key, qint64 requests, const QString &help)
{
    apiKey = key;
    requestCount = requests;
    helpLink = help;
    loaded = true;
    build();
}

void ActivityAPI::read()
{
    // Without the right nothing is asked: the key is not this user's to see.
    if (!Access::isAPI()) {
        // build() tests the same right and puts up the no-permission view, so this early return
        // still leaves the page with content.
        build();
        return;
    }
    QPointer<ActivityAPI> self(this);
    const auto again = [self] {
        if (self)
            self->read();
    };
    // Only a page without data gets the loading view; a repeated read keeps the old values on
    // screen until its reply arrives.
    if (!loaded)
        showLoading();
    Common::isConnectingToInternet(this, [self, again](bool online) {
        if (!self)
            return;
        if (!online) {
            self->showRetry(QStringLiteral("اتصال به اینترنت یافت نشد."), MyIcons::Kind::NoInternet, kApiTitle, again);
            return;
        }
        HelpRequests::postApi(QStringLiteral("get_api_info"), self, [self](const HttpReply &reply) {
            if (!self)
                return;
            if (!reply.isOk()) {
                Common::handel_connection_error(reply);
                return;
            }
            self->handle(reply.body, false);
        });
    });
}

void ActivityAPI::reset_key()
{
    // The old key is dropped before the request goes out, and loaded is cleared with it, so the
    // read() that follows a confirmed reset starts as a first read does.
    apiKey.clear();
    loaded = false;
    showLoading();
    QPointer<ActivityAPI> self(this);
    HelpRequests::postApi(QStringLiteral("reset_api_key"), this, [self](const HttpReply &reply) {
        if (!self)
            return;
        if (!reply.isOk()) {
            // The progress view stays until the user leaves.
            Common::handel_connection_error(reply);
            return;
        }
        self->handle(reply.body, true);
    });
}

void ActivityAPI::handle(const QByteArray &body, bool afterReset)
{
    const std::optional<HelpRequests::ApiInfo> info = HelpRequests::parseApi(body);
    // An empty optional means the body could not be parsed. The retry runs read() even after a
    // reset, so trying again never asks for yet another key.
    if (!info) {
        QPointer<ActivityAPI> self(this);
        showRetry(QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید."), MyIcons::Kind::Warning, kApiTitle, [self] {
            if (self)
                self->read();
        });
        return;
    }
    // A reset reply is used for its ok mark and message alone; the key itself comes from the
    // read() started here. In a plain read, a reply that is not ok leaves the three fields as they
    // were.
    if (afterReset) {
        if (info->ok)
            read();
    } else if (info->ok) {
        apiKey = info->key;
        requestCount = info->request;
        helpLink = info->helpLink;
    }
    // The service's message is shown whether or not the reply was ok.
    if (!info->message.isEmpty()) {
        MyPopup::MessageOptions o;
        o.desc = info->message;
        MyPopup::message(QStringLiteral("توجه"), o);
    }
    loaded = true;
    build();
}

void ActivityAPI::askResetKey()
{
    QPointer<ActivityAPI> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای تغییر کلید مطمئن هستید؟");
    o.yes = QStringLiteral("بله");
    o.no = QStringLiteral("لغو");
    o.no_work = [] {};
    o.yes_work = [self] {
        if (self)
            self->reset_key();
    };
    MyPopup::dialogAlert(QStringLiteral("تغییر کلید"), o);
}

void ActivityAPI::build()
{
    auto *page = new QWidget;
    PageLook::prepare(page, QStringLiteral("apiPage"));
    auto *col = Boxes::column(page, {0, 0, 0, 0}, 0);
    QPointer<ActivityAPI> self(this);
    col->addWidget(new MyAppBar(PageLook::titledBar(this, kApiTitle)));
    // Checked here as well as in read(), since showInfo() comes straight to build().
    if (!Access::isAPI()) {
        col->addWidget(Common::noPermissionUi(), 1);
        showContent(page);
        return;
    }
    auto *body = new QWidget;
    body->setMaximumWidth(560);
    auto *rows = Boxes::column(body, {20, 20, 20, 20}, 12);
    auto *copy = new QToolButton;
    copy->setObjectName(QStringLiteral("copyKey"));
    copy->setToolTip(QStringLiteral("کپی"));
    copy->setAutoRaise(true);
    copy->setFocusPolicy(Qt::NoFocus);
    copy->setIcon(MyIcons::icon(MyIcons::Kind::Copy, MyColors::text_gray(), 20));
    // The button keeps its own copy, so it copies the key its page displays even after a reset has
    // cleared apiKey.
    const QString key = apiKey;
    connect(copy, &QToolButton::clicked, copy, [key] { Common::copyToClipboard(key); });
    auto *keyView = new MyTextView({.value = apiKey, .label = QStringLiteral("کلید"), .suffixIcon = copy});
    keyView->setObjectName(QStringLiteral("apiKey"));
    rows->addWidget(keyView);
    auto *count = new MyTextView(
        {.value = Formater::formater_int(requestCount), .label = QStringLiteral("تعداد درخواست قابل ارسال")});
    count->setObjectName(QStringLiteral("apiRequests"));
    rows->addWidget(count);
    auto *change = new MyBtn(
        [self] {
            if (self)
                self->askResetKey();
        },
        QStringLiteral("تغییر کلید"));
    change->setObjectName(QStringLiteral("changeKey"));
    rows->addWidget(change, 0, Qt::AlignHCenter);
    // The lambda copies the link for the same reason; without a link there is no button.
    if (!helpLink.isEmpty()) {
        const QString link = helpLink;
        auto *help = new MyBtn([link] { HelpPages::openLink(link); }, QStringLiteral("راهنما"));
        help->setObjectName(QStringLiteral("apiHelp"));
        rows->addWidget(help, 0, Qt::AlignHCenter);
    }
    rows->addStretch(1);
    HelpPages::addCentred(col, body);
    showContent(page);
}
