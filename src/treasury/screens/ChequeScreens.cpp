/*
 * Connects the cheque screens to the names under which other code opens them. install() stores
 * handlers with ScreenHooks and ScreenPages; each later turns an argument map into a page or a
 * sheet and passes the close or change callbacks on. It has to run before one of these names is
 * opened.
 */
#include "treasury/screens/ChequeScreens.h"

#include "core/ScreenHooks.h"
#include "records/Cheque.h"
#include "treasury/screens/ActivityAddOrEditCheque.h"
#include "treasury/screens/ActivityChequeFilter.h"
#include "treasury/screens/ActivityViewCheque.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/ScreenPages.h"

namespace ChequeScreens {

void install()
{
    ScreenHooks::set(
        QStringLiteral("ActivityAddOrEditCheque"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            // A working copy is named by its draft key.
            const qint64 id = args.value(Cheque::ID, args.value(QStringLiteral("cheque_draft_id"))).toLongLong();
            // The draft key counts only when Cheque::ID is absent; an ID given as 0 stays 0. Other
            // missing arguments convert to 0 or false.
            Common::openActivity(new ActivityAddOrEditCheque(id, args.value(Cheque::BUY_SELL_ID).toLongLong(),
                                                             args.value(Cheque::PAYER_ID).toLongLong(),
                                                             args.value(Cheque::RECEIVER_ID).toLongLong(),
                                                             args.value(QStringLiteral("is_draft")).toBool()),
                                 std::move(onClose));
        });
    ScreenPages::page<ActivityViewCheque>(QStringLiteral("ActivityViewCheque"), Cheque::ID);
    // The lists' sheet: it answers "deleted" after the cheque was removed, "refresh" after a change.
    ScreenPages::sheet(QStringLiteral("ActivityViewCheque.openBottomSheet"),
                       [](const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed) {
                           // The sheet needs a whole record but the caller sends just an id, so
                           // the cheque is read when the sheet opens and its id is set explicitly.
                           const qint64 id = args.value(Cheque::ID).toLongLong();
                           Cheque_i record = Cheque::getInstance(id);
                           record.cheque_id = id;
                           ActivityViewCheque::openBottomSheet(record, Common::hostWindow(), std::move(changed),
                                                               std::move(removed));
                       });
    // Opened with the criteria to edit under "filter"; answers the new ChequeFilter when applied,
    // nothing when left by back.
    ScreenHooks::set(QStringLiteral("ActivityChequeFilter"), [](const ScreenHooks::Args &args,
                                                                std::function<void()> onClose) {
        // Without a "filter" argument this gives a default-constructed ChequeFilter.
        const ChequeFilter filter = args.value(QStringLiteral("filter")).value<ChequeFilter>();
        Common::openActivity(new ActivityChequeFilter(filter,
                                                      [args](const ChequeFilter &chosen) {
                                                          // The arguments are captured by value because the
                                                          // user applies the filter after this handler has
                                                          // returned, and giveResult needs them to reach the
                                                          // opener.
                                                          ScreenHooks::giveResult(args, QVariant::fromValue(chosen));
                                                      }),
                             std::move(onClose));
    });
}

} // namespace ChequeScreens
