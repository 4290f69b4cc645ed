/*
 * Checks how free label layouts are read, limited, copied and written, both for single elements
 * and for whole layouts. Input goes from JSON text through parsed() into fromJson(), so a row
 * exercises the parser together with the reader. The data-driven tests come in pairs: Qt Test runs
 * the _data method first, and its rows supply what QFETCH takes in the method of the same name.
 * Output is compared as literal text where the stored form must match character for character, and
 * through operator== where a whole value has to come back. The tests share no state, so they can
 * run in any order.
 */
#include "pdf/LabelTemplateLayout.h"

#include <QtTest>

// Free label layouts read from JSON the way a stored or pasted template holds them, written
// back in their stored form, and kept within what a label can print.
class TestLabelLayout : public QObject
{
    Q_OBJECT

private slots:
    void fieldKeys();
    void layouts_data();
    void layouts();
    void elementValues_data();
    void elementValues();
    void elementJsonIsByteExact();
    void initialRoundTrip();
    void copyWithChangesOnlyWhatIsGiven();
    void manyItemsKeepTheFirst200();
};

namespace {

// Ends the whole run on bad JSON, because a typing error in a row is no result of the reader.
// QVERIFY can't be used here: on failure it returns without a value, which a function returning
// JsonValue doesn't allow.
JsonValue parsed(const QString &text)
{
    JsonValue v;
    if (!parseJson(text, v))
        qFatal("test JSON does not parse: %s", qPrintable(text));
    return v;
}

LabelTemplateElement element(const QString &json) { return LabelTemplateElement::fromJson(parsed(json)); }

} // namespace

void TestLabelLayout::fieldKeys()
{
    const QStringList keys{"fixed_title", "product_name", "price", "barcode", "barcode_text", "date", "qr"};
    const QStringList names{"fixedTitle", "productName", "price", "barcode", "barcodeText", "date", "qr"};
    // The size is compared first: QCOMPARE leaves the method on failure, so at(i) below stays in
    // range, and a field added to the enum without a key here fails at once.
    QCOMPARE(LabelFieldInfo::values().size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        const LabelField f = LabelFieldInfo::values().at(i);
        QCOMPARE(LabelFieldInfo::key(f), keys.at(i));
        QCOMPARE(LabelFieldInfo::fromKey(keys.at(i)), f);
        QCOMPARE(LabelFieldInfo::toString(f), QStringLiteral("LabelField.") + names.at(i));
    }
    // Letter case counts; anything else is a fixed title.
    QCOMPARE(LabelFieldInfo::fromKey(QStringLiteral("Price")), LabelField::fixedTitle);
    // The key is not trimmed: one trailing space is enough to miss the match.
    QCOMPARE(LabelFieldInfo::fromKey(QStringLiteral("qr ")), LabelField::fixedTitle);
    QCOMPARE(LabelFieldInfo::fromKey(QString()), LabelField::fixedTitle);
}

// Each row gives the version and the elements that must come out of the JSON. No row expects a
// failure, since a layout of the wrong shape still reads as a layout, with version 1 and no
// elements where those can't be read.
void TestLabelLayout::layouts_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<qint64>("version");
    QTest::addColumn<QStringList>("fields"); // the keys of the elements read, in order
    QTest::addColumn<QList<double>>("xs");
    // Of four items two remain: 5 and "x" are dropped without leaving a gap. The unknown field
    // "nope" doesn't drop its item but turns it into a fixed title, and its x is read from the
    // text "12.5".
    QTest::newRow("items that are no objects dropped")
        << R"({"elements": [{"field": "qr"}, 5, "x", {"field": "nope", "x": "12.5"}]})" << qint64(1)
        << QStringList{"qr", "fixed_title"} << QList<double>{0, 12.5};
    // A single element outside a list is not taken as a list of one.
    QTest::newRow("elements an object") << R"({"version": 1, "elements": {"field": "qr"}})" << qint64(1)
                                        << QStringList{} << QList<double>{};
    // JSON inside a text is not parsed a second time, so "[{}]" gives no element.
    QTest::newRow("elements a text") << R"({"elements": "[{}]"})" << qint64(1) << QStringList{} << QList<double>{};
    // A whole number is accepted as text too, and the item {} still counts as an element, with the
    // default field and x 0.
    QTest::newRow("version text 2") << R"({"version": "2", "elements": [{}]})" << qint64(2)
                                    << QStringList{"fixed_title"} << QList<double>{0};
    QTest::newRow("version 2.5") << R"({"version": 2.5})" << qint64(1) << QStringList{} << QList<double>{};
    // The written form decides: 2.0 is equal to 2 in value, yet with its fraction it is no integer
    // and falls back to 1, just like 2.5 above.
    QTest::newRow("version 2.0") << R"({"version": 2.0})" << qint64(1) << QStringList{} << QList<double>{};
    QTest::newRow("version two") << R"({"version": "two"})" << qint64(1) << QStringList{} << QList<double>{};
    QTest::newRow("version null") << R"({"version": null})" << qint64(1) << QStringList{} << QList<double>{};
    // A readable version has no lower limit, so -3 is kept and not replaced by 1.
    QTest::newRow("version -3") << R"({"version": -3})" << qint64(-3) << QStringList{} << QList<double>{};
    QTest::newRow("field Price") << R"({"elements": [{"field": "Price", "x": 3}]})" << qint64(1)
                                 << QStringList{"fixed_title"} << QList<double>{3};
    QTest::newRow("a null item dropped") << R"({"elements": [null, {"field": "barcode_text"}, [], {"field": "date"}]})"
                                         << qint64(1) << QStringList{"barcode_text", "date"} << QList<double>{0, 0};
}

void TestLabelLayout::layouts()
{
    QFETCH(QString, json);
    QFETCH(QStringList, fields);
    QFETCH(QList<double>, xs);
    const LabelTemplateLayout l = LabelTemplateLayout::fromJson(parsed(json));
    QTEST(l.version, "version");
    QStringList got;
    QList<double> gotX;
    for (const LabelTemplateElement &e : l.elements) {
        got << LabelFieldInfo::key(e.field);
        gotX << e.x;
    }
    QCOMPARE(got, fields);
    QCOMPARE(gotX, xs);
}

void TestLabelLayout::elementValues_data()
{
    // Each row reads one element and names the fields that differ from the read defaults
    // (0, 0, 30, 8, 0, 1, 9, false, visible, "", "center").
    QTest::addColumn<QString>("json");
    QTest::addColumn<QVariantMap>("changed");
    using M = QVariantMap;
    // Nothing differs here, so this row alone checks the full set of read defaults.
    QTest::newRow("empty object") << "{}" << M{};
    QTest::newRow("qr alone") << R"({"field": "qr"})" << M{};
    // An explicit null is not the same as a missing key: without the key an element is visible,
    // with null it is hidden. Once the key is there, only a value that reads as true keeps the
    // element visible.
    QTest::newRow("visible null") << R"({"visible": null})" << M{{"visible", false}};
    QTest::newRow("visible false") << R"({"visible": false})" << M{{"visible", false}};
    QTest::newRow("visible 0") << R"({"visible": 0})" << M{{"visible", false}};
    QTest::newRow("visible no") << R"({"visible": "no"})" << M{{"visible", false}};
    // The number 1 reads as true but 1.0 doesn't, the same split between whole and fractional
    // numbers as for the layout version.
    QTest::newRow("visible 1.0") << R"({"visible": 1.0})" << M{{"visible", false}};
    // The text "true" is matched without regard to letter case, unlike the field keys.
    QTest::newRow("visible TRUE") << R"({"visible": "TRUE"})" << M{};
    QTest::newRow("visible text 1") << R"({"visible": "1"})" << M{};
    QTest::newRow("visible 1") << R"({"visible": 1})" << M{};
    QTest::newRow("visible true") << R"({"visible": true})" << M{};
    // The mirror of the visible rows: 1.0 again reads as false, which for bold is also the
    // default, so nothing changes.
    QTest::newRow("bold 1.0") << R"({"bold": 1.0})" << M{};
    QTest::newRow("bold True") << R"({"bold": "True"})" << M{{"bold", true}};
    QTest::newRow("bold 1") << R"({"bold": 1})" << M{{"bold", true}};
    // Numeric texts may use an exponent or have spaces around them: "4e1" gives 40 and " 9 " gives
    // 9. Rotation keeps its sign, while positions and sizes are cut off at 0 further down.
    QTest::newRow("numbers as texts and numbers")
        << R"({"x": "12.5", "y": 7, "width": "4e1", "height": " 9 ", "rotation": -45, "scale": "0.5", "font_size": 11.25})"
        << M{{"x", 12.5},         {"y", 7.0},     {"width", 40.0},    {"height", 9.0},
             {"rotation", -45.0}, {"scale", 0.5}, {"fontSize", 11.25}};
    // Digits other than 0 to 9 make the text unreadable for an element, so x stays 0. The sizes of
    // a paper profile do accept Persian digits.
    QTest::newRow("x in Persian digits") << R"({"x": "۱۲"})" << M{};
    // A separator makes the whole text unreadable: the result is the default 0, neither 1000 nor
    // the leading 1.
    QTest::newRow("x with a separator") << R"({"x": "1,000"})" << M{};
    QTest::newRow("width null") << R"({"width": null})" << M{};
    QTest::newRow("text and alignment as written")
        << R"({"text": 12, "alignment": "left"})" << M{{"text", "12"}, {"alignment", "left"}};
    QTest::newRow("alignment null") << R"({"alignment": null, "text": null})" << M{};
    // Alignment is not checked against a list of known words, so code that uses it must cope with
    // any text.
    QTest::newRow("alignment odd kept") << R"({"alignment": "justify"})" << M{{"alignment", "justify"}};
    // Values a pasted template can carry that no label can print: not finite reads as the
    // default, the rest is kept within a label's reach.
    QTest::newRow("x NaN") << R"({"x": "NaN", "y": "nan", "rotation": "Infinity", "scale": "-Infinity"})" << M{};
    QTest::newRow("x inf") << R"({"x": "inf", "width": "infinity"})" << M{};
    // A number too large for a double counts as not finite and gives the default, not the nearest
    // limit: height -1e400 reads as 8, not as 0.
    QTest::newRow("numbers beyond a double") << R"({"x": 1e400, "height": -1e400, "scale": 1e999})" << M{};
    // 1e308 still fits a double, so it is finite and is cut to the upper limit of 10000. The x of
    // 10001 shows the same limit from just above it.
    QTest::newRow("1e308 wide") << R"({"width": "1e308", "height": 1e308, "x": 10001})"
                                << M{{"width", 10000.0}, {"height", 10000.0}, {"x", 10000.0}};
    QTest::newRow("negative position") << R"({"x": -5, "y": "-0.5", "width": -1})"
                                       << M{{"x", 0.0}, {"y", 0.0}, {"width", 0.0}};
    // The font size has its own range of 1 to 200: a billion becomes 200 and the 0 in the next row
    // becomes 1, while NaN gives the default 9.
    QTest::newRow("font size 1e9") << R"({"font_size": 1000000000})" << M{{"fontSize", 200.0}};
    QTest::newRow("font size 0") << R"({"font_size": 0})" << M{{"fontSize", 1.0}};
    QTest::newRow("font size NaN") << R"({"font_size": "NaN"})" << M{};
}

void TestLabelLayout::elementValues()
{
    QFETCH(QString, json);
    QFETCH(QVariantMap, changed);
    const LabelTemplateElement e = element(json);
    QVariantMap want{{"x", 0.0},        {"y", 0.0},     {"width", 30.0},        {"height", 8.0},
                     {"rotation", 0.0}, {"scale", 1.0}, {"fontSize", 9.0},      {"bold", false},
                     {"visible", true}, {"text", ""},   {"alignment", "center"}};
    // insert() overwrites the default under the same key. A misspelt key in a row adds an entry
    // that the element's map doesn't have, so the row fails instead of passing unnoticed.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        want.insert(it.key(), it.value());
    const QVariantMap got{{"x", e.x},
                          {"y", e.y},
                          {"width", e.width},
                          {"height", e.height},
                          {"rotation", e.rotation},
                          {"scale", e.scale},
                          {"fontSize", e.fontSize},
                          {"bold", e.bold},
                          {"visible", e.visible},
                          {"text", e.text},
                          {"alignment", e.alignment}};
    // Comparing key by key lets the failure message name the field and both values, which
    // comparing the two maps at once would not.
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        QVERIFY2(got.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: %2, expected %3")
                                .arg(it.key(), got.value(it.key()).toString(), it.value().toString())));
}

void TestLabelLayout::elementJsonIsByteExact()
{
    // Width, height, rotation, scale and font size are left unset, so the text below also fixes
    // the values a new element starts with.
    LabelTemplateElement e;
    e.field = LabelField::price;
    e.x = 5;
    e.y = 28.5;
    e.bold = true;
    e.visible = false;
    e.text = QStringLiteral("قیمت \"ویژه\"");
    e.alignment = QStringLiteral("right");
    // The stored form has a fixed key order and no spaces. Doubles keep a decimal part even when
    // whole, so 5 is written as 5.0, and Persian letters stay as they are while the quotes inside
    // the text are escaped.
    QCOMPARE(e.toJson().encode(),
             QStringLiteral(R"({"field":"price","x":5.0,"y":28.5,"width":30.0,"height":8.0,"rotation":0.0,)"
                            R"("scale":1.0,"font_size":9.0,"bold":true,"visible":false,"text":"قیمت \"ویژه\"",)"
                            R"("alignment":"right"})"));
    LabelTemplateLayout l;
    l.version = 3;
    // The version is an integer and is written without a decimal part, and an empty element list
    // is written out, not left off.
    QCOMPARE(l.toJson().encode(), QStringLiteral(R"({"version":3,"elements":[]})"));
}

void TestLabelLayout::initialRoundTrip()
{
    const LabelTemplateLayout initial = LabelTemplateLayout::initial();
    QCOMPARE(initial.version, qint64(1));
    QCOMPARE(initial.elements.size(), 5);
    const LabelTemplateElement &title = initial.elements.at(0);
    QCOMPARE(title.field, LabelField::fixedTitle);
    QCOMPARE(title.text, QStringLiteral("عنوان فروشگاه"));
    QVERIFY(title.bold);
    QCOMPARE(initial.elements.at(1).fontSize, 11.0);
    QCOMPARE(initial.elements.at(2).text, QStringLiteral("قیمت"));
    const LabelTemplateElement &digits = initial.elements.at(4);
    QCOMPARE(digits.field, LabelField::barcodeText);
    QCOMPARE(QList<double>({digits.x, digits.y, digits.width, digits.height, digits.fontSize}),
             QList<double>({8, 53, 84, 5, 8}));
    QVERIFY(!digits.bold);
    for (const LabelTemplateElement &e : initial.elements) {
        QCOMPARE(e.rotation, 0.0);
        QCOMPARE(e.scale, 1.0);
        QVERIFY(e.visible);
        QCOMPARE(e.alignment, QStringLiteral("center"));
    }
    // Through the text, as the clipboard and the stored row carry it.
    const LabelTemplateLayout back = LabelTemplateLayout::fromJson(parsed(initial.toJson().encode()));
    // Equality of the whole layout also covers the positions and sizes that are not checked one by
    // one above.
    QVERIFY(back == initial);
}

void TestLabelLayout::copyWithChangesOnlyWhatIsGiven()
{
    const LabelTemplateElement e = LabelTemplateLayout::initial().elements.at(3);
    const LabelTemplateElement hidden = e.copyWith({.visible = false});
    QVERIFY(!hidden.visible);
    // Undoing the one change and comparing the whole element shows that no other compared field
    // was touched.
    LabelTemplateElement shown = hidden;
    shown.visible = true;
    QVERIFY(shown == e);
    QCOMPARE(hidden.field, LabelField::barcode);

    // The designators must follow the order in which the members are declared, or C++20 rejects
    // the call.
    const LabelTemplateElement moved = e.copyWith({.x = 1.5, .fontSize = 12, .text = QStringLiteral("t")});
    QCOMPARE(moved.x, 1.5);
    QCOMPARE(moved.fontSize, 12.0);
    QCOMPARE(moved.text, QStringLiteral("t"));
    QCOMPARE(moved.y, e.y);
    QCOMPARE(moved.width, e.width);

    const LabelTemplateLayout l = LabelTemplateLayout::fromJson(parsed(R"({"version": 4})"));
    // The given list replaces the elements while the version comes from the source. Version 4 is
    // used because the default 1 would also turn up if the version were lost.
    const LabelTemplateLayout two = l.copyWith({e, moved});
    QCOMPARE(two.version, qint64(4));
    QCOMPARE(two.elements.size(), 2);
    QVERIFY(l.elements.isEmpty());
}

// The x of an item is its index, so the values show which items were kept: 0 for the first and 199
// for the last mean the leading 200 of 5000, in their order.
void TestLabelLayout::manyItemsKeepTheFirst200()
{
    QString json = QStringLiteral(R"({"elements":[)");
    const int count = 5000;
    for (int i = 0; i < count; ++i) {
        if (i)
            json += u',';
        json += QStringLiteral(R"({"x":%1})").arg(i % 5000);
    }
    json += QStringLiteral("]}");
    const LabelTemplateLayout l = LabelTemplateLayout::fromJson(parsed(json));
    QCOMPARE(l.elements.size(), LabelTemplateLayout::maxElements);
    QCOMPARE(l.elements.first().x, 0.0);
    // This also fixes the limit as a number, since the size above is only compared with the
    // constant itself.
    QCOMPARE(l.elements.last().x, 199.0);
}

// Creates a main() with a QCoreApplication, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestLabelLayout)
#include "tst_label_layout.moc"
