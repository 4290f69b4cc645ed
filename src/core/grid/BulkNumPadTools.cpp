/*
 * Reads what is typed for a number, either a plain value or an operator with a number and perhaps
 * a percent sign, and applies it to a current value. eval does both at once, while read turns the
 * text into an Input that evaluate can then apply to many values. Both routes must agree on each
 * form. Input that cannot be read leaves the current value as it is, and results of arithmetic are
 * rounded to four decimals.
 */
#include "core/grid/BulkNumPadTools.h"

namespace {

bool isOperator(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/');
}

// toEn leaves the Arabic percent sign U+066A in place, so both signs are tested here.
bool isPercent(QChar c) { return c == QLatin1Char('%') || c == QChar(0x066A); }

} // namespace

QString BulkNumPadTools::toEn(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            out.append(QChar(u - 0x06F0 + '0'));
        else if (u >= 0x0660 && u <= 0x0669)
            out.append(QChar(u - 0x0660 + '0'));
        else if (u == 0x066B)
            out.append(QLatin1Char('.'));
        else if (u == 0x060C || u == 0x066C || u == ',')
            continue;
        else
            out.append(c);
    }
    return out;
}

QString BulkNumPadTools::norm(const Decimal &x)
{
    // Decimal::toString writes no trailing zeros, which is the cut the stored form wants.
    return x.roundHalfUp(4).toString();
}

QString BulkNumPadTools::norm(double x)
{
    // A double for which Decimal has no value is stored as "0".
    const std::optional<Decimal> d = Decimal::fromDouble(x);
    return d ? norm(*d) : QStringLiteral("0");
}

std::optional<Decimal> BulkNumPadTools::parsePlain(QStringView text)
{
    // Accepts one sign, digits and one point, so "1e5" or "1.2.3" gives nothing.
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    int points = 0;
    for (qsizetype j = i; j < t.size(); ++j) {
        const QChar c = t[j];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    // A lone sign or point has no digit and is no number.
    if (digits == 0)
        return std::nullopt;
    return Decimal::fromText(t);
}

Decimal BulkNumPadTools::eval(const QString &text, const Decimal &current)
{
    QString t = toEn(text).trimmed();
    if (t.isEmpty())
        return current;
    bool percent = false;
    // The sign is cut off before the operator is looked at; "%" alone then leaves nothing to
    // apply.
    if (isPercent(t.back())) {
        percent = true;
        t.chop(1);
        if (t.isEmpty())
            return current;
    }
    // A leading "-" is a subtraction, not a sign: "-5" on 200 gives 195. A sign may follow the
    // operator, so "+-5" gives 195 as well.
    const QChar op = t.front();
    if (!isOperator(op)) {
        // A "%" after a plain number changes nothing.
        const std::optional<Decimal> n = parsePlain(t);
        return n ? *n : current;
    }
    if (t.size() < 2)
        return current;
    const std::optional<Decimal> parsed = parsePlain(QStringView(t).mid(1));
    if (!parsed)
        return current;
    const Decimal &n = *parsed;
    const Decimal hundred = Decimal::fromInt(100);
    const Decimal one = Decimal::fromInt(1);
    // A percentage moves the point two places: exact, and cheaper than a division.
    Decimal result;
    // On a current value of 200, "+10%" gives 1.1 * 200 = 220, "-10%" gives 0.9 * 200 = 180,
    // "*50%" gives 100 and "/50%" gives 200 * 100 / 50 = 400.
    if (op == QLatin1Char('+')) {
        result = percent ? (n.movePoint(-2) + one) * current : current + n;
    } else if (op == QLatin1Char('-')) {
        result = percent ? (one - n.movePoint(-2)) * current : current - n;
    } else if (op == QLatin1Char('*')) {
        result = percent ? (n * current).movePoint(-2) : n * current;
    } else {
        // Division by zero keeps the current value.
        if (n.isZero())
            return current;
        result = percent ? current * hundred / n : current / n;
    }
    return result.roundHalfUp(4);
}

bool BulkNumPadTools::isExpression(const QString &text)
{
    const QString t = toEn(text).trimmed();
    if (t.isEmpty())
        return false;
    if (isPercent(t.back()))
        return true;
    // Tells the form only: the number after the operator is not checked, and a lone operator does
    // not count.
    return t.size() >= 2 && isOperator(t.front());
}

namespace {

// The input of an operator and its number, as eval works it out.
BulkNumPadTools::Input bulkNumPadInputOf(QChar op, bool percent, const Decimal &n)
{
    using Kind = BulkNumPadTools::Input::Kind;
    BulkNumPadTools::Input in;
    const Decimal one = Decimal::fromInt(1);
    // Subtraction becomes adding the negative, and a percentage with "+" or "-" becomes one
    // factor: "+10%" scales by 1.1 and "-10%" by 0.9. A zero divisor sets nothing, so `in` keeps
    // its starting kind.
    if (op == QLatin1Char('+')) {
        in.kind = percent ? Kind::Scale : Kind::Add;
        in.n = percent ? n.movePoint(-2) + one : n;
    } else if (op == QLatin1Char('-')) {
        in.kind = percent ? Kind::Scale : Kind::Add;
        in.n = percent ? one - n.movePoint(-2) : -n;
    } else if (op == QLatin1Char('*')) {
        in.kind = Kind::Scale;
        in.n = percent ? n.movePoint(-2) : n;
    } else if (!n.isZero()) {
        in.kind = Kind::Divide;
        in.n = percent ? n.movePoint(-2) : n; // current * 100 / n is current / (n / 100)
    }
    return in;
}

// The usual typed form read in place: ASCII digits with grouping commas and at most one point,
// an operator in front, a percent sign at the end, no blanks, up to 18 digits. False for
// anything else, which the full reading takes.
bool bulkNumPadReadShort(QStringView text, BulkNumPadTools::Input &in)
{
    // The unread part is [b, e): the operator moves b and the percent sign moves e. Each return of
    // false comes before `in` is written, so read can go on with the same object.
    qsizetype b = 0;
    qsizetype e = text.size();
    if (e == 0)
        return false;
    QChar op;
    if (isOperator(text[0])) {
        op = text[0];
        b = 1;
    }
    bool percent = false;
    if (e > b && isPercent(text[e - 1])) {
        percent = true;
        --e;
    }
    qint64 units = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (qsizetype i = b; i < e; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // Eighteen digits stay below 10^18, which fits a qint64; leading zeros count towards
            // the limit too.
            if (digits >= 18)
                return false;
            units = units * 10 + (c - u'0');
            ++digits;
            decimals += point ? 1 : 0;
        } else if (c == u',') {
            continue;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    // "12.5" was gathered as units 125 with 1 decimal, and moving the point back gives 12.5.
    const Decimal n = Decimal::fromInt(units).movePoint(-decimals);
    if (op.isNull()) {
        in.kind = BulkNumPadTools::Input::Kind::Plain;
        in.n = n;
    } else {
        in = bulkNumPadInputOf(op, percent, n);
    }
    // The same number as integers: a percentage's point moves two places.
    if (decimals > 16)
        return true;
    // With at most 16 decimals this reaches 10^18 at most, and adding units below 10^18 still fits
    // a qint64.
    qint64 hundredth = 1; // 10^(decimals + 2): 1 + n / 100 is (hundredth + units) / hundredth
    for (int i = 0; i < decimals + 2; ++i)
        hundredth *= 10;
    using Kind = BulkNumPadTools::Input::Kind;
    // From here the value is also held as units / 10^scale. "+12.5%" has units 125 and hundredth
    // 1000, so it becomes 1125 at scale 3, or 1.125; "-12.5%" becomes 875, or 0.875.
    in.small = true;
    in.units = units;
    in.scale = decimals;
    if (in.kind == Kind::Add && op == QLatin1Char('-')) {
        in.units = -units;
    } else if (in.kind == Kind::Scale && percent) {
        in.scale = decimals + 2;
        in.units = op == QLatin1Char('+') ? hundredth + units : op == QLatin1Char('-') ? hundredth - units : units;
    } else if (in.kind == Kind::Divide || in.kind == Kind::Current) {
        // Units and scale stay filled in for these kinds, so `small` has to be checked before they
        // are used.
        in.small = false;
    }
    return true;
}

} // namespace

BulkNumPadTools::Input BulkNumPadTools::read(QStringView text)
{
    Input in;
    // Persian digits, blanks and a sign after the operator fail the short reading and are handled
    // below.
    if (bulkNumPadReadShort(text, in))
        return in;
    // Everything else as eval reads it.
    QString t = toEn(text.toString()).trimmed();
    if (t.isEmpty())
        return in;
    bool percent = false;
    if (isPercent(t.back())) {
        percent = true;
        t.chop(1);
        if (t.isEmpty())
            return in;
    }
    const QChar op = t.front();
    if (!isOperator(op)) {
        if (const std::optional<Decimal> n = parsePlain(t)) {
            in.kind = Input::Kind::Plain;
            in.n = *n;
        }
        return in;
    }
    if (t.size() < 2)
        return in;
    const std::optional<Decimal> parsed = parsePlain(QStringView(t).mid(1));
    if (!parsed)
        return in;
    // This path fills kind and n only, not the integer form.
    return bulkNumPadInputOf(op, percent, *parsed);
}

Decimal BulkNumPadTools::evaluate(const Input &input, const Decimal &current)
{
    switch (input.kind) {
    case Input::Kind::Current:
        return current;
    case Input::Kind::Plain:
        // A plain number replaces the current value unrounded, as in eval.
        return input.n;
    case Input::Kind::Scale:
        return (input.n * current).roundHalfUp(4);
    case Input::Kind::Add:
        return (current + input.n).roundHalfUp(4);
    // The divisor is not checked here: bulkNumPadInputOf sets Divide only for a number other than
    // zero, and an Input built elsewhere must keep to that.
    case Input::Kind::Divide:
        return (current / input.n).roundHalfUp(4);
    }
    return current;
}
