/*
 * Connects screen names to the code that opens them, for payments, funds and accounts, deposits,
 * withdrawals, costs and cost groups. install() only registers; the lambdas do their work later,
 * when a screen is asked for by name. Each lambda then reads ids out of the argument map by the
 * record classes' own keys. Editors are built and handed to Common::openActivity with a close
 * callback, while sheets need a whole record, so their lambdas load one first and pass on one
 * callback for a change and one for a removal.
 */
#include "treasury/screens/TreasuryScreens.h"

#include "core/ScreenHooks.h"
#include "records/Pay_Recive.h"
#include "records/FundAcc.h"
#include "treasury/screens/ActivityAddOrEditAcc.h"
#include "treasury/screens/ActivityViewAcc.h"
#include "records/Cost_Group.h"
#include "treasury/screens/ActivityAddOrEditCost.h"
#include "treasury/screens/ActivityAddOrEditCostGroup.h"
#include "treasury/screens/ActivityAddOrEditWithdrawal.h"
#include "treasury/screens/ActivityViewCost.h"
#include "treasury/screens/ActivityViewWithdrawal.h"
#include "treasury/screens/ActivityAddOrEditPayRecive.h"
#include "treasury/screens/ActivityViewPayResive.h"
#include "treasury/screens/ChequeScreens.h"
#include "ui/MyBottomSheet.h"
#include "ui/CommonUi.h"
#include "ui/ScreenPages.h"

namespace TreasuryScreens {

namespace {

// Shared by the fund sheet and the account sheet, since both kinds of holder are FundAcc records
// found under the same key.
FundAcc_i holderOf(const ScreenHooks::Args &args)
{
    const qint64 id = args.value(FundAcc::ID).toLongLong();
    FundAcc_i r = FundAcc::getInstance(id);
    // Written after the load, so the sheet works on the requested id whatever getInstance() filled
    // in: asked for 7, it gets a record whose fund_acc_id is 7. An id that is absent or not a
    // number turns into 0 in toLongLong(), without any error here.
    r.fund_acc_id = id;
    return r;
}

} // namespace

// The names are plain strings matched at run time, so renaming one here without its callers still
// compiles. A page and a sheet of the same class stay apart by the ".openBottomSheet" suffix.
void install()
{
    // Registered by hand because this editor takes five arguments, while ScreenPages::page() is
    // given the key of a single one.
    ScreenHooks::set(
        QStringLiteral("ActivityAddOrEditPayRecive"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            // Four 64-bit ids in a row: payer, receiver, record, buy/sell. The compiler can't
            // notice two of them swapped, so keep this order in step with the constructor.
            Common::openActivity(new ActivityAddOrEditPayRecive(args.value(Pay_Recive::PAYER_ID).toLongLong(),
                                                                args.value(Pay_Recive::RECEIVER_ID).toLongLong(),
                                                                args.value(Pay_Recive::ID).toLongLong(),
                                                                args.value(Pay_Recive::BUY_SELL_ID).toLongLong(),
                                                                args.value(QStringLiteral("is_draft")).toBool()),
                                 std::move(onClose));
        });
    // The short form, for a screen that is opened by one id: its class, its name and the key that
    // id is stored under.
    ScreenPages::page<ActivityViewPayResive>(QStringLiteral("ActivityViewPayResive"), Pay_Recive::ID);
    // The lists' sheet: it answers "deleted" after the record was removed, "refresh" after a change.
    ScreenPages::sheet(QStringLiteral("ActivityViewPayResive.openBottomSheet"),
                       [](const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed) {
                           const qint64 id = args.value(Pay_Recive::ID).toLongLong();
                           Pay_Recive_i record = Pay_Recive::getInstance(id);
                           // The requested id is set again after the load, as in holderOf().
                           record.pay_recive_id = id;
                           // The two callbacks have the same type and are split up here, with the
                           // record and the person between them. Swapping them would compile, yet
                           // report a removal as a change. The host window is looked up at each
                           // opening, not kept from registration.
                           ActivityViewPayResive::openBottomSheet(Common::hostWindow(), std::move(changed), record,
                                                                  args.value(QStringLiteral("person_id")).toLongLong(),
                                                                  std::move(removed));
                       });
    // The holders: their editors, views and sheets.
    ScreenPages::page<ActivityAddOrEditFund>(QStringLiteral("ActivityAddOrEditFund"), FundAcc::ID);
    // Funds and accounts share FundAcc::ID, so the screen's name alone decides which of the two
    // editors or views opens.
    ScreenPages::page<ActivityAddOrEditAcc>(QStringLiteral("ActivityAddOrEditAcc"), FundAcc::ID);
    ScreenPages::page<ActivityViewFund>(QStringLiteral("ActivityViewFund"), FundAcc::ID);
    ScreenPages::page<ActivityViewAcc>(QStringLiteral("ActivityViewAcc"), FundAcc::ID);
    ScreenPages::sheet(QStringLiteral("ActivityViewFund.openBottomSheet"),
                       [](const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed) {
                           ActivityViewFund::openBottomSheet(Common::hostWindow(), holderOf(args), std::move(changed),
                                                             std::move(removed));
                       });
    ScreenPages::sheet(QStringLiteral("ActivityViewAcc.openBottomSheet"),
                       [](const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed) {
                           // Here the holder comes before the window, the reverse of the fund
                           // sheet's call above.
                           ActivityViewAcc::openBottomSheet(holderOf(args), Common::hostWindow(), std::move(changed),
                                                            std::move(removed));
                       });
    // Deposits, withdrawals and transfers; costs and their groups.
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditDeposit"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         // Takes two ids: the deposit's own and the holder's. Both are 64-bit
                         // integers, so their order matters and is not checked by the compiler.
                         Common::openActivity(new ActivityAddOrEditDeposit(args.value(Deposit::ID).toLongLong(),
                                                                           args.value(FundAcc::ID).toLongLong()),
                                              std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditWithdrawal"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         // Same shape as the deposit editor: the movement's id first, then the
                         // holder's.
                         Common::openActivity(new ActivityAddOrEditWithdrawal(args.value(Withdrawal::ID).toLongLong(),
                                                                              args.value(FundAcc::ID).toLongLong()),
                                              std::move(onClose));
                     });
    ScreenPages::page<ActivityViewDeposit>(QStringLiteral("ActivityViewDeposit"), Deposit::ID);
    ScreenPages::page<ActivityViewWithdrawal>(QStringLiteral("ActivityViewWithdrawal"), Withdrawal::ID);
    ScreenPages::sheet(QStringLiteral("ActivityViewDeposit.openBottomSheet"),
                       [](const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed) {
                           // The record is loaded each time the sheet opens, so it isn't a copy
                           // left from an earlier opening.
                           Deposit_i record = Deposit::getInstance(args.value(Deposit::ID).toLongLong());
                           record.deposit_id = args.value(Deposit::ID).toLongLong();
                           ActivityViewDeposit::openBottomSheet(Common::hostWindow(), record, std::move(changed),
                                                                std::move(removed));
                       });
    ScreenPages::sheet(QStringLiteral("ActivityViewWithdrawal.openBottomSheet"),
                       [](const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed) {
                           Withdrawal_i record = Withdrawal::getInstance(args.value(Withdrawal::ID).toLongLong());
                           record.withdrawal_id = args.value(Withdrawal::ID).toLongLong();
                           // The record goes last in this call, after both callbacks, unlike in
                           // the deposit and cost sheets, where it follows the window.
                           ActivityViewWithdrawal::openBottomSheet(Common::hostWindow(), std::move(changed),
                                                                   std::move(removed), record);
                       });
    ScreenPages::page<ActivityAddOrEditCost>(QStringLiteral("ActivityAddOrEditCost"), Cost::ID);
    ScreenPages::page<ActivityViewCost>(QStringLiteral("ActivityViewCost"), Cost::ID);
    ScreenPages::sheet(QStringLiteral("ActivityViewCost.openBottomSheet"),
                       [](const ScreenHooks::Args &args, std::function<void()> changed, std::function<void()> removed) {
                           Cost_i record = Cost::getInstance(args.value(Cost::ID).toLongLong());
                           // Keeps the id the caller asked for, as the other sheets do.
                           record.cost_id = args.value(Cost::ID).toLongLong();
                           ActivityViewCost::openBottomSheet(Common::hostWindow(), record, std::move(changed),
                                                             std::move(removed));
                       });
    ScreenPages::page<ActivityAddOrEditCostGroup>(QStringLiteral("ActivityAddOrEditCostGroup"), Cost_Group::ID);
    // Cheque screens are registered from here too, so whoever calls install() gets them along with
    // the rest.
    ChequeScreens::install();
}

} // namespace TreasuryScreens
