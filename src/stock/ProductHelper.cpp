/*
 * Combines a stock held partly in main units and partly in sub units, as one number or as a
 * readable text. zarib is the number of sub units in one main unit. Without a positive zarib the
 * text shows the main stock alone.
 */
#include "stock/ProductHelper.h"

#include "core/Common.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/Test.h"

#include <cmath>

namespace {

Decimal exact(double v) { return Decimal::fromDouble(v).value_or(Decimal()); }

QString number(const Decimal &v, bool bold)
{
    const QString text = Formater::formater(v.toDouble());
    return bold ? Test::bold(text) : text;
}

} // namespace

// With 5 main units, 6 sub units and a zarib of 12 the result is 5 + 6 / 12 = 5.5.
double ProductHelper::getproductInventoryAsDouble(double main, double sub, double zarib)
{
    if (zarib > 0 || std::isnan(zarib))
        return Common::sum2(main, sub / zarib);
    return main;
}

QString ProductHelper::getproductInventoryAsString(const QString &unit, const QString &subUnit, double inventory,
                                                   double subInventory, double zarib, bool bold_price)
{
    const QString space = QStringLiteral(" ");
    if (!(zarib > 0))
        return number(exact(inventory), bold_price) + space + unit;
    const Decimal z = exact(zarib);
    const Decimal total = exact(inventory) * z + exact(subInventory);
    const Decimal quotient = total / z;
    // Rounds down by correcting a rounded-up result, so the rest does not turn negative. For 2
    // main units, -5 sub units and a zarib of 12 the total is 19 and the quotient about 1.58; this
    // rounds to 2, is lowered to 1 and leaves a rest of 7.
    Decimal whole = quotient.roundHalfUp(0);
    if (whole > quotient)
        whole -= Decimal::fromInt(1);
    const Decimal rest = total - whole * z;
    if (whole.isZero() && rest.isZero())
        return number(Decimal(), bold_price) + space + unit;
    if (rest.isZero())
        return number(whole, bold_price) + space + unit;
    if (whole.isZero())
        return number(rest, bold_price) + space + subUnit;
    return number(whole, bold_price) + space + unit + QStringLiteral(" و ") + number(rest, bold_price) + space + subUnit;
}
