/*
 * Decides for each amount whether its text or its double counts. LongAmounts files a text under
 * its column when the Test helpers return one, and hands it back through textOf() only while it
 * matches the double. AmountTotal sends each amount to one of two places, a list of doubles or a
 * running Decimal, and joins them only when a result is asked for.
 */
#include "core/LongAmounts.h"

#include "core/Common.h"
#include "core/Decimal.h"
#include "core/Test.h"

#include <cmath>

namespace {

// The same limit twice: the integer is compared with a Decimal, the double with a plain sum.
constexpr long long kTwoTo53Int = 1LL << 53;
constexpr double kTwoTo53 = 9007199254740992.0;

} // namespace

// A short text leaves an earlier entry of the column in place; set() is the one that removes it.
void LongAmounts::read(const QString &column, QByteArrayView utf8)
{
    QString t = Test::longAmountTextUtf8(utf8);
    if (!t.isEmpty())
        m_texts.insert(column, std::move(t));
}

void LongAmounts::read(const QString &column, const QString &stored)
{
    QString t = Test::longAmountText(stored);
    if (!t.isEmpty())
        m_texts.insert(column, std::move(t));
}

double LongAmounts::readStored(QByteArrayView utf8, QString &longText)
{
    longText = Test::longAmountTextUtf8(utf8);
    return Test::tDoubleUtf8(utf8);
}

void LongAmounts::set(const QString &column, const QString &text)
{
    QString t = Test::longAmountText(text);
    if (t.isEmpty())
        m_texts.remove(column);
    else
        m_texts.insert(column, std::move(t));
}

QString LongAmounts::textOf(const QString &column, double value) const
{
    if (m_texts.isEmpty())
        return {};
    const auto it = m_texts.constFind(column);
    if (it == m_texts.constEnd())
        return {};
    const std::optional<Decimal> exact = Decimal::fromText(QStringView(*it));
    // If 9007199254740993 is kept, its nearest double is 9007199254740992, so that value returns
    // the text, while a later value of 5 returns an empty one.
    return exact && exact->toDouble() == value ? *it : QString();
}

bool LongAmounts::less(double a, const QString &aText, double b, const QString &bText)
{
    if (a != b || (aText.isEmpty() && bText.isEmpty()))
        return a < b;
    const auto exact = [](double x, const QString &text) {
        if (!text.isEmpty()) {
            if (const std::optional<Decimal> d = Decimal::fromText(QStringView(text)))
                return *d;
        }
        // A side without a usable text takes part with the exact value of its double, so a long
        // and a short amount can be compared.
        return Decimal::fromDouble(x).value_or(Decimal());
    };
    return exact(a, aText) < exact(b, bText);
}

void AmountTotal::add(double value, const QString &longText)
{
    if (!longText.isEmpty()) {
        if (const std::optional<Decimal> exact = Decimal::fromText(QStringView(longText))) {
            m_long += *exact;
            m_anyLong = true;
            // Returning here keeps the amount out of m_doubles, where it would be counted twice. A
            // text that doesn't parse falls through to its double.
            return;
        }
    }
    m_doubles << value;
}

void AmountTotal::subtract(double value, const QString &longText)
{
    if (!longText.isEmpty()) {
        if (const std::optional<Decimal> exact = Decimal::fromText(QStringView(longText))) {
            m_long -= *exact;
            m_anyLong = true;
            return;
        }
    }
    m_doubles << -value;
}

void AmountTotal::addStored(QByteArrayView utf8)
{
    const QString text = Test::longAmountTextUtf8(utf8);
    // The double is parsed only when there is no long text, since add() counts a parsed text and
    // ignores the double.
    add(text.isEmpty() ? Test::tDoubleUtf8(utf8) : 0.0, text);
}

void AmountTotal::subtractStored(QByteArrayView utf8)
{
    const QString text = Test::longAmountTextUtf8(utf8);
    subtract(text.isEmpty() ? Test::tDoubleUtf8(utf8) : 0.0, text);
}

void AmountTotal::add(const AmountTotal &other)
{
    m_doubles << other.m_doubles;
    m_long += other.m_long;
    m_anyLong = m_anyLong || other.m_anyLong;
}

// Appends negated values rather than removing any, so the list grows. The long flag stays set even
// if the long amounts cancel out.
void AmountTotal::subtract(const AmountTotal &other)
{
    for (const double v : other.m_doubles)
        m_doubles << -v;
    m_long -= other.m_long;
    m_anyLong = m_anyLong || other.m_anyLong;
}

Decimal AmountTotal::exact() const
{
    const Decimal shorts =
        Decimal::sumOfDoubles(std::span<const double>(m_doubles.constData(), size_t(m_doubles.size())));
    return m_anyLong ? shorts + m_long : shorts;
}

double AmountTotal::value() const { return m_anyLong ? exact().toDouble() : Common::sum(m_doubles); }

QString AmountTotal::longText() const
{
    if (m_anyLong)
        return Test::longAmountText(exact().toAmountText());
    // Short amounts only: their double sum is exact to its last digit below 2^53, and the exact
    // sum is worked out only past it.
    if (!(std::fabs(Common::sum(m_doubles)) >= kTwoTo53))
        return {};
    const Decimal total = exact();
    // The double sum may have been rounded up to the limit, so the exact total is tested again.
    return LongAmounts::beyondDouble(total) ? total.toAmountText() : QString();
}

bool LongAmounts::beyondDouble(const Decimal &value) { return value.abs() >= Decimal::fromInt(kTwoTo53Int); }
