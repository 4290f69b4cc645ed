/*
 * Adds up the amounts found in free text with exact Decimal arithmetic. normalize() brings digits,
 * signs and blanks to one form, sumScanTokens() cuts the result at the delimiters, and evalToken()
 * values a token by a direct read, a pattern or the recursive _ExprParser. The running sum goes
 * back into evalToken(), because a percent token is a share of what came before, so tokens must be
 * evaluated in input order. parse() and sortedText() both feed on this scan. A number beyond
 * maxDigits gives no value rather than a rounded one.
 */
#include "tools/SumEngine.h"

#include "tools/SumFormat.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

// A JavaScript "\s": white space and line terminators.
#define SUM_JS_SPACE                                                                                                   \
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"

bool sumIsJsSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
           || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

constexpr std::array<bool, 128> makeSumAsciiDelimiters()
{
    // Built at compile time, so the delimiter test on ASCII is one array read. The point, the
    // signs, "%" and the parentheses are absent because they belong to a token.
    std::array<bool, 128> t{};
    for (char16_t c = 0x09; c <= 0x0D; ++c)
        t[c] = true;
    for (char16_t c : {u' ', u',', u';', u'|', u':', u'=', u'\\'})
        t[c] = true;
    return t;
}
constexpr std::array<bool, 128> kSumAsciiDelimiters = makeSumAsciiDelimiters();

// The characters of _delimiters.
inline bool isSumDelimiter(char16_t c)
{
    // This bound has to be checked first: the table has 128 entries, and a larger code unit would
    // read past its end.
    if (c < 0x80)
        return kSumAsciiDelimiters[c];
    switch (c) {
    case u',':
    case u';':
    case u'|':
    case u':':
    case u'=':
    case u'\\':
        return true;
    default:
        return sumIsJsSpace(c);
    }
}

// Quotation, question and exclamation marks that may surround an amount. _trimEdges takes them off
// the ends of a token; inside it they stay and spoil the number.
bool isSumEdgeMark(char16_t c)
{
    switch (c) {
    case 0x22:
    case 0x27:
    case 0xAB:
    case 0xBB:
    case 0x201C:
    case 0x201D:
    case 0x2018:
    case 0x2019:
    case 0x3F:
    case 0x21:
    case 0x61F:
        return true;
    default:
        return false;
    }
}

bool sumIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

QString sumTwoChars(QChar a, QChar b)
{
    const QChar pair[2] = {a, b};
    return QString(pair, 2);
}
bool sumIsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

bool sumHasDigit(QStringView s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return sumIsDigit(c.unicode()); });
}

// Whether the token is "-?(\d+(\.\d*)?|\.\d+)": the shape of nearly every token, told without
// running the pattern (the result is the pattern's).
bool isSumPlain(QStringView s)
{
    qsizetype i = 0;
    if (i < s.size() && s[i] == u'-')
        ++i;
    qsizetype intDigits = 0, fracDigits = 0;
    while (i < s.size() && sumIsDigit(s[i].unicode()))
        ++i, ++intDigits;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && sumIsDigit(s[i].unicode()))
            ++i, ++fracDigits;
    }
    // One digit on either side of the point is enough: "5." and ".5" are plain, "." and "-" are
    // not.
    return i == s.size() && (intDigits > 0 || fracDigits > 0);
}

// A number text of at most 18 digits with an optional point, without exponent, read without
// going through a text conversion: the shape of nearly every amount.
std::optional<Decimal> readSumShortNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long units = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (sumIsDigit(c)) {
            // Eighteen digits fit a long long, so units cannot overflow. Leading zeros count as
            // well; a longer text is left to the slower path of readSumNumber.
            if (++digits > 18)
                return std::nullopt;
            units = units * 10 + (c - u'0');
            decimals += point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // "-12.50" arrives here as units 1250 with 2 decimals; moving the point two places left gives
    // -12.50.
    return Decimal::fromInt(negative ? -units : units).movePoint(-decimals);
}

// A number text of digits, an optional point and an optional exponent read exactly, or none
// when it is beyond the bounds. The digits are counted before GMP sees them, so that a run of
// a million digits costs one scan, not a conversion.
std::optional<Decimal> readSumNumber(QStringView text)
{
    if (auto quick = readSumShortNumber(text))
        return quick;
    qsizetype i = 0, n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < n && text[i] == u'0')
        ++i;
    qsizetype significant = 0;
    while (i < n && sumIsDigit(text[i].unicode()))
        ++i, ++significant;
    if (i < n && text[i] == u'.') {
        ++i;
        qsizetype decimals = 0, lastNonZero = 0;
        while (i < n && sumIsDigit(text[i].unicode())) {
            ++decimals;
            if (text[i] != u'0')
                lastNonZero = decimals;
            ++i;
        }
        // Zeros at the end of the fraction are not counted: "3400" adds 2. This is a coarse count
        // that keeps huge texts from the conversion; hasAtMostDigits() makes the exact decision
        // below.
        significant += lastNonZero;
    }
    // The exponent may move up to maxExponent places either way.
    if (significant > SumEngine::maxDigits + SumEngine::maxExponent)
        return std::nullopt;
    auto d = Decimal::fromText(text);
    if (!d || !d->hasAtMostDigits(SumEngine::maxDigits))
        return std::nullopt;
    return d;
}

// Put around results of arithmetic so that a chain of operations cannot grow its numbers without
// limit. A value that is too long is refused, not rounded.
std::optional<Decimal> sumBounded(Decimal d)
{
    if (!d.hasAtMostDigits(SumEngine::maxDigits))
        return std::nullopt;
    return d;
}

// Every match of a pattern replaced, as a global replace from the start would. The passes of
// _xMultiply, _thousands and _opJoin are hand-written scans with the patterns' results (a test
// holds them to the patterns): through QRegularExpression each of their many matches costs more
// than the rest of the sum. Every match of these patterns holds one "trigger" character (the x,
// the first group mark, the operator) that fixes where it starts and ends; `findAt` tells, for a
// trigger at `at`, the match through it and its replacement.
template <typename FindAt>
QString sumReplaceEach(const QString &text, FindAt findAt)
{
    QString out;
    qsizetype last = 0;
    const QStringView all(text);
    QString replacement;
    for (qsizetype i = 0; i < all.size(); ++i) {
        qsizetype start = 0, end = 0;
        // A match that would begin inside text already taken is skipped, as in a global replace.
        // Beginning exactly at last is allowed: in "1*2*3" the first match only looks at the "2",
        // which then opens the second.
        if (!findAt(all, i, start, end, replacement) || start < last)
            continue;
        if (out.isEmpty())
            out.reserve(text.size());
        out += all.mid(last, start - last);
        out += replacement;
        last = end;
        // The loop's increment then goes on at end, the first character not taken.
        i = end - 1;
    }
    // A match ends behind its trigger, so last is still 0 only when nothing was replaced.
    if (last == 0)
        return text;
    out += all.mid(last);
    return out;
}

bool isSumOperandEnd(char16_t c) { return sumIsDigit(c) || c == u')'; }

// An operand's last character, blanks, the trigger at `at`, blanks, and (looked at, not taken) a
// character `next` accepts: [start, end) of that match, or false.
template <typename Next>
bool sumOperandAround(QStringView s, qsizetype at, Next next, qsizetype &start, qsizetype &end)
{
    qsizetype q = at;
    while (q > 0 && sumIsBlank(s[q - 1].unicode()))
        --q;
    if (q == 0 || !isSumOperandEnd(s[q - 1].unicode()))
        return false;
    qsizetype e = at + 1;
    while (e < s.size() && sumIsBlank(s[e].unicode()))
        ++e;
    if (e == s.size() || !next(s[e].unicode()))
        return false;
    // For "12 * 3" with the trigger at 3, start is 1 (the "2") and end is 5 (the "3"), so the "3"
    // stays free to open the next match.
    start = q - 1;
    end = e;
    return true;
}

bool isSumGroupMark(char16_t c) { return c == u',' || c == 0x066C; }

// _thousands through the group mark at `at`: one to three digits not after a digit, ".", "," or
// U+066C, then the groups of a mark and three digits, as many as leave no digit after them.
bool sumGroupedAt(QStringView s, qsizetype at, qsizetype &start, qsizetype &end)
{
    if (!isSumGroupMark(s[at].unicode()))
        return false;
    qsizetype q = at;
    while (q > 0 && q > at - 3 && sumIsDigit(s[q - 1].unicode()))
        --q;
    // The digits before the mark must be a whole group of their own. In "1234,567" a fourth digit
    // stands before the three taken, so the comma is no thousands mark and later separates two
    // numbers.
    if (q == at
        || (q > 0 && (sumIsDigit(s[q - 1].unicode()) || s[q - 1] == u'.' || isSumGroupMark(s[q - 1].unicode()))))
        return false;
    qsizetype e = at, groups = 0, beforeLast = at;
    // In "1,234,5678" e moves from 1 to 5 to 9 and meets the digit "8" there. The step below takes
    // it back to 5, so only "1,234" matches and the text becomes "1234,5678".
    while (e + 3 < s.size() && isSumGroupMark(s[e].unicode()) && sumIsDigit(s[e + 1].unicode())
           && sumIsDigit(s[e + 2].unicode()) && sumIsDigit(s[e + 3].unicode())) {
        beforeLast = e;
        e += 4;
        ++groups;
    }
    // A digit right after the last group: the pattern gives that group back.
    if (groups > 0 && e < s.size() && sumIsDigit(s[e].unicode())) {
        e = beforeLast;
        --groups;
    }
    if (groups == 0)
        return false;
    start = q;
    end = e;
    return true;
}

// The valid tokens of a text in input order, each with its value, given to `take`; the invalid
// ones (holding a digit) to `refuse`. The running sum is the sum of the valid tokens so far.
template <typename Take, typename Refuse>
void sumScanTokens(const QString &text, const SumOptions &options, Take take, Refuse refuse)
{
    // The token views point into this string, so it must live through the whole scan. A callback
    // that keeps a token has to copy it.
    const QString normal = SumEngine::normalize(text, options);
    const QStringView all(normal);
    Decimal running;
    qsizetype i = 0;
    const qsizetype n = all.size();
    while (i < n) {
        while (i < n && isSumDelimiter(all[i].unicode()))
            ++i;
        const qsizetype start = i;
        while (i < n && !isSumDelimiter(all[i].unicode()))
            ++i;
        if (i == start)
            continue;
        const QStringView token = SumEngine::_trimEdges(all.mid(start, i - start));
        if (token.isEmpty())
            continue;
        // The sum so far is handed in for percent tokens: with that option on, the second token of
        // "200 10%" is worth 20 and the sum becomes 220.
        std::optional<Decimal> value = SumEngine::evalToken(token, options, running);
        if (value) {
            Decimal next = running + *value;
            // A token that reads well but would push the sum past maxDigits is refused like an
            // invalid one, and running keeps its previous value.
            if (next.hasAtMostDigits(SumEngine::maxDigits)) {
                running = std::move(next);
                take(token, *value, running);
                continue;
            }
        }
        // Words without a digit are passed over silently; a token holding one counts as an amount
        // that failed.
        if (sumHasDigit(token))
            refuse(token);
    }
}

} // namespace

const SumEngine::Patterns &SumEngine::patterns()
{
    // Built once, on the first call, and shared from then on. The expressions are given by
    // position, so their order has to match the members of Patterns.
    static const Patterns p{
        QRegularExpression(QStringLiteral("\\([ \\t]+")),
        QRegularExpression(QStringLiteral("[ \\t]+\\)")),
        QRegularExpression(QStringLiteral("([\\d)])[ \\t]*[xX][ \\t]*(?=[\\d(])")),
        QRegularExpression(QStringLiteral("(?<![\\d.,\\x{066C}])(\\d{1,3}(?:[,\\x{066C}]\\d{3})+)(?![\\d])")),
        QRegularExpression(QStringLiteral("([\\d)])([ \\t]*)([+\\-*/\\x{F7}])([ \\t]*)(?=[\\d(.])")),
        QRegularExpression(QStringLiteral("[" SUM_JS_SPACE ",;|:=\\\\\\x{A0}]+")),
        QRegularExpression(QStringLiteral("^-?(?:\\d+(?:\\.\\d*)?|\\.\\d+)$")),
        QRegularExpression(QStringLiteral("^([+-]?)(\\d+(?:\\.\\d*)?)%$")),
        QRegularExpression(QStringLiteral("^(\\d+(?:\\.\\d*)?)([+-])$")),
        QRegularExpression(QStringLiteral("^\\([" SUM_JS_SPACE "]*(\\d+(?:\\.\\d*)?)[" SUM_JS_SPACE "]*\\)$")),
        QRegularExpression(QStringLiteral("^[+-]?\\d+$")),
    };
    return p;
}

#undef SUM_JS_SPACE

// The order of the passes matters. Characters are mapped first, so that the later passes meet
// ASCII digits and operators. Blanks in parentheses and around operators, and the group marks,
// must go before the scan, which would cut the token at them. With the thousands option, "1,234 x
// 2" becomes "1,234*2" and then "1234*2", one token.
QString SumEngine::normalize(const QString &text, const SumOptions &options)
{
    const Patterns &p = patterns();
    // An input character yields one output character or none, so a buffer of the input's size is
    // enough; it is cut to the written length after the loop.
    QString s(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    qsizetype length = 0;
    bool parens = false, times = false, groups = false, operators = false;
    for (const QChar ch : text) {
        char16_t c = ch.unicode();
        if (c < 0x80) {
            // ASCII passes unchanged; only the flags of the passes below look at it.
            switch (c) {
            case u'(':
            case u')':
                parens = true;
                break;
            case u'x':
            case u'X':
                times = true;
                break;
            case u',':
                groups = true;
                break;
            case u'+':
            case u'-':
            case u'*':
            case u'/':
                operators = true;
                break;
            default:
                break;
            }
            out[length++] = c;
            continue;
        }
        if (c >= 0x06F0 && c <= 0x06F9) {
            c = char16_t(u'0' + (c - 0x06F0));
        } else if (c >= 0x0660 && c <= 0x0669) {
            c = char16_t(u'0' + (c - 0x0660));
        } else if ((c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || c == 0xFEFF) {
            // Zero-width and direction marks vanish instead of becoming blanks, so a number they
            // run through stays whole.
            continue;
        } else {
            switch (c) {
            case 0x00D7:
                c = u'*';
                operators = true;
                break;
            case 0x060C:
                c = u',';
                groups = true;
                break;
            case 0x061B:
                c = u';';
                break;
            case 0x066A:
                c = u'%';
                break;
            case 0x066B:
                c = u'.';
                break;
            case 0x2013:
            case 0x2014:
                // A dash separates: an en dash between 10 and 20 leaves two numbers, whereas
                // U+2212 below becomes a minus sign and makes a subtraction.
                c = u' ';
                break;
            case 0x2044:
            case 0x2215:
                c = u'/';
                operators = true;
                break;
            case 0x2212:
                c = u'-';
                operators = true;
                break;
            case 0x066C:
                // U+066C is kept for now. It is no delimiter, and the thousands pass removes it
                // where it groups digits.
                groups = true;
                break;
            case 0x00F7:
                operators = true;
                break;
            default:
                break;
            }
        }
        out[length++] = c;
    }
    s.truncate(length);
    // Each pass below only runs on a text that holds what its pattern needs.
    if (parens) {
        // "( 5 )" becomes "(5)"; with its blanks it would fall apart into three tokens.
        s.replace(p._parenLeft, QStringLiteral("("));
        s.replace(p._parenRight, QStringLiteral(")"));
    }
    if (times)
        s = sumReplaceEach(s, [](QStringView t, qsizetype at, qsizetype &start, qsizetype &end, QString &out) {
            if (t[at] != u'x' && t[at] != u'X')
                return false;
            if (!sumOperandAround(
                    t, at, [](char16_t c) { return sumIsDigit(c) || c == u'('; }, start, end))
                return false;
            out.clear();
            out += t[start];
            out += u'*';
            return true;
        });
    if (options.thousands && groups)
        s = sumReplaceEach(s, [](QStringView t, qsizetype at, qsizetype &start, qsizetype &end, QString &out) {
            if (!sumGroupedAt(t, at, start, end))
                return false;
            out.clear();
            for (const QChar c : t.mid(start, end - start))
                if (!isSumGroupMark(c.unicode()))
                    out += c;
            return true;
        });
    if (operators || times)
        s = sumReplaceEach(s, [&options](QStringView t, qsizetype at, qsizetype &start, qsizetype &end, QString &out) {
            const char16_t c = t[at].unicode();
            if (c != u'+' && c != u'-' && c != u'*' && c != u'/' && c != 0x00F7)
                return false;
            if (!sumOperandAround(
                    t, at, [](char16_t n) { return sumIsDigit(n) || n == u'(' || n == u'.'; }, start, end))
                return false;
            // The match takes only one character of the operand, so the blanks before the operator
            // begin right after start. In "5 - 3" start is 0, at is 2 and end is 4, which leaves
            // one blank on either side.
            const qsizetype operandEnd = start + 1;
            out = _joinOperator(OperatorMatch{t.mid(start, end - start), t[start], t.mid(operandEnd, at - operandEnd),
                                              t[at], t.mid(at + 1, end - at - 1)},
                                options.slashMode);
            return true;
        });
    return s;
}

// Needs a successful match of _opJoin, whose first and third groups hold one character each;
// front() must not be called on an empty capture.
SumEngine::OperatorMatch SumEngine::OperatorMatch::of(const QRegularExpressionMatch &m)
{
    return {m.capturedView(0), m.capturedView(1).front(), m.capturedView(2), m.capturedView(3).front(),
            m.capturedView(4)};
}

QString SumEngine::_joinOperator(const OperatorMatch &match, SlashMode mode)
{
    const bool blankBefore = !match.blanksBefore.isEmpty(), blankAfter = !match.blanksAfter.isEmpty();
    if (match.op == u'/') {
        // In auto mode the blanks decide: "3/50" is read as 3.50, while "3 / 50", or a blank on
        // one side only, is a division and gets the "÷" sign.
        const bool point = mode == SlashMode::decimal || (mode == SlashMode::auto_ && !blankBefore && !blankAfter);
        return sumTwoChars(match.operand, point ? QChar(u'.') : QChar(0x00F7));
    }
    // "5- 3" keeps its trailing minus: two tokens, "5-" and "3".
    if ((match.op == u'+' || match.op == u'-') && !blankBefore && blankAfter)
        return match.whole.toString();
    // "÷", "*" and the signs otherwise: the operator joined to its operand.
    return sumTwoChars(match.operand, match.op);
}

QStringView SumEngine::_trimEdges(QStringView text)
{
    // Neither end passes the other, so a text of marks alone ends as an empty view, which the scan
    // skips.
    qsizetype b = 0, e = text.size();
    while (b < e && isSumEdgeMark(text[b].unicode()))
        ++b;
    while (e > b && isSumEdgeMark(text[e - 1].unicode()))
        --e;
    return text.mid(b, e - b);
}

Decimal SumEngine::_applyAutoDecimal(const Decimal &value, QStringView numberText, const SumOptions &options)
{
    // Only a number written without a point is shifted: with autoDecimals at 2, "1234" becomes
    // 12.34 and "12.5" stays as it is.
    if (options.autoDecimals <= 0 || !patterns()._pureInt.match(numberText).hasMatch())
        return value;
    // Past maxDigits places any whole number but 0 is out of bounds whatever the count.
    return value.movePoint(-std::min(options.autoDecimals, maxDigits + 1));
}

// Tries the direct read first, then the special forms, then the expression parser; no value means
// the token is invalid. A form whose option is off falls through to the parser, so "(5)" is -5
// with parenNegative but 5 as an expression. Exponents are read only there, so "1e3" needs the
// expressions option. Looking at the last character first saves running a pattern that cannot
// match.
std::optional<Decimal> SumEngine::evalToken(QStringView token, const SumOptions &options, const Decimal &runningSum)
{
    if (token.startsWith(u'+'))
        token = token.mid(1);
    if (token.isEmpty())
        return std::nullopt;
    const Patterns &p = patterns();
    const auto withAutoDecimal = [&options](QStringView number) -> std::optional<Decimal> {
        const auto d = readSumNumber(number);
        if (!d)
            return std::nullopt;
        return sumBounded(_applyAutoDecimal(*d, number, options));
    };
    if (isSumPlain(token))
        return withAutoDecimal(token);
    const QChar last = token.back();
    if (options.percent && last == u'%') {
        const QRegularExpressionMatch m = p._percentOnly.match(token);
        if (m.hasMatch()) {
            const auto number = readSumNumber(m.capturedView(2));
            if (!number)
                return std::nullopt;
            // With a running sum of 200, "10%" gives 200 * 10 / 100 = 20 and "-10%" gives -20.
            // Before any other amount the share is 0.
            Decimal share = (runningSum * *number).movePoint(-2);
            if (m.capturedView(1) == u"-")
                share = share * _minusOne;
            return sumBounded(std::move(share));
        }
    }
    if (options.trailingSign && (last == u'+' || last == u'-')) {
        const QRegularExpressionMatch m = p._trailingSign.match(token);
        if (m.hasMatch()) {
            // "5-" counts as -5. The sign is applied after the auto decimals and the bounds check,
            // which it cannot upset, as it adds no digits.
            auto value = withAutoDecimal(m.capturedView(1));
            if (value && m.capturedView(2) == u"-")
                value = *value * _minusOne;
            return value;
        }
    }
    if (options.parenNegative && token.front() == u'(' && last == u')') {
        const QRegularExpressionMatch m = p._paren.match(token);
        if (m.hasMatch()) {
            auto value = withAutoDecimal(m.capturedView(1));
            if (value)
                value = *value * _minusOne;
            return value;
        }
    }
    // Numbers inside an expression are taken as written, without auto decimals: with 2 of them
    // "1234" is 12.34, but "1234+0" is 1234.
    if (options.expressions && sumHasDigit(token))
        return _ExprParser(token, options.divisionScale).parse();
    return std::nullopt;
}

SumResult SumEngine::parse(const QString &text, const SumOptions &options)
{
    SumResult r;
    // A text longer than an int can tell is reported as the greatest int instead of a wrapped
    // number.
    r.chars = int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max()));
    sumScanTokens(
        text, options,
        [&](QStringView token, const Decimal &value, const Decimal &running) {
            if (!r.min || value < *r.min)
                r.min = value;
            if (!r.max || value > *r.max)
                r.max = value;
            ++r.count;
            // Count, minimum, maximum and sum go on past maxEntries; only the list stops growing,
            // and truncated tells so.
            if (options.collectEntries) {
                if (r.entries.size() < options.maxEntries)
                    r.entries.append(SumEntry{r.count, token.toString(), value, running});
                else
                    r.truncated = true;
            }
            r.sum = running;
        },
        [&](QStringView token) {
            // The count goes on past maxInvalid too, so it may be greater than the length of the
            // list.
            ++r.invalidCount;
            if (r.invalid.size() < options.maxInvalid)
                r.invalid.append(token.toString());
        });
    // Rounding comes once, at the end, so the running sums in the entries, the minimum and the
    // maximum stay unrounded.
    if (options.roundScale)
        r.sum = r.sum.roundHalfUp(*options.roundScale);
    return r;
}

QString SumEngine::sortedText(const QString &text, bool descending, const SumOptions &options)
{
    struct Item
    {
        Decimal value;
        QString text;
    };
    std::vector<Item> items;
    sumScanTokens(
        text, options,
        [&](QStringView token, const Decimal &value, const Decimal &) {
            // A token with "%" is written as its value, since its share depends on the tokens
            // before it and sorting moves those: "200 10%" sorts upwards as 20, 200.
            items.push_back({value, token.contains(u'%') ? SumFormat::plain(value) : token.toString()});
        },
        [](QStringView) {});
    // Equal values keep their input order in both directions. The descending test swaps the
    // operands instead of negating the ascending one, because a negated test would be true for
    // equal values and break the strict order the sort requires.
    std::stable_sort(items.begin(), items.end(), [descending](const Item &a, const Item &b) {
        return descending ? b.value < a.value : a.value < b.value;
    });
    QStringList lines;
    lines.reserve(qsizetype(items.size()));
    for (const Item &item : items)
        lines.append(item.text);
    return lines.join(u'\n');
}

SumEngine::_ExprParser::_ExprParser(QStringView token, int divisionScale)
    : m_text(token), m_divisionScale(divisionScale)
{ }

// Starts the descent from _expr through _term, _unary, _postfix and _primary to _number, where the
// deeper level binds tighter. A value counts only if the whole token was used, so "2)3" fails
// although the 2 was read.
std::optional<Decimal> SumEngine::_ExprParser::parse()
{
    m_pos = 0;
    m_depth = 0;
    auto value = _expr();
    if (!value)
        return std::nullopt;
    _skipWs();
    if (m_pos != m_text.size())
        return std::nullopt;
    return value;
}

// The scan already cuts at space and tab, so there is something to skip only in a token that came
// to evalToken another way.
void SumEngine::_ExprParser::_skipWs()
{
    while (m_pos < m_text.size() && sumIsBlank(m_text[m_pos].unicode()))
        ++m_pos;
}

// Works from left to right, so "10-4-3" is (10-4)-3 = 3. A partial sum out of bounds fails the
// token at once, even if a later term would bring it back.
std::optional<Decimal> SumEngine::_ExprParser::_expr()
{
    auto left = _term();
    if (!left)
        return std::nullopt;
    for (;;) {
        _skipWs();
        if (m_pos >= m_text.size() || (m_text[m_pos] != u'+' && m_text[m_pos] != u'-'))
            return left;
        const bool minus = m_text[m_pos] == u'-';
        ++m_pos;
        const auto right = _term();
        if (!right)
            return std::nullopt;
        left = sumBounded(minus ? *left - *right : *left + *right);
        if (!left)
            return std::nullopt;
    }
}

// Finishes products before _expr goes on: in "2+3*4" _expr holds 2 and gets 12 from here. The
// right side is read by _unary, so "6/-2" gives -3; its slash is still there because normalize()
// rewrites one only before a digit, "(" or ".".
std::optional<Decimal> SumEngine::_ExprParser::_term()
{
    auto left = _unary();
    if (!left)
        return std::nullopt;
    for (;;) {
        _skipWs();
        if (m_pos >= m_text.size())
            return left;
        const QChar op = m_text[m_pos];
        if (op != u'*' && op != u'/' && op != QChar(0x00F7))
            return left;
        ++m_pos;
        const auto right = _unary();
        if (!right)
            return std::nullopt;
        if (op == u'*') {
            left = sumBounded(*left * *right);
        } else {
            // Has to come before the division; a zero divisor makes the whole token invalid.
            if (right->isZero())
                return std::nullopt;
            // A quotient that ends is kept exactly, whatever the scale: 1÷8 is 0.125. Another is
            // cut, not rounded, before the next factor is applied: with a scale of 4, "10÷3*3"
            // gives 3.3333 * 3 = 9.9999.
            Decimal q = *left / *right;
            if (!q.isTerminating()) {
                // Cut past maxDigits decimals, a quotient that does not end is out of bounds.
                if (m_divisionScale > maxDigits)
                    return std::nullopt;
                q = q.truncated(m_divisionScale);
            }
            left = sumBounded(std::move(q));
        }
        if (!left)
            return std::nullopt;
    }
}

std::optional<Decimal> SumEngine::_ExprParser::_unary()
{
    bool negative = false;
    for (;;) {
        _skipWs();
        if (m_pos < m_text.size() && (m_text[m_pos] == u'+' || m_text[m_pos] == u'-')) {
            // A minus flips the sign and a plus leaves it, so "--5" is 5. The loop keeps a long
            // run of signs from deepening the call stack.
            negative = negative != (m_text[m_pos] == u'-');
            ++m_pos;
            continue;
        }
        break;
    }
    auto value = _postfix();
    if (value && negative)
        value = *value * _minusOne;
    return value;
}

std::optional<Decimal> SumEngine::_ExprParser::_postfix()
{
    auto value = _primary();
    if (!value)
        return std::nullopt;
    for (;;) {
        _skipWs();
        if (m_pos >= m_text.size() || m_text[m_pos] != u'%')
            return value;
        ++m_pos;
        // Here "%" divides by 100 and knows no running sum: "200+10%" is 200.1 and "50%%" is
        // 0.005. Each one may add decimals, hence the check inside the loop.
        value = sumBounded(value->movePoint(-2));
        if (!value)
            return std::nullopt;
    }
}

std::optional<Decimal> SumEngine::_ExprParser::_primary()
{
    _skipWs();
    if (m_pos >= m_text.size())
        return std::nullopt;
    if (m_text[m_pos] == u'(') {
        // An open parenthesis leads back into _expr, so this limit bounds the recursion. It counts
        // nesting, not pairs: "(1)+(2)" reaches a depth of 1. A failed return leaves m_depth
        // raised, which does not matter, since the failure ends the parse and parse() sets it to
        // 0.
        if (++m_depth > maxDepth)
            return std::nullopt;
        ++m_pos;
        auto value = _expr();
        if (!value)
            return std::nullopt;
        _skipWs();
        if (m_pos >= m_text.size() || m_text[m_pos] != u')')
            return std::nullopt;
        ++m_pos;
        --m_depth;
        return value;
    }
    return _number();
}

std::optional<Decimal> SumEngine::_ExprParser::_number()
{
    const qsizetype start = m_pos, n = m_text.size();
    qsizetype i = m_pos, digits = 0;
    while (i < n && sumIsDigit(m_text[i].unicode()))
        ++i, ++digits;
    if (i < n && m_text[i] == u'.') {
        ++i;
        while (i < n && sumIsDigit(m_text[i].unicode()))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    // Remembered so that the number can still be read up to here when no exponent follows.
    const qsizetype mantissaEnd = i;
    if (i < n && (m_text[i] == u'e' || m_text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (m_text[j] == u'+' || m_text[j] == u'-'))
            ++j;
        const qsizetype expStart = j;
        long exponent = 0;
        while (j < n && sumIsDigit(m_text[j].unicode())) {
            // Once past maxExponent no more digits are added, so a long run cannot overflow, while
            // j still passes over them all. The sign is not part of the value, so the limit is the
            // same in both directions.
            if (exponent <= maxExponent)
                exponent = exponent * 10 + (m_text[j].unicode() - u'0');
            ++j;
        }
        // An "e" without digits is left unread (and the token fails on it); an exponent read
        // but out of bounds, or a number that does not read with it, fails the token as well.
        if (j > expStart) {
            if (exponent > maxExponent)
                return std::nullopt;
            // Number and exponent are read as one text: "1.5e3" gives 1500. m_pos moves on only
            // after a successful read.
            auto value = readSumNumber(m_text.mid(start, j - start));
            if (value)
                m_pos = j;
            return value;
        }
    }
    auto value = readSumNumber(m_text.mid(start, mantissaEnd - start));
    if (value)
        m_pos = mantissaEnd;
    return value;
}
