#pragma once

#include "core/ProductAlertHooks.h"
#include "core/ScreenHooks.h"
#include "reports/EntityReport.h"
#include "reports/ActivityTops.h"

// Registers the transaction report, the result list and the rankings in the screen registry and gives the dashboard and
// the products tab the stock alerts' counts and lists.
namespace ReportsScreens {

void install();

// The record named by the arguments of "ActivityReport": product_id, sku_id, person_id,
// insert_by_user (an employee), service_id, store_id, fund_acc_id.
EntityReport::Input reportInput(const ScreenHooks::Args &args);

// Fills the result list with one alert's rows for every product, under its title, and opens
// it. The report's product choice is put back afterwards, also when the fill fails; the
// failure then goes on to the caller and nothing opens.
void openAlertList(ProductAlertHooks::List list);

// Hands the ranking screen of the key the rows gathered for it (the next "ActivityTops" of that
// key opens with them instead of gathering them again).
void setGatheredRanking(const QString &key, QList<StructTop> rows);

// Sums the products sold in the sales on a worker behind the wait overlay (which can stop it:
// then nothing opens) and hands the rows to the export.
void tajmiSells(const QList<qint64> &saleIds);

} // namespace ReportsScreens
