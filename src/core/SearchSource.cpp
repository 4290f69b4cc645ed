/*
 * Holds the installed factory and asks it for a screen's source; without a factory or a context
 * name the answer is null.
 */
#include "core/SearchSource.h"

namespace {

Hook<std::shared_ptr<SearchSource>(const QString &)> g_factory;

} // namespace

namespace SearchSources {

void setFactory(Factory factory) { g_factory = std::move(factory); }

std::shared_ptr<SearchSource> forContext(const QString &context)
{
    if (!g_factory || context.isEmpty())
        return nullptr;
    return g_factory(context);
}

} // namespace SearchSources
