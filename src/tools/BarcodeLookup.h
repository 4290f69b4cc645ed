#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One row of the scanner's list: the product or variant a code was found on and how many.
struct ScanStruct
{
    qint64 id = 0; // product_id or sku_id
    QString name;
    QString code; // the text read, equal to the row's bar_code
    QString unit; // a variant's is its product's; "عدد" when there is none
    double price = 0;
    double count = 1;
    QString table; // "product" or "sku"

    // The row as the registry hands it to a caller.
    QVariantMap toMap() const;
};

namespace BarcodeLookup {

// The live product whose bar_code is the code, else the live variant; none when neither has it.
// The code reaches the database only as a bound value. An empty or blank code finds nothing:
// it would match every item stored without a barcode.
std::optional<ScanStruct> find(const QString &code, bool useBuyPrice);

// Look-ups made so far (each reads the database).
int lookups();

} // namespace BarcodeLookup

namespace ScanText {

// Longest code shown; a longer one is cut and ends with an ellipsis.
constexpr int kMaxShown = 200;

// A text read by the scanner or stored by a user, for a place that renders the program's
// markup: cut to kMaxShown characters, and with a word joiner after every "<" so that no part
// of it is taken as a tag; it still reads exactly as it was written.
QString plain(const QString &text);
// plain() without the cut (names).
QString literal(const QString &text);

} // namespace ScanText
