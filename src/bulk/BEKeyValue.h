#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The online-shop feature list of a product or variant (the column online_key_value): title
// and value pairs, stored as a compact JSON array of one-member objects, [{"A":"1"},{"B":"2"}].
// These routines read any text (the stored JSON, an object, or lines copied from a spreadsheet
// or a web page) into pairs, clean them, and write the one stored form. The editor sheet is in
// bulk/screens/BEKeyValueSheet.h.
namespace BEKeyValue {

using Pair = QPair<QString, QString>;
using Pairs = QList<Pair>;

constexpr int kMaxTitle = 100;
constexpr int kMaxValue = 500;
constexpr int kMaxPairs = 100;

// Tab, line feed and carriage return become a blank; other control characters, 127, the
// zero-width space, direction marks, embeddings, overrides, isolates and the byte-order mark
// are dropped (the zero-width non-joiner and joiner stay); runs of white space become one
// blank; both ends trimmed; then cut to at most `max` UTF-16 units, never between the two
// halves of a character, and trimmed again.
QString sanitize(const QString &text, int max = kMaxValue);

// A JSON array of objects (each member a pair) or a JSON object (each member a pair), members
// in order, values as text, not cleaned; anything else is read by parseLoose.
Pairs parse(const QString &text);
// One pair per line: title and value split at the first tab (further tabs join the value with
// blanks), else at the first ":", else at the first "="; other lines are skipped. Titles are
// cleaned to 100, values to 500; a line whose title cleans to nothing is skipped.
Pairs parseLoose(const QString &text);
// The stored form of a pasted text: "" for a blank text; none when the text does not look like
// pairs (no "[" or "{" at its start, no tab, ":" or "="), or when no pair can be read from it.
std::optional<QString> normalize(const QString &text);
// The stored form: titles and values cleaned, pairs without a title left out, the first of
// pairs with the same title kept, at most 100 pairs; "" when no pair is left (never "[]").
QString encode(const Pairs &pairs);
// What a cell shows: the count of pairs parse finds ("3 مشخصه"), or "" for none.
QString summary(const QString &text);

} // namespace BEKeyValue
