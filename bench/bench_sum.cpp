// The smart sum on long texts: a 20,000-character list of amounts against a bare split-and-strtod
// loop over the same text, the same for 2,000,000 characters (what the worker sums), and texts
// of hostile tokens against ordinary ones of the same length, which must cost about the same.
#include "common/Measure.h"
#include "tools/SumEngine.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// What a shop's user pastes: amounts, labels, Persian digits, separators, signs and small
// expressions.
QString ordinaryText(qsizetype length, unsigned seed)
{
    static const QStringList pieces = {
        QStringLiteral("125000"),          QStringLiteral("1,250,000"),   QStringLiteral("۱۲۵۰۰"),
        QStringLiteral("قبض برق: 250000"), QStringLiteral("-25000"),      QStringLiteral("25000-"),
        QStringLiteral("3 x 15000"),       QStringLiteral("(2+3)*10000"), QStringLiteral("12/5"),
        QStringLiteral("4,500"),           QStringLiteral("٤٥٠٠"),        QStringLiteral("100000 - 25000"),
        QStringLiteral("«8500»"),          QStringLiteral("2×20000"),     QStringLiteral("6 / 4"),
        QStringLiteral("99.95"),           QStringLiteral("اجاره"),       QStringLiteral("۱۲٫۵"),
    };
    static const QStringList separators = {QStringLiteral("\n"), QStringLiteral("، "), QStringLiteral(" "),
                                           QStringLiteral(", "), QStringLiteral("\n\n")};
    std::mt19937 rng(seed);
    QString text;
    text.reserve(length + 32);
    while (text.size() < length) {
        text += pieces.at(qsizetype(rng() % unsigned(pieces.size())));
        text += separators.at(qsizetype(rng() % unsigned(separators.size())));
    }
    text.truncate(length);
    return text;
}

// Tokens built to make exact arithmetic or the parser's depth grow, between ordinary amounts.
QString hostileText(qsizetype length)
{
    const QStringList tokens = {
        QString(5000, u'(') + u'1',
        QStringLiteral("1e999999999"),
        QStringLiteral("1e41"),
        u'5' + QString(5000, u'%'),
        QStringLiteral("9*").repeated(2500),
        QString(150, u'7'),
        QString(5000, u'8'),
        u'1' + QStringLiteral("÷3").repeated(1000),
    };
    QString text;
    text.reserve(length + 16);
    for (qsizetype i = 0; text.size() < length; ++i) {
        text += tokens.at(i % tokens.size());
        text += QStringLiteral("\n125000\n");
    }
    text.truncate(length);
    return text;
}

bool isBareDelimiter(char16_t c)
{
    switch (c) {
    case u',':
    case u';':
    case u'|':
    case u':':
    case u'=':
    case u'\\':
        return true;
    default:
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
               || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
    }
}

// The plain loop: the same split, each piece read by strtod.
double bareSum(const QString &text)
{
    double sum = 0;
    std::string piece;
    const qsizetype n = text.size();
    const QChar *d = text.constData();
    for (qsizetype i = 0; i < n;) {
        while (i < n && isBareDelimiter(d[i].unicode()))
            ++i;
        piece.clear();
        while (i < n && !isBareDelimiter(d[i].unicode()))
            piece += char(d[i++].unicode() & 0x7F);
        if (!piece.empty())
            sum += std::strtod(piece.c_str(), nullptr);
    }
    return sum;
}

volatile double g_sink = 0;

// Milliseconds of one run, the median of `samples` samples of `inner` runs each.
double perRun(int samples, int inner, const std::function<void()> &f)
{
    std::vector<double> v;
    for (int s = 0; s < samples; ++s)
        v.push_back(measure::timeMs([&] {
                        for (int i = 0; i < inner; ++i)
                            f();
                    })
                    / inner);
    return measure::median(v);
}

} // namespace

int main()
{
    const SumOptions options; // the screen's
    const QString text20k = ordinaryText(20000, 1);
    const QString text2m = ordinaryText(2000000, 2);
    const QString hostile = hostileText(200000);
    const QString ordinary200k = ordinaryText(200000, 3);

    // Warm up the patterns and the caches.
    g_sink = SumEngine::parse(text20k, options).count;

    std::vector<double> ours, bare;
    for (int s = 0; s < 9; ++s) {
        ours.push_back(perRun(1, 20, [&] { g_sink = SumEngine::parse(text20k, options).count; }));
        bare.push_back(perRun(1, 20, [&] { g_sink = bareSum(text20k); }));
    }
    std::printf("sum_20k %.3f ms\n", measure::median(ours));
    std::printf("sum_20k_bare %.3f ms\n", measure::median(bare));
    std::printf("ratio sum_20k %.2f\n", measure::median(ours) / measure::median(bare));

    std::printf("sum_2m %.3f ms\n", perRun(5, 1, [&] { g_sink = SumEngine::parse(text2m, options).count; }));

    std::vector<double> bad, good;
    for (int s = 0; s < 7; ++s) {
        bad.push_back(perRun(1, 3, [&] { g_sink = SumEngine::parse(hostile, options).invalidCount; }));
        good.push_back(perRun(1, 3, [&] { g_sink = SumEngine::parse(ordinary200k, options).count; }));
    }
    std::printf("sum_hostile_200k %.3f ms\n", measure::median(bad));
    std::printf("sum_ordinary_200k %.3f ms\n", measure::median(good));
    std::printf("ratio sum_linear %.2f\n", measure::median(bad) / measure::median(good));
    std::fflush(stdout);
    return 0;
}
