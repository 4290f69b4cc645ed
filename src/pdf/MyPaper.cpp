/*
 * Reads and writes paper and label profiles as JSON and works out page sizes from them. decode
 * parses a text into a list and passes each item to fromJson; encode goes the other way through
 * toMap. A wrong structure or a name that is not text stops the reading with a message, while
 * other odd values are converted, defaulted or clamped. previewSizeMm then answers in millimetres
 * and getPageFromat in points with margins; in both, a roll has a fixed width and the height 0.
 */
#include "pdf/MyPaper.h"

#include "core/Test.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A read size or margin: what is not finite reads as 0, the rest within 0 … maxMm.
double paperMm(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, MyPaper::maxMm) : 0.0; }

// Treats a null member like an absent one, so the readers in fromJson need only one test before
// using their default.
const JsonValue *paperMember(const JsonValue &map, const char *key)
{
    const JsonValue *v = LabelTemplateJson::member(map, QLatin1String(key));
    return v && !v->isNull() ? v : nullptr;
}

} // namespace

// Fails only when the value is not an object or the name is present and not text. error may be
// null and is written only on failure.
std::optional<MyPaper> MyPaper::fromJson(const JsonValue &map, QString *error)
{
    if (map.kind() != JsonValue::Object) {
        if (error)
            *error = QStringLiteral("a profile is not an object");
        return std::nullopt;
    }
    using LabelTemplateJson::textForm;
    MyPaper p;
    if (const JsonValue *name = paperMember(map, "name")) {
        if (name->kind() != JsonValue::String) {
            if (error)
                *error = QStringLiteral("a profile's name is not a text");
            return std::nullopt;
        }
        p.name = name->toString();
    }
    const auto text = [&map](const char *key, const QString &absent) {
        const JsonValue *v = paperMember(map, key);
        return v ? textForm(v) : absent;
    };
    // The fallback serves an absent or null member only. A present value goes to Test::tInt as
    // text, so 2 and "2" read alike.
    const auto integer = [&map](const char *key, qint64 absent) {
        const JsonValue *v = paperMember(map, key);
        return v ? Test::tInt(textForm(v)) : absent;
    };
    const auto mm = [&map](const char *key) {
        const JsonValue *v = paperMember(map, key);
        return v ? paperMm(Test::tDouble(textForm(v))) : 0.0;
    };
    // Only the text form "1" counts as set: 1 and "1" do, while true, "true" and 1.0 read as
    // false. This is narrower than LabelTemplateJson::_toBool.
    const auto flag = [&map](const char *key) {
        const JsonValue *v = paperMember(map, key);
        return v && textForm(v) == u"1";
    };
    p.fixTitle = text("fix_title", QString());
    p.paperType = text("paper_type", QStringLiteral("A4"));
    // Clamped while still 64 bits wide, since narrowing first could turn a huge number into an
    // unrelated small one.
    p.paperOriation = int(std::clamp<qint64>(integer("paper_oriation", 0), INT_MIN, INT_MAX));
    p.paperWidth = mm("paper_width");
    p.paperHeight = mm("paper_height");
    p.paperTop = mm("paper_top");
    p.paperRight = mm("paper_right");
    p.paperBottom = mm("paper_bottom");
    p.paperLeft = mm("paper_left");
    p.lableWidth = mm("lable_width");
    p.lableHeight = mm("lable_height");
    p.lableTop = mm("lable_top");
    p.lableRight = mm("lable_right");
    p.lableBottom = mm("lable_bottom");
    p.lableLeft = mm("lable_left");
    // An absent repeat means 1, yet a stored 0 is kept and a negative number becomes 0.
    p.repeat = int(std::clamp<qint64>(integer("repeat", 1), 0, maxRepeat));
    p.showName = flag("show_name");
    p.barcode = flag("barcode");
    p.barcodeString = flag("barcode_string");
    p.price = flag("price");
    p.date = flag("date");
    p.border = flag("border");
    p.qr = flag("qr");
    // A layout that is not an object is dropped alone: the rest of the profile still reads.
    if (const JsonValue *layout = paperMember(map, "custom_layout"); layout && layout->kind() == JsonValue::Object)
        p.customLayout = LabelTemplateLayout::fromJson(*layout);
    return p;
}

JsonValue MyPaper::toMap() const
{
    // Flags are written as the texts "1" and "0", not as JSON booleans, because fromJson would
    // read true as not set.
    const auto flag = [](bool v) { return JsonValue(v ? QStringLiteral("1") : QStringLiteral("0")); };
    JsonValue::Members m{
        {QStringLiteral("name"), name},
        {QStringLiteral("paper_type"), paperType},
        {QStringLiteral("paper_width"), paperWidth},
        {QStringLiteral("paper_oriation"), paperOriation},
        {QStringLiteral("paper_height"), paperHeight},
        {QStringLiteral("paper_top"), paperTop},
        {QStringLiteral("paper_right"), paperRight},
        {QStringLiteral("paper_bottom"), paperBottom},
        {QStringLiteral("paper_left"), paperLeft},
        {QStringLiteral("lable_width"), lableWidth},
        {QStringLiteral("lable_height"), lableHeight},
        {QStringLiteral("lable_top"), lableTop},
        {QStringLiteral("lable_right"), lableRight},
        {QStringLiteral("lable_bottom"), lableBottom},
        {QStringLiteral("lable_left"), lableLeft},
        {QStringLiteral("repeat"), repeat},
        {QStringLiteral("fix_title"), fixTitle},
        {QStringLiteral("barcode"), flag(barcode)},
        {QStringLiteral("qr"), flag(qr)},
        {QStringLiteral("price"), flag(price)},
        {QStringLiteral("date"), flag(date)},
        {QStringLiteral("show_name"), flag(showName)},
        {QStringLiteral("barcode_string"), flag(barcodeString)},
        {QStringLiteral("border"), flag(border)},
    };
    // The test also guards the access through customLayout; without a layout the key is left out
    // altogether.
    if (hasCustomLayout())
        m.append({QStringLiteral("custom_layout"), customLayout->toJson()});
    return JsonValue::object(m);
}

QString MyPaper::encode(const QList<MyPaper> &profiles)
{
    QList<JsonValue> items;
    items.reserve(profiles.size());
    for (const MyPaper &p : profiles)
        items << p.toMap();
    return JsonValue::array(items).encode();
}

std::optional<QList<MyPaper>> MyPaper::decode(const QString &text, QString *error)
{
    JsonValue doc;
    if (!parseJson(text, doc)) {
        if (error)
            *error = QStringLiteral("the profiles are not JSON");
        return std::nullopt;
    }
    if (doc.kind() != JsonValue::Array) {
        if (error)
            *error = QStringLiteral("the profiles are not a list");
        return std::nullopt;
    }
    QList<MyPaper> out;
    out.reserve(doc.items().size());
    for (const JsonValue &item : doc.items()) {
        // One bad item discards the whole list, even the profiles already read; the message is the
        // one fromJson set.
        std::optional<MyPaper> p = fromJson(item, error);
        if (!p)
            return std::nullopt;
        out << std::move(*p);
    }
    return out;
}

std::optional<MyPaper> MyPaper::decodeFirst(const QString &text, QString *error)
{
    // The whole list is decoded before the first profile is taken, so a bad second profile makes
    // this fail too.
    std::optional<QList<MyPaper>> all = decode(text, error);
    if (!all)
        return std::nullopt;
    if (all->isEmpty()) {
        if (error)
            *error = QStringLiteral("the list holds no profile");
        return std::nullopt;
    }
    return all->first();
}

QSizeF MyPaper::previewSizeMm() const
{
    const bool landscape = paperOriation == 1;
    // Sides are given short one first and swapped for landscape: A5 is 148 × 210, or 210 × 148
    // when paperOriation is 1.
    const auto sheet = [landscape](double shortSide, double longSide) {
        return landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
    };
    // A custom size is taken as entered, without regard to orientation; a side that is zero,
    // negative or not finite gives 0.
    if (paperType == u"-1") {
        const auto positive = [](double v) { return std::isfinite(v) && v > 0 ? std::min(v, maxMm) : 0.0; };
        return QSizeF(positive(paperWidth), positive(paperHeight));
    }
    if (paperType == u"8cm")
        return QSizeF(72, 0);
    if (paperType == u"5cm")
        return QSizeF(57, 0);
    if (paperType == u"4cm")
        return QSizeF(40, 0);
    if (paperType == u"A5")
        return sheet(148, 210);
    if (paperType == u"A6")
        return sheet(105, 148);
    return sheet(210, 297);
}

MyPaper::PageFormat MyPaper::getPageFromat() const
{
    // An inch is 72 points or 25.4 mm, so a 210 mm side is about 595.3 points and a 20 mm margin
    // about 56.7.
    const auto points = [](double mm) { return mm * 72.0 / 25.4; };
    PageFormat f;
    const auto sheet = [&](double shortMm, double longMm, double marginMm, bool landscape) {
        f.width = points(landscape ? longMm : shortMm);
        f.height = points(landscape ? shortMm : longMm);
        f.marginLeft = f.marginTop = f.marginRight = f.marginBottom = points(marginMm);
    };
    const auto roll = [&](double widthMm, double marginMm) {
        f.width = points(widthMm);
        f.height = 0;
        f.marginLeft = f.marginTop = f.marginRight = f.marginBottom = points(marginMm);
    };
    const bool landscape = paperOriation == 1;
    if (paperType == u"A4")
        sheet(210, 297, 20, landscape);
    else if (paperType == u"A5")
        sheet(148, 210, 20, landscape);
    else if (paperType == u"A6")
        sheet(105, 148, 10, landscape);
    else if (paperType == u"8cm")
        roll(72, 0);
    else if (paperType == u"5cm")
        roll(57, 5);
    else if (paperType == u"4cm")
        roll(40, 0);
    else if (paperType == u"-1") {
        // No built-in margins and no orientation; 0 leaves that side unlimited.
        f.width = points(paperMm(paperWidth));
        f.height = points(paperMm(paperHeight));
    } else {
        // A type that matches nothing above is laid out as A4 landscape, whatever paperOriation
        // holds.
        sheet(210, 297, 20, true);
    }
    // The larger margin wins and the two are not added: on A4 with its built-in 20 mm, a paperLeft
    // of 10 leaves 20 mm and one of 25 gives 25 mm. A profile can widen a built-in margin but not
    // shrink it.
    f.marginLeft = std::max(f.marginLeft, points(paperMm(paperLeft)));
    f.marginTop = std::max(f.marginTop, points(paperMm(paperTop)));
    f.marginRight = std::max(f.marginRight, points(paperMm(paperRight)));
    f.marginBottom = std::max(f.marginBottom, points(paperMm(paperBottom)));
    return f;
}
