#pragma once

#include "core/Decimal.h"

#include <QString>

#include <cmath>

// A running exact sum of amounts as the report totals add them (each amount's double taken as
// its shortest text, a long stored amount as its text), kept cheap for the common case: whole
// amounts a double holds exactly are added as an integer, and only the others go through
// Decimal. decimal() equals the Decimal sum of the same amounts added one by one.
class ExactSum
{
public:
    void add(double value, const QString &longText = {})
    {
        if (longText.isEmpty() && std::fabs(value) < kWholeLimit && value == std::trunc(value)) {
            const qint64 whole = qint64(value);
            // The sum is kept only when it fits: on overflow the builtin leaves a wrapped value.
            qint64 sum = 0;
            if (!__builtin_add_overflow(m_whole, whole, &sum)) {
                m_whole = sum;
                return;
            }
            m_rest += Decimal::fromInt(whole);
            m_hasRest = true;
            return;
        }
        addExact(value, longText);
    }

    Decimal decimal() const { return m_hasRest ? Decimal::fromInt(m_whole) + m_rest : Decimal::fromInt(m_whole); }

private:
    // 2^53: every whole double below it is its own shortest text.
    static constexpr double kWholeLimit = 9007199254740992.0;

    void addExact(double value, const QString &longText)
    {
        if (!longText.isEmpty())
            if (const std::optional<Decimal> d = Decimal::fromText(QStringView(longText))) {
                m_rest += *d;
                m_hasRest = true;
                return;
            }
        if (const std::optional<Decimal> d = Decimal::fromDouble(value)) {
            m_rest += *d;
            m_hasRest = true;
        }
    }

    qint64 m_whole = 0;
    Decimal m_rest;
    bool m_hasRest = false;
};
