#include "ConnectionErrors.h"

#include "core/ConnectionErrors.h"
#include "core/S.h"
#include "ui/MyPopup.h"

void installConnectionErrorPresenter()
{
    // A request's failure arrives from its reply handler: the message must not hold it up.
    Common::setMessagePresenter(
        [](const QString &title, const QString &text) { MyPopup::message(title, {.desc = text, .yes = S::ok()}); });
}
