/*
 * Holds the wording and the standard reactions that online-shop screens use after a server call,
 * so that the same result looks the same on each of them. The functions keep no state: the caller
 * passes in the page, stack or view slot to act on. A save brackets its request with showSending()
 * and afterListUpdate(), which removes the overlay.
 */
#include "shop/screens/OnlineShopViews.h"

#include "core/S.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

namespace OnlineShopViews {

QString pageTitle() { return QStringLiteral("آنلاین شاپ"); }
QString noConnectionText() { return QStringLiteral("اتصال به اینترنت یافت نشد."); }
QString noReplyText() { return QStringLiteral("پاسخی دریافت نشد. دوباره تلاش کنید."); }
QString errorNoticeText() { return QStringLiteral("خطایی رخ داده. دوباره تلاش کنید."); }
QString savedText() { return QStringLiteral("اطلاعات با موفقیت ثبت شد."); }
QString shopIdTakenText()
{
    return QStringLiteral("شناسه وارد شده قبلاً ثبت شده است. لطفاً از شناسه دیگری استفاده کنید.");
}
QString tryLaterText() { return S::error_try_again_later(); }
QString sendingText() { return QStringLiteral("ارسال اطلاعات ... "); }

void notice(const QString &text)
{
    MyPopup::MessageOptions o;
    o.desc = text;
    MyPopup::message(QStringLiteral("توجه"), o);
}

void errorSnack() { Common::showSnackBar(errorNoticeText(), MyIcons::Kind::Warning); }

void closeWithError(QWidget *page)
{
    // The page goes first; the notice needs nothing from it, so it can still be shown afterwards.
    Common::closePage(page);
    notice(QStringLiteral("خطا"));
}

void closeWithSaved(QWidget *page)
{
    Common::closePage(page);
    notice(savedText());
}

QWidget *noConnectionView(std::function<void()> retry, std::function<void()> onClose)
{
    return Common::tryAgain(noConnectionText(), std::move(retry), MyIcons::Kind::WifiOff, pageTitle(),
                            std::move(onClose));
}

QWidget *noReplyView(std::function<void()> retry, std::function<void()> onClose)
{
    return Common::tryAgain(noReplyText(), std::move(retry), MyIcons::Kind::Warning, pageTitle(), std::move(onClose));
}

void replaceView(QStackedLayout *stack, QPointer<QWidget> &slot, QWidget *view,
                 const std::function<void(QWidget *)> &show)
{
    // The old view is remembered before the slot is overwritten, and removed only once the new one
    // is shown, so the stack does not fall back to some other view. An empty slot, as on first
    // use, just takes the new view. Deletion is deferred because the call may come from a button
    // inside the old view.
    QWidget *old = slot;
    slot = view;
    show(view);
    if (old) {
        stack->removeWidget(old);
        old->deleteLater();
    }
}

void showSending(QWidget *context) { Common::wait(context, sendingText(), false); }

void afterListUpdate(QWidget *page, const OnlineShop::Result<bool> &r)
{
    using OnlineShop::Kind;
    Common::dismissWait();
    switch (r.kind) {
    case Kind::Ok:
        closeWithSaved(page);
        break;
    case Kind::Error:
        errorSnack();
        break;
    case Kind::Failed:
        closeWithError(page);
        break;
    case Kind::NoReply:
        // The page stays open here, as it does after Error, so the typed rows are kept for another
        // try.
        Common::showSnackBar(noConnectionText(), MyIcons::Kind::WifiOff);
        break;
    default:
        break;
    }
}

} // namespace OnlineShopViews
