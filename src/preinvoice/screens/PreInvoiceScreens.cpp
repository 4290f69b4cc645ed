/*
 * Ties the names of two screens to code that builds them, so a caller can open either by name and
 * arguments without including its class.
 */
#include "preinvoice/screens/PreInvoiceScreens.h"

#include "core/ScreenHooks.h"
#include "preinvoice/screens/ActivityAddOrEditPreInvoice.h"
#include "preinvoice/screens/ActivityPreInvoiceList.h"
#include "records/PreInvoice.h"
#include "ui/CommonUi.h"
#include "ui/ScreenPages.h"

namespace PreInvoiceScreens {

void install()
{
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditPreInvoice"), [](const ScreenHooks::Args &args,
                                                                       std::function<void()> onClose) {
        // Each call builds a new editor, with the record id first and the person id second, and
        // passes onClose on.
        Common::openActivity(new ActivityAddOrEditPreInvoice(args.value(PreInvoice::ID).toLongLong(),
                                                             args.value(PreInvoice::PERSON_ID).toLongLong()),
                             std::move(onClose));
    });
    ScreenPages::page<ActivityPreInvoiceList>(QStringLiteral("ActivityPreInvoiceList"), PreInvoice::PERSON_ID);
}

} // namespace PreInvoiceScreens
