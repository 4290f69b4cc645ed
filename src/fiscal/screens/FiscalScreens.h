#pragma once

// Registers the fiscal-year screens by name: "ActivityYear" (opened from the dashboard's
// fiscal-year button) and "ActivityAddOrEditYear" (with `year_id` to edit that year).
namespace FiscalScreens {
void install();
}
