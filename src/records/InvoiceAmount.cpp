/*
 * Computes invoice discounts and the per-unit discount, tax and totals of a line in Decimal. The
 * invoice amount is built on the discount function, and the double overloads convert their
 * arguments first and then follow the same rules.
 */
#include "records/InvoiceAmount.h"

namespace InvoiceAmount {

Decimal exact(double value) { return Decimal::fromDouble(value).value_or(Decimal()); }

Decimal discount(const Decimal &lineSum, const Decimal &off, const Decimal &offPercent)
{
    // A line sum of 200 with off 30 and offPercent 10 gives 20, and the 30 is ignored; a zero or
    // negative percentage falls through to off.
    if (offPercent.sign() > 0)
        return lineSum * offPercent / Decimal::fromInt(100);
    return off;
}

Decimal amount(const Decimal &lineSum, const Decimal &off, const Decimal &offPercent)
{
    return lineSum - discount(lineSum, off, offPercent);
}

Line line(double fee, double off, double offPercent, double taxPercent, bool haveTax, double count)
{
    static const Decimal hundred = Decimal::fromInt(100);
    Line l;
    const Decimal f = exact(fee);
    // A NaN percentage fails this comparison, so the per-unit amount off applies.
    l.discount = offPercent > 0 ? f * exact(offPercent) / hundred : exact(off);
    if (haveTax && taxPercent > 0)
        l.tax = (f - l.discount) * exact(taxPercent) / hundred;
    l.unit = f - l.discount + l.tax;
    l.total = l.unit * exact(count);
    return l;
}

Line line(const Decimal &fee, const Decimal &off, const Decimal &offPercent, const Decimal &taxPercent, bool haveTax,
          const Decimal &count)
{
    static const Decimal hundred = Decimal::fromInt(100);
    Line l;
    l.discount = offPercent.sign() > 0 ? fee * offPercent / hundred : off;
    // Without tax, l.tax keeps its default value, so the sum below still holds.
    if (haveTax && taxPercent.sign() > 0)
        l.tax = (fee - l.discount) * taxPercent / hundred;
    // Fee 100, offPercent 10, taxPercent 9, count 3: discount 10, tax 8.1 on the remaining 90,
    // unit 98.1, total 294.3.
    l.unit = fee - l.discount + l.tax;
    l.total = l.unit * count;
    return l;
}

double discount(double lineSum, double off, double offPercent)
{
    return discount(exact(lineSum), exact(off), exact(offPercent)).toDouble();
}

double amount(double lineSum, double off, double offPercent)
{
    return amount(exact(lineSum), exact(off), exact(offPercent)).toDouble();
}

} // namespace InvoiceAmount
