/*
 * Checks how JSON text is read into a Map that keeps member order, how typed values come out of it
 * with a fallback, and how changes are merged back into text. A slot ending in _data fills a table
 * of named rows, and QtTest runs the slot of the same name once per row, where QFETCH picks the
 * columns by name. Stored text goes through JsonDetails::read and then extract or scalarText, or
 * straight through merge. Written results are compared as whole strings, so member order, number
 * spelling and escapes all count. The tests share no state and need no particular order.
 */
#include "db/JsonDetails.h"

#include <QtTest>

using JsonDetails::Map;

// QTest data columns carry their values by meta type, so JsonValue has to be known there before
// scalarTextKeepsWrittenForms_data can use it as a column.
Q_DECLARE_METATYPE(JsonValue)

class TestJsonDetails : public QObject
{
    Q_OBJECT

private slots:
    void readGivesEmptyMapForNonObjects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   \t ");
        QTest::newRow("array") << QStringLiteral("[1,2]");
        QTest::newRow("number") << QStringLiteral("3");
        QTest::newRow("text") << QStringLiteral("\"qty\"");
        // Broken in two ways, an unquoted name and no closing brace. The member that could be
        // guessed from it must not appear in the result.
        QTest::newRow("not json") << QStringLiteral("{qty: 3");
        // A complete object followed by more text is refused as a whole; the part already read is
        // not returned.
        QTest::newRow("trailing garbage") << QStringLiteral("{\"qty\":3} x");
    }
    void readGivesEmptyMapForNonObjects()
    {
        QFETCH(QString, text);
        QVERIFY(JsonDetails::read(text).isEmpty());
    }

    void readKeepsOrderAndNumberKinds()
    {
        // The names are out of alphabetical order on purpose: a container that sorts its keys
        // would put "a" first and fail the checks below. The blanks around the object are accepted
        // on reading and are gone from the encoded text.
        const Map m = JsonDetails::read(QStringLiteral(" {\"z\":3,\"a\":2.0,\"m\":\"x\"} "));
        QCOMPARE(m.size(), 3);
        QCOMPARE(m.members()[0].first, QStringLiteral("z"));
        QCOMPARE(m.members()[1].first, QStringLiteral("a"));
        // The kind follows the spelling and not the value: 3 is an Int, while 2.0 is a Double
        // although it is a whole number. That is what lets encode() write the ".0" back.
        QCOMPARE(m.value("z").kind(), JsonValue::Int);
        QCOMPARE(m.value("a").kind(), JsonValue::Double);
        QCOMPARE(m.encode(), QStringLiteral("{\"z\":3,\"a\":2.0,\"m\":\"x\"}"));
    }

    void extractDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("text 4.5") << QStringLiteral("{\"qty\":\"4.5\"}") << 4.5;
        QTest::newRow("integer 3") << QStringLiteral("{\"qty\":3}") << 3.0;
        QTest::newRow("missing") << QStringLiteral("{\"x\":3}") << 0.0;
        QTest::newRow("null") << QStringLiteral("{\"qty\":null}") << 0.0;
        QTest::newRow("bad text") << QStringLiteral("{\"qty\":\"abc\"}") << 0.0;
        QTest::newRow("bool") << QStringLiteral("{\"qty\":true}") << 0.0;
        // A number too small for a double is zero; the rest of the text still reads.
        QTest::newRow("beside a tiny number") << QStringLiteral("{\"x\":-1e-400,\"qty\":3}") << 3.0;
    }
    void extractDouble()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // The fallback is 0.0, which is what the rows without a usable number expect. The bool row
        // shows that true is not turned into 1.0.
        QCOMPARE(JsonDetails::extract<double>(JsonDetails::read(text), "qty", 0.0), expected);
    }

    void extractInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("text 7") << QStringLiteral("{\"n\":\"7\"}") << qint64(7);
        // Text must spell a whole number to count as an integer, so "7.0" gives the fallback -1,
        // while a real JSON double, as in the row "double truncates", is converted.
        QTest::newRow("text 7.0") << QStringLiteral("{\"n\":\"7.0\"}") << qint64(-1);
        QTest::newRow("text -12") << QStringLiteral("{\"n\":\"-12\"}") << qint64(-12);
        // Conversion cuts towards zero: -2.7 becomes -2, where rounding down would give -3.
        QTest::newRow("double truncates") << QStringLiteral("{\"n\":-2.7}") << qint64(-2);
        // Larger than 2147483647, the highest signed 32-bit value, so an id that passed through an
        // int on the way would come back changed.
        QTest::newRow("big id") << QStringLiteral("{\"n\":4293000999}") << qint64(4293000999);
        QTest::newRow("missing") << QStringLiteral("{}") << qint64(-1);
    }
    void extractInt()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(JsonDetails::extract<qint64>(JsonDetails::read(text), "n", qint64(-1)), expected);
    }

    void extractBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1 = the default (here: the default is "true" and "false" both tried)
        QTest::newRow("text 1") << QStringLiteral("{\"b\":\"1\"}") << 1;
        QTest::newRow("text 0") << QStringLiteral("{\"b\":\"0\"}") << 0;
        QTest::newRow("number 1") << QStringLiteral("{\"b\":1}") << 1;
        QTest::newRow("number 0") << QStringLiteral("{\"b\":0}") << 0;
        QTest::newRow("true") << QStringLiteral("{\"b\":true}") << 1;
        QTest::newRow("yes") << QStringLiteral("{\"b\":\"yes\"}") << -1;
        QTest::newRow("number 2") << QStringLiteral("{\"b\":2}") << -1;
        QTest::newRow("missing") << QStringLiteral("{}") << -1;
    }
    void extractBool()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const Map m = JsonDetails::read(text);
        // A value that is no recognised boolean is asked for twice with opposite defaults. Getting
        // each default back shows that the member itself had no influence.
        if (expected < 0) {
            QCOMPARE(JsonDetails::extract<bool>(m, "b", true), true);
            QCOMPARE(JsonDetails::extract<bool>(m, "b", false), false);
        } else {
            // The default passed is the opposite of the expected answer: for expected 1 it is
            // false, for expected 0 it is true. A correct result can therefore come only from the
            // member.
            QCOMPARE(JsonDetails::extract<bool>(m, "b", expected == 0), expected == 1);
        }
    }

    void extractText()
    {
        const Map m = JsonDetails::read(QStringLiteral("{\"a\":12,\"b\":\"x\",\"c\":null,\"d\":2.0}"));
        QCOMPARE(JsonDetails::extract<QString>(m, "a", "def"), QStringLiteral("12"));
        QCOMPARE(JsonDetails::extract<QString>(m, "b", "def"), QStringLiteral("x"));
        // A null member counts as absent here and gives the default, the same as the unknown name
        // "zz" below.
        QCOMPARE(JsonDetails::extract<QString>(m, "c", "def"), QStringLiteral("def"));
        QCOMPARE(JsonDetails::extract<QString>(m, "d", "def"), QStringLiteral("2.0"));
        QCOMPARE(JsonDetails::extract<QString>(m, "zz", "def"), QStringLiteral("def"));
    }

    void merge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("remove and append")
            << QStringLiteral("{\"a\":1,\"b\":2}") << QStringLiteral("{\"b\":2,\"c\":3}");
        QTest::newRow("from empty") << QString() << QStringLiteral("{\"c\":3}");
        QTest::newRow("from invalid") << QStringLiteral("{oops") << QStringLiteral("{\"c\":3}");
        QTest::newRow("replace in place")
            << QStringLiteral("{\"c\":1,\"z\":2.0,\"a\":9}") << QStringLiteral("{\"c\":3,\"z\":2.0}");
    }
    void merge()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // A null value in the changes removes the member, other values replace or append. For
        // {"c":1,"z":2.0,"a":9} this sets c to 3 in its old first place, leaves z alone and drops
        // a. Removing an a that is not there, as in the row "from empty", adds nothing.
        const Map changes{{"a", JsonValue()}, {"c", JsonValue(3)}};
        QCOMPARE(JsonDetails::merge(text, changes), expected);
    }

    void writesByteExactForms()
    {
        // Covers the spellings that must not drift: whole doubles keep ".0" and get no exponent,
        // 0.1 stays short, Persian letters are written raw, and only the quote, the line feed and
        // the backslash are escaped. The nested object lists b before a, so order has to hold
        // below the top level too.
        const Map changes{
            {"qty", JsonValue(2.0)},
            {"off", JsonValue(12000.0)},
            {"p", JsonValue(0.1)},
            {"t", JsonValue(QStringLiteral("سلام \"ق\"\n\\"))},
            {"n", JsonValue::array({JsonValue(1), JsonValue(true), JsonValue::object({{"b", 2}, {"a", 1}})})}};
        QCOMPARE(JsonDetails::merge(QString(), changes),
                 QStringLiteral("{\"qty\":2.0,\"off\":12000.0,\"p\":0.1,"
                                "\"t\":\"سلام \\\"ق\\\"\\n\\\\\",\"n\":[1,true,{\"b\":2,\"a\":1}]}"));
    }

    // A lone surrogate is not a character: written raw the text would not be valid UTF-8 on
    // disk or on the wire, written escaped it comes back as one; it is written as U+FFFD, and a
    // whole pair stays as it is.
    void surrogatesWriteValidJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lone high") << (QStringLiteral("a") + QChar(0xD83D)) << QStringLiteral("\"a\uFFFD\"");
        QTest::newRow("lone low") << (QString(QChar(0xDE00)) + QStringLiteral("b")) << QStringLiteral("\"\uFFFDb\"");
        // This emoji is the pair D83D DE00, the very two halves that the rows above use alone.
        QTest::newRow("pair") << QStringLiteral("😀") << QStringLiteral("\"😀\"");
    }
    void surrogatesWriteValidJson()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString written = JsonValue(text).encode();
        QCOMPARE(written, expected);
        QCOMPARE(JsonText::quote(text), expected); // one quoting for every JSON writer
        JsonValue back;
        QVERIFY(parseJson(written, back));
        // mid() takes the surrounding quotes off the expected text. Reading back gives U+FFFD and
        // not the original half, so the replacement is final.
        QCOMPARE(back.toString(), expected.mid(1, expected.size() - 2));
    }

    void roundTripsStoredText_data()
    {
        QTest::addColumn<QString>("text");
        // The sign of -0.0, the inner order y before x and a control character written as an
        // escape would each be lost by a reader that normalises values.
        QTest::newRow("nested order") << QStringLiteral("{\"z\":{\"y\":1,\"x\":[2.5,-0.0,\"\\u0001\"]},\"a\":false}");
        QTest::newRow("escapes") << QStringLiteral("{\"k\":\"a\\tb\\u001fc\"}");
        QTest::newRow("unicode") << QStringLiteral("{\"نام\":\"کیک\"}");
    }
    void roundTripsStoredText()
    {
        QFETCH(QString, text);
        // With no changes merge is just a read followed by a write, so any difference in the text
        // comes from one of those two.
        QCOMPARE(JsonDetails::merge(text, Map()), text);
    }

    // What the shop and the sync read out of a server's answer: numbers as the server wrote
    // them, whatever a double would make of them.
    void scalarTextKeepsWrittenForms_data()
    {
        QTest::addColumn<JsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("present");
        QTest::newRow("text") << JsonValue(QStringLiteral("not_found")) << QStringLiteral("not_found") << true;
        QTest::newRow("decimal as written")
            << JsonDetails::read(QStringLiteral("{\"v\":1.50}")).value("v") << QStringLiteral("1.50") << true;
        // Above 9223372036854775807, the highest qint64, and with more digits than a double holds,
        // so the digits can only come from the text as it was written.
        QTest::newRow("integer beyond a double")
            << JsonDetails::read(QStringLiteral("{\"v\":12345678901234567891}")).value("v")
            << QStringLiteral("12345678901234567891") << true;
        QTest::newRow("integer made here") << JsonValue(qint64(42)) << QStringLiteral("42") << true;
        QTest::newRow("decimal made here") << JsonValue(2.5) << QStringLiteral("2.5") << true;
        QTest::newRow("true") << JsonValue(true) << QStringLiteral("yes") << true;
        QTest::newRow("false") << JsonValue(false) << QStringLiteral("no") << true;
        QTest::newRow("null") << JsonValue() << QString() << false;
        QTest::newRow("list") << JsonValue::array({JsonValue(1)}) << QString() << false;
        QTest::newRow("object") << JsonDetails::read(QStringLiteral("{\"v\":{}}")).value("v") << QString() << false;
    }
    void scalarTextKeepsWrittenForms()
    {
        QFETCH(JsonValue, value);
        QFETCH(QString, expected);
        QFETCH(bool, present);
        // The two words passed in are what true and false turn into. Null, lists and objects have
        // no scalar text and give an empty optional, which is not the same as empty text.
        const std::optional<QString> text = JsonDetails::scalarText(value, QStringLiteral("yes"), QStringLiteral("no"));
        QCOMPARE(text.has_value(), present);
        QCOMPARE(text.value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(TestJsonDetails)
#include "tst_jsondetails.moc"
