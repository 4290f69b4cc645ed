#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

// A record written as short keys and plain values (text, whole number, flag, none as an invalid
// QVariant, lists of these) in a fixed order: how the smart sum's options travel into the worker
// that sums a long text, and how its result travels back.
using SumMap = QList<QPair<QString, QVariant>>;

namespace SumMaps {
// The value under the key; an invalid QVariant (none) when the key is missing.
QVariant value(const SumMap &map, const QString &key);
} // namespace SumMaps

// What a "/" between two operands means. Its position is its index in the encodings.
enum class SlashMode {
    // A decimal point when no blank stands on either side of it ("12/5" is 12.5), else a
    // division ("6 / 2" is 3).
    auto_,
    decimal,
    divide,
};

// The switches of the smart sum; an immutable value.
struct SumOptions
{
    SlashMode slashMode = SlashMode::auto_;
    // Remove correctly grouped thousands separators ("1,250,000").
    bool thousands = true;
    // Evaluate arithmetic expressions ("3 x 15000", "(2+3)*10000").
    bool expressions = true;
    // A lone percentage is a share of the running sum.
    bool percent = true;
    // A sign written after the number applies to it ("25000-").
    bool trailingSign = true;
    // A number in parentheses is negative ("(500)").
    bool parenNegative = false;
    // Decimals implied in a whole number (2: "1234" is 12.34).
    int autoDecimals = 0;
    // Decimals kept by a quotient whose expansion does not end.
    int divisionScale = 20;
    // Decimals of the rounded sum; none leaves the sum as it is.
    std::optional<int> roundScale;
    // Keep the tape of entries.
    bool collectEntries = true;
    int maxEntries = 500;
    int maxInvalid = 10;

    // The twelve keys in the order of the fields: "sm", "st", "ae", "ap", "ts", "pn", "ad", "ds",
    // "rs", "ce", "me", "mi".
    SumMap encode() const;
    // A missing key or a none value gives the field's default.
    static SumOptions decode(const SumMap &map);

    friend bool operator==(const SumOptions &, const SumOptions &) = default;
};
