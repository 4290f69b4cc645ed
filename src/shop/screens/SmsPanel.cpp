/*
 * Sends text messages through the panel's server and turns its answers into dialogs or plain text.
 * The three public sends differ in the data they read and share smsPanelSend, which checks the
 * right, shows the overlay, posts and passes the reply to showReply. showReply and replyText both
 * sort a reply with SmsPanelRequests::readSend and draw on the same wording helpers, so a change
 * of outcome has to be made in both.
 */
#include "shop/screens/SmsPanel.h"

#include "account/Access.h"
#include "core/ConnectionErrors.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "shop/SmsPanelRequests.h"
#include "shop/screens/ActivitySmsPanelDraft.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/PageNavigator.h"

#include <QApplication>

namespace {

const QString kSmsSendFailed = QStringLiteral("خطا در ارسال پیامک");

QString smsPanelRefusalText(SmsPanelRequests::SendOutcome refusal)
{
    using SmsPanelRequests::SendOutcome;
    switch (refusal) {
    case SendOutcome::DraftNotValid:
        return QStringLiteral("قالب پیامک تایید نشده است. لطفا قالب پیامک را بررسی نمایید.");
    case SendOutcome::DraftNotInit:
        return QStringLiteral("قالب پیامک ثبت نشده است. لطفا برای ثبت قالب پیامک اقدام کنید.");
    case SendOutcome::NoCredit:
        return QStringLiteral("اعتبار پیامک شما به اتمام رسیده است. لطفا برای شارژ آن اقدام نمایید.");
    // Covers the general error and any outcome without words of its own, so the result is never
    // empty.
    default:
        return S::error_try_again_later();
    }
}

QString smsPanelSentText() { return QStringLiteral("پیامک با موفقیت ارسال شد."); }

void smsPanelRefusal(const QString &text) { MyPopup::message(kSmsSendFailed, {.desc = text}); }

// The common path of the three sends. Each way out runs `done` if there is one, so a caller
// waiting for it is not left hanging. `read` is a function so that the record is not read before
// the right has been checked.
void smsPanelSend(QWidget *context, const std::function<SmsPanelRequests::SendData()> &read, std::function<void()> done)
{
    if (!Access::isSMS()) {
        if (done)
            done();
        return;
    }
    // The overlay needs a widget: the given one, else the page on top, else the host window. If
    // there is none of these, the request still goes out, without an overlay.
    if (!context && Common::navigator())
        context = Common::navigator()->top();
    if (!context)
        context = Common::hostWindow();
    if (context)
        Common::wait(context, QStringLiteral("درحال ارسال اطلاعات"), false);
    const RequestFields fields = SmsPanelRequests::sendFields(read());
    // The answer is awaited by the application, not by the page: a page closed meanwhile must
    // not leave the overlay up.
    const bool sent = SmsPanelRequests::post(fields, qApp, [done](const HttpReply &reply) {
        // The overlay goes first so that it does not cover the answer, and `done` comes last
        // because it may close the page or move on.
        Common::dismissWait();
        SmsPanel::showReply(reply);
        if (done)
            done();
    });
    // The request did not start, so the overlay is taken down and `done` is run here instead of in
    // the callback.
    if (!sent) {
        Common::dismissWait();
        if (done)
            done();
    }
}

} // namespace

void SmsPanel::sendSellSms(QWidget *context, qint64 invoiceId, std::function<void()> done)
{
    smsPanelSend(
        context, [invoiceId] { return SmsPanelRequests::sellData(invoiceId); }, std::move(done));
}

void SmsPanel::sendReciveSms(QWidget *context, qint64 payReciveId, std::function<void()> done)
{
    smsPanelSend(
        context, [payReciveId] { return SmsPanelRequests::reciveData(payReciveId); }, std::move(done));
}

void SmsPanel::sendDebtSms(QWidget *context, qint64 personId, std::function<void()> done)
{
    smsPanelSend(
        context, [personId] { return SmsPanelRequests::debtData(personId); }, std::move(done));
}

bool SmsPanel::isResultValid(const QByteArray &body)
{
    using SmsPanelRequests::SendOutcome;
    // An empty result means that the body holds no refusal word; it does not by itself say that
    // the message was sent.
    const auto refusal = SmsPanelRequests::refusalOf(body);
    if (!refusal)
        return true;
    // A missing draft is the one refusal the user can mend on the spot, so its dialog has a button
    // that opens the draft screen.
    if (*refusal == SendOutcome::DraftNotInit)
        MyPopup::message(kSmsSendFailed, {.desc = smsPanelRefusalText(*refusal),
                                          .yes = QStringLiteral("ثبت قالب پیامک"),
                                          .onClick = [] { Common::openActivity(new ActivitySmsPanelDraft); }});
    else
        smsPanelRefusal(smsPanelRefusalText(*refusal));
    return false;
}

void SmsPanel::showReply(const HttpReply &reply)
{
    using SmsPanelRequests::SendOutcome;
    const SmsPanelRequests::SendResult r = SmsPanelRequests::readSend(reply);
    switch (r.outcome) {
    case SendOutcome::Failed:
        Common::handel_connection_error(reply);
        return;
    case SendOutcome::Unreadable:
        // Nothing says the message went out: the same words as the panel's own "error".
        smsPanelRefusal(S::error_try_again_later());
        return;
    case SendOutcome::Sent:
        MyPopup::message(S::attention(), {.desc = smsPanelSentText(), .title_icon = MyIcons::Kind::Sms});
        return;
    case SendOutcome::Message:
        // The panel's words, as they come.
        MyPopup::message(S::attention(), {.desc = r.message, .title_icon = std::nullopt, .plainDesc = true});
        return;
    // What remains are the refusals. isResultValid reads the word from the body again and shows
    // its dialog; its return value is not needed here.
    default:
        isResultValid(reply.body);
        return;
    }
}

QString SmsPanel::replyText(const HttpReply &reply)
{
    using SmsPanelRequests::SendOutcome;
    const SmsPanelRequests::SendResult r = SmsPanelRequests::readSend(reply);
    switch (r.outcome) {
    case SendOutcome::Failed:
        // A time-out has two forms: the client gave up waiting, or the server answered with status
        // 408. Other failures carry their status, so a 500 ends in ".Code: 500".
        if (reply.failure == HttpReply::Failure::Timeout || reply.statusCode == 408)
            return QStringLiteral("پاسخی دریافت نشد. دوباره تلاش کنید.");
        // The words of the connection error dialog.
        return S::error_try_again_later() + QStringLiteral(" .Code: ") + QString::number(reply.statusCode);
    case SendOutcome::Unreadable:
        return S::error_try_again_later();
    case SendOutcome::Sent:
        return smsPanelSentText();
    case SendOutcome::Message:
        return r.message;
    default:
        return smsPanelRefusalText(r.outcome);
    }
}

void SmsPanel::install()
{
    // A missing argument reads as id 0.
    const auto idOf = [](const ScreenHooks::Args &args, const char *key) {
        return args.value(QString::fromLatin1(key)).toLongLong();
    };
    ScreenHooks::set(QStringLiteral("SmsPanel.sendSellSms"),
                     [idOf](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         // Callers by name have no widget to pass; with a null context
                         // smsPanelSend finds the current page itself. onClose takes the place of
                         // `done`, so it runs after the answer has been shown and does not wait
                         // for that dialog to close.
                         sendSellSms(nullptr, idOf(args, "buy_sell_id"), std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("SmsPanel.sendReciveSms"),
                     [idOf](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         sendReciveSms(nullptr, idOf(args, "pay_recive_id"), std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("SmsPanel.sendDebtSms"),
                     [idOf](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         sendDebtSms(nullptr, idOf(args, "person_id"), std::move(onClose));
                     });
}
