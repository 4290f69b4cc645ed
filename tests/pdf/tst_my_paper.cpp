/*
 * Checks that a paper and label profile reads from JSON with the right fallbacks and is written
 * back in the exact stored text. fields() flattens a profile into a map by JSON key, absent()
 * gives that map for an empty object, and the tests change single entries of it to describe what
 * they expect. Reading is tested on one object through fromJson(), and on a whole stored list
 * through decode() and decodeFirst(), where a single bad entry fails the list. A new profile and
 * one read from {} have different values, so the two sets of defaults are kept apart here.
 */
#include "pdf/MyPaper.h"

#include <QtTest>

// Paper and label profiles read from the JSON of a stored row or a pasted template, and written
// back in exactly the stored form.
class TestMyPaper : public QObject
{
    Q_OBJECT

private slots:
    void newProfileDefaults();
    void fromJson_data();
    void fromJson();
    void encodeIsByteExact();
    void encodeWithLayoutIsByteExact();
    void decodeRoundTrip();
    void decodeFailures_data();
    void decodeFailures();
};

namespace {

// A parse error here is an error in the test data, so it aborts the run instead of failing one
// row.
JsonValue parsed(const QString &text)
{
    JsonValue v;
    if (!parseJson(text, v))
        qFatal("test JSON does not parse: %s", qPrintable(text));
    return v;
}

// Every field of a profile by its JSON key; the layout as its JSON text, "none" without one.
QVariantMap fields(const MyPaper &p)
{
    // The layout is turned into its JSON text so that the map holds plain values that compare and
    // print. "none" keeps a profile without a layout apart from one that holds an empty layout.
    return {
        {"id", p.id},
        {"name", p.name},
        {"fix_title", p.fixTitle},
        {"paper_type", p.paperType},
        {"paper_oriation", p.paperOriation},
        {"paper_width", p.paperWidth},
        {"paper_height", p.paperHeight},
        {"paper_top", p.paperTop},
        {"paper_right", p.paperRight},
        {"paper_bottom", p.paperBottom},
        {"paper_left", p.paperLeft},
        {"lable_width", p.lableWidth},
        {"lable_height", p.lableHeight},
        {"lable_top", p.lableTop},
        {"lable_right", p.lableRight},
        {"lable_bottom", p.lableBottom},
        {"lable_left", p.lableLeft},
        {"repeat", p.repeat},
        {"show_name", p.showName},
        {"barcode", p.barcode},
        {"barcode_string", p.barcodeString},
        {"price", p.price},
        {"date", p.date},
        {"border", p.border},
        {"qr", p.qr},
        {"custom_layout", p.customLayout ? p.customLayout->toJson().encode() : QStringLiteral("none")},
    };
}

// What {} reads as.
QVariantMap absent()
{
    // Missing sizes and flags read as 0 and false, whereas a new profile starts with sizes above 0
    // and all flags on. Only the paper type A4 and the repeat of 1 have a filled value here.
    QVariantMap m;
    for (const char *k : {"paper_width", "paper_height", "paper_top", "paper_right", "paper_bottom", "paper_left",
                          "lable_width", "lable_height", "lable_top", "lable_right", "lable_bottom", "lable_left"})
        m.insert(k, 0.0);
    for (const char *k : {"show_name", "barcode", "barcode_string", "price", "date", "border", "qr"})
        m.insert(k, false);
    m.insert("id", qint64(0));
    m.insert("name", "");
    m.insert("fix_title", "");
    m.insert("paper_type", "A4");
    m.insert("paper_oriation", 0);
    m.insert("repeat", 1);
    m.insert("custom_layout", "none");
    return m;
}

// The stored text of one untouched profile. Sizes are written with a decimal part, orientation and
// repeat as integers, and the flags as the texts "1" or "0". The id and the missing layout don't
// appear. The order of the keys is part of the form, so a key moved in the writer fails the
// comparison.
const QString defaultJson = QStringLiteral(
    R"([{"name":"","paper_type":"A4","paper_width":1.0,"paper_oriation":2,"paper_height":1.0,"paper_top":1.0,)"
    R"("paper_right":1.0,"paper_bottom":1.0,"paper_left":1.0,"lable_width":100.0,"lable_height":60.0,)"
    R"("lable_top":1.0,"lable_right":1.0,"lable_bottom":1.0,"lable_left":1.0,"repeat":1,"fix_title":"",)"
    R"("barcode":"1","qr":"1","price":"1","date":"1","show_name":"1","barcode_string":"1","border":"1"}])");

} // namespace

void TestMyPaper::newProfileDefaults()
{
    const MyPaper p;
    // Starts from the values of {} and overrides those that differ, which leaves the name, the
    // titles, the paper type, the repeat and the missing layout as the values both cases share.
    QVariantMap want = absent();
    for (const char *k : {"paper_width", "paper_height", "paper_top", "paper_right", "paper_bottom", "paper_left",
                          "lable_top", "lable_right", "lable_bottom", "lable_left"})
        want.insert(k, 1.0);
    want.insert("lable_width", 100.0);
    want.insert("lable_height", 60.0);
    want.insert("paper_oriation", 2);
    for (const char *k : {"show_name", "barcode", "barcode_string", "price", "date", "border", "qr"})
        want.insert(k, true);
    QCOMPARE(fields(p), want);
    QVERIFY(!p.hasCustomLayout());
}

void TestMyPaper::fromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QVariantMap>("changed"); // the fields that differ from what {} reads as
    using M = QVariantMap;
    const QString emptyLayout = QStringLiteral(R"({"version":1,"elements":[]})");
    QTest::newRow("empty object") << "{}" << M{};
    // Unlike an unreadable value, null keeps the fallback of a missing key: repeat stays 1 here,
    // while "many" further down gives 0.
    QTest::newRow("nulls are absent")
        << R"({"name": null, "paper_type": null, "repeat": null, "qr": null, "lable_width": null, "custom_layout": null})"
        << M{};
    QTest::newRow("orientation text 1") << R"({"paper_oriation": "1"})" << M{{"paper_oriation", 1}};
    QTest::newRow("orientation number 1") << R"({"paper_oriation": 1})" << M{{"paper_oriation", 1}};
    // The fraction is cut off, not rounded: "2.9" gives 2, not 3.
    QTest::newRow("orientation 2.9") << R"({"paper_oriation": "2.9"})" << M{{"paper_oriation", 2}};
    QTest::newRow("orientation unreadable") << R"({"paper_oriation": "x"})" << M{};
    // A flag is set only by the number 1 or the text "1", the form in which it is written. The
    // rows below show that true, "yes" and 1.0 all leave it off, which is stricter than the flags
    // of a layout element, where true counts as well.
    QTest::newRow("price number 1") << R"({"price": 1})" << M{{"price", true}};
    QTest::newRow("price text 1") << R"({"price": "1"})" << M{{"price", true}};
    QTest::newRow("price true") << R"({"price": true})" << M{};
    QTest::newRow("price yes") << R"({"price": "yes"})" << M{};
    QTest::newRow("price 1.0") << R"({"price": 1.0})" << M{};
    QTest::newRow("every flag 1")
        << R"({"show_name":"1","barcode":"1","barcode_string":"1","price":"1","date":"1","border":"1","qr":"1"})"
        << M{{"show_name", true}, {"barcode", true}, {"barcode_string", true}, {"price", true}, {"date", true},
             {"border", true},    {"qr", true}};
    // Sizes of a profile may be typed in Persian digits, and the repeat below accepts them too.
    QTest::newRow("label width in Persian digits") << R"({"lable_width": "۱۰۰"})" << M{{"lable_width", 100.0}};
    // "NaN" and "abc" both end as 0, the same as a missing size, so they are not listed among the
    // changes.
    QTest::newRow("sizes as numbers and texts")
        << R"({"paper_width": 80, "paper_height": "200.5", "paper_top": "NaN", "lable_left": "abc"})"
        << M{{"paper_width", 80.0}, {"paper_height", 200.5}};
    // Numbers are accepted for the paper type and the fixed title and become their text. The name
    // is given as a text because a number there makes the profile unreadable, as the decode rows
    // show.
    QTest::newRow("texts from numbers") << R"({"paper_type": 5, "fix_title": 12.5, "name": "برچسب"})"
                                        << M{{"paper_type", "5"}, {"fix_title", "12.5"}, {"name", "برچسب"}};
    QTest::newRow("repeat 3 and 0") << R"({"repeat": "۳"})" << M{{"repeat", 3}};
    // The text can't be read as a number and gives 0 copies, not the 1 that a missing key gives.
    QTest::newRow("repeat unreadable") << R"({"repeat": "many"})" << M{{"repeat", 0}};
    // An object is enough for the profile to hold a layout, even with no elements in it, and the
    // version that was left out is filled in as 1.
    QTest::newRow("layout without elements")
        << R"({"custom_layout": {"elements": []}})" << M{{"custom_layout", emptyLayout}};
    // A layout that is no object is ignored by itself: the profile still reads and keeps its other
    // fields.
    QTest::newRow("layout a text") << R"({"custom_layout": "abc", "lable_width": 50, "name": "n"})"
                                   << M{{"lable_width", 50.0}, {"name", "n"}};
    QTest::newRow("layout a list") << R"({"custom_layout": [{"field": "qr"}], "qr": 1})" << M{{"qr", true}};
    // An object that holds no readable item: the profile keeps an empty layout, which is no
    // custom layout to open or to write back.
    QTest::newRow("layout object of nothing readable")
        << R"({"custom_layout": {"elements": "x", "version": "two"}, "price": 1})"
        << M{{"custom_layout", emptyLayout}, {"price", true}};
    // The item names only its field and x, and the other values are filled in from the element
    // defaults, so the stored text grows when such a profile is written back.
    QTest::newRow("layout with one item")
        << R"({"custom_layout": {"version": 1, "elements": [{"field": "qr", "x": 2}]}})"
        << M{{"custom_layout", QStringLiteral(R"({"version":1,"elements":[{"field":"qr","x":2.0,"y":0.0,"width":30.0,)"
                                              R"("height":8.0,"rotation":0.0,"scale":1.0,"font_size":9.0,"bold":false,)"
                                              R"("visible":true,"text":"","alignment":"center"}]})")}};
    // Values no printer can finish: a size not finite reads as the default 0, a huge one and a
    // negative one are kept within 0 … 10,000 mm, copies within 0 … 1,000.
    QTest::newRow("sizes not finite") << R"({"paper_width": "inf", "paper_height": 1e400, "lable_width": "Infinity",)"
                                         R"( "lable_height": -1e400, "paper_top": "nan"})"
                                      << M{};
    // lable_width is cut from 10000.5 to 10000 and 9999 passes unchanged, which places the limit
    // between them. The negative lable_top becomes 0, equal to the value of a missing key, and so
    // isn't listed.
    QTest::newRow("sizes huge and negative")
        << R"({"paper_width": 1e308, "paper_height": "1e308", "lable_width": 10000.5, "lable_top": -3, "paper_left": 9999})"
        << M{{"paper_width", 10000.0}, {"paper_height", 10000.0}, {"lable_width", 10000.0}, {"paper_left", 9999.0}};
    QTest::newRow("repeat a billion") << R"({"repeat": 1000000000})" << M{{"repeat", 1000}};
    // A value far beyond the range of an integer counts as unreadable and gives 0, whereas the
    // billion in the row above can be read and is cut to 1000.
    QTest::newRow("repeat 1e300") << R"({"repeat": "1e300"})" << M{{"repeat", 0}};
    QTest::newRow("repeat negative") << R"({"repeat": -4})" << M{{"repeat", 0}};
    QTest::newRow("repeat 1000 kept") << R"({"repeat": 1000})" << M{{"repeat", 1000}};
}

void TestMyPaper::fromJson()
{
    QFETCH(QString, json);
    QFETCH(QVariantMap, changed);
    const std::optional<MyPaper> p = MyPaper::fromJson(parsed(json));
    // Reading can fail and give no profile, so this check has to come before p is dereferenced.
    QVERIFY(p);
    QVariantMap want = absent();
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        want.insert(it.key(), it.value());
    const QVariantMap got = fields(*p);
    // The loop stops at the first field that differs and names it, which helps with a map this
    // long.
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        QVERIFY2(got.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: %2, expected %3")
                                .arg(it.key(), got.value(it.key()).toString(), it.value().toString())));
    // An empty layout is never written back: the profile saves as a standard one.
    if (!p->hasCustomLayout()) {
        const JsonValue written = p->toMap();
        for (const auto &m : written.members())
            QVERIFY(m.first != u"custom_layout");
    }
}

void TestMyPaper::encodeIsByteExact()
{
    MyPaper p;
    p.id = 42; // never written
    QCOMPARE(MyPaper::encode({p}), defaultJson);
    // An empty page of the profile reads as A4 portrait with 20 mm margins.
    const std::optional<MyPaper> empty = MyPaper::fromJson(parsed("{}"));
    QVERIFY(empty);
    // The page size is in points, 72 to the inch: 210 mm / 25.4 * 72 = 595.2756 and 297 mm / 25.4
    // * 72 = 841.8898, and the 20 mm margin gives 56.6929. The paper width and height of this
    // profile are 0, so the A4 size doesn't come from them.
    const MyPaper::PageFormat f = empty->getPageFromat();
    // QCOMPARE allows a tiny relative difference between doubles, so the last digits need not
    // match exactly.
    QCOMPARE(f.width, 595.275590551181);
    QCOMPARE(f.height, 841.8897637795275);
    QCOMPARE(f.marginLeft, 56.69291338582677);
    QCOMPARE(MyPaper::encode({}), QStringLiteral("[]"));
}

void TestMyPaper::encodeWithLayoutIsByteExact()
{
    MyPaper p;
    // The name holds one backslash, which the stored text must show doubled, as JSON escapes it.
    // Persian letters are written unescaped.
    p.name = QStringLiteral("قالب \\ آزاد");
    p.paperType = QStringLiteral("-1");
    p.paperOriation = 1;
    p.lableWidth = 50.25;
    p.repeat = 3;
    p.qr = false;
    p.customLayout = LabelTemplateLayout::initial();
    // The numbers are filled in as ready texts such as "5.0", so the expected form doesn't depend
    // on how QString would format a double. Passing all eight arguments in one call replaces them
    // in a single pass.
    const QString element =
        QStringLiteral(R"({"field":"%1","x":%2,"y":%3,"width":%4,"height":%5,"rotation":0.0,"scale":1.0,)"
                       R"("font_size":%6,"bold":%7,"visible":true,"text":"%8","alignment":"center"})");
    const QString layout = QStringLiteral(R"({"version":1,"elements":[)")
                           + element.arg("fixed_title", "5.0", "4.0", "90.0", "8.0", "9.0", "true", "عنوان فروشگاه")
                           + u',' + element.arg("product_name", "5.0", "15.0", "90.0", "10.0", "11.0", "true", "")
                           + u',' + element.arg("price", "5.0", "28.0", "90.0", "8.0", "9.0", "true", "قیمت") + u','
                           + element.arg("barcode", "8.0", "39.0", "84.0", "13.0", "9.0", "false", "") + u','
                           + element.arg("barcode_text", "8.0", "53.0", "84.0", "5.0", "8.0", "false", "")
                           + QStringLiteral("]}");
    // custom_layout comes last, after the flags, and its value is an object inside the profile,
    // not a quoted text. The flag switched off above appears as "0" and is not left out.
    const QString want =
        QStringLiteral(
            R"([{"name":"قالب \\ آزاد","paper_type":"-1","paper_width":1.0,"paper_oriation":1,"paper_height":1.0,)"
            R"("paper_top":1.0,"paper_right":1.0,"paper_bottom":1.0,"paper_left":1.0,"lable_width":50.25,)"
            R"("lable_height":60.0,"lable_top":1.0,"lable_right":1.0,"lable_bottom":1.0,"lable_left":1.0,"repeat":3,)"
            R"("fix_title":"","barcode":"1","qr":"0","price":"1","date":"1","show_name":"1","barcode_string":"1",)"
            R"("border":"1","custom_layout":)")
        + layout + QStringLiteral("}]");
    QCOMPARE(MyPaper::encode({p}), want);

    const std::optional<QList<MyPaper>> back = MyPaper::decode(want);
    QVERIFY(back);
    QCOMPARE(back->size(), 1);
    // Equality can hold although the id is not stored, because p never had one set and both sides
    // have 0.
    QVERIFY(back->first() == p);
    QVERIFY(back->first().hasCustomLayout());
}

void TestMyPaper::decodeRoundTrip()
{
    // Only the id is changed in this profile, to show that it is lost on the way while the rest
    // comes back.
    MyPaper a;
    a.id = 9;
    MyPaper b;
    b.name = QStringLiteral("برچسب ۴۰×۲۵");
    b.fixTitle = QStringLiteral("فروشگاه");
    b.paperType = QStringLiteral("5cm");
    b.paperOriation = 0;
    b.paperWidth = 57;
    // The zeros in this profile matter: a new profile has other values for the paper height,
    // orientation, left label margin and repeat, so a stored 0 that was taken for a missing value
    // would show up here.
    b.paperHeight = 0;
    b.paperTop = 2.5;
    b.lableWidth = 40;
    b.lableHeight = 25;
    b.lableLeft = 0;
    b.repeat = 0;
    b.showName = false;
    b.border = false;
    const std::optional<QList<MyPaper>> back = MyPaper::decode(MyPaper::encode({a, b}));
    QVERIFY(back);
    QCOMPARE(back->size(), 2);
    QCOMPARE(back->at(0).id, qint64(0));
    // The id is reset before the comparison because fields() includes it and the decoded profile
    // has 0.
    a.id = 0;
    QCOMPARE(fields(back->at(0)), fields(a));
    QCOMPARE(fields(back->at(1)), fields(b));
    // The order is reversed so that the named profile comes first, since the empty name of the
    // other one would prove little.
    const std::optional<MyPaper> first = MyPaper::decodeFirst(MyPaper::encode({b, a}));
    QVERIFY(first);
    QCOMPARE(first->name, b.name);
}

// The count matters only where decoding succeeds, and the failing rows carry 0.
void TestMyPaper::decodeFailures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("count");
    QTest::newRow("not JSON") << "{broken" << false << 0;
    // An empty text is an error and not an empty list, so a caller has to treat a value never
    // stored as a case of its own.
    QTest::newRow("empty text") << "" << false << 0;
    QTest::newRow("an object") << R"({"name":"x"})" << false << 0;
    // One bad element fails the whole list, and the readable profile in front of it is not
    // returned.
    QTest::newRow("an element not an object") << R"([{"name":"x"}, 5])" << false << 0;
    QTest::newRow("a null element") << R"([null])" << false << 0;
    QTest::newRow("name a number") << R"([{"name": 5}])" << false << 0;
    QTest::newRow("name a list") << R"([{"name": ["x"]}])" << false << 0;
    // An empty list is a success with no profiles, which decode() keeps apart from a failure.
    // decodeFirst() returns nothing in both cases.
    QTest::newRow("empty list") << "[]" << true << 0;
    // An object without a name is a full profile, so a missing name is accepted where one of the
    // wrong type is not.
    QTest::newRow("two profiles") << R"([{}, {"name": "b"}])" << true << 2;
}

void TestMyPaper::decodeFailures()
{
    QFETCH(QString, text);
    QFETCH(bool, decodes);
    QFETCH(int, count);
    QString error;
    const std::optional<QList<MyPaper>> all = MyPaper::decode(text, &error);
    QCOMPARE(bool(all), decodes);
    // The error text has to be filled exactly when decoding fails, so a caller may rely on either
    // the result or the message.
    QCOMPARE(error.isEmpty(), decodes);
    if (all)
        QCOMPARE(all->size(), count);
    // The first profile of a stored value: an empty list has none.
    QCOMPARE(bool(MyPaper::decodeFirst(text)), decodes && count > 0);
}

// Builds a program of its own with its own main(), so this test is linked separately from the
// layout test.
QTEST_GUILESS_MAIN(TestMyPaper)
#include "tst_my_paper.moc"
