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

namespace TreasuryScreens {

namespace {

// A record's sheet opened by name: it answers "deleted" after a removal, "refresh" after a
// change, and the caller's close follows the sheet's.
void answeringSheet(const ScreenHooks::Args &args, std::function<void()> onClose,
                    const std::function<void(std::function<void()>, std::function<void()>)> &show)
{
    show([args] { ScreenHooks::giveResult(args, QStringLiteral("refresh")); },
         [args] { ScreenHooks::giveResult(args, QStringLiteral("deleted")); });
    QWidget *sheet = MyBottomSheet::shown();
    if (sheet && onClose)
        QObject::connect(sheet, &QObject::destroyed, [onClose] { onClose(); });
    else if (onClose)
        onClose();
}

FundAcc_i holderOf(const ScreenHooks::Args &args)
{
    const qint64 id = args.value(FundAcc::ID).toLongLong();
    FundAcc_i r = FundAcc::getInstance(id);
    r.fund_acc_id = id;
    return r;
}

} // namespace

void install()
{
    ScreenHooks::set(
        QStringLiteral("ActivityAddOrEditPayRecive"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityAddOrEditPayRecive(args.value(Pay_Recive::PAYER_ID).toLongLong(),
                                                                args.value(Pay_Recive::RECEIVER_ID).toLongLong(),
                                                                args.value(Pay_Recive::ID).toLongLong(),
                                                                args.value(Pay_Recive::BUY_SELL_ID).toLongLong(),
                                                                args.value(QStringLiteral("is_draft")).toBool()),
                                 std::move(onClose));
        });
    ScreenHooks::set(QStringLiteral("ActivityViewPayResive"), [](const ScreenHooks::Args &args,
                                                                 std::function<void()> onClose) {
        Common::openActivity(new ActivityViewPayResive(args.value(Pay_Recive::ID).toLongLong()), std::move(onClose));
    });
    // The lists' sheet: it answers "deleted" after the record was removed, "refresh" after a change.
    ScreenHooks::set(QStringLiteral("ActivityViewPayResive.openBottomSheet"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         const qint64 id = args.value(Pay_Recive::ID).toLongLong();
                         Pay_Recive_i record = Pay_Recive::getInstance(id);
                         record.pay_recive_id = id;
                         ActivityViewPayResive::openBottomSheet(
                             Common::hostWindow(), [args] { ScreenHooks::giveResult(args, QStringLiteral("refresh")); },
                             record, args.value(QStringLiteral("person_id")).toLongLong(),
                             [args] { ScreenHooks::giveResult(args, QStringLiteral("deleted")); });
                         QWidget *sheet = MyBottomSheet::shown();
                         if (sheet && onClose)
                             QObject::connect(sheet, &QObject::destroyed, [onClose] { onClose(); });
                         else if (onClose)
                             onClose();
                     });
    // The holders: their editors, views and sheets.
    ScreenHooks::set(
        QStringLiteral("ActivityAddOrEditFund"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityAddOrEditFund(args.value(FundAcc::ID).toLongLong()), std::move(onClose));
        });
    ScreenHooks::set(
        QStringLiteral("ActivityAddOrEditAcc"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityAddOrEditAcc(args.value(FundAcc::ID).toLongLong()), std::move(onClose));
        });
    ScreenHooks::set(
        QStringLiteral("ActivityViewFund"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityViewFund(args.value(FundAcc::ID).toLongLong()), std::move(onClose));
        });
    ScreenHooks::set(
        QStringLiteral("ActivityViewAcc"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityViewAcc(args.value(FundAcc::ID).toLongLong()), std::move(onClose));
        });
    ScreenHooks::set(QStringLiteral("ActivityViewFund.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                            std::function<void()> onClose) {
        answeringSheet(args, std::move(onClose), [&args](std::function<void()> changed, std::function<void()> removed) {
            ActivityViewFund::openBottomSheet(Common::hostWindow(), holderOf(args), std::move(changed),
                                              std::move(removed));
        });
    });
    ScreenHooks::set(QStringLiteral("ActivityViewAcc.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                           std::function<void()> onClose) {
        answeringSheet(args, std::move(onClose), [&args](std::function<void()> changed, std::function<void()> removed) {
            ActivityViewAcc::openBottomSheet(holderOf(args), Common::hostWindow(), std::move(changed),
                                             std::move(removed));
        });
    });
    // Deposits, withdrawals and transfers; costs and their groups.
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditDeposit"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityAddOrEditDeposit(args.value(Deposit::ID).toLongLong(),
                                                                           args.value(FundAcc::ID).toLongLong()),
                                              std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditWithdrawal"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityAddOrEditWithdrawal(args.value(Withdrawal::ID).toLongLong(),
                                                                              args.value(FundAcc::ID).toLongLong()),
                                              std::move(onClose));
                     });
    ScreenHooks::set(
        QStringLiteral("ActivityViewDeposit"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityViewDeposit(args.value(Deposit::ID).toLongLong()), std::move(onClose));
        });
    ScreenHooks::set(QStringLiteral("ActivityViewWithdrawal"), [](const ScreenHooks::Args &args,
                                                                  std::function<void()> onClose) {
        Common::openActivity(new ActivityViewWithdrawal(args.value(Withdrawal::ID).toLongLong()), std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityViewDeposit.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                               std::function<void()> onClose) {
        answeringSheet(args, std::move(onClose), [&args](std::function<void()> changed, std::function<void()> removed) {
            Deposit_i record = Deposit::getInstance(args.value(Deposit::ID).toLongLong());
            record.deposit_id = args.value(Deposit::ID).toLongLong();
            ActivityViewDeposit::openBottomSheet(Common::hostWindow(), record, std::move(changed), std::move(removed));
        });
    });
    ScreenHooks::set(QStringLiteral("ActivityViewWithdrawal.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                                  std::function<void()> onClose) {
        answeringSheet(args, std::move(onClose), [&args](std::function<void()> changed, std::function<void()> removed) {
            Withdrawal_i record = Withdrawal::getInstance(args.value(Withdrawal::ID).toLongLong());
            record.withdrawal_id = args.value(Withdrawal::ID).toLongLong();
            ActivityViewWithdrawal::openBottomSheet(Common::hostWindow(), std::move(changed), std::move(removed),
                                                    record);
        });
    });
    ScreenHooks::set(
        QStringLiteral("ActivityAddOrEditCost"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityAddOrEditCost(args.value(Cost::ID).toLongLong()), std::move(onClose));
        });
    ScreenHooks::set(
        QStringLiteral("ActivityViewCost"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityViewCost(args.value(Cost::ID).toLongLong()), std::move(onClose));
        });
    ScreenHooks::set(QStringLiteral("ActivityViewCost.openBottomSheet"), [](const ScreenHooks::Args &args,
                                                                            std::function<void()> onClose) {
        answeringSheet(args, std::move(onClose), [&args](std::function<void()> changed, std::function<void()> removed) {
            Cost_i record = Cost::getInstance(args.value(Cost::ID).toLongLong());
            record.cost_id = args.value(Cost::ID).toLongLong();
            ActivityViewCost::openBottomSheet(Common::hostWindow(), record, std::move(changed), std::move(removed));
        });
    });
    ScreenHooks::set(QStringLiteral("ActivityAddOrEditCostGroup"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivityAddOrEditCostGroup(args.value(Cost_Group::ID).toLongLong()),
                                              std::move(onClose));
                     });
    ChequeScreens::install();
}

} // namespace TreasuryScreens
