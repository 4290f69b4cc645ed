/*
 * Pins down how lists of title and value pairs are cleaned, stored as text and read back. The
 * stored form is a JSON array of one-member objects, so the order of the pairs survives, and a
 * list with nothing to keep is stored as empty text. Most slots are fed by a _data slot whose rows
 * hold an input and the exact result; two others check the limit on pairs and the way from pairs
 * to text to summary. The test class has no fields, so no slot depends on an earlier one.
 */
#include "bulk/BEKeyValue.h"
#include "bulk/BEText.h"

#include <QtTest>

using namespace BEKeyValue;

// QtTest carries column values in QVariant, so addColumn and QFETCH need this type declared. The
// macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(BEKeyValue::Pairs)

namespace {

// Titles run t1 to tn and are all different, so encode drops none of them as a duplicate and only
// the limit on pairs can shorten the list.
Pairs numbered(int n)
{
    Pairs out;
    for (int i = 1; i <= n; ++i)
        out.append({QStringLiteral("t%1").arg(i), QString::number(i)});
    return out;
}

// The zero-width non-joiner is invisible in a literal, so it is given by its code point.
const QChar kZwnj(0x200C);

} // namespace

class tst_BEKeyValue : public QObject
{
    Q_OBJECT

private slots:
    void encodeRules_data()
    {
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<QString>("stored");

        QTest::newRow("first of a title kept, blank title left out")
            << Pairs{{"A", "1"}, {"A", "2"}, {"  ", "3"}, {"B", "2"}} << "[{\"A\":\"1\"},{\"B\":\"2\"}]";
        // Cleaning comes before the comparison of titles: a double blank and a tab both become one
        // blank, so the second pair repeats "A B" and is dropped.
        QTest::newRow("titles equal once cleaned") << Pairs{{"A  B", "1"}, {"A\tB", "2"}} << "[{\"A B\":\"1\"}]";
        QTest::newRow("none") << Pairs{} << "";
        // A title made of a tab and a right-to-left mark is not empty as typed, only after
        // cleaning.
        QTest::newRow("only blank titles") << Pairs{{"", "1"}, {"\t\u200F", "2"}} << "";
        QTest::newRow("quote and backslash escaped, Persian as it is")
            << Pairs{{"قد \"اینچ\"", "C:\\dir"}} << "[{\"قد \\\"اینچ\\\"\":\"C:\\\\dir\"}]";
        // A blank title drops its pair, a blank value does not.
        QTest::newRow("an empty value kept") << Pairs{{"A", ""}} << "[{\"A\":\"\"}]";
    }
    void encodeRules()
    {
        QFETCH(Pairs, pairs);
        QFETCH(QString, stored);
        QCOMPARE(encode(pairs), stored);
    }

    void encodeKeepsAHundred()
    {
        // Of t1 to t150 the first hundred stay, so the last title read back is t100; counting
        // alone would not show which end was cut.
        const Pairs back = parse(encode(numbered(150)));
        QCOMPARE(back.size(), 100);
        QCOMPARE(back.last().first, QStringLiteral("t100"));
    }

    void sanitizeRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("cleaned");

        const QString persian = QStringLiteral("می") + kZwnj + QStringLiteral("شود");
        const QString emoji = QStringLiteral("😀");
        QTest::newRow("two tabs between words") << "حجم\t\tحافظه" << 500 << "حجم حافظه";
        QTest::newRow("a right-to-left mark inside a word") << "حا\u200Fفظه" << 500 << "حافظه";
        QTest::newRow("other marks, isolates, BOM, controls dropped")
            << "a\u200Bb\u202Ac\u2066d\uFEFFe\u0001f\u007Fg" << 500 << "abcdefg";
        QTest::newRow("the non-joiner inside a Persian word stays") << persian << 500 << persian;
        QTest::newRow("the joiner stays") << "👨\u200D👩" << 500 << "👨\u200D👩";
        QTest::newRow("line breaks become blanks, ends trimmed") << "\r\n  a \n b  " << 500 << "a b";
        // The limit is passed in by the caller: 500 in the rows for long text, 100 in the rows
        // that test the cut itself.
        QTest::newRow("600 letters keep 500") << QString(600, QChar('x')) << 500 << QString(500, QChar('x'));
        // The input has 102 characters. The cut at 100 leaves 99 letters and a blank, and the
        // second trim takes the blank, so the result can be shorter than the limit.
        QTest::newRow("cut and trimmed again") << QString(99, QChar('x')) + " yz" << 100 << QString(99, QChar('x'));
        // The emoji's two halves would fall on both sides of the cut: it stays out whole.
        QTest::newRow("99 letters and an emoji at the cut")
            << QString(99, QChar('x')) + emoji << 100 << QString(99, QChar('x'));
        QTest::newRow("98 letters and an emoji fit")
            << QString(98, QChar('x')) + emoji << 100 << QString(98, QChar('x')) + emoji;
        QTest::newRow("empty") << "" << 500 << "";
    }
    void sanitizeRules()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, cleaned);
        const QString got = sanitize(text, max);
        QCOMPARE(got, cleaned);
        // A cut through a surrogate pair would leave half a character; the whole string is then
        // invalid UTF-16 and the check fails at that half.
        for (const QChar c : got)
            QVERIFY(!c.isSurrogate() || got.isValidUtf16());
    }

    void readers_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Pairs>("pairs");

        QTest::newRow("loose: colon") << "loose"
                                      << "حجم: ۲ ترابایت" << Pairs{{"حجم", "۲ ترابایت"}};
        QTest::newRow("loose: equals") << "loose"
                                       << "a = b" << Pairs{{"a", "b"}};
        // The equals sign comes earlier in the line, yet the split is at the colon, so "a=b" stays
        // whole as the title.
        QTest::newRow("loose: colon sought first") << "loose"
                                                   << "a=b:c" << Pairs{{"a=b", "c"}};
        QTest::newRow("loose: tab first, further tabs join") << "loose"
                                                             << "t\tx\ty" << Pairs{{"t", "x y"}};
        // Line ends may be \r\n, a lone \r or \n. The last line has a separator but no title
        // before it, so it gives no pair either.
        QTest::newRow("loose: a line without separator skipped")
            << "loose"
            << "plain words\r\nA: 1\rB=2\n\n:no title" << Pairs{{"A", "1"}, {"B", "2"}};
        QTest::newRow("loose: long title cut")
            << "loose" << QString(120, QChar('t')) + ":v" << Pairs{{QString(100, QChar('t')), "v"}};
        QTest::newRow("parse: stored form in order")
            << "parse"
            << "[{\"B\":\"2\"},{\"A\":\"1\"}]" << Pairs{{"B", "2"}, {"A", "1"}};
        QTest::newRow("parse: empty list") << "parse"
                                           << "[]" << Pairs{};
        QTest::newRow("parse: an object with two members") << "parse"
                                                           << "{\"z\":\"1\",\"a\":2}" << Pairs{{"z", "1"}, {"a", "2"}};
        // The number keeps its spelling, 1.50 and not 1.5, and null becomes an empty value instead
        // of dropping the pair.
        QTest::newRow("parse: values as text, non-objects skipped")
            << "parse"
            << "[{\"n\":1.50,\"b\":true,\"x\":null},7,{\"s\":\"t\"}]"
            << Pairs{{"n", "1.50"}, {"b", "true"}, {"x", ""}, {"s", "t"}};
        QTest::newRow("parse: JSON not cleaned or de-duplicated")
            << "parse"
            << "[{\" A \":\"1\"},{\" A \":\"2\"}]" << Pairs{{" A ", "1"}, {" A ", "2"}};
        // Text that fails as JSON goes to the line reader, which splits at the first colon;
        // brackets and quotes stay in the title and the value.
        QTest::newRow("parse: broken JSON read as lines") << "parse"
                                                          << "[{\"A\":\"1\"" << Pairs{{"[{\"A\"", "\"1\""}};
        QTest::newRow("parse: lines") << "parse"
                                      << "A: 1\nB: 2" << Pairs{{"A", "1"}, {"B", "2"}};
        QTest::newRow("parse: blank") << "parse"
                                      << "  \n " << Pairs{};
    }
    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(QString, text);
        QFETCH(Pairs, pairs);
        // Both readers share one table; any reader name other than "loose" runs parse.
        QCOMPARE(reader == "loose" ? parseLoose(text) : parse(text), pairs);
    }

    void normalizeRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("stored");

        // Blank input is a valid answer, an empty stored text, and differs from nullopt, which
        // says that no pairs could be read.
        QTest::newRow("empty") << "  " << true << "";
        QTest::newRow("plain words") << "just some words" << false << "";
        QTest::newRow("two lines") << "A: 1\nB: 2" << true << "[{\"A\":\"1\"},{\"B\":\"2\"}]";
        QTest::newRow("stored form again") << "[{\"A\":\"1\"}]" << true << "[{\"A\":\"1\"}]";
        QTest::newRow("a colon but no title") << ": x" << false << "";
        // Valid JSON counts as given even when no title survives cleaning, while the loose line ":
        // x" above is refused.
        QTest::newRow("JSON whose titles clean to nothing") << "[{\"\u200F\":\"1\"}]" << true << "";
    }
    void normalizeRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, given);
        QFETCH(QString, stored);
        const std::optional<QString> got = normalize(text);
        QCOMPARE(got.has_value(), given);
        // Dereferencing an empty optional is undefined, so the text is compared only where a value
        // is expected.
        if (given)
            QCOMPARE(*got, stored);
    }

    void roundTripAndSummary()
    {
        const Pairs pairs{{"قطر \"لوله\"", "a\\b"}, {"B", "۲ ترابایت"}};
        // Quotes and a backslash are the characters that encode escapes, so this fails if parse
        // does not undo it.
        QCOMPARE(parse(encode(pairs)), pairs);
        QCOMPARE(summary(encode(pairs)), BEText::kvCount(2));
        QCOMPARE(summary(QStringLiteral("[{\"A\":\"1\"}]")), QStringLiteral("1 مشخصه"));
        QCOMPARE(summary(QString()), QString());
        QCOMPARE(BEText::kvPasted(3), QStringLiteral("3 مشخصه اضافه شد"));
    }
};

QTEST_GUILESS_MAIN(tst_BEKeyValue)
#include "tst_be_key_value.moc"
