#pragma once

#include "tools/SumOptions.h"
#include "tools/SumResult.h"

#include <QString>

#include <functional>

// The smart sum's worker entry: it receives only the text and the encoded options and returns
// only plain values, so it may run on any thread. It touches no database, file or shared state.
namespace SumTask {

// {"text": the input text, "opt": the encoded options} → the engine's result.
SumResult _sumTask(const SumMap &args);
// _sumTask followed by SumResult::encode: what the worker hands back.
SumMap _sumTaskEncoded(const SumMap &args);

// The summing routine behind both entries and the screen's inline sums: SumEngine::parse
// unless a test puts another in its place (an empty routine puts the engine back). Set it
// before any sum runs; it is read from the worker threads.
using Parse = std::function<SumResult(const QString &text, const SumOptions &options)>;
void setParseForTests(Parse parse);
SumResult parse(const QString &text, const SumOptions &options);

} // namespace SumTask
