// Splitting marked-up texts that arrive from the server (names, notes): many tag pairs, deep
// nesting and long tag-like texts, each at two sizes. A ratio near 4 for four times the text
// means the time grows with the text's length and no faster.

#include "core/Markup.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

volatile qsizetype g_sink = 0;

// The time of one split: a text that splits in well under a millisecond is split several times
// in each sample, so that a sample takes at least kMinSampleMs, and the time divided.
constexpr double kMinSampleMs = 5.0;

double sampleMs(const QString &text, int calls)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < calls; ++i)
        g_sink = g_sink + Markup::split_text(text).size();
    return double(t.nsecsElapsed()) / 1e6;
}

double medianMs(const QString &text)
{
    const double once = std::min({sampleMs(text, 1), sampleMs(text, 1), sampleMs(text, 1)});
    const int calls = once >= kMinSampleMs ? 1 : int(std::ceil(kMinSampleMs / std::max(once, 1e-4)));
    std::vector<double> ms;
    for (int r = 0; r < 5; ++r)
        ms.push_back(sampleMs(text, calls) / calls);
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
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
    const double a = medianMs(small);
    const double b = medianMs(large);
    std::printf("%s_%lld_chars %.3f ms\n", name, (long long)small.size(), a);
    std::printf("%s_%lld_chars %.3f ms\n", name, (long long)large.size(), b);
    std::printf("ratio %s_4x %.2f\n", name, b / std::max(a, 1e-6));
    std::fflush(stdout);
}

} // namespace

int main()
{
    measure("markup_pairs", manyPairs, 32000);
    measure("markup_nested", deepNesting, 20000);
    measure("markup_unclosed", unclosedTags, 2000);
    return 0;
}
