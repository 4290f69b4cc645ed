#pragma once

#include "core/LongAmounts.h"

#include <QString>

struct Person_i;

// A person's balance, made from its six cached sums and its cheques, for every place that
// shows it (the person's view, the persons tab, the picker, the reports):
// sell − buy + pay − receive + back_from_buy − back_from_sell + cheques added − cheques taken;
// 0 or more is the person's debt, below 0 the person's credit.
namespace PersonBalance {

// An amount as its double, with its stored text where a double cannot hold it whole
// (Test::longAmountText), else an empty one.
struct Amount
{
    double value = 0;
    QString longText;
};

// The six cached sums as read from a person's row, with the stored texts of those a double
// cannot hold whole by column (Person::SELL …); most rows have none.
struct Sums
{
    double sell = 0, buy = 0, pay = 0, receive = 0, backFromBuy = 0, backFromSell = 0;
    const LongAmounts *longTexts = nullptr;

    static Sums of(const Person_i &person);
    // The six sums of a statement's row (a db SqlStatement, or anything with utf8(column)):
    // cell `first` and the five after it, in the order above; the long texts go into `texts`,
    // which the sums then point at.
    template <typename Statement>
    static Sums read(const Statement &st, int first, LongAmounts &texts);
};

// The person column of the i-th of the six sums (Person::SELL … Person::BACK_FROM_SELL).
const QString &sumColumn(int i);

template <typename Statement>
Sums Sums::read(const Statement &st, int first, LongAmounts &texts)
{
    Sums s;
    double *const values[] = {&s.sell, &s.buy, &s.pay, &s.receive, &s.backFromBuy, &s.backFromSell};
    for (int i = 0; i < 6; ++i)
        *values[i] = texts.read(sumColumn(i), st, first + i);
    s.longTexts = &texts;
    return s;
}

// The balance. Without a long text in it, its value is the exact sum of the doubles rounded
// once (Common::sum) and no list is built; with one, every digit counts and the long text is
// the balance's own where a double cannot hold it.
Amount of(const Sums &sums, const Amount &chequesAdded = {}, const Amount &chequesTaken = {});
// The same as a total, for the callers that go on summing.
AmountTotal totalOf(const Sums &sums, const Amount &chequesAdded = {}, const Amount &chequesTaken = {});

} // namespace PersonBalance
