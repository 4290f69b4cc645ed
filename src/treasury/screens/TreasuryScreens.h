#pragma once

// Registers the treasury's screens under their names: "ActivityAddOrEditPayRecive" (arguments
// `payer_id`, `receiver_id`, `pay_recive_id`, `buy_sell_id`, `is_draft`), "ActivityViewPayResive"
// (`pay_recive_id`) and its sheet "ActivityViewPayResive.openBottomSheet" (`pay_recive_id`,
// `person_id`).
// The holders: "ActivityAddOrEditFund", "ActivityAddOrEditAcc", "ActivityViewFund",
// "ActivityViewAcc" and their sheets "ActivityViewFund.openBottomSheet" and
// "ActivityViewAcc.openBottomSheet" (`fund_acc_id`). Movements: "ActivityAddOrEditDeposit"
// (`deposit_id`, `fund_acc_id`), "ActivityAddOrEditWithdrawal" (`withdrawal_id`, `fund_acc_id`),
// "ActivityViewDeposit", "ActivityViewWithdrawal" and their sheets. Costs: "ActivityAddOrEditCost",
// "ActivityViewCost" and its sheet (`cost_id`), "ActivityAddOrEditCostGroup" (`cost_group_id`).
// The sheets answer "deleted" after a removal, "refresh" after a change.
namespace TreasuryScreens {

void install();

} // namespace TreasuryScreens
