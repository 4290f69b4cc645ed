#include "sales/screens/InvoiceViewScreens.h"

#include "core/ScreenHooks.h"
#include "records/Buy_Sell.h"
#include "sales/screens/ActivityViewBuySell.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"

namespace InvoiceViewScreens {

void install()
{
    ScreenHooks::set(
        QStringLiteral("ActivityViewBuySell"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityViewBuySell(args.value(Buy_Sell::ID).toLongLong()), std::move(onClose));
        });
    // The lists' sheet: it answers "deleted" after the invoice was removed, "refresh" after a change.
    ScreenHooks::set(QStringLiteral("ActivityViewBuySell.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                               std::function<void()> onClose) {
        const qint64 id = args.value(Buy_Sell::ID).toLongLong();
        const Buy_Sell_i record = Buy_Sell::getInstance(id);
        ActivityViewBuySell::openBottomSheet(
            record, Common::hostWindow(), [args] { ScreenHooks::giveResult(args, QStringLiteral("refresh")); },
            [args] { ScreenHooks::giveResult(args, QStringLiteral("deleted")); });
        QWidget *sheet = MyBottomSheet::shown();
        if (sheet && onClose)
            QObject::connect(sheet, &QObject::destroyed, [onClose] { onClose(); });
        else if (onClose)
            onClose();
    });
}

} // namespace InvoiceViewScreens
