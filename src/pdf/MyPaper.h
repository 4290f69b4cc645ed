#pragma once

#include "core/JsonText.h"
#include "pdf/LabelTemplateLayout.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// A paper and label profile: the paper printed on (a sheet, a roll or a custom size, its
// orientation and page margins), one label's size and inner margins, the copies of each label,
// what a label of the standard layout shows, and optionally a free layout of the designer.
// Sizes are millimetres. A saved profile is a `setting` row whose value is `encode` of a list
// holding that one profile; the same text goes to and comes from the clipboard. The invoice
// and receipt pages build one in memory only for their page formats.
class MyPaper
{
public:
    // Limits of a read profile: a size of 1e308 or a billion copies never finishes printing.
    static constexpr double maxMm = 10000;
    static constexpr int maxRepeat = 1000;

    qint64 id = 0; // the `setting_id` of the row it came from, where a screen records it; not stored
    QString name;
    QString fixTitle; // printed on every label of the standard layout; empty: none
    // "A4", "A5", "A6" (sheets), "8cm", "5cm", "4cm" (rolls) or "-1" (custom size).
    QString paperType = QStringLiteral("A4");
    int paperOriation = 2; // 1 landscape, anything else portrait
    // The custom paper's size (type "-1"), 0 meaning unlimited, and the page margins.
    double paperWidth = 1, paperHeight = 1;
    double paperTop = 1, paperRight = 1, paperBottom = 1, paperLeft = 1;
    // One label and its inner margins.
    double lableWidth = 100, lableHeight = 60;
    double lableTop = 1, lableRight = 1, lableBottom = 1, lableLeft = 1;
    int repeat = 1; // copies of each chosen item's label
    bool showName = true, barcode = true, barcodeString = true, price = true, date = true, border = true, qr = true;
    std::optional<LabelTemplateLayout> customLayout;

    // Reads one profile of a decoded JSON object. Missing, null and unparsable values take the
    // reader's defaults (0, "A4", repeat 1, flags false); an unreadable "custom_layout" leaves
    // only the layout out. Fails (nullopt, with the reason) for a value that is no object and
    // for a "name" that is not a string.
    static std::optional<MyPaper> fromJson(const JsonValue &map, QString *error = nullptr);
    // The profile's JSON object in the stored key order; `id` is never written.
    JsonValue toMap() const;
    // The JSON array of the profiles, in order.
    static QString encode(const QList<MyPaper> &profiles);
    // The profiles of a JSON array; fails for text that is not JSON, not an array, or holds an
    // element that is not a readable profile object.
    static std::optional<QList<MyPaper>> decode(const QString &text, QString *error = nullptr);
    // The first profile of a stored value; fails as decode does, and for an empty array.
    static std::optional<MyPaper> decodeFirst(const QString &text, QString *error = nullptr);

    // A free layout with at least one item replaces the standard one.
    bool hasCustomLayout() const { return customLayout && !customLayout->elements.isEmpty(); }

    // The paper as previewed, in millimetres; a height of 0 is a roll of unlimited length.
    QSizeF previewSizeMm() const;

    // A page in points (72 / 25.4 to the millimetre): its size, 0 standing for unlimited (a
    // roll grows with its content), and four margins.
    struct PageFormat
    {
        double width = 0, height = 0;
        double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
        bool operator==(const PageFormat &) const = default;
    };
    // The page of the paper type and orientation with its built-in margins, each margin raised
    // to the profile's own page margin where that is larger.
    PageFormat getPageFromat() const;

    bool operator==(const MyPaper &) const = default;
};
