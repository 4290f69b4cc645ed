/*
 * Checks the number handling of the grid's input fields, along with id lists, message texts and
 * one theme colour. Typed text goes through toEn, which turns Persian and Arabic-Indic digits into
 * Latin ones. From there it is either worked out against a cell's current value by eval, or
 * grouped for display by BEThousandFormatter. Most tests are tables of input and expected text,
 * and several compare two routes to the same result, such as eval with read plus evaluate, or
 * pretty with format after toEn.
 */
#include "core/G.h"
#include "core/grid/BEStyle.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BPPickers.h"
#include "core/grid/BPText.h"
#include "core/grid/BulkNumPadTools.h"

#include <QtTest>

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
// QFETCH looks a column up by its name, so names and types must agree with addColumn.
class TestGridNumbers : public QObject
{
    Q_OBJECT
private slots:
    void toEn_data();
    void toEn();
    void norm_data();
    void norm();
    void eval_data();
    void eval();
    void isExpression_data();
    void isExpression();
    void format_data();
    void format();
    void pretty_data();
    void pretty();
    void editUpdate_data();
    void editUpdate();
    void idLists_data();
    void idLists();
    void idListBuild();
    void texts();
    void rowSelectedFollowsTheme();
};

void TestGridNumbers::toEn_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("persian digits") << "۱۲۳۴۵"
                                    << "12345";
    QTest::newRow("arabic-indic digits") << "٠١٢٣٤٥٦٧٨٩"
                                         << "0123456789";
    // The Arabic decimal sign becomes a point, while the Arabic thousands sign is removed.
    QTest::newRow("arabic point, separators") << "۱٬۲۳۴٫۵"
                                              << "1234.5";
    // Both the Latin and the Arabic comma count as grouping and vanish, so neither can serve as a
    // decimal sign.
    QTest::newRow("commas") << "1,234،5"
                            << "12345";
    QTest::newRow("text kept") << "abc ۱"
                               << "abc 1";
}

void TestGridNumbers::toEn()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(BulkNumPadTools::toEn(in), out);
}

void TestGridNumbers::norm_data()
{
    // Results have at most four decimals, with trailing zeros cut.
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("whole") << "12"
                           << "12";
    QTest::newRow("half") << "1.5"
                          << "1.5";
    // The fifth decimal is exactly 5, so the fourth goes up from 4 to 5.
    QTest::newRow("rounded half up") << "2.12345"
                                     << "2.1235";
    QTest::newRow("negative") << "-3"
                              << "-3";
    QTest::newRow("zeros cut") << "2.50000"
                               << "2.5";
    QTest::newRow("rounds to whole") << "0.99999"
                                     << "1";
    // Twenty digits exceed both a 64-bit integer and the precision of a double, so this fails if
    // the value passes through either.
    QTest::newRow("20 digits kept") << "12345678901234567890"
                                    << "12345678901234567890";
    QTest::newRow("20 digits and a fraction") << "12345678901234567890.12345"
                                              << "12345678901234567890.1235";
}

void TestGridNumbers::norm()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    // The parsed value is dereferenced unchecked, so the inputs in the table must be readable as
    // decimals.
    QCOMPARE(BulkNumPadTools::norm(*Decimal::fromText(in)), out);
}

void TestGridNumbers::eval_data()
{
    // The column "current" is the number already in the cell. A leading operator applies to it, a
    // plain number replaces it, and text that can't be read leaves it as it was.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("result");
    // With plus or minus, a percentage is taken of the current value: 1000 + 100 = 1100.
    QTest::newRow("plus percent") << "+10%"
                                  << "1000"
                                  << "1100";
    QTest::newRow("plus percent of 120") << "+10%"
                                         << "120"
                                         << "132";
    // A leading minus is an operator, not a sign: 30 - 50 = -20.
    QTest::newRow("minus") << "-50"
                           << "30"
                           << "-20";
    QTest::newRow("minus of 120") << "-50"
                                  << "120"
                                  << "70";
    QTest::newRow("minus percent") << "-50%"
                                   << "30"
                                   << "15";
    QTest::newRow("times") << "*1.5"
                           << "120"
                           << "180";
    // With times or divide, the percentage is a plain factor: 30 * 0.5 = 15, and in the divide
    // case below 30 / 0.5 = 60.
    QTest::newRow("times percent") << "*50%"
                                   << "30"
                                   << "15";
    QTest::newRow("divide") << "/3"
                            << "2.5"
                            << "0.8333";
    QTest::newRow("divide percent") << "/50%"
                                    << "30"
                                    << "60";
    // Division by zero keeps the current value, and so does a zero percentage.
    QTest::newRow("divide by zero") << "/0"
                                    << "120"
                                    << "120";
    QTest::newRow("divide by zero percent") << "/0%"
                                            << "120"
                                            << "120";
    QTest::newRow("plain") << "۱۲۵"
                           << "120"
                           << "125";
    // Without an operator there is nothing to take a percentage of, so the sign is dropped and 10
    // becomes the value.
    QTest::newRow("plain percent ignored") << "10%"
                                           << "120"
                                           << "10";
    QTest::newRow("letters") << "12abc"
                             << "120"
                             << "120";
    QTest::newRow("lone operator") << "+"
                                   << "120"
                                   << "120";
    QTest::newRow("lone percent") << "%"
                                  << "120"
                                  << "120";
    QTest::newRow("exponent is no decimal") << "1e5"
                                            << "120"
                                            << "120";
    QTest::newRow("exponent after operator") << "+1e5"
                                             << "120"
                                             << "120";
    QTest::newRow("empty") << "  "
                           << "7"
                           << "7";
    QTest::newRow("empty counts as zero") << "+5"
                                          << "0"
                                          << "5";
    QTest::newRow("20 digits") << "12345678901234567891"
                               << "0"
                               << "12345678901234567891";
    // The sum grows to 21 digits and must stay exact.
    QTest::newRow("20 digits plus") << "+1"
                                    << "99999999999999999999"
                                    << "100000000000000000000";
    QTest::newRow("operator result rounded") << "*1.00005"
                                             << "1"
                                             << "1.0001";
    // The forms a value applied to many rows takes, read once and worked out per row.
    QTest::newRow("percent on 4 decimals") << "+10%"
                                           << "12.3456"
                                           << "13.5802";
    // 12.3455 * 1.1 is 13.58005, a tie at the fifth decimal; for a negative value it rounds away
    // from zero, to -13.5801.
    QTest::newRow("percent on a negative") << "+10%"
                                           << "-12.3455"
                                           << "-13.5801";
    // The exact result 0.00011 rounds back to 0.0001, so the cell doesn't change.
    QTest::newRow("percent too small to show") << "+10%"
                                               << "0.0001"
                                               << "0.0001";
    // The percentage keeps the sign of the current value: -80.0004 + 10.00005 = -70.00035, which
    // rounds to -70.0004.
    QTest::newRow("minus percent on a negative") << "-12.5%"
                                                 << "-80.0004"
                                                 << "-70.0004";
    QTest::newRow("grouped plain") << "12,500"
                                   << "120"
                                   << "12500";
    // 0.75 + 1500.25 is exactly 1501, and the result carries no trailing zeros.
    QTest::newRow("grouped operand") << "+1,500.25"
                                     << "0.75"
                                     << "1501";
    QTest::newRow("arabic percent sign") << "+1.5٪"
                                         << "200"
                                         << "203";
    QTest::newRow("persian operand") << "*۲"
                                     << "2.5"
                                     << "5";
    QTest::newRow("blank after operator") << "+ 5"
                                          << "1"
                                          << "6";
    // The first character is the operator and the second belongs to the number: 1 + (-5) = -4.
    QTest::newRow("sign after operator") << "+-5"
                                         << "1"
                                         << "-4";
    // eval rejects a number with two points and keeps the current value, whereas format repairs
    // the same digits to 1.23.
    QTest::newRow("two points") << "+1.2.3"
                                << "1"
                                << "1";
    // The operand still fits a 64-bit integer but has more digits than a double can hold exactly.
    QTest::newRow("19 digits operand") << "+1234567890123456789"
                                       << "1"
                                       << "1234567890123456790";
    QTest::newRow("divide percent to a fraction") << "/30%"
                                                  << "1"
                                                  << "3.3333";
}

void TestGridNumbers::eval()
{
    QFETCH(QString, text);
    QFETCH(QString, current);
    QFETCH(QString, result);
    // The current value is dereferenced unchecked here too, so a blank cell has to be given as
    // "0", not as an empty text.
    const Decimal r = BulkNumPadTools::eval(text, *Decimal::fromText(current));
    QCOMPARE(r.toString(), result);
    // Read once, worked out on the stored number: the same value.
    QCOMPARE(BulkNumPadTools::evaluate(BulkNumPadTools::read(text), *Decimal::fromText(current)).toString(), result);
}

void TestGridNumbers::isExpression_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expr");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("plain") << "125" << false;
    // A percent sign is enough to count as an expression, even though eval then ignores it when no
    // operator stands in front.
    QTest::newRow("percent") << "10%" << true;
    QTest::newRow("arabic percent") << "10٪" << true;
    QTest::newRow("operator") << "+10" << true;
    // An operator needs something after it to count.
    QTest::newRow("lone operator") << "-" << false;
    QTest::newRow("blanks around") << "  *2 " << true;
}

void TestGridNumbers::isExpression()
{
    QFETCH(QString, text);
    QFETCH(bool, expr);
    QCOMPARE(BulkNumPadTools::isExpression(text), expr);
}

void TestGridNumbers::format_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("millions") << "1234567"
                              << "1,234,567";
    QTest::newRow("three") << "123"
                           << "123";
    QTest::newRow("four") << "1234"
                          << "1,234";
    QTest::newRow("fraction") << "12345.678"
                              << "12,345.678";
    // The later point goes but its digits stay, so 1.2.3 reads 1.23.
    QTest::newRow("second point dropped") << "1.2.3"
                                          << "1.23";
    // Half-typed numbers keep their shape: no zero is put before a leading point, and a trailing
    // point stays.
    QTest::newRow("lone fraction") << ".5"
                                   << ".5";
    QTest::newRow("trailing point") << "12."
                                    << "12.";
    QTest::newRow("plus percent") << "+1500%"
                                  << "+1,500%";
    QTest::newRow("minus") << "-2500"
                           << "-2,500";
    QTest::newRow("times") << "*2"
                           << "*2";
    QTest::newRow("arabic percent") << "10٪"
                                    << "10%";
    QTest::newRow("lone operator") << "-"
                                   << "-";
    QTest::newRow("lone percent") << "%"
                                  << "%";
    QTest::newRow("letters only") << "abc"
                                  << "";
    // Leading zeros are digits like the others: they stay and are grouped.
    QTest::newRow("leading zeros") << "0001234"
                                   << "0,001,234";
    // Digits past the twentieth are cut from the end, so the displayed number is shorter, not
    // rounded.
    QTest::newRow("25 digits keep 20") << "1234567890123456789012345"
                                       << "12,345,678,901,234,567,890";
    // A lone backslash passes through unchanged, although letters are removed.
    QTest::newRow("empty mark") << "\\"
                                << "\\";
    QTest::newRow("empty") << ""
                           << "";
}

void TestGridNumbers::format()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(BEThousandFormatter::format(in), out);
    // These inputs hold no Persian or Arabic-Indic digits, so pretty must give the same text as
    // format without a toEn call before it.
    QCOMPARE(BEThousandFormatter::pretty(in), out);
}

// pretty is format after toEn, also for the Persian and Arabic-Indic forms a paste brings.
void TestGridNumbers::pretty_data()
{
    QTest::addColumn<QString>("in");
    for (const char *t : {"۱۲٬۵۰۰", "+۱۰٪", "٠٫٥", "۱،۲۳۴٫۵۶", "-۲۵۰۰", "*۱٫۵%", "۱۲abc۳", ",", "٬٬", "\\", "+", "%",
                          "1,234,567.5", "12.3.4", "۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶۷۸۹۰۱۲۳", "/٪", " ۵ ", "+-5", "..5"})
        QTest::newRow(t) << QString::fromUtf8(t);
    // Seventy digits go far past the twenty that format keeps, so pretty must cut at the same
    // place.
    QTest::newRow("long") << QString(70, QLatin1Char('7')) + QStringLiteral(".5");
}

void TestGridNumbers::pretty()
{
    QFETCH(QString, in);
    // The expected text is computed, not written out. The check is that both routes agree; the
    // literal results are covered by the tables of format and toEn.
    QCOMPARE(BEThousandFormatter::pretty(in), BEThousandFormatter::format(BulkNumPadTools::toEn(in)));
}

void TestGridNumbers::editUpdate_data()
{
    // Carets are positions between characters. After regrouping, the caret should stay beside the
    // same digit, so commas added or removed before it shift its position.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("outCaret");
    QTest::newRow("fourth digit at the end") << "9999" << 4 << "9,999" << 5;
    // This is 1,234 just after its comma was deleted: the comma comes back and the caret stays in
    // front of it.
    QTest::newRow("comma deleted") << "1234" << 1 << "1,234" << 1;
    // A caret of -1 means none is set, and the result places it at the end of the new text.
    QTest::newRow("no selection") << "12345" << -1 << "12,345" << 6;
    QTest::newRow("persian digits") << "۱۲۳۴۵" << 5 << "12,345" << 6;
    // Three digits precede the caret in 1,2934. In 12,934 the third digit is followed by position
    // 4, so the number stays 4 although the comma has moved.
    QTest::newRow("digit in the middle") << "1,2934" << 4 << "12,934" << 4;
    // The letter disappears from the text, yet the expected caret is 4, after the third digit, as
    // if the letter still counted.
    QTest::newRow("letter before the caret") << "12a34" << 3 << "1,234" << 4;
    QTest::newRow("operator kept") << "+10004" << 6 << "+10,004" << 7;
}

void TestGridNumbers::editUpdate()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, out);
    QFETCH(int, outCaret);
    const BEEditValue v = BEThousandFormatter::formatEditUpdate({}, BEEditValue{text, caret, caret});
    QCOMPARE(v.text, out);
    // Base and extent are equal, so the result is a bare caret and not a selected range.
    QCOMPARE(v.selectionBase, outCaret);
    QCOMPARE(v.selectionExtent, outCaret);
}

void TestGridNumbers::idLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("empty") << "" << QList<qint64>{};
    QTest::newRow("outer marks") << "#12#5#" << QList<qint64>{12, 5};
    QTest::newRow("no outer marks") << "12#5" << QList<qint64>{12, 5};
    // A repeated id keeps its first place in the list.
    QTest::newRow("repeat kept first") << "#12#5#12#" << QList<qint64>{12, 5};
    QTest::newRow("single, no mark") << "12" << QList<qint64>{12};
    // Ids must be positive whole numbers; other pieces are skipped without spoiling the rest of
    // the list.
    QTest::newRow("zero, negative, words") << "#0#-3#x#7#" << QList<qint64>{7};
    QTest::newRow("persian digits") << "#۱۲#" << QList<qint64>{12};
}

void TestGridNumbers::idLists()
{
    QFETCH(QString, text);
    QFETCH(QList<qint64>, ids);
    QCOMPARE(BPPickers::parse(text), ids);
    // The round trip holds because the lists from the table have no repeats: build would write a
    // repeat out, and parse would then drop it.
    if (!ids.isEmpty())
        QCOMPARE(BPPickers::parse(BPPickers::build(ids)), ids);
}

void TestGridNumbers::idListBuild()
{
    QCOMPARE(BPPickers::build({}), QString());
    QCOMPARE(BPPickers::build({7}), QStringLiteral("#7#"));
    // build doesn't remove repeats; that happens in parse.
    QCOMPARE(BPPickers::build({3, 1, 3}), QStringLiteral("#3#1#3#"));
}

void TestGridNumbers::texts()
{
    QCOMPARE(BPText::importRowsCols(40, 6), QStringLiteral("40 ردیف × 6 ستون"));
    QCOMPARE(BPText::bulkDone(3), QStringLiteral("برای 3 سلول اعمال شد"));
    // The zero-width non-joiner is written as an escape because it can't be seen in the source,
    // and the comparison fails without it.
    QCOMPARE(BPText::deleteRowsConfirm(2), QStringLiteral("2 ردیف انتخاب\u200Cشده حذف شود؟"));
    QCOMPARE(BPText::draftFoundDesc(4, QStringLiteral("1403/01/02 - 09:07")),
             QStringLiteral("4 ردیف ثبت\u200Cنشده از 1403/01/02 - 09:07 باقی مانده است. بارگذاری شود؟"));
}

void TestGridNumbers::rowSelectedFollowsTheme()
{
    // The theme id is a global shared with other code. It is put back before the comparisons,
    // since a failing QCOMPARE leaves the function at once and would skip the restore.
    const int saved = G::selected_theme_id;
    G::selected_theme_id = 0;
    const QColor light = BEStyle::bgRowSelected();
    G::selected_theme_id = 1;
    const QColor dark = BEStyle::bgRowSelected();
    G::selected_theme_id = saved;
    QCOMPARE(light.name(), QStringLiteral("#fff0d2"));
    QCOMPARE(dark.name(), QStringLiteral("#3a3324"));
}

// A core application is enough here: QColor is a plain value class and needs no GUI application.
QTEST_GUILESS_MAIN(TestGridNumbers)
#include "tst_grid_numbers.moc"
