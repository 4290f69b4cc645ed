#pragma once

// Timing and printing for benchmarks: medians of alternating runs of ours and a baseline,
// printed as "<name> <value> ms", "<name>_bare <value> ms" and "ratio <name> <x>".
//
// A call far shorter than a millisecond cannot be timed alone on a loaded machine: the clock's
// own cost and every interruption weigh as much as the work. So each side is first timed a few
// times, and a side that takes less than kMinSampleMs is called as many times in each sample as reach
// it (with its preparation before each call, outside the time), its figure the time per call.

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace measure {

// The least time a sample of one side takes.
inline constexpr double kMinSampleMs = 5.0;

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// How many calls of a side that took `onceMs` make a sample of at least kMinSampleMs; fewer
// when its preparation (`prepareMs` a call) would make a sample take seconds.
inline int callsPerSample(double onceMs, double prepareMs)
{
    if (onceMs >= kMinSampleMs)
        return 1;
    const double wanted = std::ceil(kMinSampleMs / std::max(onceMs, 1e-4));
    const double affordable = std::floor(2000.0 / std::max(onceMs + prepareMs, 1e-4));
    return int(std::clamp(std::min(wanted, affordable), 1.0, 100000.0));
}

// The time per call of `calls` calls, each after its preparation (not timed).
inline double sampleMs(const std::function<void()> &prepare, const std::function<void()> &f, int calls)
{
    double total = 0;
    for (int i = 0; i < calls; ++i) {
        prepare();
        total += timeMs(f);
    }
    return total / calls;
}

inline void compare(const char *name, int repeats, const std::function<void()> &prepare,
                    const std::function<void()> &ours, const std::function<void()> &bare)
{
    // The least of three calls: the first of all is often slower (caches, first allocations).
    double prepareMs = 1e300, oursOnce = 1e300, bareOnce = 1e300;
    for (int i = 0; i < 3; ++i) {
        prepareMs = std::min(prepareMs, timeMs(prepare));
        oursOnce = std::min(oursOnce, timeMs(ours));
        prepare();
        bareOnce = std::min(bareOnce, timeMs(bare));
    }
    const int oursCalls = callsPerSample(oursOnce, prepareMs);
    const int bareCalls = callsPerSample(bareOnce, prepareMs);
    std::vector<double> a, b;
    for (int i = 0; i < repeats; ++i) {
        a.push_back(sampleMs(prepare, ours, oursCalls));
        b.push_back(sampleMs(prepare, bare, bareCalls));
    }
    const double ma = median(a), mb = median(b);
    std::printf("%s %.3f ms\n", name, ma);
    std::printf("%s_bare %.3f ms\n", name, mb);
    if (oursCalls > 1)
        std::printf("%s_calls_per_sample %d calls\n", name, oursCalls);
    if (bareCalls > 1)
        std::printf("%s_bare_calls_per_sample %d calls\n", name, bareCalls);
    // A side whose preparation kept it from a sample long enough to time gives no ratio.
    if (ma * oursCalls < 1.0 || mb * bareCalls < 1.0)
        std::printf("# %s: a side's sample is below a millisecond, no ratio\n", name);
    else
        std::printf("ratio %s %.2f\n", name, ma / mb);
    std::fflush(stdout);
}

} // namespace measure
