#pragma once

#include "core/Decimal.h"
#include "tools/SumOptions.h"

#include <QList>
#include <QString>

#include <optional>

// One line of the smart sum's tape.
struct SumEntry
{
    // 1-based position among the valid numbers.
    int index = 0;
    // The token as read, after normalisation and edge trimming.
    QString raw;
    Decimal value;
    // The exact sum up to and including this entry, never rounded.
    Decimal running;

    friend bool operator==(const SumEntry &, const SumEntry &) = default;
};

// What the smart sum found in a text; an immutable value.
struct SumResult
{
    // Rounded when the options ask for it.
    Decimal sum;
    int count = 0;
    // Tokens that held a digit but could not be read.
    int invalidCount = 0;
    // None when there was no valid number.
    std::optional<Decimal> min;
    std::optional<Decimal> max;
    // The first entries of the tape, at most the options' maxEntries.
    QList<SumEntry> entries;
    // The first invalid token texts, at most the options' maxInvalid.
    QStringList invalid;
    // Some entries were not kept.
    bool truncated = false;
    // Length of the input text in UTF-16 code units.
    int chars = 0;

    // The result of an empty text.
    static const SumResult empty;

    // The sum as stored over the count, exact when it ends and otherwise cut toward zero at 10
    // decimals; none when there is no number.
    std::optional<Decimal> average() const;

    // Keys in this order: "sum", "c", "ic", "min", "max", "tr", "ch", then the tape as four
    // parallel lists "eI", "eR", "eV", "eT", and "inv". Amounts as their canonical text.
    SumMap encode() const;
    // None when "sum", "c" or "ic" is missing or an amount does not read back.
    static std::optional<SumResult> decode(const SumMap &map);

    friend bool operator==(const SumResult &, const SumResult &) = default;
};
