/*
 * Forwards alert calls to functions that another part supplies at run time. They arrive through
 * two independent installs, and a call whose function is not set does nothing or returns zero
 * counts.
 */
#include "core/ProductAlertHooks.h"

#include "core/Hook.h"

namespace {
Hook<void()> g_refresh;
Hook<ProductAlertHooks::Counts()> g_counts;
Hook<void(ProductAlertHooks::List)> g_open;
Hook<void(bool)> g_refreshMaybe;
} // namespace

namespace ProductAlertHooks {

void refreshForced()
{
    if (g_refresh)
        g_refresh();
}

void refresh(bool force)
{
    if (g_refreshMaybe)
        g_refreshMaybe(force);
}

Counts counts() { return g_counts ? g_counts() : Counts{}; }

void openList(List list)
{
    if (g_open)
        g_open(list);
}

void install(std::function<void()> refresh, std::function<Counts()> counts, std::function<void(List)> open)
{
    g_refresh = std::move(refresh);
    g_counts = std::move(counts);
    g_open = std::move(open);
}

void installRefresh(std::function<void(bool force)> refresh) { g_refreshMaybe = std::move(refresh); }

// Judged by the counts routine alone; installRefresh does not affect it.
bool isInstalled() { return bool(g_counts); }

} // namespace ProductAlertHooks
