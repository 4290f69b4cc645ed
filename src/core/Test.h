#pragma once

#include "core/Decimal.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// The tolerant number parsers through which the program reads every stored or typed amount,
// and the inline-markup wrappers of the texts shown by the text view.
namespace Test {

// The text as a number after Common::getDoubleString: Persian or Arabic-Indic digits,
// separators and direction marks are accepted; "null", "NaN", an empty text and anything
// that is not a number give 0. «۱٬۲۳۴٫۵۶» → 1234.56, «12/5» → 12.5, «1.2.3» → 0.
double tDouble(const QString &t);
// tDouble's reading, with none for a text that is no number (where tDouble gives 0): «-5,000»
// → -5000, «۱۲٫۵» → 12.5, «12 عدد» and «1403/05/12» → none.
std::optional<double> readDouble(const QString &t);
// The same reading, exact: every digit of the text is kept (a double keeps 15 or 16), so a
// 20-digit amount comes back as typed. Whatever tDouble reads as 0 gives 0.
Decimal tDecimal(const QString &t);
// The stored text of a typed amount: tDecimal written with Decimal::toAmountText, every digit
// kept («۲۵۰» → "250.0", "0.1" → "0.1", "" → "0.0").
QString amountText(const QString &t);
// tDouble truncated toward zero ("n" gives 0 too): «99.99» → 99, «-7.5» → -7, «12abc» → 0.
// A value that is not finite or beyond the 64-bit range gives 0.
qint64 tInt(const QString &t);
// tDouble and tInt of stored UTF-8 (a database column): a plain Latin number ("1500", "-2.5")
// is read as it stands, without building a text; anything else goes the tolerant way.
double tDoubleUtf8(QByteArrayView utf8);
qint64 tIntUtf8(QByteArrayView utf8);
// The stored text of an amount whose digits a double cannot all hold (more than 15 significant
// ones: "99999999999999999999999.0", "12345678901234567.25"), as it is stored; a text in
// another form (Persian digits, separators) in the stored form (Decimal::toAmountText). Empty
// for any other text: a double gives back every digit of those.
QString longAmountText(const QString &t);
// The same of stored UTF-8 (a database column); a short one is passed over at once.
QString longAmountTextUtf8(QByteArrayView utf8);
// True when the text, without any digit conversion, is a number (not "null", not empty).
bool isDouble(const QString &t);
// True when every character is a Latin digit (an empty text too).
bool isNumber(const QString &t);
// The text without the last occurrence of the part; unchanged when it does not occur.
QString replace_last(const QString &text, const QString &part);

// "<name>" + text + "<//name>"; an empty text stays empty. bold, small, red and gold leave a
// text that already holds their opening tag as it is; green, blue and larg always wrap.
QString bold(const QString &t);
QString small(const QString &t);
QString red(const QString &t);
QString gold(const QString &t);
QString green(const QString &t);
QString blue(const QString &t);
QString larg(const QString &t);

} // namespace Test
