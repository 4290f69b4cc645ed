/*
 * Leads the user to the FAQ and the videos first, and to the support channels after that. The
 * support button opens a list of channels; a picked row closes the list and calls one of the open
 * methods, which differ only in the key they send and in how they turn the reply into an address.
 * All of them go through ask(), which shows the wait view, requests the value and then asks the
 * user before opening the link.
 */
#include "settings/screens/ActivityContactUs.h"

#include "core/ConnectionErrors.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "settings/HelpRequests.h"
#include "settings/screens/ActivityFAQ.h"
#include "settings/screens/HelpPages.h"
#include "settings/screens/ActivityHelpVideo.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QPointer>
#include <QVBoxLayout>

ActivityContactUs::ActivityContactUs(QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, QStringLiteral("ActivityContactUs"));
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    col->addWidget(new MyAppBar(PageLook::titledBar(this, S::contact_suport())));
    // The support button's action goes through this guarded pointer, so it does nothing once the
    // page is gone. The other two buttons open new pages and need no pointer to this one.
    QPointer<ActivityContactUs> self(this);
    auto *body = new QWidget;
    body->setMaximumWidth(560);
    auto *rows = Boxes::column(body, {20, 24, 20, 24}, 14);
    MyText::Options to;
    to.bold = true;
    to.align = Qt::AlignHCenter | Qt::AlignVCenter;
    auto *lead = new MyText(
        QStringLiteral(
            "لطفا پیش از ارسال پیام، ابتدا سوالات متداول و فیلم‌های آموزشی را مشاهده نمایید."),
        to);
    lead->setWordWrap(true);
    rows->addWidget(lead);
    // Adds one centred button. The action is moved into the button, and the object name gives the
    // button a fixed identity apart from its visible text.
    const auto button = [rows](const QString &text, const QString &name, std::function<void()> action) {
        auto *b = new MyBtn(std::move(action), text);
        b->setObjectName(name);
        rows->addWidget(b, 0, Qt::AlignHCenter);
    };
    button(QStringLiteral("سوالات متداول"), QStringLiteral("faqButton"), [] { Common::openActivity(new ActivityFAQ); });
    button(QStringLiteral("فیلم‌های آموزشی"), QStringLiteral("videosButton"),
           [] { Common::openActivity(new ActivityHelpVideo); });
    button(QStringLiteral("تماس با پشتیبان"), QStringLiteral("supportButton"), [self] {
        if (self)
            self->showChannels();
    });
    rows->addStretch(1);
    HelpPages::addCentred(col, body);
}

void ActivityContactUs::showChannels()
{
    QPointer<ActivityContactUs> self(this);
    // Wraps a channel's work for use as a row action. closeTopmost() takes whatever popup is on
    // top, so it has to run before the work puts up anything of its own; the other way round it
    // could close the new popup and leave the list. The list closes even if the page is gone, and
    // only the work is skipped.
    const auto on = [self](std::function<void(ActivityContactUs &)> work) {
        return [self, work] {
            MyPopup::closeTopmost();
            if (self)
                work(*self);
        };
    };
    const QList<BottomSheetStruct> rows = {
        {.title = QStringLiteral("دایرکت واتس اپ"),
         .icon = MyIcons::Kind::Chat,
         .onClick = on([](ActivityContactUs &s) { s.openWhatsApp(); })},
        {.title = QStringLiteral("دایرکت تلگرام"),
         .icon = MyIcons::Kind::Sms,
         .onClick = on([](ActivityContactUs &s) { s.openTelegtam(QStringLiteral("telegram_id")); })},
        {.title = QStringLiteral("کانال تلگرام"),
         .icon = MyIcons::Kind::Sms,
         .onClick = on([](ActivityContactUs &s) { s.openTelegtam(QStringLiteral("telegram_channel")); })},
        {.title = QStringLiteral("اینستاگرام"),
         .icon = MyIcons::Kind::Link,
         .onClick = on([](ActivityContactUs &s) { s.openSite(QStringLiteral("instagram")); })},
        {.title = QStringLiteral("وبسایت"), .icon = MyIcons::Kind::Link, .onClick = on([](ActivityContactUs &s) {
                                                                             s.openSite(QStringLiteral("website"));
                                                                         })},
    };
    MyPopup::ListOptions o;
    o.title = QStringLiteral("تماس با پشتیبان");
    o.desc = QStringLiteral("فقط در یک پیام‌رسان، پیام خود را ارسال کنید.")
             + QLatin1Char('\n') + QStringLiteral("پیام را بصورت مختصر و متنی ارسال نمایید.");
    o.title_icon = MyIcons::Kind::Support;
    MyPopup::listAlert(rows, o);
}

void ActivityContactUs::openSite(const QString &key)
{
    // The reply is already the address here, so it passes through unchanged apart from the
    // trimming in ask().
    ask(key, [](const QString &body) { return body; });
}

void ActivityContactUs::openTelegtam(const QString &key)
{
    // The reply is turned into a URL by the helper. FullyEncoded gives a plain ASCII string, with
    // a space written as %20 for example, which can be handed on as text.
    ask(key, [](const QString &body) { return HelpRequests::telegramUrl(body).toString(QUrl::FullyEncoded); });
}

void ActivityContactUs::openWhatsApp()
{
    // This reply is a number rather than an address, so it has its own helper to build the URL.
    ask(QStringLiteral("whatsapp_number"),
        [](const QString &body) { return HelpRequests::whatsAppUrl(body).toString(QUrl::FullyEncoded); });
}

void ActivityContactUs::ask(const QString &key, std::function<QString(const QString &body)> address)
{
    Common::wait(this, QStringLiteral("درحال دریافت اطلاعات..."));
    // The reply arrives after ask() has returned, so the lambda holds its own copy of the address
    // function. It uses nothing of the page itself.
    HelpRequests::postInfo(QStringLiteral("getContactUs"), key, this, [address](const HttpReply &reply) {
        // The wait view goes first, before the reply is examined, so it is gone on the failing
        // path as well as under the question.
        Common::dismissWait();
        if (!reply.isOk()) {
            // A time-out says nothing; every other failure the shared message with its code.
            Common::handel_connection_error(reply);
            return;
        }
        // Trimming comes before the conversion: a reply of "abc" with a line break after it
        // becomes "abc", and the break cannot end up inside the address.
        const QString target = address(reply.text().trimmed());
        MyPopup::AlertOptions o;
        o.desc = QStringLiteral("برای باز شدن لینک گزینه زیر را انتخاب کنید.");
        o.yes = QStringLiteral("مشاهده لینک");
        o.title_icon = MyIcons::Kind::Link;
        // The link is opened from the Yes action alone; the finished address is copied in, as this
        // callback has ended by then.
        o.yes_work = [target] { HelpPages::openLink(target); };
        MyPopup::dialogAlert(QStringLiteral("مشاهده لینک"), o);
    });
}
