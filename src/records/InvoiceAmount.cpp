#include "records/InvoiceAmount.h"

namespace InvoiceAmount {

Decimal exact(double value) { return Decimal::fromDouble(value).value_or(Decimal()); }

Decimal discount(const Decimal &lineSum, const Decimal &off, const Decimal &offPercent)
{
    if (offPercent.sign() > 0)
        return lineSum * offPercent / Decimal::fromInt(100);
    return off;
}

Decimal amount(const Decimal &lineSum, const Decimal &off, const Decimal &offPercent)
{
    return lineSum - discount(lineSum, off, offPercent);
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
