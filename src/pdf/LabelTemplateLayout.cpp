/*
 * Turns free label layouts into JSON and back, and supplies the starter layout. Reading goes from
 * LabelTemplateLayout::fromJson to LabelTemplateElement::fromJson for each object it keeps, which
 * fetches members by key and hands them to the readers of LabelTemplateJson. Those readers mostly
 * work on a value's text form, so a number and the same number in quotes read alike, and they
 * answer with a default instead of failing. One table ties each kind of content to its JSON key
 * and diagnostic name.
 */
#include "pdf/LabelTemplateLayout.h"

#include <algorithm>
#include <cmath>

namespace {

struct FieldName
{
    LabelField field;
    QLatin1StringView key;
    QLatin1StringView name;
};

// The lookups fall back to fixedTitle, and fieldName does so by taking the first row, so that row
// has to stay fixedTitle. A new kind needs a row here and an entry in LabelFieldInfo::values().
constexpr FieldName fieldNames[] = {
    {LabelField::fixedTitle, QLatin1StringView("fixed_title"), QLatin1StringView("fixedTitle")},
    {LabelField::productName, QLatin1StringView("product_name"), QLatin1StringView("productName")},
    {LabelField::price, QLatin1StringView("price"), QLatin1StringView("price")},
    {LabelField::barcode, QLatin1StringView("barcode"), QLatin1StringView("barcode")},
    {LabelField::barcodeText, QLatin1StringView("barcode_text"), QLatin1StringView("barcodeText")},
    {LabelField::date, QLatin1StringView("date"), QLatin1StringView("date")},
    {LabelField::qr, QLatin1StringView("qr"), QLatin1StringView("qr")},
};

const FieldName &fieldName(LabelField field)
{
    for (const FieldName &f : fieldNames)
        if (f.field == field)
            return f;
    return fieldNames[0];
}

// The range test is narrower than QChar::isDigit, which also accepts Persian and Arabic digits;
// those are refused here.
bool layoutDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Digits with an optional sign (and, for decimals, one point and an exponent), as a number
// reader of Latin digits takes them; surrounding white space is ignored.
bool layoutInteger(const QString &t)
{
    qsizetype i = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    // Catches the empty text and a lone sign, which the loop below would let through.
    if (i >= t.size())
        return false;
    for (; i < t.size(); ++i)
        if (!layoutDigit(t[i]))
            return false;
    return true;
}

bool layoutDecimal(const QString &t)
{
    qsizetype i = (t.startsWith(u'-') || t.startsWith(u'+')) ? 1 : 0;
    qsizetype digits = 0;
    while (i < t.size() && layoutDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && layoutDigit(t[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" do not.
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
            ++i;
        qsizetype exponent = 0;
        while (i < t.size() && layoutDigit(t[i]))
            ++i, ++exponent;
        // An exponent mark needs a digit after it: "2e-3" passes, "2e" and "2e+" do not.
        if (exponent == 0)
            return false;
    }
    return i == t.size();
}

// std::clamp passes NaN through, so the value has to be finite already; _toDouble sees to that for
// fromJson.
double elementMm(double v) { return std::clamp(v, 0.0, LabelTemplateElement::maxMm); }

} // namespace

namespace LabelFieldInfo {

const QList<LabelField> &values()
{
    static const QList<LabelField> all{LabelField::fixedTitle, LabelField::productName, LabelField::price,
                                       LabelField::barcode,    LabelField::barcodeText, LabelField::date,
                                       LabelField::qr};
    return all;
}

QString key(LabelField field) { return fieldName(field).key; }

LabelField fromKey(const QString &key)
{
    for (const FieldName &f : fieldNames)
        if (key == f.key)
            return f.field;
    return LabelField::fixedTitle;
}

QString toString(LabelField field) { return QStringLiteral("LabelField.") + fieldName(field).name; }

} // namespace LabelFieldInfo

namespace LabelTemplateJson {

const JsonValue *member(const JsonValue &object, const QString &key)
{
    if (object.kind() != JsonValue::Object)
        return nullptr;
    const JsonValue *found = nullptr;
    // The loop runs on after a match so that the last of several equal names wins. The pointer
    // leads into the object's own members and is good only while that object stays alive and
    // unchanged.
    for (const auto &m : object.members())
        if (m.first == key)
            found = &m.second;
    return found;
}

QString textForm(const JsonValue *value)
{
    if (!value)
        return {};
    switch (value->kind()) {
    case JsonValue::Null:
        return {};
    case JsonValue::String:
        return value->toString();
    case JsonValue::Bool:
        return JsonText::boolean(value->toBool());
    case JsonValue::Int:
        return QString::number(value->toInt());
    case JsonValue::Double:
        // 1.0 reads as "1.0": a decimal number is never the text "1".
        return JsonText::number(value->toDouble());
    default:
        // An array or object gives its JSON text, which the number readers refuse, so there it
        // ends as their default.
        return value->encode();
    }
}

qint64 _toInt(const JsonValue *value)
{
    const QString t = textForm(value).trimmed();
    if (!layoutInteger(t))
        return 1;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // Digits alone are not enough: "9223372036854775808" passes the check above but overflows
    // qint64 and gives 1.
    return ok ? v : 1;
}

double _toDouble(const JsonValue *value, double defaultValue)
{
    const QString t = textForm(value).trimmed();
    if (!layoutDecimal(t))
        return defaultValue;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : defaultValue;
}

bool _toBool(const JsonValue *value)
{
    if (!value || value->isNull())
        return false;
    if (value->kind() == JsonValue::Bool)
        return value->toBool();
    // The text is not trimmed, so " true" is false. The number 1 has the text form "1" and is
    // true, while 1.0 gives "1.0" and is false.
    const QString t = textForm(value);
    return t == u"1" || t.toLower() == u"true";
}

} // namespace LabelTemplateJson

LabelTemplateElement LabelTemplateElement::copyWith(const Changes &c) const
{
    // An empty optional keeps the old value; a set one replaces it even when it holds false, 0 or
    // an empty text.
    LabelTemplateElement e = *this;
    e.x = c.x.value_or(x);
    e.y = c.y.value_or(y);
    e.width = c.width.value_or(width);
    e.height = c.height.value_or(height);
    e.rotation = c.rotation.value_or(rotation);
    e.scale = c.scale.value_or(scale);
    e.fontSize = c.fontSize.value_or(fontSize);
    e.bold = c.bold.value_or(bold);
    e.visible = c.visible.value_or(visible);
    e.text = c.text.value_or(text);
    e.alignment = c.alignment.value_or(alignment);
    return e;
}

LabelTemplateElement LabelTemplateElement::fromJson(const JsonValue &object)
{
    using namespace LabelTemplateJson;
    const auto at = [&object](const char *key) { return member(object, QLatin1String(key)); };
    LabelTemplateElement e;
    e.field = LabelFieldInfo::fromKey(textForm(at("field")));
    // The defaults repeat the field initialisers of the class, so keep the two in step. Limits
    // apply after reading: an x of -5 becomes 0 and a font_size of 500 becomes 200. Rotation and
    // scale have no range and are only kept finite.
    e.x = elementMm(_toDouble(at("x"), 0));
    e.y = elementMm(_toDouble(at("y"), 0));
    e.width = elementMm(_toDouble(at("width"), 30));
    e.height = elementMm(_toDouble(at("height"), 8));
    e.rotation = _toDouble(at("rotation"), 0);
    e.scale = _toDouble(at("scale"), 1);
    e.fontSize = std::clamp(_toDouble(at("font_size"), 9), minFontSize, maxFontSize);
    e.bold = _toBool(at("bold"));
    // Present, even as null, the key decides; absent, the element shows.
    const JsonValue *visible = at("visible");
    e.visible = visible ? _toBool(visible) : true;
    const JsonValue *text = at("text");
    e.text = text && !text->isNull() ? textForm(text) : QString();
    const JsonValue *alignment = at("alignment");
    // Only absence or null gives the default; an empty or unknown alignment is kept as written.
    e.alignment = alignment && !alignment->isNull() ? textForm(alignment) : QStringLiteral("center");
    return e;
}

JsonValue LabelTemplateElement::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("field"), LabelFieldInfo::key(field)},
        {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("rotation"), rotation},
        {QStringLiteral("scale"), scale},
        {QStringLiteral("font_size"), fontSize},
        {QStringLiteral("bold"), bold},
        {QStringLiteral("visible"), visible},
        {QStringLiteral("text"), text},
        {QStringLiteral("alignment"), alignment},
    });
}

LabelTemplateLayout LabelTemplateLayout::fromJson(const JsonValue &object)
{
    LabelTemplateLayout layout;
    const JsonValue *items = LabelTemplateJson::member(object, QStringLiteral("elements"));
    if (items && items->kind() == JsonValue::Array) {
        for (const JsonValue &item : items->items()) {
            // The limit counts elements kept, not entries read: with 50 numbers before 300
            // objects, the numbers are skipped and the first 200 objects stay.
            if (layout.elements.size() >= maxElements)
                break;
            if (item.kind() == JsonValue::Object)
                layout.elements << LabelTemplateElement::fromJson(item);
        }
    }
    layout.version = LabelTemplateJson::_toInt(LabelTemplateJson::member(object, QStringLiteral("version")));
    return layout;
}

JsonValue LabelTemplateLayout::toJson() const
{
    QList<JsonValue> items;
    items.reserve(elements.size());
    for (const LabelTemplateElement &e : elements)
        items << e.toJson();
    return JsonValue::object({
        {QStringLiteral("version"), version},
        {QStringLiteral("elements"), JsonValue::array(items)},
    });
}

LabelTemplateLayout LabelTemplateLayout::copyWith(QList<LabelTemplateElement> newElements) const
{
    LabelTemplateLayout l;
    l.version = version;
    l.elements = std::move(newElements);
    return l;
}

LabelTemplateLayout LabelTemplateLayout::initial()
{
    const auto element = [](LabelField field, double x, double y, double width, double height, double fontSize,
                            bool bold, const QString &text) {
        LabelTemplateElement e;
        e.field = field;
        e.x = x;
        e.y = y;
        e.width = width;
        e.height = height;
        e.fontSize = fontSize;
        e.bold = bold;
        e.text = text;
        return e;
    };
    LabelTemplateLayout l;
    l.version = 1;
    // The boxes fit the 100 × 60 mm label without overlapping: the barcode runs from 39 to 52 mm
    // down, its digits from 53 to 58, and the widest boxes from 5 to 95 across. Rotation, scale,
    // visibility and alignment keep their initial values.
    l.elements = {
        element(LabelField::fixedTitle, 5, 4, 90, 8, 9, true, QStringLiteral("عنوان فروشگاه")),
        element(LabelField::productName, 5, 15, 90, 10, 11, true, QString()),
        element(LabelField::price, 5, 28, 90, 8, 9, true, QStringLiteral("قیمت")),
        element(LabelField::barcode, 8, 39, 84, 13, 9, false, QString()),
        element(LabelField::barcodeText, 8, 53, 84, 5, 8, false, QString()),
    };
    return l;
}
