#include "Formater.h"

#include "core/G.h"
#include "core/MyPreferences.h"
#include "core/TextNumbers_p.h"

#include <charconv>
#include <cmath>

namespace {

struct Symbols
{
    char16_t zero;
    char16_t group;
    char16_t point;
    const char16_t *minus;
    int minusLen;
};

constexpr Symbols kPersian{0x06F0, 0x066C, 0x066B, u"\u200E\u2212", 2};
constexpr Symbols kLatin{u'0', u',', u'.', u"-", 1};

// The magnitude's digits after rounding: intDigits never empty, fracDigits without trailing
// zeros.
struct Digits
{
    bool negative = false;
    std::string intDigits;
    std::string fracDigits;
};

// Rounds half up on the magnitude of the shortest decimal text of x, so 1.005 is taken as
// exactly 1.005 and not as the binary value just below it.
Digits roundedDigits(double x, int decimals)
{
    Digits out;
    if (!std::isfinite(x)) {
        out.intDigits = "0";
        return out;
    }
    decimals = std::max(decimals, 0);
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
    const std::string_view text(buf, std::size_t(res.ptr - buf));
    const std::size_t dot = text.find('.');
    std::string ip(text.substr(0, dot));
    std::string fp = dot == std::string_view::npos ? std::string() : std::string(text.substr(dot + 1));

    if (fp.size() > std::size_t(decimals)) {
        const bool up = fp[std::size_t(decimals)] >= '5';
        fp.resize(std::size_t(decimals));
        if (up) {
            // Carry through the kept decimals into the integer part.
            std::string all = ip + fp;
            int i = int(all.size()) - 1;
            while (i >= 0 && all[std::size_t(i)] == '9')
                all[std::size_t(i--)] = '0';
            if (i < 0)
                all.insert(all.begin(), '1');
            else
                ++all[std::size_t(i)];
            ip = all.substr(0, all.size() - fp.size());
            fp = all.substr(all.size() - fp.size());
        }
    }
    while (!fp.empty() && fp.back() == '0')
        fp.pop_back();
    const std::size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? std::string("0") : ip.substr(nz);

    out.negative = x < 0 && !(ip == "0" && fp.empty());
    out.intDigits = std::move(ip);
    out.fracDigits = std::move(fp);
    return out;
}

QString render(const Digits &d, const Symbols &s)
{
    const int nInt = int(d.intDigits.size());
    const int groups = (nInt - 1) / 3;
    const int nFrac = int(d.fracDigits.size());
    const int size = (d.negative ? s.minusLen : 0) + nInt + groups + (nFrac > 0 ? 1 + nFrac : 0);
    QString out(size, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(out.data());
    if (d.negative) {
        for (int i = 0; i < s.minusLen; ++i)
            *p++ = s.minus[i];
    }
    for (int i = 0; i < nInt; ++i) {
        if (i > 0 && (nInt - i) % 3 == 0)
            *p++ = s.group;
        *p++ = char16_t(s.zero + (d.intDigits[std::size_t(i)] - '0'));
    }
    if (nFrac > 0) {
        *p++ = s.point;
        for (char c : d.fracDigits)
            *p++ = char16_t(s.zero + (c - '0'));
    }
    return out;
}

QString wrap(const QString &t, QLatin1String open, QLatin1String close)
{
    if (t.isEmpty() || t.contains(open))
        return t;
    return open + t + close;
}

} // namespace

bool Formater::showFaNum()
{
    return TextNumbers::tInt(MyPreferences::getString(QStringLiteral("showFaNum"))) == 1;
}

Formater::Style Formater::currentStyle() { return Style{G::minDecimal(), showFaNum()}; }

QString Formater::format(double x, const Style &style)
{
    return render(roundedDigits(x, style.decimals), style.persianDigits ? kPersian : kLatin);
}

QString Formater::formater(double x, bool alwaysEn, std::optional<int> decimal_count)
{
    const int n = decimal_count ? *decimal_count : G::minDecimal();
    const bool fa = !alwaysEn && showFaNum();
    return format(x, Style{n, fa});
}

QString Formater::formaterBold(double x, std::optional<int> decimal_count)
{
    return wrap(formater(x, false, decimal_count), QLatin1String("<bold>"), QLatin1String("<//bold>"));
}

QString Formater::redIfMinus(double x)
{
    if (!(x < 0))
        return formater(x);
    return wrap(formater(-x), QLatin1String("<red>"), QLatin1String("<//red>"));
}

QString Formater::generatePriceNoMinuse(double x) { return formater(std::fabs(x)); }

QString Formater::formater_int(qint64 n)
{
    Digits d;
    d.negative = n < 0;
    const quint64 mag = d.negative ? quint64(0) - quint64(n) : quint64(n);
    d.intDigits = std::to_string(mag);
    return render(d, showFaNum() ? kPersian : kLatin);
}
