/*
 * Binds screen names to the code that opens them: a picker that answers with a list, a page built
 * from one id, and an action sheet. The picker's answer travels back through the argument map it
 * was opened with, while the sheet reports through its two callbacks. Opening by name relies on
 * install() having run.
 */
#include "returns/screens/ReturnViewScreens.h"

#include "core/ScreenHooks.h"
#include "records/BackBuySell.h"
#include "returns/screens/ActivitySelectProductFromTransactions.h"
#include "returns/screens/ActivityViewBackFromBuySell.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/ScreenPages.h"

namespace ReturnViewScreens {

void install()
{
    ScreenHooks::set(QStringLiteral("ActivitySelectProductFromTransactions"), [](const ScreenHooks::Args &args,
                                                                                 std::function<void()> onClose) {
        // The answer callback keeps its own copy of args: the page outlives this call, where args
        // is a mere reference.
        auto *page = new ActivitySelectProductFromTransactions(args.value(QStringLiteral("isBackFromSell")).toBool(),
                                                               args.value(QStringLiteral("person_id")).toLongLong(),
                                                               [args](const QList<qint64> &ids) {
                                                                   QVariantList answer;
                                                                   // Each id becomes a QVariant of its own; an empty
                                                                   // choice answers an empty list.
                                                                   for (qint64 id : ids)
                                                                       answer << id;
                                                                   ScreenHooks::giveResult(args, answer);
                                                               });
        Common::openActivity(page, std::move(onClose));
    });
    ScreenPages::page<ActivityViewBackFromBuySell>(QStringLiteral("ActivityViewBackFromBuySell"), BackBuySell::ID);
    // The lists' sheet: it answers "refresh" after an edit, "deleted" after the return was removed.
    ScreenPages::sheet(QStringLiteral("ActivityViewBackFromBuySell.openBottomSheet"),
                       [](const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed) {
                           // The return is read when the sheet is opened, so its actions start
                           // from the stored row.
                           const BackBuySell_i record =
                               BackBuySell::getInstance(args.value(BackBuySell::ID).toLongLong());
                           ActivityViewBackFromBuySell::openBottomSheet(record, Common::hostWindow(),
                                                                        std::move(changed), std::move(removed));
                       });
}

} // namespace ReturnViewScreens
