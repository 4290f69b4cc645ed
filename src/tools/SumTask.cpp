/*
 * Unpacks the worker's arguments, sums the text and packs the result, through one replaceable
 * routine that the worker entries and direct callers share.
 */
#include "tools/SumTask.h"

#include "tools/SumEngine.h"

namespace SumTask {

namespace {
Parse &sumTaskParseHook()
{
    static Parse hook;
    return hook;
}
} // namespace

void setParseForTests(Parse parse) { sumTaskParseHook() = std::move(parse); }

SumResult parse(const QString &text, const SumOptions &options)
{
    const Parse &hook = sumTaskParseHook();
    return hook ? hook(text, options) : SumEngine::parse(text, options);
}

SumResult _sumTask(const SumMap &args)
{
    const QVariant opt = SumMaps::value(args, QStringLiteral("opt"));
    // Without "opt" the value is an empty map, which decodes to the default options.
    const SumOptions options = SumOptions::decode(opt.value<SumMap>());
    return parse(SumMaps::value(args, QStringLiteral("text")).toString(), options);
}

SumMap _sumTaskEncoded(const SumMap &args) { return _sumTask(args).encode(); }

} // namespace SumTask
