#include "treasury/screens/TreasuryScreens.h"

#include "core/ScreenHooks.h"
#include "records/Pay_Recive.h"
#include "treasury/screens/ActivityAddOrEditPayRecive.h"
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
}

} // namespace TreasuryScreens
