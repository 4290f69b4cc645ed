#pragma once

// Registers the sale and purchase editor, "ActivityAddOrEditBuySell", with its arguments by name
// (`buy_sell_id`, `buyer_id`, `seller_id`, `pre_invoice_id`, `order_id`, `suggestedInvoiceNumber`),
// and gives the editor the removal of an invoice's working copies.
namespace SalesScreens {

void install();

} // namespace SalesScreens
