#pragma once

#include "core/ProductAlertHooks.h"

// Registers the result list in the screen registry and gives the dashboard and the products
// tab the stock alerts' counts and lists.
namespace ReportsScreens {

void install();

// Fills the result list with one alert's rows for every product, under its title, and opens
// it. The report's product choice is put back afterwards, also when the fill fails; the
// failure then goes on to the caller and nothing opens.
void openAlertList(ProductAlertHooks::List list);

} // namespace ReportsScreens
