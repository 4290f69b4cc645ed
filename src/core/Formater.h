#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class Decimal;

// Numbers as display text: thousands grouped, at most the account's number of decimals
// (rounded half up on the value's shortest decimal text), Persian or Latin digits as the user
// chose with "showFaNum".
class Formater
{
public:
    // What formater reads from the preferences at every call. Screens that format thousands
    // of values in one pass read it once and call format.
    struct Style
    {
        int decimals = 2;
        bool persianDigits = false;
    };
    static Style currentStyle();
    static QString format(double x, const Style &style);
    // The exact value rounded half up to the style's decimals: every digit of a long amount
    // is written as it is, where a double would change those past the 15th or 16th.
    static QString format(const Decimal &x, const Style &style);
    // A stored amount read as x, with its long text where its record keeps one
    // (Test::longAmountText): every digit of that text is written, else x as format writes it.
    static QString format(double x, const QString &longText, const Style &style);
    static QString amount(double x, const QString &longText);
    static QString amountBold(double x, const QString &longText);

    static QString formater(double x, bool alwaysEn = false, std::optional<int> decimal_count = std::nullopt);
    static QString formaterBold(double x, std::optional<int> decimal_count = std::nullopt);
    // Negative amounts without their sign, in red markup.
    static QString redIfMinus(double x);
    static QString generatePriceNoMinuse(double x);
    static QString formater_int(qint64 n);

    // "showFaNum" read as an integer is exactly 1.
    static bool showFaNum();

    // Where a grouped number in the text may break: just after each group separator ("," or
    // "٬") with a digit on both sides, in order; only in the words (runs without blanks, given
    // as [from, to)) that `tooWide` picks, when it is given.
    static QList<int> digitGroupBreaks(const QString &text,
                                       const std::function<bool(qsizetype from, qsizetype to)> &tooWide = {});
    // The text with a zero-width space, which shows nothing, at each of those places: such a
    // number may then break after one of its group separators, where a line too narrow for it
    // would cut it or run it past its edge. Unchanged without such a place.
    static QString withDigitGroupBreaks(const QString &text, const QList<int> &at);
};
