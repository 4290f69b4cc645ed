// Splitting marked-up texts that arrive from the server (names, notes): many tag pairs, deep
// nesting and long tag-like texts, each at two sizes. A ratio near 4 for four times the text
// means the time grows with the text's length and no faster (the time per character is
// compared, as the larger texts are a little more than four times as long).
//   bench_markup [--count pairs|nested|unclosed small|large]
// --count splits that text once after one split to warm up, and under callgrind
// (--collect-atstart=no) counts the instructions of that one split alone: the counts of the
// two sizes tell work that grows faster than the text from the memory's cost of a longer one.

#include "core/Markup.h"

#include <QElapsedTimer>
#include <QString>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_TOGGLE_COUNT() CALLGRIND_TOGGLE_COLLECT
#else
#define BENCH_TOGGLE_COUNT() ((void)0)
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

namespace {

volatile qsizetype g_sink = 0;

// A sample of either size splits the same length of text: the small text four times as often
// as the large one, as many times as make each sample take at least kMinSampleMs. The figures
// printed per split are the samples' times divided, and the ratio is of whole samples.
constexpr double kMinSampleMs = 10.0;

double sampleMs(const QString &text, int calls)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < calls; ++i)
        g_sink = g_sink + Markup::split_text(text).size();
    return double(t.nsecsElapsed()) / 1e6;
}

double onceMs(const QString &text) { return std::min({sampleMs(text, 1), sampleMs(text, 1), sampleMs(text, 1)}); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString manyPairs(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += (i % 2 ? QStringLiteral("<red>") : QStringLiteral("<bold>")) + QString::number(i)
             + (i % 2 ? QStringLiteral("<//red>") : QStringLiteral("<//bold>"));
    return s;
}

QString deepNesting(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("<n%1>").arg(i);
    s += QStringLiteral("<bold>x<//bold>");
    for (int i = n - 1; i >= 0; --i)
        s += QStringLiteral("<//n%1>").arg(i);
    return s;
}

QString unclosedTags(int n)
{
    // Every "<" starts a tag whose end never comes, and every tag is long.
    QString s = QStringLiteral("<bold>a<//bold>");
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("<") + QString(200, QLatin1Char('q')) + QStringLiteral("> ");
    return s;
}

void measure(const char *name, const std::function<QString(int)> &make, int n)
{
    const QString small = make(n);
    const QString large = make(4 * n);
    // Large splits per sample; the small sample splits four times as many.
    const double smallOnce = onceMs(small), largeOnce = onceMs(large);
    const int calls = int(std::max({1.0, std::ceil(kMinSampleMs / std::max(largeOnce, 1e-4)),
                                    std::ceil(kMinSampleMs / std::max(4 * smallOnce, 1e-4))}));
    std::vector<double> smallSamples, largeSamples;
    for (int r = 0; r < 5; ++r) {
        smallSamples.push_back(sampleMs(small, 4 * calls));
        largeSamples.push_back(sampleMs(large, calls));
    }
    const double a = median(smallSamples), b = median(largeSamples);
    std::printf("%s_%lld_chars %.3f ms\n", name, (long long)small.size(), a / (4 * calls));
    std::printf("%s_%lld_chars %.3f ms\n", name, (long long)large.size(), b / calls);
    std::printf("%s_4x_small_calls_per_sample %d calls\n", name, 4 * calls);
    std::printf("%s_4x_large_calls_per_sample %d calls\n", name, calls);
    std::printf("%s_4x_small_sample %.3f ms\n", name, a);
    std::printf("%s_4x_large_sample %.3f ms\n", name, b);
    // The large text is not exactly four times the small one (its numbers have more digits):
    // the ratio is of the time per character, times four, so a time linear in the length
    // reads 4 whatever the texts' exact lengths.
    const double longer = double(large.size()) / double(small.size());
    std::printf("%s_4x_length_ratio %.3f x\n", name, longer);
    std::printf("ratio %s_4x %.2f\n", name, 4 * (4 * b / longer) / std::max(a, 1e-6));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "--count") {
        const std::string_view which = argv[2];
        const int scale = std::string_view(argv[3]) == "large" ? 4 : 1;
        const QString text = which == "pairs"    ? manyPairs(32000 * scale)
                             : which == "nested" ? deepNesting(20000 * scale)
                                                 : unclosedTags(2000 * scale);
        g_sink = g_sink + Markup::split_text(text).size();
        BENCH_TOGGLE_COUNT();
        g_sink = g_sink + Markup::split_text(text).size();
        BENCH_TOGGLE_COUNT();
        std::printf("markup_count_%s_chars %lld chars\n", argv[2], (long long)text.size());
        return 0;
    }
    measure("markup_pairs", manyPairs, 32000);
    measure("markup_nested", deepNesting, 20000);
    measure("markup_unclosed", unclosedTags, 2000);
    return 0;
}
