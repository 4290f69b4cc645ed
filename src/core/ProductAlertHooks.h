#pragma once

#include <functional>

// The near-expiry and low-stock counts of the report centre, as the dashboard reaches them:
// routines that the reports part registers. Without them the counts are 0 and nothing opens.
namespace ProductAlertHooks {

struct Counts
{
    int expireSoon = 0;
    int lowInventory = 0;
};

enum class List { ExpireSoon, LowInventory };

// Forgets the time of the last recount and recounts both over all stores and products.
void refreshForced();
// Recounts both unless the last recount is less than 300 seconds old; always with force.
void refresh(bool force);
// The counts of the last recount.
Counts counts();
// Fills the report rows of one alert with every product and opens their list; a failure of
// the fill goes on to the caller and nothing opens.
void openList(List list);

void install(std::function<void()> refreshForced, std::function<Counts()> counts, std::function<void(List)> openList);
void installRefresh(std::function<void(bool force)> refresh);
bool isInstalled();

} // namespace ProductAlertHooks
