#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// The readers of outside input, each as one function over arbitrary bytes. The libFuzzer
// programs (fuzz_<name>, clang builds only) run them on generated inputs; the corpus test runs
// them on every saved input of tests/fuzz/corpus/<name>/ with the normal compiler.
namespace Fuzz {

struct Target
{
    const char *name;
    void (*run)(const QByteArray &input);
};

const std::vector<Target> &targets();
const Target *target(const char *name);

// A property that must hold for every input. It aborts the fuzzing program (which then saves
// the input); the corpus test installs a handler that records it instead.
void check(bool ok, const char *target, const char *what);
void setFailureHandler(std::function<void(const QString &)> handler);

// Process-wide set-up the readers need (a preference store in a temporary folder).
void setUp();

} // namespace Fuzz
