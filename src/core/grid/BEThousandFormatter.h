#pragma once

#include <QString>

// The value of a number field while it is typed in: its text and its selection (base and
// extent; -1 when there is none).
struct BEEditValue
{
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
};

// Regroups the integer part of a typed number with "," while it is typed, leaving an operator
// in front and a percent sign at the end in place, so that "+1,500%" stays readable, and keeps
// the caret after the same typed character. pretty formats a number for display in the grids.
class BEThousandFormatter
{
public:
    static QString pretty(const QString &text);
    static QString format(const QString &text);
    // The old value is not used: the new text alone decides.
    static BEEditValue formatEditUpdate(const BEEditValue &oldValue, const BEEditValue &newValue);

    // The integer digits with "," between each group of three from the right.
    static QString _group(const QString &digits);
    // The number of characters that are not ",".
    static int _significant(const QString &text);
    // The offset just after the n-th character that is not "," (0 for n <= 0; the length when
    // there are fewer).
    static int _offsetOf(const QString &formatted, int n);

    // An integer part longer than this is cut to its first digits.
    static constexpr int kMaxIntegerDigits = 20;
};
