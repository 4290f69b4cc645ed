/*
 * Checks the records around the sum engine: that SumOptions and SumResult survive encoding to a
 * SumMap and back, what their decoders do with absent or bad values, how the average is worked
 * out, and how SumFormat writes numbers. Encoded keys are compared in order, so renaming, moving
 * or adding one fails here. The remaining tests are tables of an input and its expected text.
 */
#include "tools/SumEngine.h"
#include "tools/SumFormat.h"
#include "tools/SumOptions.h"
#include "tools/SumResult.h"

#include <QtTest>

namespace {

// Dereferences the result without a check, so pass text that is a valid number.
Decimal dec(const char *text) { return *Decimal::fromText(std::string_view(text)); }

// Keeps the map's own order, which makes the order of the keys part of what is compared.
QStringList keysOf(const SumMap &map)
{
    QStringList keys;
    for (const auto &kv : map)
        keys << kv.first;
    return keys;
}

} // namespace

class TestSumRecords : public QObject
{
    Q_OBJECT

private slots:
    void optionsDefaultsAndRoundTrip();
    void resultRoundTrip();
    void resultDecodeNeedsItsTotals();
    void average_data();
    void average();
    void grouped_data();
    void grouped();
    void stripZeros_data();
    void stripZeros();
};

void TestSumRecords::optionsDefaultsAndRoundTrip()
{
    // An empty map has to decode to the defaults, listed here value by value so that a changed
    // default is noticed.
    const SumOptions d = SumOptions::decode({});
    QCOMPARE(d.slashMode, SlashMode::auto_);
    QVERIFY(d.thousands && d.expressions && d.percent && d.trailingSign && d.collectEntries);
    QVERIFY(!d.parenNegative);
    QCOMPARE(d.autoDecimals, 0);
    QCOMPARE(d.divisionScale, 20);
    QCOMPARE(d.maxEntries, 500);
    QCOMPARE(d.maxInvalid, 10);
    QVERIFY(!d.roundScale);
    QVERIFY(d == SumOptions{});

    SumOptions o;
    o.slashMode = SlashMode::divide;
    o.parenNegative = true;
    o.autoDecimals = 2;
    // Zero is a real setting, rounding to whole numbers, and must come back as 0 rather than as
    // unset.
    o.roundScale = 0;
    o.thousands = false;
    const SumMap map = o.encode();
    // All twelve keys are written, also for values left at their default.
    QCOMPARE(keysOf(map), QStringList({"sm", "st", "ae", "ap", "ts", "pn", "ad", "ds", "rs", "ce", "me", "mi"}));
    QCOMPARE(SumMaps::value(map, "sm").toInt(), 2);
    QVERIFY(SumOptions::decode(map) == o);
    // A none value is the default, not zero.
    QVERIFY(!SumOptions::decode(SumOptions{}.encode()).roundScale);
    // A null value and a slash mode number outside the known ones both fall back to the default
    // instead of failing the decode.
    QVERIFY(SumOptions::decode({{"ds", QVariant()}, {"sm", 7}}) == SumOptions{});
}

void TestSumRecords::resultRoundTrip()
{
    SumResult r;
    // Written with a trailing zero on purpose: the map holds 1.5, and the decoded result still has
    // to compare equal to this one.
    r.sum = dec("1.50");
    r.count = 2;
    r.invalidCount = 3;
    // min is left unset while max is set, so the two have to be encoded independently; the unset
    // one becomes a null value, not 0.
    r.max = dec("1.25");
    r.entries = {SumEntry{1, "0.25", dec("0.25"), dec("0.25")}, SumEntry{2, "(2+3)*0.25", dec("1.25"), dec("1.50")}};
    r.invalid = {"12abc", "1÷0"};
    r.truncated = true;
    r.chars = 40;
    const SumMap map = r.encode();
    QCOMPARE(keysOf(map), QStringList({"sum", "c", "ic", "min", "max", "tr", "ch", "eI", "eR", "eV", "eT", "inv"}));
    QCOMPARE(SumMaps::value(map, "sum").toString(), QStringLiteral("1.5"));
    QVERIFY(SumMaps::value(map, "min").isNull());
    // The last item of eT is the second entry's running total 1.50, not its value 1.25.
    QCOMPARE(SumMaps::value(map, "eT").toList().last().toString(), QStringLiteral("1.5"));
    const auto back = SumResult::decode(map);
    QVERIFY(back);
    QCOMPARE(*back, r);
    QVERIFY(!back->min);

    // What the engine makes comes back whole too.
    const SumResult parsed = SumEngine::parse(QStringLiteral("12 1/3 abc 7x2 1e3"), SumOptions{});
    QCOMPARE(*SumResult::decode(parsed.encode()), parsed);
    // The empty result has to pass the decoder as well, although it has no entries, min or max.
    QCOMPARE(*SumResult::decode(SumResult::empty.encode()), SumResult::empty);
}

// sum, c and ic are required and the sum must be a number; otherwise decode() gives nothing. The
// second map lacks ic and the third has a sum that can't be read. The remaining keys may be absent
// and then take their empty values.
void TestSumRecords::resultDecodeNeedsItsTotals()
{
    QVERIFY(!SumResult::decode({}));
    QVERIFY(!SumResult::decode({{"sum", "1"}, {"c", 1}}));
    QVERIFY(!SumResult::decode({{"sum", "x"}, {"c", 1}, {"ic", 0}}));
    const auto minimal = SumResult::decode({{"sum", "1"}, {"c", 1}, {"ic", 0}});
    QVERIFY(minimal);
    QVERIFY(!minimal->truncated && minimal->chars == 0 && minimal->invalid.isEmpty() && minimal->entries.isEmpty());
}

void TestSumRecords::average_data()
{
    QTest::addColumn<QString>("sum");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("average");
    // A quotient that doesn't end is given with ten decimals; one that ends, such as 10/4, is
    // written without padding.
    QTest::newRow("10/3") << "10" << 3 << "3.3333333333";
    QTest::newRow("-10/3") << "-10" << 3 << "-3.3333333333";
    QTest::newRow("10/4") << "10" << 4 << "2.5";
    QTest::newRow("an ending quotient keeps its decimals") << "1" << 1024 << "0.0009765625";
    // A count of 0 has no average, so nothing is divided; average() shows it as an empty text.
    QTest::newRow("none") << "0" << 0 << "";
}

void TestSumRecords::average()
{
    QFETCH(QString, sum);
    QFETCH(int, count);
    // Sets just the sum and the count, as the average needs neither entries nor min and max.
    SumResult r;
    r.sum = *Decimal::fromText(QStringView(sum));
    r.count = count;
    const auto a = r.average();
    QTEST(a ? a->toString() : QString(), "average");
}

void TestSumRecords::grouped_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("persian");
    QTest::addColumn<QString>("text");
    QTest::newRow("123") << "123" << false << "123";
    QTest::newRow("1234") << "1234" << false << "1,234";
    // Six digits need one comma and must not get another in front, as in ,123,456.
    QTest::newRow("123456") << "123456" << false << "123,456";
    QTest::newRow("-0.05") << "-0.05" << false << "-0.05";
    // Trailing zeros of the fraction go and the fraction itself isn't grouped.
    QTest::newRow("1250000.5") << "1250000.50" << false << "1,250,000.5";
    QTest::newRow("-1234") << "-1234" << false << "-1,234";
    QTest::newRow("zero") << "0.000" << false << "0";
    // The Persian form changes the digits but keeps the Latin comma and point.
    QTest::newRow("persian") << "1234.5" << true << "۱,۲۳۴.۵";
}

void TestSumRecords::grouped()
{
    QFETCH(QString, value);
    QFETCH(bool, persian);
    QTEST(SumFormat::grouped(*Decimal::fromText(QStringView(value)), persian), "text");
}

void TestSumRecords::stripZeros_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("12.500") << "12.500"
                            << "12.5";
    QTest::newRow("12.000") << "12.000"
                            << "12";
    QTest::newRow("0.000") << "0.000"
                           << "0";
    // Without a point the zeros belong to the whole number and have to stay, or 1200 would turn
    // into 12.
    QTest::newRow("no point") << "1200"
                              << "1200";
    // Once the zeros and the point are gone just the minus is left, which has to become 0.
    QTest::newRow("lone minus") << "-.000"
                                << "0";
}

void TestSumRecords::stripZeros()
{
    QFETCH(QString, text);
    QTEST(SumFormat::stripZeros(text), "stripped");
}

// The records and formats need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestSumRecords)
#include "tst_sum_records.moc"
