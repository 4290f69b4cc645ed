#pragma once

// Timing and printing for benchmarks: medians of alternating runs of ours and a baseline,
// printed as "<name> <value> ms", "<name>_bare <value> ms" and "ratio <name> <x>".

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace measure {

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

inline void compare(const char *name, int repeats, const std::function<void()> &prepare,
                    const std::function<void()> &ours, const std::function<void()> &bare)
{
    std::vector<double> a, b;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        a.push_back(timeMs(ours));
        prepare();
        b.push_back(timeMs(bare));
    }
    std::printf("%s %.3f ms\n", name, median(a));
    std::printf("%s_bare %.3f ms\n", name, median(b));
    std::printf("ratio %s %.2f\n", name, median(a) / median(b));
    std::fflush(stdout);
}

} // namespace measure
