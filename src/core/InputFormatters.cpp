/*
 * Reformats text while a field is being edited and judges whether an amount is acceptable.
 * InputFilters::apply takes the states before and after an edit, drops characters that the numeric
 * kinds do not accept, groups the rest and enforces the length limit. AmountField takes a text as
 * it stands: split parses it strictly, the judge functions turn the outcome into a Refusal, and
 * message words it. Both sides write thousands through CustomTextInputFormatter::groupInteger, so
 * the length that is judged is that of the grouped text.
 */
#include "core/InputFormatters.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"

#include <cmath>
#include <optional>

namespace {
int countWithout(const QString &s, QChar sep) { return int(s.size() - s.count(sep)); }
} // namespace

// Tells typing from deleting by the text lengths alone and then looks only at the end of the text;
// an edit that keeps the length passes unchanged.
EditState CardNumberFormatter::formatEditUpdate(const EditState &before, const EditState &after) const
{
    const qsizetype a = before.text.size();
    const qsizetype b = after.text.size();
    if (b > a) {
        const QString head = after.text.left(b - 1);
        const bool prevIsSep = head.endsWith(m_sep);
        const int n = countWithout(after.text, m_sep);
        // The first digit of a new group brings its separator along: "12345" has five digits, 5 %
        // 4 = 1, and becomes "1234 5" with the caret one further on. The test n > 1 keeps a
        // separator from appearing before the very first digit.
        if (!prevIsSep && n > 1 && n % 4 == 1) {
            const QString text = head + m_sep + after.text.right(1);
            const int end = std::max(after.selectionBase, after.selectionExtent) + 1;
            return EditState::at(text, end);
        }
        return after;
    }
    if (b == a)
        return after;
    const QString head = before.text.left(a - 1);
    const bool prevIsSep = head.endsWith(m_sep);
    const int n = countWithout(head, m_sep);
    // Deleting the only digit of a group takes the separator before it too: "1234 5" loses its 5,
    // leaving "1234 ", and this cuts it to "1234".
    if (prevIsSep && n > 0 && n % 4 == 0) {
        const QString text = after.text.left(std::max<qsizetype>(0, b - 1));
        const int end = std::max(0, std::max(after.selectionBase, after.selectionExtent) - 1);
        return EditState::at(text, std::min(end, int(text.size())));
    }
    return after;
}

// Keeps only 0 to 9 and the point, so callers pass the text through Common::faToEn first; other
// digits would be dropped here.
QString CustomTextInputFormatter::getNumbersASString(const QString &text)
{
    QString kept;
    for (QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept.append(c);
    if (kept.count(QLatin1Char('.')) >= 2)
        kept = Test::replace_last(kept, QStringLiteral("."));
    return kept;
}

// Expects digits only. Leading zeros go, and an empty or all-zero text becomes "0": "0012345"
// gives "12,345".
QString CustomTextInputFormatter::groupInteger(const QString &digits)
{
    qsizetype start = 0;
    while (start < digits.size() && digits.at(start) == QLatin1Char('0'))
        ++start;
    const QString d = digits.mid(start);
    if (d.isEmpty())
        return QStringLiteral("0");
    QString out;
    out.reserve(d.size() + d.size() / 3);
    // The first group takes the remainder, or a full three when there is none, so the text never
    // starts with a comma.
    const qsizetype lead = d.size() % 3 == 0 ? 3 : d.size() % 3;
    out.append(d.left(lead));
    for (qsizetype i = lead; i < d.size(); i += 3) {
        out.append(QLatin1Char(','));
        out.append(d.mid(i, 3));
    }
    return out;
}

namespace AmountField {

namespace {
struct Parts
{
    bool negative = false;
    QString integer; // digits only
    QString decimals; // digits only
    // Kept apart from the decimals so that "12." still shows its point after grouping.
    bool point = false;
};

// Returns nothing for text that is not a plain amount, including a lone "-" or "."; ".5" and "5."
// are both accepted. A minus sign is recorded rather than refused, so that the judge can give it a
// message of its own.
std::optional<Parts> split(const QString &text)
{
    QString t = Common::faToEn(text).trimmed();
    Parts p;
    if (t.startsWith(QLatin1Char('-'))) {
        p.negative = true;
        t.remove(0, 1);
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? t : t.left(dot);
    p.point = dot >= 0;
    p.decimals = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.contains(QLatin1Char(','))) {
        // "," only as the field writes it: groups of three after a first group of one to three.
        const QStringList groups = whole.split(QLatin1Char(','));
        // "1,234" passes, while ",234" and "1234,567" do not.
        if (groups.first().isEmpty() || groups.first().size() > 3)
            return std::nullopt;
        for (qsizetype i = 1; i < groups.size(); ++i)
            if (groups.at(i).size() != 3)
                return std::nullopt;
        whole.remove(QLatin1Char(','));
    }
    const auto digitsOnly = [](const QString &s) {
        for (QChar c : s)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return true;
    };
    if (!digitsOnly(whole) || !digitsOnly(p.decimals) || (whole.isEmpty() && p.decimals.isEmpty()))
        return std::nullopt;
    p.integer = whole;
    return p;
}

QString grouped(const Parts &p)
{
    return CustomTextInputFormatter::groupInteger(p.integer) + (p.point ? QStringLiteral(".") + p.decimals : QString());
}
} // namespace

// Reports the first rule that fails, in the order of these tests. An empty field is no refusal, so
// a required field needs a check elsewhere. A maxLength or maxDigits of 0 and a negative
// `decimals` each switch their test off.
static Refusal judgeWithDigits(const QString &text, int maxLength, int decimals, int maxDigits)
{
    if (Common::faToEn(text).trimmed().isEmpty())
        return Refusal::None;
    const std::optional<Parts> p = split(text);
    if (!p)
        return Refusal::NotANumber;
    if (p->negative)
        return Refusal::Negative;
    qsizetype lead = 0;
    while (lead < p->integer.size() && p->integer.at(lead) == QLatin1Char('0'))
        ++lead;
    // Leading zeros do not count: "007.50" has 3 - 2 + 2 = 3 digits.
    if (maxDigits > 0 && p->integer.size() - lead + p->decimals.size() > maxDigits)
        return Refusal::TooManyDigits;
    if (decimals >= 0 && p->decimals.size() > decimals)
        return Refusal::TooManyDecimals;
    // Measured with the commas in place, so "1234567" counts as nine characters.
    if (maxLength > 0 && grouped(*p).size() > maxLength)
        return Refusal::TooLong;
    return Refusal::None;
}

Refusal judge(const QString &text, int maxLength, int decimals)
{
    return judgeWithDigits(text, maxLength, decimals, kMaxDigits);
}

// Checks only that the text is a number and not negative.
Refusal judgeTyped(const QString &text) { return judgeWithDigits(text, 0, -1, 0); }

Refusal judgeField(const QString &text, int maxLength, int decimals)
{
    return judgeWithDigits(text, maxLength, decimals, 0);
}

QString typedRefusal(const QString &text, const QString &fieldName) { return message(judgeTyped(text), fieldName); }

QString valueRefusal(double value, const QString &fieldName)
{
    // Tested before the sign, because a NaN compares false with 0 and would pass as a valid value.
    if (!std::isfinite(value))
        return message(Refusal::NotANumber, fieldName);
    return value < 0 ? message(Refusal::Negative, fieldName) : QString();
}

QString shown(const QString &text)
{
    const std::optional<Parts> p = split(text);
    return p ? grouped(*p) : QString();
}

// An empty string means accepted. maxLength and decimals matter only to the two messages that
// quote them, so typedRefusal and valueRefusal leave them out.
QString message(Refusal refusal, const QString &fieldName, int maxLength, int decimals)
{
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::NotANumber:
        return QStringLiteral("%1 باید عدد باشد.").arg(fieldName);
    case Refusal::Negative:
        return QStringLiteral("%1 نمی\u200cتواند منفی باشد.").arg(fieldName);
    case Refusal::TooManyDigits:
        return QStringLiteral("%1 بیش از %2 رقم دارد و قابل ذخیره نیست.").arg(fieldName).arg(kMaxDigits);
    case Refusal::TooLong:
        return QStringLiteral("%1 بیش از %2 نویسه است و در این خانه جا نمی\u200cشود.").arg(fieldName).arg(maxLength);
    case Refusal::TooManyDecimals:
        return QStringLiteral("%1 بیش از %2 رقم اعشار دارد.").arg(fieldName).arg(decimals);
    }
    return {};
}

} // namespace AmountField

EditState CustomTextInputFormatter::formatEditUpdate(const EditState &, const EditState &after) const
{
    // Clearing the field puts the caret at 0. Without this exit the empty text would be grouped to
    // "0" and the field could not be emptied.
    if (after.selectionBase == 0)
        return after;
    const QString s = getNumbersASString(Common::faToEn(after.text));
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    const QString integer = dot < 0 ? s : s.left(dot);
    QString decimal;
    if (dot >= 0) {
        // Only one point survives getNumbersASString unless the text held three or more.
        const qsizetype next = s.indexOf(QLatin1Char('.'), dot + 1);
        decimal = QLatin1Char('.') + s.mid(dot + 1, next < 0 ? -1 : next - dot - 1);
    }
    const int d = std::max(0, m_decimals);
    // `decimal` includes its point, hence the extra character: with two decimals ".456" becomes
    // ".45".
    if (decimal.size() > d)
        decimal = decimal.left(d + 1);
    const QString text = groupInteger(integer) + decimal;
    return EditState::atEnd(text);
}

namespace InputFilters {

// Drops the characters that `keep` rejects and moves each end of the selection back by one for
// every dropped character before it. "1a2" with the caret at 3 becomes "12" with the caret at 2.
EditState allowOnly(const EditState &after, const std::function<bool(QChar)> &keep)
{
    EditState r;
    int base = after.selectionBase, extent = after.selectionExtent;
    for (qsizetype i = 0; i < after.text.size(); ++i) {
        const QChar c = after.text.at(i);
        if (keep(c)) {
            r.text.append(c);
            continue;
        }
        // Compared with the original position, not the adjusted one, because i counts in the
        // original text.
        if (i < after.selectionBase)
            --base;
        if (i < after.selectionExtent)
            --extent;
    }
    r.selectionBase = std::max(0, base);
    r.selectionExtent = std::max(0, extent);
    return r;
}

// A max of 0 or less means no limit. A field that was already full keeps its old text and
// selection; otherwise the end is cut off.
EditState limitLength(const EditState &before, const EditState &after, int max)
{
    if (max <= 0 || after.text.size() <= max)
        return after;
    if (before.text.size() >= max)
        return before;
    const QString text = after.text.left(max);
    return {text, std::min(after.selectionBase, max), std::min(after.selectionExtent, max)};
}

// The part the edit put in is what lies between the two texts' common start and common end.
EditState limitInserted(const EditState &before, const EditState &after, int max)
{
    // Shortens the inserted part instead of the end of the text. With a max of 5, pasting "XYZ"
    // into the middle of "abcd" gives "abXYZcd"; head and tail are 2 each, one inserted character
    // fits, and the result is "abXcd" with the caret at 3.
    if (max <= 0 || after.text.size() <= max || before.text.size() >= max)
        return limitLength(before, after, max);
    const qsizetype shorter = std::min(before.text.size(), after.text.size());
    qsizetype head = 0;
    while (head < shorter && before.text[head] == after.text[head])
        ++head;
    qsizetype tail = 0;
    // Bounded by what the head has left, so repeated characters are not counted in both parts.
    while (tail < shorter - head
           && before.text[before.text.size() - 1 - tail] == after.text[after.text.size() - 1 - tail])
        ++tail;
    const qsizetype keep = (after.text.size() - head - tail) - (after.text.size() - max);
    if (keep < 0)
        return limitLength(before, after, max);
    const int cursor = int(head + keep);
    return {after.text.left(cursor) + after.text.right(tail), cursor, cursor};
}

EditState fitAmount(const EditState &before, const EditState &after, int max)
{
    if (max <= 0 || after.text.size() <= max)
        return after;
    if (before.text.size() >= max)
        return before;
    // Cutting the grouped text would leave its last group short ("1,234,56"): drop typed digits
    // from the end instead and group again, so the field always shows a well-formed amount.
    QString raw = CustomTextInputFormatter::getNumbersASString(Common::faToEn(after.text));
    QString text;
    // With a max of 8, "123,456,789" loses digits until "123,456" fits, because "1,234,567" is
    // still nine characters. Decimals, being last, go first.
    do {
        raw.chop(1);
        const qsizetype dot = raw.indexOf(QLatin1Char('.'));
        text = CustomTextInputFormatter::groupInteger(dot < 0 ? raw : raw.left(dot))
               + (dot < 0 ? QString() : raw.mid(dot));
    } while (text.size() > max && !raw.isEmpty());
    if (text.size() > max)
        return before;
    return EditState::atEnd(text);
}

EditState apply(FieldKind kind, const EditState &before, const EditState &after, int maxLength, int decimals)
{
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    EditState s = after;
    switch (kind) {
    case FieldKind::Text:
        // Returns at once, as limitInserted has already applied the limit.
        return limitInserted(before, s, maxLength);
    case FieldKind::OnlyNum:
        s = allowOnly(s, isDigit);
        break;
    case FieldKind::Card:
        s = allowOnly(s, [&](QChar c) { return isDigit(c) || c == QLatin1Char(' '); });
        s = CardNumberFormatter(QLatin1Char(' ')).formatEditUpdate(before, s);
        // Four groups of four digits and three spaces make 19. The cut comes after the grouping,
        // because the spaces count.
        s = limitLength(before, s, 19);
        break;
    case FieldKind::Price:
        // Letters never reach the amount: typed alone they would read as "0".
        s = allowOnly(s, [&](QChar c) {
            // Besides 0 to 9 this admits the Persian and Arabic-Indic digits and the Arabic
            // decimal and thousands separators, since the formatter passes the text through
            // Common::faToEn afterwards.
            const char16_t u = c.unicode();
            return isDigit(c) || (u >= 0x06F0 && u <= 0x06F9) || (u >= 0x0660 && u <= 0x0669) || c == QLatin1Char('.')
                   || c == QLatin1Char(',') || u == 0x066B || u == 0x066C;
        });
        s = CustomTextInputFormatter(decimals).formatEditUpdate(before, s);
        // Skips the common limitLength below, which could cut a group of three short.
        return fitAmount(before, s, maxLength);
    }
    return limitLength(before, s, maxLength);
}

} // namespace InputFilters
