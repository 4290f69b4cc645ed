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
    explicit CardNumberFormatter(QChar separator = QLatin1Char(' ')) : m_sep(separator) { }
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
    explicit CustomTextInputFormatter(int decimals) : m_decimals(decimals) { }
    EditState formatEditUpdate(const EditState &before, const EditState &after) const;
    static QString getNumbersASString(const QString &text);
    static QString groupInteger(const QString &digits);

private:
    int m_decimals;
};

// Whether a text can stand in an amount field as it is written: typed, pasted, computed by the
// keypad calculator or handed to a save's check. Only a plain decimal number passes (Latin,
// Persian or Arabic-Indic digits, one point, "," only between groups of three) with at most
// 15 digits (what a stored amount keeps exactly), at most the field's length once grouped as
// the field shows it, and no more decimals than the field keeps. An exponent, "Infinity",
// "NaN" or any other letter is not a number. An empty text is an empty field and passes.
namespace AmountField {
constexpr int kMaxDigits = 15;
enum class Refusal { None, NotANumber, Negative, TooManyDigits, TooLong, TooManyDecimals };
// maxLength <= 0: no field length; decimals < 0: any number of decimals.
Refusal judge(const QString &text, int maxLength = 0, int decimals = -1);
// What an amount field takes as the user types it (the price filter's own rule): a plain
// number, not negative; any number of digits, which the long amounts keep whole. A save fed
// texts with no field in front (a grid, an import, the synchronisation) refuses with it what the
// field would have refused: the field's message naming it, or an empty text when the text
// passes. Decimals past the account's are not refused here: a stored amount opened again shows
// every decimal it was stored with, and is saved as it is.
Refusal judgeTyped(const QString &text);
// What a field takes by a paste or from its calculator: what it takes as typed, any number of
// digits within its length and its decimals, so a number pasted is kept as the same number
// typed is.
Refusal judgeField(const QString &text, int maxLength, int decimals);
QString typedRefusal(const QString &text, const QString &fieldName);
// The same for a number the logic holds as a double (a line's count, fee or discount): NaN,
// an infinity or a negative number is refused as the field refuses such a text.
QString valueRefusal(double value, const QString &fieldName);
// The text as the field shows it ("1,234.5"), for a text that judge() passes.
QString shown(const QString &text);
// What the field tells the user, naming it ("قیمت خرید", "مقدار"...).
QString message(Refusal refusal, const QString &fieldName, int maxLength = 0, int decimals = -1);
} // namespace AmountField

namespace InputFilters {
// Drops every character that `keep` refuses, moving the selection with the text.
EditState allowOnly(const EditState &after, const std::function<bool(QChar)> &keep);
// At most max characters: an edit past the limit from a full field is refused, else cut.
EditState limitLength(const EditState &before, const EditState &after, int max);
// limitLength for free text: the cut comes off the end of what the edit put in, so the text
// after a paste into its middle stays, and the cursor stands after what was kept.
EditState limitInserted(const EditState &before, const EditState &after, int max);
// limitLength for a grouped amount: digits past the limit are dropped before grouping, so the
// shown text never ends in a short group.
EditState fitAmount(const EditState &before, const EditState &after, int max);

enum class FieldKind { Text, OnlyNum, Card, Price };
// The whole chain a text field applies after each edit.
EditState apply(FieldKind kind, const EditState &before, const EditState &after, int maxLength, int decimals);
} // namespace InputFilters
