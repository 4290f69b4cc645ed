/*
 * Checks exact decimal numbers: reading and writing text, conversion to and from double,
 * arithmetic, ordering, rounding, cutting and long sums. A slot whose name ends in _data fills a
 * table, and the slot of the same name without that ending runs once per row. Fixed rows pin the
 * edge cases, while random values are checked against a second way to the same answer:
 * std::to_chars, the neighbouring doubles or a plain running sum. The slots share no state, so
 * each can be run or changed alone.
 */
#include "core/Decimal.h"
#include "core/ExactSum.h"

#include <QtTest>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace {

// Gives the shortest text that reads back as the same double. Comparing these texts shows a
// difference in the last bit and tells "-0" from "0", which QCOMPARE on two doubles does not,
// since it allows a small relative error.
QString repr(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // std::to_chars writes no terminating null, so the length has to come from the returned
    // pointer.
    return QString::fromLatin1(buf, r.ptr - buf);
}

// For literals that must be valid. A text that does not parse stops the whole run through qFatal,
// so a typing mistake in a test cannot pass for a wrong result.
Decimal dec(const char *text)
{
    const auto d = Decimal::fromText(std::string_view(text));
    if (!d)
        qFatal("not a decimal: %s", text);
    return *d;
}

// The exact binary value of a double (glibc prints every digit).
Decimal exactBinary(double v)
{
    // No double needs more than 767 significant digits, so 1100 decimals lose nothing. Sign, first
    // digit, point, decimals and an exponent such as e-324 come to 1108 characters, which fit the
    // buffer.
    char buf[1200];
    std::snprintf(buf, sizeof buf, "%.1100e", v);
    return dec(buf);
}

// True when d is a double nearest to x: no neighbour is strictly closer.
bool isNearest(const Decimal &x, double d)
{
    // The error is taken in Decimal, since a subtraction of doubles would round away the very
    // difference being judged. d must be finite: exactBinary would print "inf", which dec refuses.
    const Decimal err = (x - exactBinary(d)).abs();
    // The two adjacent doubles are enough, because doubles further away on either side are further
    // from x as well.
    for (double n : {std::nextafter(d, -INFINITY), std::nextafter(d, INFINITY)}) {
        // The largest finite double has infinity as a neighbour, and that has no decimal text to
        // subtract.
        if (std::isinf(n))
            continue;
        if ((x - exactBinary(n)).abs() < err)
            return false;
    }
    return true;
}

} // namespace

// Qt Test finds the slots by name through the meta-object, so a _data slot must keep exactly the
// name of the slot it feeds.
class TestDecimal : public QObject
{
    Q_OBJECT
private slots:
    void textRoundTrip_data();
    void textRoundTrip();
    void rejectsWhatIsNotAPlainDecimal_data();
    void rejectsWhatIsNotAPlainDecimal();
    void fromDoubleTakesTheShortestText_data();
    void fromDoubleTakesTheShortestText();
    void fromDoubleAgreesWithToCharsOnRandomValues();
    void toDoubleIsTheNearest_data();
    void toDoubleIsTheNearest();
    void quotientsGoToTheNearestDouble();
    void textToDouble_data();
    void textToDouble();
    void arithmeticIsExact();
    void largeValuesMoveToGmpAndBack();
    void ordering();
    void roundHalfUp_data();
    void roundHalfUp();
    void sumOfDoublesEqualsTheGeneralSum();
    void exactSumCarriesPastTheIntegerRange();
    void quotientCutAtAScale_data();
    void quotientCutAtAScale();
    void movePointAndDigitCount_data();
    void movePointAndDigitCount();
};

void TestDecimal::textRoundTrip_data()
{
    // The values of a row are streamed in the order of these columns, and QFETCH looks them up by
    // name and type, so both slots have to change together.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("zero") << "0"
                          << "0";
    // There is a single zero: neither the sign nor the written decimals survive.
    QTest::newRow("negative zero") << "-0.000"
                                   << "0";
    QTest::newRow("padded") << "000123.4500"
                            << "123.45";
    QTest::newRow("leading point") << ".5"
                                   << "0.5";
    QTest::newRow("trailing point") << "5."
                                    << "5";
    QTest::newRow("plus sign") << "+7"
                               << "7";
    QTest::newRow("blanks") << "  12 \t"
                            << "12";
    QTest::newRow("exponent") << "1.5e3"
                              << "1500";
    QTest::newRow("negative exponent") << "-1.5E-3"
                                       << "-0.0015";
    // 1e-45 has 45 decimals: 44 zeros and then the 1.
    QTest::newRow("tiny") << "1e-45"
                          << "0." + QString(44, u'0') + "1";
    // 1e40 is above 2^128, about 3.4e38, so no 128-bit integer can hold it.
    QTest::newRow("beyond 128 bits") << "1e40"
                                     << "1" + QString(40, u'0');
    // The last of the thirty decimals is a zero and is dropped, which leaves twenty-nine.
    QTest::newRow("many digits") << "-123456789012345678901234567890.123456789012345678901234567890"
                                 << "-123456789012345678901234567890.12345678901234567890123456789";
    QTest::newRow("trailing zeros of a large scale") << "1.50000000000000000000000000000000000000000000"
                                                     << "1.5";
}

void TestDecimal::textRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    const auto d = Decimal::fromText(QStringView(text));
    QVERIFY(d.has_value());
    QCOMPARE(d->toString(), written);
    // The written form must read back as an equal value, so writing loses nothing even where the
    // input was padded or had an exponent.
    QCOMPARE(*Decimal::fromText(QStringView(written)), *d);
}

void TestDecimal::rejectsWhatIsNotAPlainDecimal_data()
{
    QTest::addColumn<QString>("text");
    // "1e100001" is well formed but has to be refused too: the exponent is limited, or a few
    // characters could ask for a number of a hundred thousand digits.
    for (const char *t : {"", " ", "abc", "1.2.3", "1e", "e5", ".", "+", "-", "1,000", "0x10", "inf", "nan", "1e100001",
                          "--1", "1 2", "1e+"})
        QTest::newRow(t) << QString::fromLatin1(t);
    // QChar::isDigit accepts these digits, so a parser that relied on it would let them through.
    // Only ASCII digits count here.
    QTest::newRow("arabic-indic digits") << QString::fromUtf16(u"\u0661\u0662");
}

void TestDecimal::rejectsWhatIsNotAPlainDecimal()
{
    QFETCH(QString, text);
    QVERIFY(!Decimal::fromText(QStringView(text)).has_value());
}

void TestDecimal::fromDoubleTakesTheShortestText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("0.1") << 0.1 << "0.1";
    QTest::newRow("-2.5") << -2.5 << "-2.5";
    // The double nearest to 1.005 is slightly smaller than 1.005. The decimal must be the short
    // text, not that binary value.
    QTest::newRow("1.005") << 1.005 << "1.005";
    QTest::newRow("amount") << 123456.78 << "123456.78";
    QTest::newRow("1e22") << 1e22 << "1" + QString(22, u'0');
    QTest::newRow("1e-7") << 1e-7 << "0.0000001";
    // The sum is not the double nearest to 0.3, so it needs all seventeen digits to be told apart
    // from it.
    QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << "0.30000000000000004";
    QTest::newRow("smallest") << 5e-324 << "0." + QString(323, u'0') + "5";
    // Seventeen digits and 292 zeros make the 309 digits of 1.7976931348623157e308.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "17976931348623157" + QString(292, u'0');
    QTest::newRow("negative zero") << -0.0 << "0";
}

void TestDecimal::fromDoubleTakesTheShortestText()
{
    QFETCH(double, value);
    QFETCH(QString, written);
    const auto d = Decimal::fromDouble(value);
    QVERIFY(d.has_value());
    QCOMPARE(d->toString(), written);
    // Decimal has no negative zero, so -0.0 comes back as 0.0. The condition maps both zeros to
    // 0.0, since repr would otherwise give "-0" against "0".
    QCOMPARE(repr(d->toDouble()), repr(value == 0 ? 0.0 : value));
}

void TestDecimal::fromDoubleAgreesWithToCharsOnRandomValues()
{
    // NaN and the infinities have no decimal value, so the result is empty. The loop below relies
    // on this when it leaves them out before dereferencing.
    QVERIFY(!Decimal::fromDouble(std::nan("")).has_value());
    QVERIFY(!Decimal::fromDouble(INFINITY).has_value());
    QVERIFY(!Decimal::fromDouble(-INFINITY).has_value());

    // The fixed seed repeats the same generator output on every run, so a failure can be
    // reproduced.
    std::mt19937_64 rng(12345);
    std::uniform_int_distribution<long long> units(-100000000000LL, 100000000000LL);
    std::uniform_int_distribution<int> scale(0, 12);
    for (int i = 0; i < 200000; ++i) {
        double v;
        if (i % 2 == 0) {
            // Even rounds make values like amounts: a whole number up to 10^11 in size, divided by
            // a power of ten. 12345 with scale 2 gives 123.45.
            v = double(units(rng)) / std::pow(10.0, scale(rng));
        } else {
            // Odd rounds take 64 random bits as a double, which reaches very large, very small and
            // subnormal values that the division above does not.
            const quint64 bits = rng();
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v))
                continue;
        }
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        const Decimal expected = *Decimal::fromText(std::string_view(buf, size_t(r.ptr - buf)));
        const Decimal got = *Decimal::fromDouble(v);
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("%1 gave %2").arg(repr(v), got.toString())));
        // An exact comparison of doubles. It treats -0.0 and 0.0 as equal, so the lost sign of a
        // zero is no failure here.
        if (got.toDouble() != v)
            QFAIL(qPrintable(QStringLiteral("%1 did not round-trip").arg(repr(v))));
    }
}

void TestDecimal::toDoubleIsTheNearest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // Above 2^53 = 9007199254740992 doubles are 2 apart. ...993 is halfway between ...992 and
    // ...994 and goes to ...992, whose mantissa is even; ...995 in the next row goes up to ...996
    // for the same reason.
    QTest::newRow("tie to even below") << "9007199254740993" << 9007199254740992.0;
    QTest::newRow("tie to even above") << "9007199254740995" << 9007199254740996.0;
    // One digit far behind the point breaks the tie, so the conversion may not drop low digits
    // before it decides.
    QTest::newRow("just above a tie") << "9007199254740993.000000000000000000000001" << 9007199254740994.0;
    QTest::newRow("exact binary value of 0.1") << "0.1000000000000000055511151231257827021181583404541015625" << 0.1;
    QTest::newRow("just above the midpoint below 0.1")
        << "0.099999999999999998612221219218554324470460414886474609376" << 0.1;
    // This row and its two neighbours differ only in the last digit, 6, 5 or 4. The tie goes to
    // 0.1 because its mantissa is even; one unit less falls to the double below.
    QTest::newRow("the midpoint below 0.1, to even")
        << "0.099999999999999998612221219218554324470460414886474609375" << 0.1;
    QTest::newRow("just below the midpoint below 0.1")
        << "0.099999999999999998612221219218554324470460414886474609374" << 0.09999999999999999;
    QTest::newRow("long fraction") << "3.14159265358979323846264338327950288419716939937510" << 3.141592653589793;
    // The smallest double is about 4.94e-324 and half of it about 2.47e-324, so 2.5e-324 rounds up
    // to it and 2.4e-324 in the next row down to zero.
    QTest::newRow("below the smallest, above half") << "2.5e-324" << 5e-324;
    QTest::newRow("below half the smallest") << "2.4e-324" << 0.0;
    QTest::newRow("far below") << "1e-400" << 0.0;
    // The midpoint between the largest double and 2^1024 is about 1.79769313486231581e308. This
    // text lies below it and stays finite; the next row lies above it and becomes infinity.
    QTest::newRow("largest") << "1.7976931348623158e308" << std::numeric_limits<double>::max();
    QTest::newRow("past the largest") << "1.7976931348623159e308" << double(INFINITY);
    QTest::newRow("far beyond") << "-1e400" << -double(INFINITY);
}

void TestDecimal::toDoubleIsTheNearest()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(repr(Decimal::fromText(QStringView(text))->toDouble()), repr(expected));
}

void TestDecimal::quotientsGoToTheNearestDouble()
{
    // 1 and 3 are exact as doubles, so the hardware division rounds once and gives the nearest
    // double to compare with.
    QCOMPARE(repr((Decimal::fromInt(1) / Decimal::fromInt(3)).toDouble()), repr(1.0 / 3.0));
    QCOMPARE(repr((Decimal::fromInt(-2) / Decimal::fromInt(3)).toDouble()), repr(-2.0 / 3.0));
    // Dividing the doubles 0.3 and 0.1 gives 2.9999999999999996; the exact quotient is 3.
    QCOMPARE(repr((dec("0.3") / dec("0.1")).toDouble()), repr(3.0));

    // Numerators and denominators beyond 53 bits, where a double division is not enough and
    // GMP's own conversion truncates.
    std::mt19937_64 rng(99);
    for (int i = 0; i < 300; ++i) {
        // A first digit from 1 to 9 keeps the denominator from being zero and gives the numbers
        // their full length, 16 to 45 digits with those added below.
        QString p = QString::number(1 + rng() % 9), q = QString::number(1 + rng() % 9);
        const int pd = 15 + int(rng() % 30), qd = 15 + int(rng() % 30);
        for (int k = 0; k < pd; ++k)
            p += QChar(u'0' + int(rng() % 10));
        for (int k = 0; k < qd; ++k)
            q += QChar(u'0' + int(rng() % 10));
        const Decimal x = *Decimal::fromText(QStringView(p)) / *Decimal::fromText(QStringView(q));
        const double d = x.toDouble();
        // No ready answer exists for these quotients, so the result is judged by definition. They
        // lie between about 1e-30 and 1e30, so d is finite, as isNearest needs.
        if (!isNearest(x, d))
            QFAIL(qPrintable(p + " / " + q + " gave " + repr(d)));
    }
    // Tiny and huge quotients.
    const Decimal tiny = Decimal::fromInt(1) / *Decimal::fromText(std::string_view("3e310"));
    // 1 / 3e310 is about 3.3e-311, a subnormal double with fewer bits than usual, so rounding to a
    // fixed 53 bits first could round twice.
    QVERIFY(isNearest(tiny, tiny.toDouble()));
    QVERIFY(tiny.toDouble() > 0);
    const Decimal huge = *Decimal::fromText(std::string_view("1e320")) / Decimal::fromInt(3);
    // About 3.3e319 is past the largest double. isNearest cannot take an infinite d, so the result
    // is compared directly.
    QCOMPARE(huge.toDouble(), double(INFINITY));
}

void TestDecimal::textToDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    QTest::newRow("plus") << "+1.5" << true << 1.5;
    QTest::newRow("blanks") << " 2 " << true << 2.0;
    QTest::newRow("leading point") << "-.25" << true << -0.25;
    QTest::newRow("exponent") << "5.e3" << true << 5000.0;
    // Unlike Decimal, this path goes straight to a double and keeps the sign of zero.
    QTest::newRow("negative zero") << "-0" << true << -0.0;
    QTest::newRow("amount") << "-12345.67" << true << -12345.67;
    QTest::newRow("fifteen digits") << "12345678901.2345" << true << 12345678901.2345;
    // Without the point the digits make 12345678901234567, which is odd and above 2^53, so no
    // double holds it. Scaling its rounded value would round a second time.
    QTest::newRow("sixteen digits") << "1234567890123.4567" << true << 1234567890123.4567;
    QTest::newRow("fifteen decimals") << "0.000000000000001" << true << 1e-15;
    QTest::newRow("overflow") << "1e400" << true << double(INFINITY);
    // The value is 1e314: the leading zeros do not bring it back into range. Text that is out of
    // range still counts as valid and gives infinity or a zero with its sign.
    QTest::newRow("overflow with zeros") << "0.000001e320" << true << double(INFINITY);
    QTest::newRow("underflow") << "-1e-400" << true << -0.0;
    QTest::newRow("underflow with digits") << "123456e-340" << true << 0.0;
    QTest::newRow("subnormal") << "4e-320" << true << 4e-320;
    QTest::newRow("dangling exponent") << "1e" << false << 0.0;
    QTest::newRow("hex") << "0x1" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestDecimal::textToDouble()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    // The string_view does not own its bytes, so they are kept in a variable that outlives the
    // call.
    const QByteArray latin = text.toLatin1();
    const auto v = Decimal::textToDouble(std::string_view(latin.constData(), size_t(latin.size())));
    QCOMPARE(v.has_value(), valid);
    if (valid)
        QCOMPARE(repr(*v), repr(expected));
}

void TestDecimal::arithmeticIsExact()
{
    QCOMPARE(dec("0.1") + dec("0.2"), dec("0.3"));
    QCOMPARE((dec("0.1") + dec("0.2")).toDouble(), 0.3);
    QCOMPARE(dec("1.1") * Decimal::fromInt(3), dec("3.3"));
    QCOMPARE(dec("-7") - dec("0.005"), dec("-7.005"));
    // This holds only if the quotient is kept as a fraction. A third cut to any number of decimals
    // would give 0.999... here.
    QCOMPARE((Decimal::fromInt(1) / Decimal::fromInt(3)) * Decimal::fromInt(3), Decimal::fromInt(1));
    QCOMPARE((Decimal::fromInt(10) / Decimal::fromInt(4)).toString(), QStringLiteral("2.5"));
    // A quotient that never ends is written with forty decimals, and the last one is rounded, as
    // the 7 in the next line shows.
    QCOMPARE((Decimal::fromInt(1) / Decimal::fromInt(3)).toString(), "0." + QString(40, u'3'));
    QCOMPARE((Decimal::fromInt(2) / Decimal::fromInt(3)).toString(), "0." + QString(39, u'6') + "7");
    // Dividing by zero gives zero rather than an error, so callers get no sign of it.
    QVERIFY((Decimal::fromInt(5) / Decimal()).isZero());
    QCOMPARE(-dec("1.5"), dec("-1.5"));
    QCOMPARE(dec("-1.5").abs(), dec("1.5"));
    QCOMPARE(dec("-1.5").sign(), -1);
    QCOMPARE(Decimal().sign(), 0);

    Decimal acc;
    for (int i = 0; i < 10; ++i)
        acc += *Decimal::fromDouble(0.1);
    // Ten times the double 0.1 gives exactly 1. The compound operators then lead through 2.5 and 2
    // to 0.5.
    QCOMPARE(acc, Decimal::fromInt(1));
    acc *= dec("2.5");
    acc -= dec("0.5");
    acc /= Decimal::fromInt(4);
    QCOMPARE(acc, dec("0.5"));
}

void TestDecimal::largeValuesMoveToGmpAndBack()
{
    const Decimal big = dec("1e30");
    const Decimal product = big * big;
    QCOMPARE(product.toString(), "1" + QString(60, u'0'));
    QCOMPARE(product / big, big);
    Decimal copy = product;
    // The copy is changed and product is read again: two large values must not share storage that
    // one of them can modify.
    copy += Decimal::fromInt(1);
    QCOMPARE(product.toString(), "1" + QString(60, u'0'));
    QCOMPARE(copy.toString(), "1" + QString(59, u'0') + "1");
    // Here the target already holds a large value, so assignment has to replace it, unlike the
    // copy construction above.
    copy = product;
    QCOMPARE(copy, product);
    QCOMPARE((product / big / big).toString(), QStringLiteral("1"));
    // Sums that overflow 128 bits and come back.
    const Decimal max128 = dec("170141183460469231731687303715884105727");
    // max128 is 2^127 - 1, the largest signed 128-bit integer, so the sum 2^128 - 2 does not fit.
    // The subtractions below must give values equal to ones that never left the small range.
    const Decimal over = max128 + max128;
    QCOMPARE(over.toString(), QStringLiteral("340282366920938463463374607431768211454"));
    QCOMPARE(over - max128, max128);
    QCOMPARE(over - max128 - max128, Decimal());
    // Many decimals times many decimals.
    const Decimal a = dec("0.0000000000000000000001");
    // 1e-22 squared is 1e-44: the decimals of both factors add up to 44.
    QCOMPARE((a * a).toString(), "0." + QString(43, u'0') + "1");
    QCOMPARE((a * a).toDouble(), 1e-44);
    QCOMPARE(dec("123456789012345678901234567890.5").toDouble(), 1.2345678901234568e29);
}

void TestDecimal::ordering()
{
    QCOMPARE(dec("0.10"), dec("0.1"));
    QVERIFY(dec("1e40") > dec("99999999999999999999999999999999999999"));
    QVERIFY(dec("-1") < Decimal());
    QVERIFY(dec("-1e40") < dec("-1"));
    const Decimal third = Decimal::fromInt(1) / Decimal::fromInt(3);
    // A third and both of these bounds round to the same double, so the comparison has to be made
    // on the exact values.
    QVERIFY(third < dec("0.3333333333333333334"));
    QVERIFY(third > dec("0.3333333333333333333"));
    QVERIFY(dec("2.5") >= dec("2.50"));
    QVERIFY(dec("2.5") != dec("2.51"));
}

void TestDecimal::roundHalfUp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("rounded");
    QTest::addColumn<QString>("fixed");
    // The last two columns differ in form: "rounded" is the plain text without trailing zeros,
    // while "fixed" is padded to the number of decimals asked for.
    QTest::newRow("up") << "2.345" << 2 << "2.35"
                        << "2.35";
    QTest::newRow("down") << "2.344" << 2 << "2.34"
                          << "2.34";
    QTest::newRow("tie away from zero") << "-2.5" << 0 << "-3"
                                        << "-3";
    QTest::newRow("negative below tie") << "-2.4" << 0 << "-2"
                                        << "-2";
    QTest::newRow("positive tie") << "2.5" << 0 << "3"
                                  << "3";
    QTest::newRow("carry") << "9.995" << 2 << "10"
                           << "10.00";
    QTest::newRow("fewer decimals already") << "12" << 2 << "12"
                                            << "12.00";
    // A negative value that rounds to zero loses its sign in both forms, so "-0.00" never appears.
    QTest::newRow("negative to zero") << "-0.001" << 2 << "0"
                                      << "0.00";
    // With -1 decimals roundHalfUp works on tens and gives 1230, while toFixed acts as for 0
    // decimals and turns 1234.5 into 1235.
    QTest::newRow("tens") << "1234.5" << -1 << "1230"
                          << "1235";
    QTest::newRow("tens tie") << "1235" << -1 << "1240"
                              << "1235";
    QTest::newRow("far below") << "0.0000000000000000000000000000000000000000004" << 2 << "0"
                               << "0.00";
    QTest::newRow("large") << "123456789012345678901234567890.125" << 2 << "123456789012345678901234567890.13"
                           << "123456789012345678901234567890.13";
}

void TestDecimal::roundHalfUp()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, rounded);
    QFETCH(QString, fixed);
    const Decimal d = *Decimal::fromText(QStringView(text));
    QCOMPARE(d.roundHalfUp(decimals).toString(), rounded);
    QCOMPARE(d.toFixed(decimals), fixed);
}

void TestDecimal::exactSumCarriesPastTheIntegerRange()
{
    // Whole amounts are added as a 64-bit integer; past its range the rest goes on exactly.
    const double largest = 9007199254740991.0; // 2^53 - 1
    // 1024 of these additions still fit a signed 64-bit integer, at 2^63 - 1024; the next one
    // leaves its range. Both directions are run because each end has its own limit.
    ExactSum up, down;
    for (int i = 0; i < 3000; ++i) {
        up.add(largest);
        down.add(-largest);
    }
    // A fraction comes after the whole part has passed the range, so both have to meet in the
    // result.
    up.add(0.5);
    QCOMPARE(up.decimal(), dec("27021597764222973000.5"));
    QCOMPARE(down.decimal(), dec("-27021597764222973000"));
}

void TestDecimal::sumOfDoublesEqualsTheGeneralSum()
{
    // The double 1.005 lies below 1.005; rounding its decimal keeps the half-up the user sees.
    QCOMPARE(Decimal::fromDouble(1.005)->roundHalfUp(2).toString(), QStringLiteral("1.01"));
    // The double 2.675 is slightly below 2.675, so rounding its binary value would give 2.67.
    QCOMPARE(Decimal::fromDouble(2.675)->toFixed(2), QStringLiteral("2.68"));

    // The values need 0, 1, 2, 3 and then 15 decimals, so the common scale has to grow along the
    // way. NaN and infinity are left out of the sum.
    const double widening[] = {1, 0.5, 0.25, 0.125, 1e-15, NAN, INFINITY};
    QCOMPARE(Decimal::sumOfDoubles(widening), dec("1.875000000000001"));
    // Many decimals first, then values too large to take that many.
    const double narrowing[] = {1e-15, 123456789.5, -1e15, 0.25};
    // At fifteen decimals -1e15 would be 10^30 units, far more than 64 bits hold, yet the 1e-15
    // added first must still be in the result.
    QCOMPARE(Decimal::sumOfDoubles(narrowing), dec("-999999876543210.249999999999999"));

    std::mt19937_64 rng(7);
    std::vector<double> values;
    std::uniform_int_distribution<long long> units(-1000000000000LL, 1000000000000LL);
    for (int i = 0; i < 50000; ++i) {
        switch (i % 4) {
        case 0:
            values.push_back(double(units(rng)) / 100);
            break;
        case 1:
            values.push_back(double(units(rng)));
            break;
        case 2:
            values.push_back(double(units(rng)) * 1e-9);
            break;
        default: {
            double v;
            // Random bits can also give NaN or infinity. They stay in the list on purpose, since
            // sumOfDoubles has to skip them just as the loop below does.
            const quint64 bits = rng();
            std::memcpy(&v, &bits, sizeof v);
            values.push_back(v);
        }
        }
    }
    // The reference adds one Decimal at a time. As both sums are exact, they must be equal and not
    // merely close.
    Decimal expected;
    for (const double v : values)
        if (std::isfinite(v))
            expected = expected + *Decimal::fromDouble(v);
    QCOMPARE(Decimal::sumOfDoubles(values), expected);
}

void TestDecimal::quotientCutAtAScale_data()
{
    QTest::addColumn<QString>("numerator");
    QTest::addColumn<QString>("denominator");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("cut");
    QTest::newRow("a third") << "1"
                             << "3" << false << 20 << "0.33333333333333333333";
    // Cutting drops the further digits, so the last one stays 6 where toString would round it to
    // 7.
    QTest::newRow("toward zero when negative") << "-2"
                                               << "3" << false << 20 << "-0.66666666666666666666";
    QTest::newRow("an ending quotient") << "1"
                                        << "1024" << true << 20 << "0.0009765625";
    // "ends" describes the quotient before the cut. Rounding 0.0009765625 to four decimals would
    // give 0.001; cutting gives 0.0009.
    QTest::newRow("cut of an ending quotient") << "1"
                                               << "1024" << true << 4 << "0.0009";
    QTest::newRow("beyond 128 bits") << "1e60"
                                     << "7" << false << 2
                                     << "142857142857142857142857142857142857142857142857142857142857.14";
    // -3.5 goes toward zero to -3; rounding down would give -4.
    QTest::newRow("to a whole number") << "-7"
                                       << "2" << true << 0 << "-3";
    QTest::newRow("to tens") << "1234"
                             << "1" << true << -1 << "1230";
}

void TestDecimal::quotientCutAtAScale()
{
    QFETCH(QString, numerator);
    QFETCH(QString, denominator);
    QFETCH(int, decimals);
    const Decimal q = *Decimal::fromText(QStringView(numerator)) / *Decimal::fromText(QStringView(denominator));
    // QTEST fetches the expected value from the named column itself, which is why "ends" and "cut"
    // have no QFETCH.
    QTEST(q.isTerminating(), "ends");
    QTEST(q.truncated(decimals).toString(), "cut");
    // Once cut, the value has finitely many decimals, even when the quotient, like 1/3, has not.
    QVERIFY(q.truncated(decimals).isTerminating());
}

void TestDecimal::movePointAndDigitCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<int>("digits");
    // "digits" belongs to the text before the move: 12.5 has three.
    QTest::newRow("left") << "12.5" << -2 << "0.125" << 3;
    // 0.05 counts two digits: the zero after the point counts, the one before it does not.
    QTest::newRow("right") << "0.05" << 2 << "5" << 2;
    QTest::newRow("zero") << "0" << -5 << "0" << 0;
    QTest::newRow("whole with zeros") << "1250" << 1 << "12500" << 4;
    QTest::newRow("trailing zeros do not count") << "12.3450" << 0 << "12.345" << 5;
    QTest::newRow("past the small form") << "1" << -60 << "0." + QString(59, u'0') + "1" << 1;
    // The sign is not counted, but the zeros of a whole number are: a 1 and sixty zeros make 61.
    QTest::newRow("large") << "-1e60" << 3 << "-1" + QString(63, u'0') << 61;
}

void TestDecimal::movePointAndDigitCount()
{
    QFETCH(QString, text);
    QFETCH(int, places);
    const Decimal d = *Decimal::fromText(QStringView(text));
    QTEST(d.movePoint(places).toString(), "moved");
    QTEST(d.digitCount(), "digits");
    // Moving the point back restores an equal value, so no digit is lost in either direction.
    QCOMPARE(d.movePoint(places).movePoint(-places), d);
    // A quotient that never ends has no number of digits and reports the largest int instead.
    QCOMPARE((Decimal::fromInt(1) / Decimal::fromInt(3)).digitCount(), std::numeric_limits<int>::max());
}

// The tests need no window system, so this main creates a QCoreApplication only.
QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
