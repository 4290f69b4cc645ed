#pragma once

#include <QString>
#include <functional>

// The edit state of a text field: its text and its selection (collapsed = the cursor).
struct EditState
{
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;

    static EditState at(const QString &text, int cursor) { return {text, cursor, cursor}; }
    static EditState atEnd(const QString &text) { return at(text, int(text.size())); }
    int cursor() const { return selectionExtent; }
    bool operator==(const EditState &o) const
    {
        return text == o.text && selectionBase == o.selectionBase && selectionExtent == o.selectionExtent;
    }
};

// Groups a bank-card number in fours while it is typed at the end.
class CardNumberFormatter
{
public:
    explicit CardNumberFormatter(QChar separator = QLatin1Char(' ')) : m_sep(separator) {}
    EditState formatEditUpdate(const EditState &before, const EditState &after) const;

private:
    QChar m_sep;
};

// Turns an amount into Latin digits with "," between groups of three and at most `decimals`
// digits after the point. The integer part is grouped as a digit string, never through a
// floating-point value, so amounts of any length keep every digit.
class CustomTextInputFormatter
{
public:
    explicit CustomTextInputFormatter(int decimals) : m_decimals(decimals) {}
    EditState formatEditUpdate(const EditState &before, const EditState &after) const;
    static QString getNumbersASString(const QString &text);
    static QString groupInteger(const QString &digits);

private:
    int m_decimals;
};

namespace InputFilters {
// Drops every character that `keep` refuses, moving the selection with the text.
EditState allowOnly(const EditState &after, const std::function<bool(QChar)> &keep);
// At most max characters: an edit past the limit from a full field is refused, else cut.
EditState limitLength(const EditState &before, const EditState &after, int max);
// limitLength for a grouped amount: digits past the limit are dropped before grouping, so the
// shown text never ends in a short group.
EditState fitAmount(const EditState &before, const EditState &after, int max);

enum class FieldKind { Text, OnlyNum, Card, Price };
// The whole chain a text field applies after each edit.
EditState apply(FieldKind kind, const EditState &before, const EditState &after, int maxLength,
                int decimals);
} // namespace InputFilters
