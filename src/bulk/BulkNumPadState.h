#pragma once

#include "core/Decimal.h"

#include <QString>

// What the bulk grids' keypad holds while it is open: the typed text (a number, or an operator
// in front and a "%" at the end for a change relative to the stored value) and the stored value
// it is measured against, with what the keys do to the text. Computed on Decimal, so a 20-digit
// value previews and rounds with every digit.
class BulkNumPadState
{
public:
    static constexpr int kMaxIntegerDigits = 20;

    BulkNumPadState(const QString &current, const Decimal &base);

    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    const Decimal &base() const { return m_base; }

    // The value the text gives over the base (the base for an empty or unreadable text).
    Decimal result() const;
    bool hasEntry() const { return !m_text.isEmpty(); }
    // Above the base (the sell colour), below it (red), or neither.
    int direction() const;

    // Appends digits unless the integer part would pass 20 digits.
    void put(const QString &digits);
    void putDot();
    // "+", "-", "*" or "/" in front, in place of an earlier one.
    void setOp(QChar op);
    void togglePercent();
    void back();
    void clear() { m_text.clear(); }
    // "+5%", "-10%" …
    void percent(int p);
    // The shown value rounded to thousands, halves away from zero.
    void round();

private:
    QString m_text;
    Decimal m_base;
};
