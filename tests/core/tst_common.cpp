/*
 * Pins down the text and number helpers: digit and letter conversions between Persian, Arabic and
 * Latin forms, validity checks, and arithmetic that gives the decimal answer where plain doubles
 * drift. Functions of one signature share a table whose rows carry the function or an operation
 * number, and one short test runs them all. Computed doubles are compared as their shortest exact
 * text, because Qt's own comparison of doubles is approximate and would hide the very errors the
 * arithmetic has to avoid.
 */
#include "core/Common.h"

#include <QtTest>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Reads up to the terminating zero, so a literal with a zero inside would be cut there.
QString u16(const char16_t *s) { return QString::fromUtf16(s); }

// to_chars writes the shortest text that reads back as the same double, so two finite values get
// equal text only if they are the same, zero's sign included: 0.1 + 0.2 gives 0.30000000000000004,
// not 0.3. It adds no terminating zero, so the length comes from the returned end pointer.
QString repr(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

using Conversion = QString (*)(const QString &);

} // namespace

// Lets the function pointer type be a test column. The macro specialises a Qt template and so has
// to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Conversion)

class TestCommon : public QObject
{
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void findIllegalCharsAnswersInListOrder_data();
    void findIllegalCharsAnswersInListOrder();
    void isInt_data();
    void isInt();
    void characterClassChecks();
    void isCardNumValid_data();
    void isCardNumValid();
    void getSumIntegerNumbers_data();
    void getSumIntegerNumbers();
    void sum_data();
    void sum();
    void binaryArithmetic_data();
    void binaryArithmetic();
    void exactWhereDoublesDrift();
};

void TestCommon::conversions_data()
{
    QTest::addColumn<Conversion>("f");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");

    // Held in a variable of the column's type because streaming the bare function name would
    // deduce a function type, not the pointer that QFETCH reads.
    const Conversion faToEn = Common::faToEn;
    // The word null in lower case counts as no text and becomes empty; the match is
    // case-sensitive, so NULL stays as it is.
    QTest::newRow("faToEn null") << faToEn << "null"
                                 << "";
    QTest::newRow("faToEn NULL") << faToEn << "NULL"
                                 << "NULL";
    QTest::newRow("faToEn persian digits") << faToEn << u16(u"۰۱۲۳۴۵۶۷۸۹") << "0123456789";
    QTest::newRow("faToEn arabic-indic digits") << faToEn << u16(u"٠١٢٣٤٥٦٧٨٩") << "0123456789";
    QTest::newRow("faToEn separators") << faToEn << u16(u"۱٬۲۳۴٫۵") << "1,234.5";
    QTest::newRow("faToEn minus signs") << faToEn << u16(u"\u2212a\u2013b\u2014") << "-a-b-";
    // Direction marks and the zero-width non-joiner are dropped, and the typographic minus becomes
    // a plain one, so the result can be parsed as -5.
    QTest::newRow("faToEn marks") << faToEn << u16(u"\u200E\u200F\u2212۵\u200C") << "-5";
    QTest::newRow("faToEn letters stay") << faToEn << u16(u"سلام، x") << u16(u"سلام, x");

    const Conversion enToFa = Common::enToFa;
    // Not the inverse of faToEn: the comma becomes the Persian thousands separator, but the Latin
    // point stays.
    QTest::newRow("enToFa") << enToFa << "1,234.5" << u16(u"۱٬۲۳۴.۵");
    QTest::newRow("enToFa null") << enToFa << "null"
                                 << "";
    QTest::newRow("enToFa letters stay") << enToFa << "a9-" << u16(u"a۹-");

    const Conversion onlyNum = Common::faToEnOnlyNum;
    // Narrower than faToEn: the Persian digits change, while the Arabic-Indic three, the direction
    // mark and the decimal separator pass through.
    QTest::newRow("faToEnOnlyNum") << onlyNum << u16(u"۱۲٣\u200E٫") << u16(u"12٣\u200E٫");
    QTest::newRow("faToEnOnlyNum null") << onlyNum << "null"
                                        << "";

    const Conversion dbl = Common::getDoubleString;
    // Thousands separators go and the decimal sign becomes a point, so the text is ready for
    // parsing.
    QTest::newRow("getDoubleString persian") << dbl << u16(u"۱٬۲۳۴٫۵") << "1234.5";
    QTest::newRow("getDoubleString slash") << dbl << "1,234/5"
                                           << "1234.5";
    QTest::newRow("getDoubleString quotes") << dbl << "&quot12&quot\""
                                            << "12";
    QTest::newRow("getDoubleString formatting marks") << dbl << u16(u"\u202D12\u202C") << "12";
    QTest::newRow("getDoubleString arabic comma") << dbl << u16(u"1،234") << "1234";
    // Both slashes turn into points, so the result is not always a number; whoever parses it still
    // has to handle failure.
    QTest::newRow("getDoubleString two slashes") << dbl << "1/2/3"
                                                 << "1.2.3";
    QTest::newRow("getDoubleString null") << dbl << "null"
                                          << "";

    const Conversion only = Common::getOnlyNum;
    // The form of a sign matters here: U+2212 and the Persian decimal separator are kept as their
    // Latin forms, whereas a Latin minus or point is dropped. So 12.5 in Latin characters comes
    // out as 125, and text already converted to Latin loses its decimals.
    QTest::newRow("getOnlyNum typed minus sign") << only << u16(u"\u221212") << "-12";
    QTest::newRow("getOnlyNum persian decimal") << only << u16(u"۱۲٫۵") << "12.5";
    QTest::newRow("getOnlyNum latin minus") << only << "-12"
                                            << "12";
    QTest::newRow("getOnlyNum latin point") << only << "12.5"
                                            << "125";
    QTest::newRow("getOnlyNum both minus forms") << only << u16(u"1-\u22122") << "12";
    QTest::newRow("getOnlyNum letters") << only << u16(u"a۱b2 ") << "12";
    QTest::newRow("getOnlyNum null") << only << "null"
                                     << "";

    const Conversion norm = Common::normalizeFull;
    QTest::newRow("normalizeFull yeh") << norm << u16(u"  علي ى ئ ") << u16(u"علی ی ی");
    // The last two letters are presentation forms of kaf, which have code points of their own and
    // must be folded as well.
    QTest::newRow("normalizeFull kaf") << norm << u16(u"كتاب ﻙﻛ") << u16(u"کتاب کک");
    QTest::newRow("normalizeFull waw") << norm << u16(u"مؤمن") << u16(u"مومن");
    QTest::newRow("normalizeFull alef") << norm << u16(u"إأآ") << u16(u"ااا");

    const Conversion clear = Common::clearString;
    // The characters are deleted with nothing put in their place, so the neighbours close up.
    QTest::newRow("clearString") << clear << "a\"b'c|d\\e;f<g>h{i}j"
                                 << "abcdefghij";
    QTest::newRow("clearString keeps others") << clear << u16(u"x-y_z (۱)") << u16(u"x-y_z (۱)");

    const Conversion file = Common::validateFileName;
    // The point is replaced too, so a file extension has to be added after this call, not before
    // it.
    QTest::newRow("validateFileName report") << file << "report 1/2.xlsx"
                                             << "report_1_2_xlsx";
    // One underscore for each replaced character, with no merging: the bracket and backslash after
    // a give two.
    QTest::newRow("validateFileName all") << file << "[a]\\b.'c<d>*e/f|g?h\"i:j k"
                                          << "_a__b__c_d__e_f_g_h_i_j_k";
    QTest::newRow("validateFileName persian") << file << u16(u"فاکتور-۱") << u16(u"فاکتور-۱");
}

void TestCommon::conversions()
{
    QFETCH(Conversion, f);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(f(in), out);
}

// The answer is a single character, the one that stands first in the function's own list and not
// in the text: for }x" it is the quote, though the brace comes earlier. No match gives an empty
// text.
void TestCommon::findIllegalCharsAnswersInListOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::newRow("brace before quote") << "}x\""
                                        << "\"";
    QTest::newRow("brace before semicolon") << "a{b;c"
                                            << ";";
    QTest::newRow("greater before less") << "a>b<"
                                         << "<";
    QTest::newRow("apostrophe before bar") << "|'"
                                           << "'";
    QTest::newRow("backslash") << "a\\b}"
                               << "\\";
    QTest::newRow("none") << u16(u"متن عادی - 12") << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCommon::findIllegalCharsAnswersInListOrder()
{
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QCOMPARE(Common::findIllegalChars(text), answer);
}

void TestCommon::isInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain") << "12" << true;
    QTest::newRow("negative") << "-12" << true;
    QTest::newRow("plus") << "+3" << true;
    QTest::newRow("blanks") << " 7 " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("absent") << QString() << false;
    QTest::newRow("point") << "1.0" << false;
    // Persian digits are refused, so text has to go through a conversion such as faToEn first.
    QTest::newRow("persian digits unconverted") << u16(u"۱۲") << false;
    QTest::newRow("trailing letters") << "12a" << false;
    // About 1e20, beyond the largest signed 64-bit value of about 9.2e18; overflow counts as not
    // an integer.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << false;
    QTest::newRow("sign only") << "-" << false;
}

void TestCommon::isInt()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(Common::isInt(text), expected);
}

// Both checks look for a character that doesn't belong, so a null text passes; a caller that needs
// content must test for emptiness itself.
void TestCommon::characterClassChecks()
{
    QVERIFY(Common::isEnglishNumber(QString()));
    QVERIFY(Common::isEnglishNumber("0123456789"));
    QVERIFY(!Common::isEnglishNumber(u16(u"1۲")));
    QVERIFY(!Common::isEnglishNumber("-1"));
    QVERIFY(!Common::isEnglishNumber("1 "));

    QVERIFY(Common::isUserNameValid(QString()));
    QVERIFY(Common::isUserNameValid("Ali_99"));
    QVERIFY(!Common::isUserNameValid(u16(u"علی")));
    QVERIFY(!Common::isUserNameValid("a b"));
    QVERIFY(!Common::isUserNameValid("a-b"));
    QVERIFY(!Common::isUserNameValid("a.b"));
}

// Every second digit from the left is doubled, a two-digit result is reduced to its digit sum, and
// the total must divide by 10. For 4111111111111111 the doubled places give 8 + 7 × 2 = 22 and the
// others 8, together 30. Length is not checked, so empty text and zeros pass with a total of 0.
void TestCommon::isCardNumValid_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("luhn valid") << "4111111111111111" << true;
    QTest::newRow("luhn valid with dashes") << "4111-1111-1111-1111" << true;
    QTest::newRow("luhn valid with blanks") << "4111 1111 1111 1111" << true;
    QTest::newRow("luhn invalid") << "4111111111111112" << false;
    QTest::newRow("luhn invalid with dashes") << "4111-1111-1111-1112" << false;
    QTest::newRow("another valid") << "6037990000000006" << true;
    QTest::newRow("persian digits") << u16(u"۴۱۱۱۱۱۱۱۱۱۱۱۱۱۱۱") << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("zeros") << "0000" << true;
    // Odd length: the doubling still starts with the first character on the left.
    QTest::newRow("odd length, valid from the left") << "104" << true;
    // From the left the total is 62; from the right, the usual direction for an odd length, it
    // would be 70.
    QTest::newRow("odd length, valid only from the right") << "79927398713" << false;
    // A letter counts zero but keeps its place: 0 + 9 + 2 = 11. If it were skipped, 91 would give
    // 9 + 1 = 10 and pass.
    QTest::newRow("letters count zero") << "x91" << false;
    QTest::newRow("letters count zero, valid") << "91xx" << true;
}

void TestCommon::isCardNumValid()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(Common::isCardNumValid(number), valid);
}

void TestCommon::getSumIntegerNumbers_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("0") << qint64(0) << qint64(0);
    QTest::newRow("9") << qint64(9) << qint64(9);
    QTest::newRow("10") << qint64(10) << qint64(1);
    // The digits are added once: 9 + 9 = 18, not reduced further to 9.
    QTest::newRow("99 is not reduced again") << qint64(99) << qint64(18);
    QTest::newRow("12345") << qint64(12345) << qint64(15);
    QTest::newRow("negative unchanged") << qint64(-123) << qint64(-123);
}

void TestCommon::getSumIntegerNumbers()
{
    QFETCH(qint64, n);
    QFETCH(qint64, expected);
    QCOMPARE(Common::getSumIntegerNumbers(n), expected);
}

// NaN is left out of the sum, and an empty list or one of nothing but NaN gives 0. Infinity is not
// left out and carries through to the result.
void TestCommon::sum_data()
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.1 + 0.2 with NaN") << QList<double>{0.1, 0.2, nan} << 0.3;
    QTest::newRow("empty") << QList<double>{} << 0.0;
    QTest::newRow("only NaN") << QList<double>{nan, nan} << 0.0;
    QTest::newRow("ten tenths") << QList<double>(10, 0.1) << 1.0;
    // In plain doubles the 1 is lost, as neighbouring values near 1e20 lie thousands apart, and
    // the sum would be 0.
    QTest::newRow("cancellation") << QList<double>{1e20, 1, -1e20} << 1.0;
    QTest::newRow("amounts") << QList<double>{19999.99, 0.01, -5000.55, 0.55} << 15000.0;
    // Doubles at 1e16 are 2 apart, so even the exact 0.02 on top rounds back to 1e16.
    QTest::newRow("tiny and large") << QList<double>{1e16, 0.01, 0.01} << 1e16;
    QTest::newRow("largest twice") << QList<double>{1.7976931348623157e308, 1.7976931348623157e308} << inf;
    QTest::newRow("infinity") << QList<double>{0.1, inf, 0.2} << inf;
}

void TestCommon::sum()
{
    QFETCH(QList<double>, values);
    QFETCH(double, expected);
    QCOMPARE(repr(Common::sum(values)), repr(expected));
}

void TestCommon::binaryArithmetic_data()
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<int>("op");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("expected");
    // The order must match the case numbers in binaryArithmetic(), where 3 falls to the default
    // branch.
    enum { Sum2, Multiply, Devide, MyDevide };

    QTest::newRow("sum2 0.1 0.2") << int(Sum2) << 0.1 << 0.2 << 0.3;
    QTest::newRow("sum2 NaN") << int(Sum2) << nan << 1.5 << 1.5;
    QTest::newRow("sum2 both NaN") << int(Sum2) << nan << nan << 0.0;
    QTest::newRow("sum2 opposite") << int(Sum2) << 0.1 << -0.1 << 0.0;
    // 2^53 + 1 lies midway between two doubles, and the tie goes to the one with the even last
    // bit, 2^53.
    QTest::newRow("sum2 tie to even") << int(Sum2) << 9007199254740992.0 << 1.0 << 9007199254740992.0;
    QTest::newRow("sum2 overflow") << int(Sum2) << 1e308 << 1e308 << inf;
    QTest::newRow("sum2 large") << int(Sum2) << 1e300 << 1e300 << 2e300;

    QTest::newRow("multiply 1.1 3") << int(Multiply) << 1.1 << 3.0 << 3.3;
    QTest::newRow("multiply tenths") << int(Multiply) << 0.1 << 0.1 << 0.01;
    // NaN counts as 0 here as well, so the product is 0 and not 5.
    QTest::newRow("multiply NaN") << int(Multiply) << nan << 5.0 << 0.0;
    QTest::newRow("multiply amount") << int(Multiply) << 123456789.123 << 1000.0 << 123456789123.0;
    QTest::newRow("multiply price by quantity") << int(Multiply) << 19.99 << 3.0 << 59.97;
    QTest::newRow("multiply overflow") << int(Multiply) << 1e200 << 1e200 << inf;
    QTest::newRow("multiply underflow") << int(Multiply) << 1e-200 << 1e-200 << 0.0;
    QTest::newRow("multiply infinity") << int(Multiply) << inf << 2.0 << inf;

    QTest::newRow("devide 1 3") << int(Devide) << 1.0 << 3.0 << 0.3333333333333333;
    // A divisor of zero, of either sign, gives plain 0 instead of infinity. A NaN on either side
    // does the same, so a 0 result doesn't tell a true zero from a division that couldn't be done.
    QTest::newRow("devide by 0") << int(Devide) << 1.0 << 0.0 << 0.0;
    QTest::newRow("devide by -0") << int(Devide) << 1.0 << -0.0 << 0.0;
    QTest::newRow("devide NaN by 2") << int(Devide) << nan << 2.0 << 0.0;
    QTest::newRow("devide by NaN") << int(Devide) << 2.0 << nan << 0.0;
    QTest::newRow("devide 0.3 0.1") << int(Devide) << 0.3 << 0.1 << 3.0;
    QTest::newRow("devide 10 4") << int(Devide) << 10.0 << 4.0 << 2.5;
    QTest::newRow("devide 0.7 0.1") << int(Devide) << 0.7 << 0.1 << 7.0;
    // Infinity remains possible when the quotient, here 1e600, is too large for a double.
    QTest::newRow("devide overflow") << int(Devide) << 1e300 << 1e-300 << inf;
    QTest::newRow("devide negative") << int(Devide) << -1.0 << 3.0 << -0.3333333333333333;

    // These inputs are also rows of devide, with the same answers, so the two functions must agree
    // on them.
    QTest::newRow("myDouble_devide 1 3") << int(MyDevide) << 1.0 << 3.0 << 0.3333333333333333;
    QTest::newRow("myDouble_devide by 0") << int(MyDevide) << 1.0 << 0.0 << 0.0;
    QTest::newRow("myDouble_devide NaN") << int(MyDevide) << nan << 2.0 << 0.0;
    QTest::newRow("myDouble_devide by NaN") << int(MyDevide) << 2.0 << nan << 0.0;
    QTest::newRow("myDouble_devide 0.3 0.1") << int(MyDevide) << 0.3 << 0.1 << 3.0;
}

// Runs the chosen operation and compares texts, so a result off by one last bit, such as
// 3.3000000000000003 for 1.1 × 3, fails.
void TestCommon::binaryArithmetic()
{
    QFETCH(int, op);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, expected);
    double got = 0;
    switch (op) {
    case 0:
        got = Common::sum2(a, b);
        break;
    case 1:
        got = Common::multiply(a, b);
        break;
    case 2:
        got = Common::devide(a, b);
        break;
    default:
        got = Common::myDouble_devide(a, b);
        break;
    }
    QCOMPARE(repr(got), repr(expected));
}

// First proves that plain doubles do miss these answers, so the exact results expected in the
// tables mean something. Then it adds a thousand amounts both ways, where small rounding errors
// would pile up.
void TestCommon::exactWhereDoublesDrift()
{
    // The plain double results these routines exist to avoid.
    QVERIFY(0.1 + 0.2 != 0.3);
    QVERIFY(1.1 * 3 != 3.3);
    QVERIFY(0.3 / 0.1 != 3.0);
    double plain = 0;
    QList<double> amounts;
    for (int i = 1; i <= 1000; ++i) {
        const double v = i * 0.01 + 0.07;
        plain += v;
        amounts << v;
    }
    // Exact: sum of i/100 for 1..1000 is 5005, plus 1000 × 0.07.
    QCOMPARE(repr(Common::sum(amounts)), repr(5075.0));
    // If the plain sum also came to 5075, the check above would not show that Common::sum() does
    // better.
    QVERIFY(plain != 5075.0);
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
