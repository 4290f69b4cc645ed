#pragma once

// Registers the treasury's screens under their names: "ActivityAddOrEditPayRecive" (arguments
// `payer_id`, `receiver_id`, `pay_recive_id`, `buy_sell_id`, `is_draft`), "ActivityViewPayResive"
// (`pay_recive_id`) and its sheet "ActivityViewPayResive.openBottomSheet" (`pay_recive_id`,
// `person_id`).
namespace TreasuryScreens {

void install();

} // namespace TreasuryScreens
