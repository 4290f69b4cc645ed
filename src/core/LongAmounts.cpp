#include "core/LongAmounts.h"

#include "core/Decimal.h"
#include "core/Test.h"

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
        return Decimal::fromDouble(x).value_or(Decimal());
    };
    return exact(a, aText) < exact(b, bText);
}
