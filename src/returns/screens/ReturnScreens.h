#pragma once

// Registers the return editor, "ActivityAddOrEditProductBack", with its arguments by name
// (`buyer_id`, `seller_id`, `back_buy_sell_id`; each 0 when not given).
namespace ReturnScreens {

void install();

} // namespace ReturnScreens
