/*
 * Feeds free text to SumEngine and checks the total, the counts, the refused tokens and the
 * running entries that come back. Data tables pair a text and its options with the expected sum,
 * while the plain tests look into a whole SumResult. A second group holds the engine's scans
 * against its regular expressions: both must split, trim, accept and normalise a text alike, so a
 * change to one side needs the same change to the other. Sums are compared as text, so trailing
 * zeros and the number of decimals count too.
 */
#include "tools/SumEngine.h"
#include "tools/SumFormat.h"

#include <QElapsedTimer>
#include <QtTest>

#include <random>

namespace {

// What the smart-sum screen sets.
SumOptions screenOptions() { return SumOptions{}; }

// Joins the items with a line feed between them and none at the end; the items are read as UTF-8,
// which the Persian digits and words need.
QString lines(std::initializer_list<const char *> items)
{
    QStringList l;
    for (const char *i : items)
        l << QString::fromUtf8(i);
    return l.join(u'\n');
}

// Normalisation steps 2 to 5 done by the patterns themselves, on a text that the character map
// leaves as it is.
QString normalizeByPatterns(QString s, const SumOptions &o)
{
    // The order matters: brackets and the multiplication x are rewritten first, so that the
    // operator join at the end meets plain ( ) and *.
    const SumEngine::Patterns &p = SumEngine::patterns();
    s.replace(p._parenLeft, QStringLiteral("("));
    s.replace(p._parenRight, QStringLiteral(")"));
    // Group 1 is put back in front of the star, because the match takes in more than the x itself.
    s.replace(p._xMultiply, QStringLiteral("\\1*"));
    // QString::replace takes no callback, so this walks the matches, copies the text between them
    // and asks the callback for each replacement.
    const auto each = [](const QString &text, const QRegularExpression &re, auto replace) -> QString {
        QString out;
        qsizetype last = 0;
        auto it = re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += text.mid(last, m.capturedStart() - last) + replace(m);
            last = m.capturedEnd();
        }
        // Adds the tail after the last match; with no match, last is still 0 and the text comes
        // back unchanged.
        return out + text.mid(last);
    };
    // Strips both the comma and U+066C from a matched group, so 1,250,000 becomes 1250000. With
    // the switch off the separators stay for the later split.
    if (o.thousands)
        s = each(s, p._thousands,
                 [](const QRegularExpressionMatch &m) { return m.captured(1).remove(u',').remove(QChar(0x066C)); });
    // Calls the engine's own join rule on matches found by the pattern, so a difference from
    // normalize() points to how the operators are found, not to how they are written.
    return each(s, p._opJoin, [&o](const QRegularExpressionMatch &m) {
        return SumEngine::_joinOperator(SumEngine::OperatorMatch::of(m), o.slashMode);
    });
}

// Gives the total as text; counts, entries and refused tokens are dropped, so a refused token
// shows here only through its missing amount.
QString sumOf(const QString &text, const SumOptions &o = screenOptions())
{
    return SumEngine::parse(text, o).sum.toString();
}

} // namespace

// Lets SumOptions travel through QVariant, which addColumn and QFETCH need. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SumOptions)

class TestSumEngine : public QObject
{
    Q_OBJECT

private slots:
    void sums_data();
    void sums();
    void countsAndInvalidTokens();
    void tapeAndRounding();
    void caps();
    void emptyTexts_data();
    void emptyTexts();
    void bounds_data();
    void bounds();
    void sortedText();
    void handScansAgreeWithThePatterns();
    void normalizeAgreesWithThePatterns();
};

void TestSumEngine::sums_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SumOptions>("options");
    QTest::addColumn<QString>("sum");
    const SumOptions o = screenOptions();
    // Copies of the defaults, changed one switch at a time below, so that a failing row points to
    // that switch.
    SumOptions divide = o, decimal = o, paren = o, autoDec = o, noParen = o;
    divide.slashMode = SlashMode::divide;
    decimal.slashMode = SlashMode::decimal;
    paren.parenNegative = true;
    autoDec.autoDecimals = 2;

    QTest::newRow("lines") << lines({"12000", "5500", "800"}) << o << "18300";
    QTest::newRow("arabic commas") << QStringLiteral("12000، 5500، 800") << o << "18300";
    QTest::newRow("spaces") << "12000 5500 800" << o << "18300";
    QTest::newRow("persian and arabic-indic digits") << lines({"۱۲۰۰۰", "٥٥٠٠"}) << o << "17500";
    // A slash between digits without blanks is a decimal point here: 12.5 + 2.5 = 15.
    QTest::newRow("persian slash and decimal separator") << lines({"۱۲/۵", "۲٫۵"}) << o << "15";
    QTest::newRow("minus before") << lines({"100000", "-25000"}) << o << "75000";
    QTest::newRow("minus after") << lines({"100000", "25000-"}) << o << "75000";
    QTest::newRow("minus between") << "100000 - 25000" << o << "75000";
    QTest::newRow("star and multiplication sign") << lines({"3*15000", "2×20000"}) << o << "85000";
    QTest::newRow("latin x") << "3 x 15000" << o << "45000";
    QTest::newRow("capital X") << "3X4" << o << "12";
    QTest::newRow("parentheses") << "(2+3)*10000" << o << "50000";
    QTest::newRow("slash with blanks divides") << "6 / 2" << o << "3";
    QTest::newRow("division sign") << "6 ÷ 2" << o << "3";
    QTest::newRow("slash without blanks is a point") << "12/5" << o << "12.5";
    QTest::newRow("divide mode") << "12/5" << divide << "2.4";
    QTest::newRow("decimal mode") << "6 / 2" << decimal << "6.2";
    // A percent is taken of the running sum before it: 9% of 300000 is 27000, which gives 327000.
    QTest::newRow("persian percent") << lines({"200000", "100000", "۹٪"}) << o << "327000";
    // The sign goes with the percentage: 200000 less 10% of it, 20000, leaves 180000.
    QTest::newRow("negative percent") << lines({"200000", "-10%"}) << o << "180000";
    QTest::newRow("labels") << lines({"قبض برق: 250000", "قبض آب: 80000"}) << o << "330000";
    QTest::newRow("grouped thousands") << "1,250,000" << o << "1250000";
    QTest::newRow("grouped with a fraction") << "1,250,000.50" << o << "1250000.5";
    // The blank after the comma keeps this from being a thousands group, so it is 1 + 250 and not
    // 1250.
    QTest::newRow("comma and blank are two numbers") << "1, 250" << o << "251";
    // A minus that touches the number before it and has a blank after it belongs to that number:
    // -5 + 3 = -2. With blanks on both sides, as in the next row, it subtracts.
    QTest::newRow("trailing minus token") << "5- 3" << o << "-2";
    QTest::newRow("spaced minus") << "5 - 3" << o << "2";
    // Read as the decimal 1.0, so nothing is divided by zero; the spaced form 1 / 0 is refused in
    // countsAndInvalidTokens().
    QTest::newRow("slash zero without blanks") << "1/0" << o << "1";
    QTest::newRow("a third") << "1 / 3" << o << "0.33333333333333333333";
    // The quotient is cut after 20 decimals, not rounded: the last digit stays 6, where rounding
    // would give 7.
    QTest::newRow("minus two thirds") << "-2 ÷ 3" << o << "-0.66666666666666666666";
    QTest::newRow("an ending quotient keeps every decimal") << "1 ÷ 1024" << o << "0.0009765625";
    QTest::newRow("parenthesised negative") << "(500)" << paren << "-500";
    QTest::newRow("parenthesised negative with blanks") << "( 500 )" << paren << "-500";
    QTest::newRow("parentheses without the switch") << "( 500 )" << o << "500";
    // With autoDecimals = 2 the last two digits become decimals: 12.34 + 1.00 = 13.34.
    QTest::newRow("auto-decimal") << lines({"1234", "100"}) << autoDec << "13.34";
    QTest::newRow("auto-decimal trailing sign") << "1234-" << autoDec << "-12.34";
    // The lambda is called on the spot to build options with both switches on, without changing
    // autoDec for the rows after it.
    QTest::newRow("auto-decimal parenthesised") << "(1234)" << [&] {
        SumOptions p = autoDec;
        p.parenNegative = true;
        return p;
    }() << "-12.34";
    // A number with its own point and an expression are not shifted: 12.5 + 3702 = 3714.5.
    QTest::newRow("auto-decimal leaves decimals and expressions") << lines({"12.5", "3*1234"}) << autoDec << "3714.5";
    // Inside an expression the percent is a plain hundredth, not a share of the running sum: 2 *
    // 0.05 = 0.1.
    QTest::newRow("percent inside an expression") << "2*5%" << o << "0.1";
    QTest::newRow("no-break space separates") << QStringLiteral("100\u00A0200") << o << "300";
    QTest::newRow("line separator separates") << QStringLiteral("100\u2028200") << o << "300";
    QTest::newRow("ideographic space separates") << QStringLiteral("100\u3000200") << o << "300";
    // The en dash only separates, so both numbers are added; U+2212 in the next row counts as a
    // minus and, touching the 100, makes it -100 + 40 = -60.
    QTest::newRow("en dash is no minus") << QStringLiteral("100000\u201325000") << o << "125000";
    QTest::newRow("minus sign is a minus") << QStringLiteral("100\u2212 40") << o << "-60";
    QTest::newRow("quotes and question marks trimmed") << QStringLiteral("«500» 500؟ \"7\"") << o << "1007";
    QTest::newRow("signs in a run") << "5*--2" << o << "10";
    QTest::newRow("exponent") << "1.5e3" << o << "1500";
    QTest::newRow("e without digits fails") << lines({"5e", "1"}) << o << "1";
    QTest::newRow("chain of operators") << "1 + 2 + 3" << o << "6";
    QTest::newRow("new line keeps a sign apart") << "100000\n-25000" << noParen << "75000";
}

// Runs once per row of sums_data(); the options travel in the row, so no state is carried from one
// row to the next.
void TestSumEngine::sums()
{
    QFETCH(QString, text);
    QFETCH(SumOptions, options);
    QTEST(sumOf(text, options), "sum");
}

void TestSumEngine::countsAndInvalidTokens()
{
    const SumOptions o = screenOptions();
    const SumResult labels = SumEngine::parse(lines({"قبض برق: 250000", "قبض آب: 80000"}), o);
    QCOMPARE(labels.count, 2);
    QCOMPARE(labels.invalidCount, 0);
    // min and max may be unset, so the count is checked first: a failed QCOMPARE leaves the
    // function before the dereference.
    QCOMPARE(labels.min->toString(), QStringLiteral("80000"));
    QCOMPARE(labels.max->toString(), QStringLiteral("250000"));

    // A word without digits is skipped silently and counts neither as a number nor as invalid,
    // which is why labels don't disturb a sum.
    const SumResult words = SumEngine::parse(QStringLiteral("abc"), o);
    QCOMPARE(words.count, 0);
    QCOMPARE(words.invalidCount, 0);

    // Refused tokens are listed in their normalised form and duplicates stay: the spaced 1 / 0 is
    // joined to 1÷0 and so equals the typed one. The Persian digits turn Latin, but U+066C stays,
    // since one digit after it makes no thousands group.
    const SumResult bad = SumEngine::parse(QStringLiteral("12abc 1 / 0 1÷0 ۱٬۲ 7"), o);
    QCOMPARE(bad.invalidCount, 4);
    QCOMPARE(bad.invalid, QStringList({"12abc", "1÷0", "1÷0", "1٬2"}));
    QCOMPARE(bad.count, 1);
    QCOMPARE(bad.sum.toString(), QStringLiteral("7"));

    // A leading percent has a running sum of 0 to work on, so it adds 0 yet still counts as a
    // number.
    const SumResult pct = SumEngine::parse(QStringLiteral("10%"), o);
    QCOMPARE(pct.sum.toString(), QStringLiteral("0"));
    QCOMPARE(pct.count, 1);

    // chars covers the whole text, blank included: two digits and one blank make 3.
    const SumResult one = SumEngine::parse(QStringLiteral("5 5"), o);
    QCOMPARE(one.chars, 3);
}

void TestSumEngine::tapeAndRounding()
{
    SumOptions o = screenOptions();
    // Scale 0 rounds to whole numbers, with halves going away from zero on both sides: 2.5 gives 3
    // and -2.5 gives -3.
    o.roundScale = 0;
    QCOMPARE(sumOf("2.5", o), QStringLiteral("3"));
    QCOMPARE(sumOf("-2.5", o), QStringLiteral("-3"));
    // Only the final sum is rounded, here 1.005 to 1.01; the running total and the maximum keep
    // the exact value.
    o.roundScale = 2;
    const SumResult r = SumEngine::parse(QStringLiteral("1.005"), o);
    QCOMPARE(r.sum.toString(), QStringLiteral("1.01"));
    QCOMPARE(r.entries.size(), 1);
    QCOMPARE(r.entries[0].running.toString(), QStringLiteral("1.005"));
    QCOMPARE(r.max->toString(), QStringLiteral("1.005"));

    // An entry holds its position from 1, its normalised text, its value and the running sum after
    // it. The percent stores its amount: 10% of 1250 is 125, so the sum runs 1250, 1375, 1383.
    const SumResult tape = SumEngine::parse(QStringLiteral("۱,۲۵۰ 10% «8»"), screenOptions());
    QCOMPARE(tape.entries.size(), 3);
    QCOMPARE(tape.entries[0], (SumEntry{1, "1250", Decimal::fromInt(1250), Decimal::fromInt(1250)}));
    QCOMPARE(tape.entries[1], (SumEntry{2, "10%", Decimal::fromInt(125), Decimal::fromInt(1375)}));
    QCOMPARE(tape.entries[2], (SumEntry{3, "8", Decimal::fromInt(8), Decimal::fromInt(1383)}));
}

void TestSumEngine::caps()
{
    // One number past the default limit of 500 entries. The limit cuts the list alone: the sum 501
    // * 502 / 2 = 125751 and the maximum 501 still take in the last number.
    QStringList many;
    for (int i = 0; i < 501; ++i)
        many << QString::number(i + 1);
    const SumResult r = SumEngine::parse(many.join(u'\n'), screenOptions());
    QCOMPARE(r.count, 501);
    QCOMPARE(r.entries.size(), 500);
    QVERIFY(r.truncated);
    QCOMPARE(r.sum.toString(), QStringLiteral("125751"));
    QCOMPARE(r.max->toString(), QStringLiteral("501"));

    // The list of refused tokens stops at the first ten, 0abc to 9abc, while invalidCount goes on
    // to 12.
    QStringList bad;
    for (int i = 0; i < 12; ++i)
        bad << QStringLiteral("%1abc").arg(i);
    const SumResult b = SumEngine::parse(bad.join(u' '), screenOptions());
    QCOMPARE(b.invalidCount, 12);
    QCOMPARE(b.invalid.size(), 10);
    QCOMPARE(b.invalid.first(), QStringLiteral("0abc"));
    QCOMPARE(b.invalid.last(), QStringLiteral("9abc"));
}

void TestSumEngine::emptyTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " \n\t ";
    QTest::newRow("only delimiters") << ",;|:=\\ \u00A0";
    QTest::newRow("quotes and question marks") << "\"?! «» ؟ '";
}

// With nothing to read the sum is 0, but min and max stay unset, so a caller can tell an empty
// text from one that holds a 0.
void TestSumEngine::emptyTexts()
{
    QFETCH(QString, text);
    const SumResult r = SumEngine::parse(text, screenOptions());
    QCOMPARE(r.sum.toString(), QStringLiteral("0"));
    QCOMPARE(r.count, 0);
    QCOMPARE(r.invalidCount, 0);
    QVERIFY(!r.min && !r.max);
}

// Tokens that have to be refused quickly. Several sit just past a limit: 65 bracket pairs where 64
// are read, and exponent 41 where 1e40 is read. Others are so long or deep that unbounded work or
// recursion would stall or overflow the stack.
void TestSumEngine::bounds_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("deep parentheses") << QString(100000, u'(') + u'1';
    QTest::newRow("65 nested pairs") << QString(65, u'(') + u'1' + QString(65, u')');
    QTest::newRow("huge exponent") << "1e999999999";
    QTest::newRow("exponent 41") << "1e41";
    QTest::newRow("negative exponent 41") << "1e-41";
    QTest::newRow("a run of percent signs") << "5" + QString(10000, u'%');
    QTest::newRow("long product") << QStringLiteral("9*").repeated(5000) + u'9';
    QTest::newRow("150 digits") << QString(150, u'7');
    QTest::newRow("150 decimals") << "0." + QString(150, u'7');
    QTest::newRow("a million digits") << QString(1000000, u'3');
    // Halving 1 four hundred times gives a quotient that does end, but only after 400 decimals, so
    // ending alone doesn't make a quotient acceptable.
    QTest::newRow("long quotient that ends") << "1" + QStringLiteral("÷2").repeated(400);
}

void TestSumEngine::bounds()
{
    QFETCH(QString, token);
    // The numbers on both sides show that a refused token takes nothing with it: 12 + 30 = 42,
    // with a count of 2.
    const QString text = "12 " + token + " 30";
    QElapsedTimer t;
    // The clock covers both parse() and sortedText(), as both have to stay bounded.
    t.start();
    const SumResult r = SumEngine::parse(text, screenOptions());
    QCOMPARE(r.sum.toString(), QStringLiteral("42"));
    QCOMPARE(r.count, 2);
    QCOMPARE(r.invalidCount, 1);
    const QString sorted = SumEngine::sortedText(text, false, screenOptions());
    QCOMPARE(sorted, QStringLiteral("12\n30"));
    // Generous: a stall takes minutes, the bounded pass milliseconds.
    QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
}

void TestSumEngine::sortedText()
{
    const SumOptions o = screenOptions();
    // false sorts upwards by value, not by text, which would put 1200 before 300. Labels and
    // refused tokens are left out, and the output uses Latin digits without grouping.
    QCOMPARE(SumEngine::sortedText(QStringLiteral("قبض: ۳۰۰ 1,200 abc 12abc 50"), false, o),
             QStringLiteral("50\n300\n1200"));
    // The percent is sorted by the amount it stands for: 10% of 200 is 20, which falls between 200
    // and 5.
    QCOMPARE(SumEngine::sortedText(QStringLiteral("200 10% 5"), true, o), QStringLiteral("200\n20\n5"));
    QCOMPARE(SumEngine::sortedText(QStringLiteral("abc"), false, o), QString());
    // Bounds hold for the running sum too: 100 nines and 1 make 101 digits.
    QCOMPARE(SumEngine::parse(QString(100, u'9') + " 1", o).invalidCount, 1);
    // Taking 1 from 100 nines leaves 100 digits, which is still within the limit.
    QCOMPARE(SumEngine::parse(QString(100, u'9') + " -1", o).invalidCount, 0);
    // 64 nested pairs are still read.
    QCOMPARE(sumOf(QString(64, u'(') + u'1' + QString(64, u')')), QStringLiteral("1"));
    QCOMPARE(sumOf("1e40"), "1" + QString(40, u'0'));
}

void TestSumEngine::handScansAgreeWithThePatterns()
{
    const SumEngine::Patterns &p = SumEngine::patterns();
    // Each character between two numbers: the engine's split gives the pieces of the pattern's.
    const char16_t chars[] = {u'\t',  u'\n',  0x0B,   0x0C,   u'\r',  u' ', 0xA0, 0x1680, 0x2000, 0x200A,
                              0x2028, 0x2029, 0x202F, 0x205F, 0x3000, u',', u';', u'|',   u':',   u'=',
                              u'\\',  0x85,   0x180E, 0x200B, 0x066C, u'!', u'_', 0x2013, 0xFEFF, 0x060C};
    // A delimiter gives two pieces and another character one. A piece holds a digit here, so the
    // engine has to count it as a number or as invalid, and the two counts add up to the number of
    // pieces.
    for (const char16_t c : chars) {
        const QString text = QStringLiteral("1") + QChar(c) + QStringLiteral("2");
        const QString normal = SumEngine::normalize(text, screenOptions());
        const qsizetype pieces = normal.split(p._delimiters, Qt::SkipEmptyParts).size();
        const SumResult r = SumEngine::parse(text, screenOptions());
        QVERIFY2(r.count + r.invalidCount == pieces, qPrintable(QString::number(c, 16)));
    }
    // The loop above would also pass if both sides were wrong together, so these two lines pin the
    // pattern itself: U+00A0 separates, U+0085 does not.
    QCOMPARE(SumEngine::normalize(QStringLiteral("1\u00A02"), screenOptions()).split(p._delimiters).size(), 2);
    QCOMPARE(SumEngine::normalize(QStringLiteral("1\u00852"), screenOptions()).split(p._delimiters).size(), 1);
    // The edge trim takes what the eleven marks are, from both ends only.
    QCOMPARE(SumEngine::_trimEdges(u"\"'«»“”‘’?!؟5!5؟\"'«»“”‘’?!؟"), QStringView(u"5!5"));
    // The plain pattern and the quick check before it agree.
    SumOptions plainOnly;
    // With these switches off just a plain number can be accepted, so evalToken() must give a
    // value exactly where the plain pattern matches.
    plainOnly.expressions = false;
    plainOnly.trailingSign = false;
    plainOnly.percent = false;
    for (const char *t : {"5", "-5", "5.", ".5", "-.5", ".", "-", "--5", "5.5.5", "1e3", "5a", "0012.500"}) {
        const QString token = QString::fromLatin1(t);
        QCOMPARE(SumEngine::evalToken(token, plainOnly, Decimal()).has_value(), p._plain.match(token).hasMatch());
    }
}

void TestSumEngine::normalizeAgreesWithThePatterns()
{
    // Crafted cases first, then random texts over the characters the patterns look at.
    QStringList texts = {
        "1,234,5678", "1,234,567,890.5", "12,3456",   "1,2,3", ".1,234", "a1,234,567b", "1٬234",     "1234,567",
        ",123,456",   "1,234,",          "3 x 4 x 5", "3x(4)", ")x2",    "3 x",         "1 + 2 + 3", "5- 3",
        "5 -3",       "5 - 3",           "5-3",       "6 / 2", "6/2",    "6 /2",        "(1) * (2)", "1÷ 2",
        "1\t+\t2",    "( 5 )",           "(\t5 \t)",  "1 +",   "+ 1",    "1 -.5",       "1 - (2)"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // The blank stands three times to come up more often, since blanks around signs decide how an
    // operator is joined.
    const QString alphabet = QStringLiteral("0123456789   \t\n,.()xX+-*/÷٬a%");
    for (int i = 0; i < 4000; ++i) {
        QString t;
        // Lengths run from 0 to 29, so empty texts are tried too.
        const int length = int(rng() % 30);
        for (int k = 0; k < length; ++k)
            t += alphabet.at(qsizetype(rng() % unsigned(alphabet.size())));
        texts << t;
    }
    // Runs the texts through six combinations, because the slash mode and the thousands switch
    // both change the result of normalising.
    for (const SlashMode mode : {SlashMode::auto_, SlashMode::decimal, SlashMode::divide}) {
        for (const bool thousands : {true, false}) {
            SumOptions o;
            o.slashMode = mode;
            o.thousands = thousands;
            for (const QString &t : texts)
                QCOMPARE(SumEngine::normalize(t, o), normalizeByPatterns(t, o));
        }
    }
}

// Needs no GUI, so only a core application is started. The moc include after it is required
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestSumEngine)
#include "tst_sum_engine.moc"
