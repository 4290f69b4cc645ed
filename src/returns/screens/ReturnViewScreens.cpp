#include "returns/screens/ReturnViewScreens.h"

#include "core/ScreenHooks.h"
#include "records/BackBuySell.h"
#include "returns/screens/ActivitySelectProductFromTransactions.h"
#include "returns/screens/ActivityViewBackFromBuySell.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"

namespace ReturnViewScreens {

void install()
{
    ScreenHooks::set(QStringLiteral("ActivitySelectProductFromTransactions"), [](const ScreenHooks::Args &args,
                                                                                 std::function<void()> onClose) {
        auto *page = new ActivitySelectProductFromTransactions(args.value(QStringLiteral("isBackFromSell")).toBool(),
                                                               args.value(QStringLiteral("person_id")).toLongLong(),
                                                               [args](const QList<qint64> &ids) {
                                                                   QVariantList answer;
                                                                   for (qint64 id : ids)
                                                                       answer << id;
                                                                   ScreenHooks::giveResult(args, answer);
                                                               });
        Common::openActivity(page, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityViewBackFromBuySell"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityViewBackFromBuySell(args.value(BackBuySell::ID).toLongLong()),
                                              std::move(onClose));
                     });
    // The lists' sheet: it answers "refresh" after an edit, "deleted" after the return was removed.
    ScreenHooks::set(QStringLiteral("ActivityViewBackFromBuySell.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                                       std::function<void()> onClose) {
        const BackBuySell_i record = BackBuySell::getInstance(args.value(BackBuySell::ID).toLongLong());
        ActivityViewBackFromBuySell::openBottomSheet(
            record, Common::hostWindow(), [args] { ScreenHooks::giveResult(args, QStringLiteral("refresh")); },
            [args] { ScreenHooks::giveResult(args, QStringLiteral("deleted")); });
        QWidget *sheet = MyBottomSheet::shown();
        if (sheet && onClose)
            QObject::connect(sheet, &QObject::destroyed, [onClose] { onClose(); });
        else if (onClose)
            onClose();
    });
}

} // namespace ReturnViewScreens
