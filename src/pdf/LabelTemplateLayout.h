#pragma once

#include "core/JsonText.h"

#include <QList>
#include <QString>

#include <optional>

// A free label layout of the designer: items placed, sized, turned and scaled in millimetres on
// the label's content area, each showing one kind of content. It is kept inside a paper and
// label profile (MyPaper::customLayout) and travels with the profile's JSON.

// The kinds of content, in their fixed order.
enum class LabelField { fixedTitle, productName, price, barcode, barcodeText, date, qr };

namespace LabelFieldInfo {

// Every kind, in order.
const QList<LabelField> &values();
// The key that stands for the kind in JSON: "fixed_title", "product_name", "price", "barcode",
// "barcode_text", "date", "qr".
QString key(LabelField field);
// The kind whose key equals the text exactly (letter case counts); any other text gives
// fixedTitle.
LabelField fromKey(const QString &key);
// "LabelField." and the value's name ("LabelField.barcodeText"), for diagnostics only: JSON
// uses the keys.
QString toString(LabelField field);

} // namespace LabelFieldInfo

// Readers of template values, shared by the element and the layout. A value's text form is its
// string, the decimal text of a number ("1.0" for a JSON 1.0) or "true"/"false".
namespace LabelTemplateJson {

// The member of an object (the last one of that name), or null when the object has none.
const JsonValue *member(const JsonValue &object, const QString &key);
QString textForm(const JsonValue *value);
// A whole number in Latin digits; null or anything else (2.0, 2.5, "two") gives 1.
qint64 _toInt(const JsonValue *value);
// A decimal number in Latin digits (no digit conversion); null or anything unparsable gives
// the default, and so does a value that is not finite ("NaN", "Infinity", "1e999").
double _toDouble(const JsonValue *value, double defaultValue);
// The boolean true, the text form "1" or "true" in any letter case; anything else is false.
bool _toBool(const JsonValue *value);

} // namespace LabelTemplateJson

// One item of a free layout. A change is made through copyWith, which never changes the kind.
class LabelTemplateElement
{
public:
    // Limits of what a stored or pasted template can carry: a position or size beyond them (or
    // a font size of 10⁹) only hangs the drawing.
    static constexpr double maxMm = 10000;
    static constexpr double minFontSize = 1;
    static constexpr double maxFontSize = 200;

    LabelField field = LabelField::fixedTitle;
    double x = 0; // left edge of the box, mm from the content area's left edge
    double y = 0; // top edge, mm from the content area's top edge
    double width = 30; // mm
    double height = 8; // mm
    double rotation = 0; // degrees about the box's centre
    double scale = 1; // of the content
    double fontSize = 9;
    bool bold = false;
    bool visible = true; // a hidden item stays in the layout but is not drawn
    QString text; // a fixed title's text, the price's caption
    QString alignment = QStringLiteral("center"); // "right", "center" or "left"; else centre

    struct Changes
    {
        std::optional<double> x, y, width, height, rotation, scale, fontSize;
        std::optional<bool> bold, visible;
        std::optional<QString> text, alignment;
    };
    // This element with the given fields replaced: element.copyWith({.visible = false}).
    LabelTemplateElement copyWith(const Changes &changes) const;

    // Reads one element of a JSON object; never fails (missing or odd values take their
    // defaults, an unknown field key gives fixedTitle).
    static LabelTemplateElement fromJson(const JsonValue &object);
    // The element's JSON object, its keys in the stored order.
    JsonValue toJson() const;

    bool operator==(const LabelTemplateElement &) const = default;
};

// The free layout: its items in drawing order (a later one over an earlier one).
class LabelTemplateLayout
{
public:
    // A layout keeps its first items up to this count; a million pasted items never finish.
    static constexpr int maxElements = 200;

    qint64 version = 1;
    QList<LabelTemplateElement> elements;

    // Reads a layout of a JSON object: items that are not objects are dropped, and an
    // "elements" that is no array gives no items. Never fails.
    static LabelTemplateLayout fromJson(const JsonValue &object);
    JsonValue toJson() const;
    // The same version with another list of items.
    LabelTemplateLayout copyWith(QList<LabelTemplateElement> newElements) const;
    // The layout a new template starts from: title, name, price, barcode and its digits on the
    // default 100 × 60 mm label.
    static LabelTemplateLayout initial();

    bool operator==(const LabelTemplateLayout &) const = default;
};
