#pragma once

// The returned-lines picker, "ActivitySelectProductFromTransactions" (`isBackFromSell`,
// `person_id`; it answers the chosen `in_out_id`s), and the return view with its action sheet,
// "ActivityViewBackFromBuySell" and "ActivityViewBackFromBuySell.openBottomSheet"
// (`back_buy_sell_id`), opened by name.
namespace ReturnViewScreens {

void install();

} // namespace ReturnViewScreens
