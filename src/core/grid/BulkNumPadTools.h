#pragma once

#include "core/Decimal.h"

#include <QString>

// The number helpers of the bulk grids: typed digits made Latin, numbers written in their
// stored form, and relative inputs ("+10%", "-50", "*1.5", "/3") evaluated against the stored
// number. Everything is computed on Decimal, so 2.12345 rounds to 2.1235 and a 20-digit entry
// keeps every digit.
class BulkNumPadTools
{
public:
    // Persian and Arabic-Indic digits to Latin ones, "٫" to ".", and "،", "٬", "," removed.
    static QString toEn(const QString &text);

    // A whole number without decimals ("12", "-3"); otherwise rounded half-up to 4 decimals
    // with the trailing zeros cut ("1.5", "2.1235").
    static QString norm(const Decimal &x);
    static QString norm(double x);

    // The typed text evaluated against current: a plain number gives itself; an operator in
    // front applies to current ("+10" adds, "*2" doubles, "/0" changes nothing), and a "%" at the
    // end makes the number a percentage of current. Anything that is not a plain decimal number
    // ("12abc", "1e5", a lone operator) gives current. Results of an operator are rounded to 4
    // decimals.
    static Decimal eval(const QString &text, const Decimal &current);

    // A typed text read once, to be worked out against many stored numbers (a value applied to
    // thousands of rows): evaluate(read(text), current) is eval(text, current). A percentage is
    // kept as its factor, so each row costs one multiplication and a rounding.
    struct Input
    {
        enum class Kind : quint8 { Current, Plain, Scale, Add, Divide };
        Kind kind = Kind::Current;
        Decimal n; // the plain number, the factor, the addend or the divisor
        // n as units / 10^scale, when the short form was read and both fit in 64 bits.
        bool small = false;
        qint64 units = 0;
        int scale = 0;
    };
    static Input read(QStringView text);
    static Decimal evaluate(const Input &input, const Decimal &current);

    // True when the text is a relative input: it ends with "%" or "٪", or it starts with one
    // of "+-*/" and has more after it.
    static bool isExpression(const QString &text);

    // A plain decimal number: optional blanks, an optional sign, digits with at most one point
    // and at least one digit ("12", "1.5", ".5", "5."), optional blanks. No exponent.
    static std::optional<Decimal> parsePlain(QStringView text);
};
