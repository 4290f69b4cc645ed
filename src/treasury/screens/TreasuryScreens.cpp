#include "treasury/screens/TreasuryScreens.h"

#include "core/ScreenHooks.h"
#include "records/Pay_Recive.h"
#include "treasury/screens/ActivityAddOrEditPayRecive.h"
#include "treasury/screens/ActivityViewPayResive.h"
#include "treasury/screens/ChequeScreens.h"
#include "ui/MyBottomSheet.h"
#include "ui/CommonUi.h"

namespace TreasuryScreens {

void install()
{
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditPayRecive"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(new ActivityAddOrEditPayRecive(args.value(Pay_Recive::PAYER_ID).toLongLong(),
                                                            args.value(Pay_Recive::RECEIVER_ID).toLongLong(),
                                                            args.value(Pay_Recive::ID).toLongLong(),
                                                            args.value(Pay_Recive::BUY_SELL_ID).toLongLong(),
                                                            args.value(QStringLiteral("is_draft")).toBool()),
                             std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityViewPayResive"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(new ActivityViewPayResive(args.value(Pay_Recive::ID).toLongLong()), std::move(onClose));
    });
    // The lists' sheet: it answers "deleted" after the record was removed, "refresh" after a change.
    ScreenHooks::set(QStringLiteral("ActivityViewPayResive.openBottomSheet"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        const qint64 id = args.value(Pay_Recive::ID).toLongLong();
        Pay_Recive_i record = Pay_Recive::getInstance(id);
        record.pay_recive_id = id;
        ActivityViewPayResive::openBottomSheet(
            Common::hostWindow(), [args] { ScreenHooks::giveResult(args, QStringLiteral("refresh")); }, record,
            args.value(QStringLiteral("person_id")).toLongLong(), [args] { ScreenHooks::giveResult(args, QStringLiteral("deleted")); });
        QWidget *sheet = MyBottomSheet::shown();
        if (sheet && onClose)
            QObject::connect(sheet, &QObject::destroyed, [onClose] { onClose(); });
        else if (onClose)
            onClose();
    });
    ChequeScreens::install();
}

} // namespace TreasuryScreens
