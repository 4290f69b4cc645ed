/*
 * Keeps two installed callbacks through which record code reaches the persons above it, and
 * forwards calls to them once they are set.
 */
#include "records/PersonLink.h"

#include "core/Hook.h"

namespace {
Hook<void(qint64)> g_personLinkUpdate;
Hook<QString(qint64)> g_personLinkName;
} // namespace

namespace PersonLink {

void setUpdate(std::function<void(qint64)> update) { g_personLinkUpdate = std::move(update); }
void setName(std::function<QString(qint64)> name) { g_personLinkName = std::move(name); }

void update(qint64 personId)
{
    if (personId == 0 || personId == -1 || !g_personLinkUpdate)
        return;
    g_personLinkUpdate(personId);
}

QString name(qint64 personId)
{
    // Unlike update, this lets -1 through, since the shop has a name but no totals to recompute.
    if (personId == 0 || !g_personLinkName)
        return {};
    return g_personLinkName(personId);
}

} // namespace PersonLink
