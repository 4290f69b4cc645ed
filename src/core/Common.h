#pragma once

#include <QList>
#include <QString>

#include <span>

// Shared routines of the program. This header holds the number and text helpers and the exact
// arithmetic on amounts; the screen services of the same namespace live with the UI kit.
// Everything here is pure and safe from any thread.
namespace Common {

// Typed digits to Latin: "null" gives an empty text; zero-width non-joiner and the
// left-to-right / right-to-left marks are dropped; Persian and Arabic-Indic digits become
// Latin; "−", "–", "—" become "-", "٫" becomes "." and "٬", "،" become ",". Nothing else changes.
QString faToEn(const QString &t);
// Latin digits to Persian and "," to "٬" ("." stays); "null" gives an empty text.
QString enToFa(const QString &t);
// Only the Persian digits to Latin; "null" gives an empty text.
QString faToEnOnlyNum(const QString &t);
// The normaliser in front of the number parsers: faToEn, then the directional formatting
// marks, "&quot", ",", "٬" and double quotes dropped, then "/" and "٫" read as the decimal
// point. «۱٬۲۳۴٫۵» and «1,234/5» both give «1234.5».
QString getDoubleString(const QString &t);
// faToEn of the text without any character that is not a Latin digit in the text as given,
// so typed Persian digits, "−" and "٫" survive in their Latin forms while a typed "-" or "."
// is dropped: «−12» gives «-12» but «-12» gives «12».
QString getOnlyNum(const QString &t);
// Arabic forms of yeh, kaf, waw with hamza and alef to the Persian letters, then trimmed.
QString normalizeFull(const QString &t);
// The text without the characters that the online shop refuses (see findIllegalChars).
QString clearString(const QString &t);
// The first of  " ' | \ ; < > { }  (in that order, not the order of the text) that occurs in
// the text; an empty text when none does.
QString findIllegalChars(const QString &t);
// Brackets, backslash, dot, apostrophe, < > * / | ? " : and blanks replaced by "_". The dot
// goes too: append the file extension afterwards.
QString validateFileName(const QString &t);

// True when the text, unconverted, is an integer: optional blanks and sign, Latin digits,
// within the 64-bit range. A null or empty text gives false.
bool isInt(const QString &t);
// True when every character is a Latin digit (an empty text too).
bool isEnglishNumber(const QString &t);
// True when every character is a Latin letter, a Latin digit or "_" (an empty text too).
bool isUserNameValid(const QString &t);
// The Luhn check of a bank card number, dashes and blanks ignored, doubling from the first
// character on the left; characters that are not digits count 0; an empty text is valid.
bool isCardNumValid(const QString &t);
// For n > 9, (n mod 10) plus the routine of n / 10, so 99 gives 18; n itself for n <= 9.
qint64 getSumIntegerNumbers(qint64 n);

// Exact arithmetic on amounts. Each operand is taken as the exact decimal of its shortest
// text (0.1 is exactly 1/10), the operation is exact, and the result is the double nearest to
// it: 0.1 + 0.2 gives 0.3 and 1.1 × 3 gives 3.3. A NaN operand counts as 0. Infinities are no
// decimals: where one takes part, the result is that of plain double arithmetic.
double sum(const QList<double> &values);
double sum(std::span<const double> values);
double sum2(double a, double b);
double multiply(double a, double b);
// a ÷ b; 0 when b is 0 or NaN.
double devide(double a, double b);
double myDouble_devide(double a, double b);

} // namespace Common
