/*
 * Joins a stock held as main units and sub-units into one figure, as a number or as words. zarib
 * is the count of sub-units in a main unit, and when it is 0 or negative only the main quantity
 * counts. The text form uses integers where the values are whole and small enough, and decimals
 * otherwise; both paths round the whole part down, so they split alike.
 */
#include "records/ProductHelper.h"

#include "core/Common.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/Test.h"

#include <cmath>

namespace {

Decimal exact(double v) { return Decimal::fromDouble(v).value_or(Decimal()); }

QString number(const Decimal &v, bool bold, const Formater::Style &style)
{
    const QString text = Formater::format(v.toDouble(), style);
    return bold ? Test::bold(text) : text;
}

QString number(double v, bool bold, const Formater::Style &style)
{
    const QString text = Formater::format(v, style);
    return bold ? Test::bold(text) : text;
}

// Below 1e15 a double holds every whole number exactly and the cast to qint64 cannot overflow. NaN
// and infinity fail the first test.
bool wholeNumber(double v) { return std::abs(v) < 1e15 && std::trunc(v) == v; }

} // namespace

double ProductHelper::getproductInventoryAsDouble(double main, double sub, double zarib)
{
    // With main 3, sub 5 and zarib 10 this gives 3.5.
    if (zarib > 0 || std::isnan(zarib))
        return Common::sum2(main, sub / zarib);
    return main;
}

QString ProductHelper::getproductInventoryAsString(const QString &unit, const QString &subUnit, double inventory,
                                                   double subInventory, double zarib, bool bold_price)
{
    return getproductInventoryAsString(unit, subUnit, inventory, subInventory, zarib, bold_price,
                                       Formater::currentStyle());
}

QString ProductHelper::getproductInventoryAsString(const QString &unit, const QString &subUnit, double inventory,
                                                   double subInventory, double zarib, bool bold_price,
                                                   const Formater::Style &style)
{
    const QString space = QStringLiteral(" ");
    // Written as a negation so that NaN also ends here, which zarib <= 0 would let through.
    if (!(zarib > 0))
        return number(inventory, bold_price, style) + space + unit;
    // The whole units and the rest in sub-units; a part that is 0 is left out.
    const auto words = [&](const QString &whole, bool wholeZero, const QString &rest, bool restZero) -> QString {
        if (wholeZero && restZero)
            return number(0.0, bold_price, style) + space + unit;
        if (restZero)
            return whole + space + unit;
        if (wholeZero)
            return rest + space + subUnit;
        return whole + space + unit + QStringLiteral(" و ") + rest + space + subUnit;
    };
    // Whole figures (nearly always) are split without the decimal detour.
    if (wholeNumber(inventory) && wholeNumber(subInventory) && wholeNumber(zarib)
        && std::abs(inventory * zarib) < 1e15) {
        const qint64 z = qint64(zarib);
        const qint64 total = qint64(inventory) * z + qint64(subInventory);
        // Integer division cuts towards zero, so a negative total needs one step down: total -7
        // with z 10 gives 0, corrected to -1, and the rest becomes 3. z is at least 1 here, being
        // whole and above 0.
        qint64 whole = total / z;
        if (whole * z > total)
            --whole;
        const qint64 rest = total - whole * z;
        return words(number(double(whole), bold_price, style), whole == 0, number(double(rest), bold_price, style),
                     rest == 0);
    }
    const Decimal z = exact(zarib);
    const Decimal total = exact(inventory) * z + exact(subInventory);
    const Decimal quotient = total / z;
    // Rounding may land above the quotient, and the step back turns it into the floor: 1 main and
    // 2 sub with zarib 2.5 total 4.5, the quotient 1.8 rounds to 2 and drops to 1, leaving a rest
    // of 2.
    Decimal whole = quotient.roundHalfUp(0);
    if (whole > quotient)
        whole -= Decimal::fromInt(1);
    const Decimal rest = total - whole * z;
    return words(number(whole, bold_price, style), whole.isZero(), number(rest, bold_price, style), rest.isZero());
}
