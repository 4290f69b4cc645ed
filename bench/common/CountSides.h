#pragma once

// measure::compare, or under callgrind (--instr-atstart=no --collect-atstart=no) with
// KESTROVA_BENCH_COUNT=1 each side counted once, after a first call of each that fills the
// caches, its counts dumped as "<name> ours" and "<name> bare"; nothing is timed then.

#include "common/Measure.h"

#include <QtGlobal>

#include <cstdio>
#include <functional>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_COUNT_START() CALLGRIND_START_INSTRUMENTATION
#define BENCH_COUNT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#define BENCH_COUNT_DUMP(what) CALLGRIND_DUMP_STATS_AT(what)
#else
#define BENCH_COUNT_START() ((void)0)
#define BENCH_COUNT_TOGGLE() ((void)0)
#define BENCH_COUNT_DUMP(what) ((void)(what))
#endif

namespace measure {

inline void compareOrCount(const char *name, int repeats, const std::function<void()> &prepare,
                           const std::function<void()> &ours, const std::function<void()> &bare)
{
    static const bool counting = !qEnvironmentVariableIsEmpty("KESTROVA_BENCH_COUNT");
    if (!counting) {
        compare(name, repeats, prepare, ours, bare);
        return;
    }
    const auto count = [name, &prepare](const std::function<void()> &side, const char *which) {
        prepare();
        side();
        prepare();
        BENCH_COUNT_START();
        BENCH_COUNT_TOGGLE();
        side();
        BENCH_COUNT_TOGGLE();
        BENCH_COUNT_DUMP((std::string(name) + ' ' + which).c_str());
    };
    count(ours, "ours");
    count(bare, "bare");
    std::printf("# %s counted\n", name);
    std::fflush(stdout);
}

} // namespace measure
