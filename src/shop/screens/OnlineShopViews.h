#pragma once

#include "shop/OnlineShop.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedLayout;

// How the online-shop screens answer the server: the messages, notices and retry views they
// share.
namespace OnlineShopViews {

QString pageTitle(); // "آنلاین شاپ"
QString noConnectionText(); // "اتصال به اینترنت یافت نشد."
QString noReplyText(); // "پاسخی دریافت نشد. دوباره تلاش کنید."
QString errorNoticeText(); // "خطایی رخ داده. دوباره تلاش کنید."
QString savedText(); // "اطلاعات با موفقیت ثبت شد."
QString shopIdTakenText();
QString tryLaterText(); // "خطا. لطفا دقایقی بعد دوباره تلاش کنید."
QString sendingText(); // "ارسال اطلاعات ... "

// A "توجه" message.
void notice(const QString &text);
// The snack bar "خطایی رخ داده. دوباره تلاش کنید.".
void errorSnack();
// Closes the page, then says "خطا".
void closeWithError(QWidget *page);
// Closes the page, then says the data was saved.
void closeWithSaved(QWidget *page);

// The retry views of the settings' requests: no connection, or no reply in time.
QWidget *noConnectionView(std::function<void()> retry, std::function<void()> onClose = {});
QWidget *noReplyView(std::function<void()> retry, std::function<void()> onClose = {});

// A page's view (its form, its retry) made again: `view` takes the slot and is shown by `show`,
// and the one it replaces leaves the stack.
void replaceView(QStackedLayout *stack, QPointer<QWidget> &slot, QWidget *view,
                 const std::function<void(QWidget *)> &show);

// The wait overlay of a save; the user cannot dismiss it.
void showSending(QWidget *context);

// The answer to "update_slider" and "update_off_code" (the overlay removed first): "ok" closes
// with the saved message, "error" shows the snack bar, a failed status closes with "خطا", any
// other reply does nothing, and no reply at all leaves the form as it is with a notice.
void afterListUpdate(QWidget *page, const OnlineShop::Result<bool> &r);

} // namespace OnlineShopViews
