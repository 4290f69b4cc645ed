/*
 * Checks how amounts become grouped, rounded text, in Latin and in Persian digits. Expected texts
 * are written in Latin and persian() turns them into the other form, so one table serves both.
 * Calls without a Style depend on shared state: the showFaNum preference and, where no decimals
 * are passed, the number stored for the login name. init() resets both before each test and each
 * data row, but leaves the login name alone. The last test needs no table: it compares the double
 * path with the Decimal path over random values.
 */
#include "TempEnv.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/FormaterAppend.h"
#include "core/Login.h"
#include "core/MyPreferences.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

class TestFormater : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void formater_data();
    void formater();
    void decimalsComeFromTheAccount();
    void alwaysEnIgnoresPersianDigits();
    void wrappers();
    void formaterInt_data();
    void formaterInt();
    void notFinite();
    void longAmounts();
    void doublesAgreeWithTheirExactValue();

private:
    static void setFa(bool on) { MyPreferences::setString(QStringLiteral("showFaNum"), on ? "1" : "0"); }
    // The Persian form of a Latin result: Persian digits and separators, and the minus sign
    // written with a left-to-right mark in front.
    static QString persian(const QString &latin)
    {
        QString out;
        for (QChar c : latin) {
            // The Persian digits run in order from U+06F0, so 7 becomes U+06F7.
            if (c.isDigit())
                out += QChar(0x06F0 + c.digitValue());
            else if (c == u',')
                out += QChar(0x066C);
            else if (c == u'.')
                out += QChar(0x066B);
            else if (c == u'-')
                out += QStringLiteral("\u200E\u2212");
            else
                out += c;
        }
        return out;
    }

    std::unique_ptr<TempEnv> m_env;
};

void TestFormater::initTestCase()
{
    m_env = std::make_unique<TempEnv>();
    MyPreferences::loadPref();
    Login::setLoginUserName(QStringLiteral("ali"));
}

void TestFormater::init()
{
    setFa(false);
    // The key is the login name joined to minDecimal. With it gone, two decimals apply.
    MyPreferences::getPrefrences().remove(QStringLiteral("aliminDecimal"));
}

void TestFormater::formater_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("latin");

    struct Row
    {
        const char *name;
        double v;
        int n;
        const char *out;
    };
    // Rounding goes by the shortest decimal text, not the stored bits: the double 1.005 lies
    // slightly below 1.005 and would give 1 by its exact value, yet 1.01 is expected. Half goes
    // away from zero, trailing zeros are dropped, and a result of zero has no sign. In 999999.995
    // the carry also makes a new group, 1,000,000, and 1e21 is above the largest 64-bit integer,
    // about 1.8e19.
    const Row rows[] = {
        {"0", 0, 2, "0"},
        {"1000", 1000, 2, "1,000"},
        {"2.5", 2.5, 2, "2.5"},
        {"0.004", 0.004, 2, "0"},
        {"1.005 half up on its decimal text", 1.005, 2, "1.01"},
        {"-1.005 on the magnitude", -1.005, 2, "-1.01"},
        {"9.999 carries", 9.999, 2, "10"},
        {"1234567.891", 1234567.891, 2, "1,234,567.89"},
        {"-1500", -1500, 2, "-1,500"},
        {"15 whole digits", 999999999999999.0, 2, "999,999,999,999,999"},
        {"-0.004 is zero, not -0", -0.004, 2, "0"},
        {"negative zero", -0.0, 2, "0"},
        {"0.5 keeps a leading zero", 0.5, 2, "0.5"},
        {"0.1+0.2", 0.1 + 0.2, 2, "0.3"},
        {"carry across groups", 999999.995, 2, "1,000,000"},
        {"beyond 64 bits", 1e21, 2, "1,000,000,000,000,000,000,000"},
        {"0 dec: 0", 0, 0, "0"},
        {"0 dec: 1000", 1000, 0, "1,000"},
        {"0 dec: 2.5", 2.5, 0, "3"},
        {"0 dec: 2.4", 2.4, 0, "2"},
        {"0 dec: 0.004", 0.004, 0, "0"},
        {"0 dec: 1.005", 1.005, 0, "1"},
        {"0 dec: -1.005", -1.005, 0, "-1"},
        {"0 dec: 9.999", 9.999, 0, "10"},
        {"0 dec: 1234567.891", 1234567.891, 0, "1,234,568"},
        {"0 dec: -1500", -1500, 0, "-1,500"},
        {"0 dec: -0.5", -0.5, 0, "-1"},
        {"0 dec: -0.4 is zero", -0.4, 0, "0"},
        {"3 dec: 0.0005", 0.0005, 3, "0.001"},
    };
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.v << r.n << QString::fromLatin1(r.out);
}

void TestFormater::formater()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, latin);
    setFa(false);
    QCOMPARE(Formater::formater(value, false, decimals), latin);
    setFa(true);
    QCOMPARE(Formater::formater(value, false, decimals), persian(latin));
    // Appended after a label, with room to spare or none, the same digits.
    for (const bool fa : {false, true}) {
        // The label also shows that appending keeps what was there. 64 units hold the six of the
        // label and the longest row, 29, so this string need not grow, while the empty one below
        // must.
        QString roomy = QStringLiteral("مبلغ: ");
        roomy.reserve(64);
        FormaterAppend::appendFormat(roomy, value, Formater::Style{decimals, fa});
        QCOMPARE(roomy, QStringLiteral("مبلغ: ") + (fa ? persian(latin) : latin));
        QString tight;
        FormaterAppend::appendFormat(tight, value, Formater::Style{decimals, fa});
        QCOMPARE(tight, fa ? persian(latin) : latin);
    }
}

void TestFormater::decimalsComeFromTheAccount()
{
    setFa(true);
    QCOMPARE(Formater::formater(2.5), QStringLiteral("۲٫۵"));
    QCOMPARE(Formater::formater(1234567.891), QStringLiteral("۱٬۲۳۴٬۵۶۷٫۸۹"));
    QCOMPARE(Formater::formater(-1500), QStringLiteral("\u200E\u2212۱٬۵۰۰"));
    MyPreferences::getPrefrences().setInt(QStringLiteral("aliminDecimal"), 0);
    // With no decimals allowed 2.5 rounds up to 3; reza has no such key, so below the same value
    // keeps its fraction.
    QCOMPARE(Formater::formater(2.5), QStringLiteral("۳"));
    // Another account's setting is not ours.
    Login::setLoginUserName(QStringLiteral("reza"));
    QCOMPARE(Formater::formater(2.5), QStringLiteral("۲٫۵"));
    // init() does not set the login name, so the later tests count on ali being put back.
    Login::setLoginUserName(QStringLiteral("ali"));
}

void TestFormater::alwaysEnIgnoresPersianDigits()
{
    setFa(true);
    QCOMPARE(Formater::formater(-1234.5, true), QStringLiteral("-1,234.5"));
    // A stored 2 gives Latin digits as well: being set to something other than 0 is not enough.
    MyPreferences::setString(QStringLiteral("showFaNum"), QStringLiteral("2"));
    QCOMPARE(Formater::formater(1000), QStringLiteral("1,000"));
}

void TestFormater::wrappers()
{
    // The red tag takes the place of the minus sign, so the number inside is the magnitude. NaN is
    // not below zero and comes out as a bare 0.
    QCOMPARE(Formater::redIfMinus(-1500), QStringLiteral("<red>1,500<//red>"));
    QCOMPARE(Formater::redIfMinus(1500), QStringLiteral("1,500"));
    QCOMPARE(Formater::redIfMinus(std::nan("")), QStringLiteral("0"));
    QCOMPARE(Formater::generatePriceNoMinuse(-1500.25), QStringLiteral("1,500.25"));
    QCOMPARE(Formater::generatePriceNoMinuse(-0.0), QStringLiteral("0"));
    QCOMPARE(Formater::formaterBold(1000), QStringLiteral("<bold>1,000<//bold>"));
    QCOMPARE(Formater::formaterBold(2.555, 1), QStringLiteral("<bold>2.6<//bold>"));
    setFa(true);
    QCOMPARE(Formater::redIfMinus(-2.5), QStringLiteral("<red>۲٫۵<//red>"));
}

void TestFormater::formaterInt_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("latin");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("millions") << qint64(1234567) << "1,234,567";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("negative") << qint64(-1500) << "-1,500";
    // The magnitude, 9,223,372,036,854,775,808, is one more than qint64 can hold, so negating the
    // value before writing its digits would overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
}

void TestFormater::formaterInt()
{
    QFETCH(qint64, n);
    QFETCH(QString, latin);
    setFa(false);
    QCOMPARE(Formater::formater_int(n), latin);
    setFa(true);
    QCOMPARE(Formater::formater_int(n), persian(latin));
}

void TestFormater::notFinite()
{
    QCOMPARE(Formater::formater(std::numeric_limits<double>::infinity()), QStringLiteral("0"));
    QCOMPARE(Formater::formater(std::nan("")), QStringLiteral("0"));
}

void TestFormater::longAmounts()
{
    // A record's long text is written whole; without one, the double as ever.
    const Formater::Style latin{2, false};
    QCOMPARE(Formater::format(1e23, QStringLiteral("99999999999999999999999.0"), latin),
             QStringLiteral("99,999,999,999,999,999,999,999"));
    QCOMPARE(Formater::format(1e23, QString(), latin), QStringLiteral("100,000,000,000,000,000,000,000"));
    // Doubles of this size are 2 apart, so neither the final 7 nor the fraction can come from the
    // value; both come from the text, where .255 rounds up to .26.
    QCOMPARE(Formater::format(1.2345678901234568e16, QStringLiteral("12345678901234567.255"), latin),
             QStringLiteral("12,345,678,901,234,567.26"));
    QCOMPARE(Formater::format(1e23, QStringLiteral("99999999999999999999999.0"), Formater::Style{2, true}),
             persian(QStringLiteral("99,999,999,999,999,999,999,999")));
    // A text that is no number leaves the double.
    QCOMPARE(Formater::format(1500, QStringLiteral("x"), latin), QStringLiteral("1,500"));
    setFa(false);
    // amountBold takes no Style, so it follows the preference, unlike the calls above.
    QCOMPARE(Formater::amountBold(1e23, QStringLiteral("99999999999999999999999.0")),
             QStringLiteral("<bold>99,999,999,999,999,999,999,999<//bold>"));
}

void TestFormater::doublesAgreeWithTheirExactValue()
{
    // Short decimals are rounded on their integer units, every other double on its exact
    // value: both must write what the exact value of the shortest text rounds to.
    QRandomGenerator rng(11);
    const double scales[] = {1, 10, 100, 1000, 1e4, 1e7};
    for (int i = 0; i < 20000; ++i) {
        // Whole numbers from -1,000,000,000 to 999,999,999 over a power of ten give short
        // decimals: 123456789 over 1000 is 123456.789.
        const double x = double(qint64(rng.bounded(2'000'000'000u)) - 1'000'000'000) / scales[i % 6];
        // The product with 1e6 reaches large amounts, x / 3 gives long fractions for many values,
        // and nextafter moves one step up from x, just past a tie when x is one.
        const double xs[] = {x, x * 1e6, x / 3, std::nextafter(x, 1e300)};
        for (const double v : xs) {
            const Decimal exact = *Decimal::fromDouble(v);
            for (int decimals = 0; decimals <= 4; ++decimals) {
                const Formater::Style style{decimals, i % 2 == 0};
                QCOMPARE(Formater::format(v, style), Formater::format(exact, style));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestFormater)
#include "tst_formater.moc"
