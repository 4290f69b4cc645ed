/*
 * Hands the update logic a set of callbacks that draw its question, messages and waiting overlay,
 * then registers a named entry through which a screen can start a check without including the
 * updater. The callbacks are installed before the entry is registered, so a check opened through
 * it finds its dialogs in place.
 */
#include "settings/screens/UpdaterDialogs.h"

#include "core/ScreenHooks.h"
#include "settings/Updater.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"

namespace UpdaterDialogs {

void install()
{
    UpdaterUi ui;
    ui.askUpdate = [](std::function<void()> yes, std::function<void()> no) {
        MyPopup::AlertOptions o;
        o.desc = QStringLiteral("بروزرسانی جدید ارائه شده است. آیا مایل به دریافت هستید؟");
        o.yes = QStringLiteral("بله");
        o.no = QStringLiteral("خیر");
        // Enter answers "بله"; Esc closes the question and leaves the offer for next time.
        o.yes_work = std::move(yes);
        o.no_work = std::move(no);
        MyPopup::dialogAlert(QStringLiteral("بروزرسانی"), std::move(o));
    };
    ui.upToDate = [] {
        MyPopup::MessageOptions o;
        o.desc = QStringLiteral("شما از آخرین نسخه نرم‌افزار استفاده می‌کنید.");
        o.title_icon = MyPopup::Glyph::Check;
        MyPopup::message(QStringLiteral("بروزرسانی"), std::move(o));
    };
    ui.noInternet = [] { MyPopup::noIntenet(); };
    ui.showWait = [](const QString &text) { Common::wait(Common::hostWindow(), text, false); };
    ui.dismissWait = [] { Common::dismissWait(); };
    ui.downloadFailed = [] {
        MyPopup::MessageOptions o;
        o.desc = QStringLiteral("خطا در دریافت فایل");
        MyPopup::message(QStringLiteral("خطا"), std::move(o));
    };
    // ui is moved from here, so a callback has to be assigned above this line to reach the
    // updater.
    Updater::setUi(std::move(ui));

    // onClose travels on to checkUpdate() by move, so the overlay's close routine is then in the
    // updater's hands.
    ScreenHooks::set(
        QStringLiteral("Updater.checkUpdate"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            // No context: the caller's overlay must go when the check answers, whatever closed since.
            Updater::checkUpdate(nullptr, args.value(QStringLiteral("force_show_result")).toBool(), std::move(onClose));
        });
}

} // namespace UpdaterDialogs
