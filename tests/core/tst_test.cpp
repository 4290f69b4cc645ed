/*
 * Pins down how Test reads numbers from typed or stored text, when a long amount is kept as text,
 * and how its tag and text helpers and the readers of Test2 behave. A _data function lists rows,
 * and the function of the same name runs once for each. tDouble, tInt and longAmountText give each
 * row to the QString form and to the Utf8 form, which must agree. Results of tDouble are compared
 * through repr(), which shows even a difference in the last bit.
 */
#include "core/Test.h"
#include "core/Test2.h"

#include <QRandomGenerator>
#include <QtTest>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Reads up to the terminating zero. The literals can spell invisible marks as escapes, so they
// stay visible in the rows.
QString u16(const char16_t *s) { return QString::fromUtf16(s); }

// Without a precision, to_chars() writes the shortest text that reads back as the same double, so
// equal texts mean equal numbers. QCOMPARE on two doubles allows a small difference and takes -0
// for 0, which would hide rounding errors. The longest such text has 24 characters, so the buffer
// cannot run out.
QString repr(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars() writes no terminating zero, so the length is taken from the end pointer.
    return QString::fromLatin1(buf, r.ptr - buf);
}

// Offers text() as a line edit does, without needing a widget or a GUI application.
struct FakeLineEdit
{
    QString value;
    QString text() const { return value; }
};

// Offers toPlainText() in place of text(), so the readers of Test2 have to cope with either
// method.
struct FakeTextEdit
{
    QString value;
    QString toPlainText() const { return value; }
};

using Wrapper = QString (*)(const QString &);

} // namespace

// A test column needs a type known to Qt's meta-type system; markup_data stores function pointers
// in one.
Q_DECLARE_METATYPE(Wrapper)

class TestTest : public QObject
{
    Q_OBJECT
private slots:
    void tDouble_data();
    void tDouble();
    void tDoubleUtf8MatchesParser();
    void tInt_data();
    void tInt();
    void longAmountText_data();
    void longAmountText();
    void isDouble_data();
    void isDouble();
    void isNumber();
    void replace_last_data();
    void replace_last();
    void markup_data();
    void markup();
    void textControllers();
};

// Text that is no number gives 0 and no error, so a caller cannot tell it from a real 0.
// Separators, direction marks and the stray &quot are dropped before the number is read.
void TestTest::tDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("persian with separators") << u16(u"۱٬۲۳۴٫۵۶") << 1234.56;
    QTest::newRow("latin with comma") << "1,234.56" << 1234.56;
    // A single slash is a decimal point, so 12/5 is 12.5 and not a quotient. Two of them make the
    // text no number, as two points do.
    QTest::newRow("slash as point") << "12/5" << 12.5;
    // U+200E is an invisible direction mark and U+2212 the typographic minus, which counts as an
    // ordinary one.
    QTest::newRow("mark and minus sign") << u16(u"\u200E\u2212۵") << -5.0;
    QTest::newRow("arabic-indic") << u16(u"٣٫١٤") << 3.14;
    QTest::newRow("formatting marks") << u16(u"\u202D12\u202C") << 12.0;
    QTest::newRow("quoted") << "&quot5&quot" << 5.0;
    QTest::newRow("null") << "null" << 0.0;
    QTest::newRow("NaN") << "NaN" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("two points") << "1.2.3" << 0.0;
    QTest::newRow("two slashes") << "1/2/3" << 0.0;
    QTest::newRow("blanks") << " 12.5 " << 12.5;
    QTest::newRow("plain") << "-1500.25" << -1500.25;
    QTest::newRow("trailing point") << "7." << 7.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("leading point") << "-.5" << -0.5;
    QTest::newRow("plus") << "+3" << 3.0;
    // from_chars() would accept this word, so it has to be refused separately. 1e400 is a proper
    // decimal and overflows to infinity.
    QTest::newRow("Infinity is no decimal") << "Infinity" << 0.0;
    QTest::newRow("beyond the double range") << "1e400" << std::numeric_limits<double>::infinity();
    // The length alone must not lead to a refusal or a cut: 200 ones are about 1.11e199.
    QTest::newRow("long") << QString(200, u'1') << 1.1111111111111111e199;
    QTest::newRow("tenth") << "0.1" << 0.1;
    // The sign of zero is kept, which only the comparison by text can show.
    QTest::newRow("negative zero") << "-0" << -0.0;
    QTest::newRow("fifteen digits") << "-12345678.9012345" << -12345678.9012345;
    // This is 2^53 + 1, halfway between two doubles; the tie goes to the even one,
    // 9007199254740992.
    QTest::newRow("sixteen digits round") << "9007199254740993" << 9007199254740992.0;
    QTest::newRow("long persian") << QString(150, QChar(0x06F1)) + u16(u"٫۵") << 1.1111111111111111e149;
}

void TestTest::tDouble()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(repr(Test::tDouble(text)), repr(expected));
    // The same from stored bytes, by the short way or the tolerant one.
    QCOMPARE(repr(Test::tDoubleUtf8(text.toUtf8())), repr(expected));
}

// Every plain number of up to 17 digits, a point anywhere between them, reads as the correctly
// rounded double the standard parser gives.
void TestTest::tDoubleUtf8MatchesParser()
{
    // The fixed seed gives the same 50000 numbers on every run, so a failure can be repeated.
    QRandomGenerator rng(20261220);
    for (int n = 0; n < 50000; ++n) {
        const int digits = 1 + int(rng.bounded(17));
        QByteArray t = rng.bounded(4) == 0 ? QByteArray("-") : QByteArray();
        for (int d = 0; d < digits; ++d)
            t += char('0' + rng.bounded(10));
        // With two digits or more, the point has a digit on both sides. For 123, bounded(2) is 0
        // or 1, which gives 12.3 or 1.23. Counting from the end keeps the point clear of a leading
        // minus.
        if (digits > 1 && rng.bounded(3) != 0)
            t.insert(t.size() - 1 - int(rng.bounded(digits - 1)), '.');
        double expected = 0;
        std::from_chars(t.constData(), t.constData() + t.size(), expected);
        QCOMPARE(repr(Test::tDoubleUtf8(t)), repr(expected));
    }
}

void TestTest::tInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("n") << "n" << qint64(0);
    QTest::newRow("null") << "null" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    // With the separator dropped nothing is left, which counts as empty.
    QTest::newRow("only a separator") << "," << qint64(0);
    // Fractions are cut towards zero, not rounded: 99.99 gives 99, -7.5 gives -7 and -0.5 gives 0.
    QTest::newRow("99.99") << "99.99" << qint64(99);
    QTest::newRow("-0.5") << "-0.5" << qint64(0);
    QTest::newRow("12.9") << "12.9" << qint64(12);
    QTest::newRow("-7.5") << "-7.5" << qint64(-7);
    // Letters after the digits spoil the whole text; the 12 is not rescued.
    QTest::newRow("12abc") << "12abc" << qint64(0);
    QTest::newRow("persian") << u16(u"۱۲") << qint64(12);
    QTest::newRow("grouped persian") << u16(u"۱٬۰۰۰٬۰۰۰") << qint64(1000000);
    QTest::newRow("exponent") << "1e18" << qint64(1000000000000000000);
    // -2^63 is exact as a double and just fits, so the range check must let it through.
    QTest::newRow("lowest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
    // The number passes through a double. Doubles of this size are 16 apart, and the nearest one
    // is 123456789012345680.
    QTest::newRow("18 digits, as a double reads them") << "123456789012345678" << qint64(123456789012345680);
    QTest::newRow("plain") << "-1500" << qint64(-1500);
    // qint64 ends near 9.22e18. Converting a larger double to it is undefined in C++, so the range
    // has to be checked before the cast.
    QTest::newRow("beyond 64 bits") << "1e19" << qint64(0);
    QTest::newRow("not finite") << "1e400" << qint64(0);
    QTest::newRow("Infinity") << "Infinity" << qint64(0);
}

void TestTest::tInt()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(Test::tInt(text), expected);
    QCOMPARE(Test::tIntUtf8(text.toUtf8()), expected);
}

// A non-empty result is the text to keep because a double might not return all its digits. An
// empty one means that there is nothing to keep, either because a double is enough or because the
// text is no number.
void TestTest::longAmountText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // More than 15 significant digits: kept as stored.
    QTest::newRow("23 nines") << "99999999999999999999999.0"
                              << "99999999999999999999999.0";
    // Below 2^53, so a double would hold it exactly, but the rule goes by the count of digits and
    // 16 is over the limit.
    QTest::newRow("16 digits") << "1234567890123456"
                               << "1234567890123456";
    QTest::newRow("17 with decimals") << "123456789012345.67"
                                      << "123456789012345.67";
    QTest::newRow("negative") << "-12345678901234567.0"
                              << "-12345678901234567.0";
    // Any other form of a long amount is kept in the stored form.
    QTest::newRow("persian digits") << u16(u"۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶۷") << "12345678901234567.0";
    // The commas are dropped and .0 is added, so one amount has one stored form however it was
    // typed.
    QTest::newRow("grouped") << "12,345,678,901,234,567"
                             << "12345678901234567.0";
    // A double gives these back whole.
    QTest::newRow("15 digits") << "999999999999999.0"
                               << "";
    // Zeros that only fill places are not significant: this has 24 digits before the point but one
    // that counts.
    QTest::newRow("long zeros") << "100000000000000000000000.0"
                                << "";
    // Leading zeros do not count either, which leaves the two digits of 1.5.
    QTest::newRow("leading zeros") << "0000000000000000001.5"
                                   << "";
    QTest::newRow("exponent") << "1e+23"
                              << "";
    QTest::newRow("1500") << "1500.0"
                          << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not a number") << "abcdefghijklmnopqrstu"
                                  << "";
    // There are 19 digits, enough to be long, but the second point makes it no number.
    QTest::newRow("two points") << "1234567890.1234567.89"
                                << "";
}

void TestTest::longAmountText()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(Test::longAmountText(text), kept);
    QCOMPARE(Test::longAmountTextUtf8(text.toUtf8()), kept);
}

void TestTest::isDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain") << "1.5" << true;
    QTest::newRow("exponent") << "-1e5" << true;
    QTest::newRow("blanks") << " 2 " << true;
    QTest::newRow("null") << "null" << false;
    QTest::newRow("empty") << "" << false;
    // Stricter than tDouble: Persian digits are not converted and commas are not dropped, so text
    // that tDouble reads can be refused here.
    QTest::newRow("persian unconverted") << u16(u"۱") << false;
    QTest::newRow("comma") << "1,5" << false;
    QTest::newRow("letters") << "abc" << false;
}

void TestTest::isDouble()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(Test::isDouble(text), expected);
}

// Only ASCII digits pass. Empty text passes too, so a caller that needs at least one digit has to
// check for that itself.
void TestTest::isNumber()
{
    QVERIFY(Test::isNumber(""));
    QVERIFY(Test::isNumber("0987"));
    QVERIFY(!Test::isNumber("1.5"));
    QVERIFY(!Test::isNumber(u16(u"۱")));
}

// The last occurrence of the part is taken out whole and nothing is put in its place: "a - b - c"
// without its last " - " is "a - bc".
void TestTest::replace_last_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("expected");
    QTest::newRow("point") << "1.2.3"
                           << "."
                           << "1.23";
    QTest::newRow("absent") << "abc"
                            << "x"
                            << "abc";
    QTest::newRow("separator") << "a - b - c"
                               << " - "
                               << "a - bc";
    QTest::newRow("empty text") << ""
                                << "-"
                                << "";
    // Only one of two neighbouring matches goes.
    QTest::newRow("adjacent") << "--"
                              << "-"
                              << "-";
    QTest::newRow("at the end") << "1402/01/"
                                << "/"
                                << "1402/01";
}

void TestTest::replace_last()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(QString, expected);
    QCOMPARE(Test::replace_last(text, part), expected);
}

// Gives each of the seven wrappers the same seven cases, so they differ only where once says so.
void TestTest::markup_data()
{
    QTest::addColumn<Wrapper>("wrap");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    const struct
    {
        const char *name;
        Wrapper f;
        // True where a text that already holds the wrapper's own opening tag comes back untouched.
        // The others wrap it again, which nests the tags.
        bool once;
    } wrappers[] = {{"bold", Test::bold, true}, {"small", Test::small, true},  {"red", Test::red, true},
                    {"gold", Test::gold, true}, {"green", Test::green, false}, {"blue", Test::blue, false},
                    {"larg", Test::larg, false}};
    for (const auto &w : wrappers) {
        const QString open = QStringLiteral("<%1>").arg(QLatin1String(w.name));
        const QString close = QStringLiteral("<//%1>").arg(QLatin1String(w.name));
        // The text goes on after the closing tag, so a marked part anywhere is enough for a once
        // wrapper to leave the whole alone.
        const QString marked = open + "x" + close + " y";
        // Empty text stays empty and does not become a pair of tags around nothing.
        QTest::addRow("%s empty", w.name) << w.f << ""
                                          << "";
        QTest::addRow("%s plain", w.name) << w.f << u16(u"مبلغ") << open + u16(u"مبلغ") + close;
        QTest::addRow("%s already marked", w.name) << w.f << marked << (w.once ? marked : open + marked + close);
        QTest::addRow("%s other tag", w.name) << w.f << "<other>x<//other>" << open + "<other>x<//other>" + close;
        // The opening tag after another '<', a longer tag of the same start, a tag cut short.
        const QString later = "a < b <other>" + open + "x" + close;
        QTest::addRow("%s tag after a '<'", w.name) << w.f << later << (w.once ? later : open + later + close);
        // For bold this is <boldx>y. The search has to include the closing bracket, or a longer
        // tag of the same start would pass for its own.
        const QString longer = "<" + QLatin1String(w.name) + "x>y";
        QTest::addRow("%s longer tag", w.name) << w.f << longer << open + longer + close;
        // The text ends before the bracket, so a search must neither accept the tag nor read past
        // the end.
        const QString cut = "y<" + QLatin1String(w.name);
        QTest::addRow("%s cut tag", w.name) << w.f << cut << open + cut + close;
    }
}

void TestTest::markup()
{
    QFETCH(Wrapper, wrap);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(wrap(in), out);
}

void TestTest::textControllers()
{
    const FakeLineEdit line{u16(u"۱٬۲۳۴٫۵")};
    const FakeTextEdit area{"12.9"};
    QCOMPARE(Test2::getDouble(line), 1234.5);
    // The same text gives 1234.5 as a double and is cut, not rounded, to 1234 here.
    QCOMPARE(Test2::getInt(line), qint64(1234));
    QCOMPARE(Test2::getInt(area), qint64(12));
    // A pointer is accepted as well as a reference.
    QCOMPARE(Test2::getDouble(&area), 12.9);
    // A null pointer reads as 0, like an empty field, so it has to be checked before the text is
    // asked for.
    const FakeLineEdit *missing = nullptr;
    QCOMPARE(Test2::getInt(missing), qint64(0));
    QCOMPARE(Test2::getDouble(missing), 0.0);
}

QTEST_GUILESS_MAIN(TestTest)
#include "tst_test.moc"
