/*
 * Keeps openers by name in one function-local registry, and passes a request to the matching
 * opener, else to the fallback, else to a logged warning. An answer travels back through a handler
 * hidden among the arguments.
 */
#include "ScreenHooks.h"

#include "core/Hook.h"

#include <QDebug>
#include <QHash>

namespace ScreenHooks {
namespace {

const QString resultKey = QStringLiteral("__on_result");

struct ResultSlot
{
    ResultHandler handler;
};

struct Registry
{
    QHash<QString, Opener> openers;
    Fallback fallback;
};

Registry &registry()
{
    static Registry r;
    // The static initialiser enrols reset() just once, on first use of the registry; the comma
    // expression only supplies a value to store.
    static const bool enrolled = (Hooks::onReset([] { reset(); }), true);
    Q_UNUSED(enrolled);
    return r;
}

} // namespace

void set(const QString &name, Opener opener)
{
    // An empty opener unregisters the name, so open() goes to the fallback again.
    if (opener)
        registry().openers.insert(name, std::move(opener));
    else
        registry().openers.remove(name);
}

bool has(const QString &name) { return registry().openers.contains(name); }

QStringList names()
{
    QStringList out = registry().openers.keys();
    out.sort();
    return out;
}

void open(const QString &name, const Args &args, std::function<void()> onClose)
{
    // Copies, so that an opener replacing its own registration while it runs stays valid.
    if (const auto it = registry().openers.constFind(name); it != registry().openers.constEnd()) {
        const Opener opener = it.value();
        opener(args, std::move(onClose));
        return;
    }
    openFallback(name, args, std::move(onClose));
}

void openFallback(const QString &name, const Args &args, std::function<void()> onClose)
{
    if (const Fallback fallback = registry().fallback) {
        fallback(name, args, std::move(onClose));
        return;
    }
    qWarning() << "no screen registered under" << name;
    // With nothing to open, the close callback runs at once, so a caller waiting for it still
    // continues.
    if (onClose)
        onClose();
}

Args withResult(Args args, ResultHandler onResult)
{
    // Shares the map with the column-named arguments; a second call replaces the earlier handler.
    args.insert(resultKey, QVariant::fromValue(ResultSlot{std::move(onResult)}));
    return args;
}

void giveResult(const Args &args, const QVariant &result)
{
    const QVariant slot = args.value(resultKey);
    if (slot.canConvert<ResultSlot>()) {
        if (const ResultHandler handler = slot.value<ResultSlot>().handler)
            handler(result);
    }
}

void setFallback(Fallback fallback) { registry().fallback = std::move(fallback); }

void reset()
{
    registry().openers.clear();
    registry().fallback = {};
}

} // namespace ScreenHooks
