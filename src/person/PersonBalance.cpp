/*
 * Turns a person's six cached sums and two cheque amounts into one signed balance. `of` adds plain
 * doubles when no stored text is present and otherwise goes through `totalOf`, which hands each
 * sum over together with its text.
 */
#include "person/PersonBalance.h"

#include "core/Common.h"
#include "person/Person.h"

#include <array>

namespace PersonBalance {

Sums Sums::of(const Person_i &p)
{
    // The result points into `p`, so it must not be used after that person is gone.
    return {p.sell, p.buy, p.pay, p.receive, p.back_from_buy, p.back_from_sell, &p.LONG_AMOUNTS};
}

const QString &sumColumn(int i)
{
    // `Sums::read` fills its fields in this order, so both lists must change together; `i` is not
    // checked and must be 0 to 5.
    static const QString *const columns[] = {&Person::SELL,    &Person::BUY,           &Person::PAY,
                                             &Person::RECEIVE, &Person::BACK_FROM_BUY, &Person::BACK_FROM_SELL};
    return *columns[i];
}

AmountTotal totalOf(const Sums &s, const Amount &chequesAdded, const Amount &chequesTaken)
{
    static const LongAmounts none;
    const LongAmounts &l = s.longTexts ? *s.longTexts : none;
    AmountTotal t;
    t.add(s.sell, l.text(Person::SELL));
    t.subtract(s.buy, l.text(Person::BUY));
    t.add(s.pay, l.text(Person::PAY));
    t.subtract(s.receive, l.text(Person::RECEIVE));
    t.add(s.backFromBuy, l.text(Person::BACK_FROM_BUY));
    t.subtract(s.backFromSell, l.text(Person::BACK_FROM_SELL));
    t.add(chequesAdded.value, chequesAdded.longText);
    t.subtract(chequesTaken.value, chequesTaken.longText);
    return t;
}

Amount of(const Sums &s, const Amount &chequesAdded, const Amount &chequesTaken)
{
    if ((!s.longTexts || s.longTexts->isEmpty()) && chequesAdded.longText.isEmpty()
        && chequesTaken.longText.isEmpty()) {
        // Signs must match `totalOf`: sell 100, pay 20 and receive 50 give 70.
        const std::array<double, 8> terms{
            s.sell, -s.buy, s.pay, -s.receive, s.backFromBuy, -s.backFromSell, chequesAdded.value, -chequesTaken.value};
        return {Common::sum(std::span<const double>(terms)), {}};
    }
    const AmountTotal t = totalOf(s, chequesAdded, chequesTaken);
    return {t.value(), t.longText()};
}

} // namespace PersonBalance
