/*
 * Drives InputFilters::apply the way a text field would: each call gets the state before an edit,
 * the state the edit would leave, a length limit and a number of decimals, and returns the state
 * to show. The helpers turn typing, pasting and deleting into such calls, and typing feeds each
 * result into the next call. The tests cover card numbers, amounts, digit-only fields and plain
 * text, checking the shown text and often the cursor. Most calls use a limit of 100 so that length
 * plays no part; the limit tests lower it.
 */
#include "core/InputFormatters.h"

#include <QtTest>

using InputFilters::FieldKind;

namespace {
// Types each character at the end of the field, one edit at a time.
EditState typeAll(FieldKind kind, const QString &chars, int decimals = 2, EditState s = {})
{
    // The new character is added to the formatted text, separators included, so the filter must
    // cope with its own output. Passing s continues from an earlier result instead of an empty
    // field.
    for (QChar c : chars) {
        const EditState after = EditState::atEnd(s.text + c);
        s = InputFilters::apply(kind, s, after, 100, decimals);
    }
    return s;
}
// The whole text arrives as one edit into an empty field, so the filter sees no steps in between.
EditState paste(FieldKind kind, const QString &text, int decimals = 2)
{
    return InputFilters::apply(kind, EditState(), EditState::atEnd(text), 100, decimals);
}
EditState backspace(FieldKind kind, const EditState &s)
{
    // Removes the last shown character, whether digit or separator, and leaves the cursor at the
    // end.
    const QString t = s.text.left(s.text.size() - 1);
    return InputFilters::apply(kind, s, EditState::atEnd(t), 100, 2);
}
} // namespace

class TestInputFormatters : public QObject
{
    Q_OBJECT
private slots:
    void cardTyping()
    {
        EditState s = typeAll(FieldKind::Card, "12345");
        // The space appears with the fifth digit, not after the fourth, and the cursor moves past
        // it to 6.
        QCOMPARE(s.text, QStringLiteral("1234 5"));
        QCOMPARE(s.cursor(), 6);
        // Eleven more digits make 16, and with three spaces the text is 19 characters long.
        s = typeAll(FieldKind::Card, "67890123456", 2, s);
        QCOMPARE(s.text, QStringLiteral("1234 5678 9012 3456"));
        // Past 19 characters nothing more goes in.
        QCOMPARE(typeAll(FieldKind::Card, "7", 2, s).text, s.text);
        QCOMPARE(typeAll(FieldKind::Card, "1234 5").text, QStringLiteral("1234 5"));
        QCOMPARE(typeAll(FieldKind::Card, "12a3-4").text, QStringLiteral("1234"));
    }
    void cardDeleting()
    {
        // Deleting the 5 from "1234 5" leaves "1234 ", and the filter must take the trailing space
        // away too.
        const EditState s = backspace(FieldKind::Card, typeAll(FieldKind::Card, "12345"));
        QCOMPARE(s.text, QStringLiteral("1234"));
        QCOMPARE(s.cursor(), 4);
    }
    void cardPaste()
    {
        // Pasted digits are not grouped as typed ones are: a run of 16 stays whole, and a 17th is
        // set off by a single space.
        QCOMPARE(paste(FieldKind::Card, "1234567890123456").text, QStringLiteral("1234567890123456"));
        QCOMPARE(paste(FieldKind::Card, "12345678901234567").text, QStringLiteral("1234567890123456 7"));
    }

    void amountTyping_data()
    {
        // Each row is run twice, typed one character at a time and pasted whole, and both ways
        // must show the same text.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouping") << "1234" << 2 << "1,234";
        QTest::newRow("persian digits and point") << "۱۲۳۴٫۵" << 2 << "1,234.5";
        QTest::newRow("decimals cut") << "1234.567" << 2 << "1,234.56";
        // With no decimals the digits after the point are dropped, but the point itself stays.
        QTest::newRow("no decimals") << "12.5" << 0 << "12.";
        QTest::newRow("leading point") << ".5" << 2 << "0.5";
        QTest::newRow("leading zeros") << "007" << 2 << "7";
        QTest::newRow("second point at end dropped") << "1.2." << 2 << "1.2";
        QTest::newRow("point alone") << "." << 2 << "0.";
        QTest::newRow("minus dropped") << "-500" << 2 << "500";
        QTest::newRow("letters refused") << "12a3b" << 2 << "123";
        QTest::newRow("only letters") << "abc" << 2 << "";
        QTest::newRow("persian letters") << "۵ هزار" << 2 << "5";
        // This value is beyond a signed 64-bit integer and has more digits than a double holds
        // exactly; the next row is beyond an unsigned one as well. Formatting by way of such a
        // number would change digits.
        QTest::newRow("twenty digits exact") << "12345678901234567891" << 2 << "12,345,678,901,234,567,891";
        QTest::newRow("twenty digits with decimals")
            << "99999999999999999999.99" << 2 << "99,999,999,999,999,999,999.99";
    }
    void amountTyping()
    {
        QFETCH(QString, typed);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        const EditState s = typeAll(FieldKind::Price, typed, decimals);
        QCOMPARE(s.text, shown);
        QCOMPARE(s.cursor(), int(shown.size()));
        QCOMPARE(paste(FieldKind::Price, typed, decimals).text, shown);
    }
    void amountSteps()
    {
        QStringList seen;
        EditState s;
        for (QChar c : QStringLiteral("1234")) {
            s = InputFilters::apply(FieldKind::Price, s, EditState::atEnd(s.text + c), 100, 2);
            seen << s.text;
        }
        QCOMPARE(seen, (QStringList{"1", "12", "123", "1,234"}));
        // A point typed after the first digit of "12.5" wins over the old one.
        const EditState mid =
            InputFilters::apply(FieldKind::Price, EditState::atEnd("12.5"), EditState::at("1.2.5", 2), 100, 2);
        // The cursor at 2 stands just after the new point in "1.2.5", which marks that point as
        // the one to keep; the later one goes, leaving "1.25".
        QCOMPARE(mid.text, QStringLiteral("1.25"));
        // A digit typed in the middle regroups and puts the cursor at the end.
        const EditState ins =
            InputFilters::apply(FieldKind::Price, EditState::atEnd("1,234"), EditState::at("19,234", 2), 100, 2);
        QCOMPARE(ins.text, QStringLiteral("19,234"));
        QCOMPARE(ins.cursor(), 6);
        // Deleting so that the cursor ends at the start leaves the edit as it was.
        const EditState del =
            InputFilters::apply(FieldKind::Price, EditState::atEnd("1,234"), EditState::at(",234", 0), 100, 2);
        // With the cursor at 0 the text is not regrouped, so even the leading comma stays.
        QCOMPARE(del.text, QStringLiteral(",234"));
    }
    void limits()
    {
        // OnlyNum drops the Persian digit, whereas Price turns Persian digits into Latin ones.
        QCOMPARE(InputFilters::apply(FieldKind::OnlyNum, {}, EditState::atEnd("12۳4a"), 100, 2).text,
                 QStringLiteral("124"));
        const QString longAmount(30, QLatin1Char('9'));
        // 15 characters, separators included.
        QCOMPARE(paste(FieldKind::Price, "1234567890123").text.size(), 17);
        // Thirteen digits need four commas, 17 characters in all. A limit of 15 leaves room for
        // twelve digits and three commas.
        QCOMPARE(InputFilters::apply(FieldKind::Price, {}, EditState::atEnd("1234567890123"), 15, 2).text.size(), 15);
        QVERIFY(InputFilters::apply(FieldKind::Price, {}, EditState::atEnd(longAmount), 100, 2).text.size() > 30);
    }
    // A text edit past the limit loses the end of what it put in, never the text already there.
    void textLimitCutsWhatWasPutIn_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // the selection the edit replaced
        QTest::addColumn<QString>("put");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("cursor");
        // The edit gives "abcWXYZdef", 10 characters against a limit of 8, so the last two
        // inserted ones go. The cursor lands after what remains of the insertion, at 5.
        QTest::newRow("into the middle") << "abcdef" << 3 << 3 << "WXYZ" << 8 << "abcWXdef" << 5;
        QTest::newRow("at the end") << "abc" << 3 << 3 << "defgh" << 5 << "abcde" << 5;
        QTest::newRow("at the start") << "نام" << 0 << 0 << "کالای" << 6 << "کالنام" << 3;
        QTest::newRow("over a selection") << "abcdef" << 1 << 3 << "VWXYZ" << 7 << "aVWXdef" << 4;
        // Nothing of the insertion fits, so the old state comes back whole, with its cursor at the
        // end (5) rather than at the insertion point.
        QTest::newRow("into a full field") << "abcde" << 2 << 2 << "XY" << 5 << "abcde" << 5;
        QTest::newRow("fits") << "abc" << 1 << 1 << "XY" << 5 << "aXYbc" << 3;
    }
    void textLimitCutsWhatWasPutIn()
    {
        QFETCH(QString, before);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, put);
        QFETCH(int, max);
        QFETCH(QString, kept);
        QFETCH(int, cursor);
        const QString after = before.left(from) + put + before.mid(to);
        // The cursor of the new state sits right after the inserted text; together with the old
        // text this tells the filter which part was put in.
        const EditState s = InputFilters::apply(FieldKind::Text, EditState::atEnd(before),
                                                EditState::at(after, int(from + put.size())), max, 2);
        QCOMPARE(s.text, kept);
        QCOMPARE(s.cursor(), cursor);
    }
    void amountLimitKeepsGroups_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("shown");
        // A sixteenth digit would need 21 characters: the keystroke is refused, the groups stay.
        QTest::newRow("typed past 20") << "123,456,789,012,345"
                                       << "123,456,789,012,3456" << 20 << "123,456,789,012,345";
        QTest::newRow("pasted past 15") << ""
                                        << "1234567890123" << 15 << "123,456,789,012";
        // The result has 19 characters, one below the limit, because a sixteenth digit would also
        // bring a fifth comma.
        QTest::newRow("pasted past 20") << ""
                                        << "12345678901234567890" << 20 << "123,456,789,012,345";
        // Fully formatted this would be "12,345,678.25", 13 characters. Dropping the two decimals
        // reaches 11, so the whole part keeps all its digits.
        QTest::newRow("decimals dropped first") << ""
                                                << "12345678.25" << 11 << "12,345,678.";
        // The field already holds 31 characters, more than the limit. The extra digit is refused,
        // but the existing amount is not cut down to 20.
        QTest::newRow("full field") << "123,456,789,012,345,678,901,234"
                                    << "123,456,789,012,345,678,901,2345" << 20 << "123,456,789,012,345,678,901,234";
        QTest::newRow("persian digits") << ""
                                        << "۱۲۳۴۵۶۷" << 7 << "123,456";
    }
    void amountLimitKeepsGroups()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(int, max);
        QFETCH(QString, shown);
        const EditState s =
            InputFilters::apply(FieldKind::Price, EditState::atEnd(before), EditState::atEnd(typed), max, 2);
        QCOMPARE(s.text, shown);
    }
};

QTEST_GUILESS_MAIN(TestInputFormatters)
#include "tst_inputformatters.moc"
