/*
 * Sends awkward text and numbers along the paths by which data is stored and read again, and
 * checks that only the broken character changes. The paths are binding and reading a SQLite text
 * column, merging and reading the details JSON, encoding and decoding the accounts list, and
 * reading and writing documents through JsonText. Half a surrogate pair must come out as U+FFFD, a
 * byte order mark inside a string must survive, and numbers must keep their spelling. The database
 * tests open their own in-memory database and create the table t that the read() helper expects.
 */
#include "core/JsonText.h"
#include "core/Login.h"
#include "db/JsonDetails.h"
#include "db/Sqlite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// Text that pasted or received data can hold: half an emoji, a leading byte order mark, numbers
// no double can hold. None of it may change or take other data with it on the way to storage
// and back.
class TestOddText : public QObject
{
    Q_OBJECT

    static QString read(SqlConnection &db, const QString &stored)
    {
        // Emptying t first leaves the new row as the only one, so the SELECT below needs no
        // condition or order.
        db.exec(QStringLiteral("DELETE FROM t"));
        db.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)")).bind(1, stored).exec();
        auto q = db.prepare(QStringLiteral("SELECT v FROM t"));
        // The marker differs from empty text, so a missing row cannot pass for the stored empty
        // string of the row "empty".
        return q.step() ? q.text(0) : QStringLiteral("<no row>");
    }

private slots:
    void textThroughTheDatabase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QChar fffd(QChar::ReplacementCharacter);
        // The text after the broken half matters as much as the half itself: "bc" must still be
        // there, with one U+FFFD standing in for the one bad unit.
        QTest::newRow("lone high surrogate") << (QStringLiteral("a") + QChar(0xD800) + QStringLiteral("bc"))
                                             << (QStringLiteral("a") + fffd + QStringLiteral("bc"));
        QTest::newRow("lone low surrogate at the end")
            << (QStringLiteral("ab") + QChar(0xDC00)) << (QStringLiteral("ab") + fffd);
        // The emoji is the pair D83C DF81, so the text holds D83C D83C DF81. The first unit has no
        // partner and is replaced; the decoder must then start afresh at the second unit, or the
        // emoji would be lost with it.
        QTest::newRow("high surrogate before another high")
            << (QString(QChar(0xD83C)) + QStringLiteral("🎁x")) << (QString(fffd) + QStringLiteral("🎁x"));
        QTest::newRow("emoji") << QStringLiteral("هدیه 🎁") << QStringLiteral("هدیه 🎁");
        // Decoders commonly take U+FEFF at the start of UTF-8 as a byte order mark and drop it.
        // Here it is the first character of the text and has to stay.
        QTest::newRow("leading U+FEFF") << QStringLiteral("\uFEFFعلی") << QStringLiteral("\uFEFFعلی");
        QTest::newRow("empty") << QString() << QString();
    }
    void textThroughTheDatabase()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        SqlConnection db(QStringLiteral(":memory:"));
        db.exec(QStringLiteral("CREATE TABLE t (v TEXT)"));
        QCOMPARE(read(db, text), expected);
        // Empty text stays text, never NULL.
        auto q = db.prepare(QStringLiteral("SELECT typeof(v) FROM t"));
        // The row "empty" binds a null QString. Were that bound as SQL NULL, typeof would answer
        // 'null', although the text read back would look just as empty.
        QVERIFY(q.step());
        QCOMPARE(q.text(0), QStringLiteral("text"));
    }

    // The details column: a broken emoji in one member must not cost the others.
    void detailsKeepEveryMember()
    {
        SqlConnection db(QStringLiteral(":memory:"));
        db.exec(QStringLiteral("CREATE TABLE t (v TEXT)"));
        // The half pair is the last character, so in the JSON text it stands right before the
        // closing quote. A conversion that took the next character along with it would break the
        // string and every member after it.
        const QString gift = QStringLiteral("gift ") + QChar(0xD83C);
        const QString details = JsonDetails::merge(QStringLiteral("{\"qty\":3}"),
                                                   JsonDetails::Map{{"note", JsonValue(gift)}, {"off", JsonValue(2)}});
        const JsonDetails::Map back = JsonDetails::read(read(db, details));
        QCOMPARE(back.members().size(), 3);
        QCOMPARE(JsonDetails::extract<QString>(back, "note", "<none>"), QStringLiteral("gift \uFFFD"));
        QCOMPARE(JsonDetails::extract<int>(back, "qty", 0), 3);
        QCOMPARE(JsonDetails::extract<int>(back, "off", 0), 2);

        // The same member as it arrives escaped from elsewhere.
        const JsonDetails::Map escaped = JsonDetails::read(
            read(db, QStringLiteral("{\"note\":\"gift \\ud83c\",\"pair\":\"\\ud83c\\udf81\",\"qty\":3}")));
        QCOMPARE(JsonDetails::extract<QString>(escaped, "note", "<none>"), QStringLiteral("gift \uFFFD"));
        QCOMPARE(JsonDetails::extract<QString>(escaped, "pair", "<none>"), QStringLiteral("🎁"));
        QCOMPARE(JsonDetails::extract<int>(escaped, "qty", 0), 3);
    }

    void numbersKeepTheirTextThroughAMerge_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("30 digits") << QStringLiteral("123456789012345678901234567890");
        // One below the lowest signed 64-bit value, so reading it as an integer would overflow.
        QTest::newRow("negative beyond 64 bits") << QStringLiteral("-9223372036854775809");
        // A double ends near 1.8e308, so this would become infinity, which JSON cannot write;
        // 1e-400 below would shrink to zero.
        QTest::newRow("beyond a double") << QStringLiteral("1e400");
        QTest::newRow("below a double") << QStringLiteral("1e-400");
        QTest::newRow("more digits than a double") << QStringLiteral("0.10000000000000000000001");
        // Equal to 2500, but the capital E and the plus sign must come back as they were written.
        QTest::newRow("exponent form") << QStringLiteral("2.5E+3");
    }
    void numbersKeepTheirTextThroughAMerge()
    {
        QFETCH(QString, number);
        const QString stored =
            QStringLiteral("{\"n\":") + number + QStringLiteral(",\"a\":[") + number + QStringLiteral("]}");
        // The number stands once as a member and once inside a list, since nested values must keep
        // their text as well. The merge adds an unrelated member b, so the whole document is
        // really rewritten.
        QCOMPARE(JsonDetails::merge(stored, JsonDetails::Map{{"b", JsonValue(1)}}),
                 QStringLiteral("{\"n\":") + number + QStringLiteral(",\"a\":[") + number
                     + QStringLiteral("],\"b\":1}"));
    }

    void escapesTakeExactlyFourHexDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("four digits") << QStringLiteral("\"\\u0041\"") << true;
        QTest::newRow("upper case") << QStringLiteral("\"\\u06CC\"") << true;
        // Sign, "0x" and blank each fill the four places with something that general number
        // parsers accept as hex. An escape takes four hex digits and nothing else.
        QTest::newRow("sign") << QStringLiteral("\"\\u+041\"") << false;
        QTest::newRow("0x") << QStringLiteral("\"\\u0x41\"") << false;
        QTest::newRow("blank") << QStringLiteral("\"\\u 041\"") << false;
        // The fourth place is the closing quote, which must not be taken as part of the escape.
        QTest::newRow("three digits") << QStringLiteral("\"\\u041\"") << false;
    }
    void escapesTakeExactlyFourHexDigits()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        JsonValue v;
        QCOMPARE(parseJson(text, v), valid);
    }

    // The saved accounts list as it is stored and read again.
    void savedAccountsKeepALeadingByteOrderMark()
    {
        Account a;
        a.userName = QStringLiteral("\uFEFFali");
        a.pass = QStringLiteral("p") + QChar(0xDC00);
        // The name keeps its leading mark, while the lone low half in the password is replaced, so
        // an account with such a password does not read back equal to the one that was saved.
        const QList<Account> back = Account::decode(Account::encode({a}));
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().userName, QStringLiteral("\uFEFFali"));
        QCOMPARE(back.first().pass, QStringLiteral("p\uFFFD"));
    }

    // Server replies and stored documents read through Qt's JSON reader.
    void documentsKeepAByteOrderMarkInTheirStrings_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("first"); // the first string of the array
        // The UTF-8 bytes of U+FEFF. The rows place them where they are text, where they only open
        // the document, and where JSON allows nothing of the kind.
        const QByteArray bom("\xEF\xBB\xBF");
        QTest::newRow("opening a string") << "[\"" + bom + "ali\"]" << true << QStringLiteral("\uFEFFali");
        QTest::newRow("the whole string") << "[\"" + bom + "\"]" << true << QStringLiteral("\uFEFF");
        // The JSON holds two backslashes, which are one escaped backslash, so the mark after them
        // is ordinary text. In the last row a single backslash makes the mark part of an invalid
        // escape.
        QTest::newRow("after an escaped backslash") << "[\"\\\\" + bom + "\"]" << true << QStringLiteral("\\\uFEFF");
        // Before the document the mark is skipped and does not show up in the first string.
        QTest::newRow("opening the document") << bom + "[\"a\"]" << true << QStringLiteral("a");
        QTest::newRow("escaped") << QByteArray("[\"\\ufeffa\"]") << true << QStringLiteral("\uFEFFa");
        QTest::newRow("between values") << "[\"a\"," + bom + "\"b\"]" << false << QString();
        QTest::newRow("after a lone backslash") << "[\"\\" + bom + "\"]" << false << QString();
    }
    void documentsKeepAByteOrderMarkInTheirStrings()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(QString, first);
        QJsonParseError err{};
        const QJsonDocument doc = JsonText::readDocument(json, &err);
        QCOMPARE(err.error == QJsonParseError::NoError, valid);
        // A refused document has no first string to compare, so these rows end with the error
        // check.
        if (!valid)
            return;
        QCOMPARE(doc.array().at(0).toString(), first);
        // Written and read again, the text is the same.
        QCOMPARE(JsonText::readDocument(JsonText::writeDocument(doc)).array().at(0).toString(), first);
    }
};

QTEST_GUILESS_MAIN(TestOddText)
#include "tst_odd_text.moc"
