#include "FarsiUtils.h"

#include <QVarLengthArray>

#include <array>

namespace {

using Normalised = QVarLengthArray<char16_t, 64>;

constexpr char16_t kAlphabet[] = {u'ا', u'آ', u'ب', u'پ', u'ت', u'ث', u'ج', u'چ', u'ح', u'خ', u'د',
                                  u'ذ', u'ر', u'ز', u'ژ', u'س', u'ش', u'ص', u'ض', u'ط', u'ظ', u'ع',
                                  u'غ', u'ف', u'ق', u'ک', u'گ', u'ل', u'م', u'ن', u'و', u'ه', u'ی'};

// Place in the alphabet (1 first), 0 for anything that is not one of its letters. Every
// letter lies in the Arabic block U+0600..U+06FF.
const std::array<quint8, 256> &ranks()
{
    static const std::array<quint8, 256> table = [] {
        std::array<quint8, 256> t{};
        for (std::size_t i = 0; i < std::size(kAlphabet); ++i)
            t[kAlphabet[i] - 0x0600] = quint8(i + 1);
        return t;
    }();
    return table;
}

int rankOf(char16_t c) { return (c >= 0x0600 && c <= 0x06FF) ? ranks()[c - 0x0600] : 0; }

char16_t fold(char16_t c)
{
    switch (c) {
    case 0x064A: // ي
    case 0x0626: // ئ
        return 0x06CC; // ی
    case 0x0643: // ك
        return 0x06A9; // ک
    case 0x06C0: // ۀ
    case 0x0629: // ة
        return 0x0647; // ه
    case 0x0623: // أ
    case 0x0625: // إ
    case 0x0622: // آ
        return 0x0627; // ا
    case 0x0624: // ؤ
        return 0x0648; // و
    case u',':
        return 0x066C;
    default:
        break;
    }
    if (c >= u'0' && c <= u'9')
        return char16_t(0x06F0 + (c - u'0'));
    return QChar::toLower(c);
}

void normalise(const QString &s, Normalised &out)
{
    out.reserve(s.size());
    for (QChar qc : s) {
        if (qc.isSpace())
            continue;
        out.append(fold(qc.unicode()));
    }
}

} // namespace

int FarsiUtils::comparePersianSmart(const QString &a, const QString &b)
{
    Normalised na;
    Normalised nb;
    normalise(a, na);
    normalise(b, nb);
    const qsizetype n = std::min(na.size(), nb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = na[i];
        const char16_t cb = nb[i];
        if (ca == cb)
            continue;
        const int ra = rankOf(ca);
        const int rb = rankOf(cb);
        if (ra && rb)
            return ra < rb ? -1 : 1;
        if (ra)
            return -1;
        if (rb)
            return 1;
        return ca < cb ? -1 : 1;
    }
    if (na.size() == nb.size())
        return 0;
    return na.size() < nb.size() ? -1 : 1;
}

std::u32string FarsiUtils::sortKey(const QString &s)
{
    Normalised n;
    normalise(s, n);
    // Letters take their place in the alphabet (1 to 33), every other character comes after
    // them in the order of its code.
    std::u32string key;
    key.reserve(size_t(n.size()));
    for (const char16_t c : n) {
        const int r = rankOf(c);
        key.push_back(r ? char32_t(r) : char32_t(c) + 64);
    }
    return key;
}
