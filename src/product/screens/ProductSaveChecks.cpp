/*
 * Turns a stopped save into a popup. An error gets a plain message and ends there; a warning gets
 * a yes/no alert whose yes clears one switch and queues saveAgain on the event loop.
 */
#include "product/screens/ProductSaveChecks.h"

#include "ui/MyPopup.h"

#include <QPointer>

namespace ProductSaveChecks {

void ask(NormalProductForm::Check c, NormalProductForm::Switches *switches, QObject *screen,
         std::function<void()> saveAgain)
{
    using F = NormalProductForm;
    if (!F::isWarning(c)) {
        MyPopup::message(F::checkTitle(c), {.desc = F::checkText(c)});
        return;
    }
    QPointer<QObject> guard(screen);
    MyPopup::AlertOptions o;
    o.desc = F::checkText(c);
    o.yes = QStringLiteral("ذخیره کن");
    o.no = QStringLiteral("لغو");
    o.no_work = [] {};
    // `switches` is a raw pointer, so the guard has to be tested before anything is written
    // through it.
    o.yes_work = [guard, switches, c, saveAgain] {
        if (!guard)
            return;
        // Only the confirmed warning is switched off, so the repeated save can still stop at a
        // different check and come back here.
        switch (c) {
        case F::Check::DuplicateName:
            switches->name = false;
            break;
        case F::Check::ZeroBuyPrice:
            switches->zeroBuyPrice = false;
            break;
        case F::Check::DuplicateCode:
            switches->code = false;
            break;
        case F::Check::DuplicateBarcode:
            switches->barcode = false;
            break;
        default:
            break;
        }
        // After the warning has closed, so a new warning can open.
        QMetaObject::invokeMethod(
            guard,
            [guard, saveAgain] {
                if (guard)
                    saveAgain();
            },
            Qt::QueuedConnection);
    };
    if (c == F::Check::DuplicateBarcode)
        o.title_icon = MyPopup::Glyph::Info;
    MyPopup::dialogAlert(F::checkTitle(c), o);
}

} // namespace ProductSaveChecks
