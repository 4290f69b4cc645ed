#pragma once

// Registers the pre-invoice editor, "ActivityAddOrEditPreInvoice" (`pre_invoice_id`,
// `person_id`), and the pre-invoice list, "ActivityPreInvoiceList" (`person_id`, 0 for all).
namespace PreInvoiceScreens {

void install();

} // namespace PreInvoiceScreens
