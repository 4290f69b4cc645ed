/*
 * Checks the Persian wording that DigitToWord::toWord gives for number texts, including the fixed
 * answers tooLong and badFormat. Each row pairs an input with its exact output, so joining words
 * and spaces count as much as the number words.
 */
#include "tools/DigitToWord.h"

#include <QtTest>

class TestDigitToWord : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
};

void TestDigitToWord::words_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("words");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("zero") << "0"
                          << "صفر";
    QTest::newRow("0.5") << "0.5"
                         << "صفر ممیز پنج";
    QTest::newRow("5.0") << "5.0"
                         << "پنج ممیز صفر";
    // Leading zeros of a fraction are read one by one and the rest as a number, so .05 and .5
    // sound different.
    QTest::newRow("12.05 reads its zero") << "12.05"
                                          << "دوازده ممیز صفر پنج";
    QTest::newRow("1.005 reads both zeros") << "1.005"
                                            << "یک ممیز صفر صفر پنج";
    QTest::newRow("0.05") << "0.05"
                          << "صفر ممیز صفر پنج";
    // A fraction of nothing but zeros is read as a single zero, the same as for "5.0".
    QTest::newRow("5.00") << "5.00"
                          << "پنج ممیز صفر";
    QTest::newRow("12.5") << "12.5"
                          << "دوازده ممیز پنج";
    QTest::newRow("12.50 reads its fraction whole") << "12.50"
                                                    << "دوازده ممیز پنجاه";
    QTest::newRow("12.") << "12."
                         << "دوازده";
    // One thousand is read without a leading "one"; from two thousand on, the count is spoken.
    QTest::newRow("1250") << "1250"
                          << "هزار و دویست و پنجاه";
    QTest::newRow("1001") << "1001"
                          << "هزار و یک";
    QTest::newRow("2000") << "2000"
                          << "دو هزار";
    QTest::newRow("999") << "999"
                         << "نهصد و نود و نه";
    QTest::newRow("1001000") << "1001000"
                             << "یک میلیون وهزار";
    // After exactly one trillion the joining "and" is absent, while two trillion has it.
    QTest::newRow("one trillion and five") << "1000000000005"
                                           << "یک تریلیون پنج";
    QTest::newRow("two trillion and five") << "2000000000005"
                                           << "دو تریلیون و پنج";
    QTest::newRow("fifteen nines")
        << "999999999999999"
        << "نهصد و نود و نه تریلیون و نهصد و نود و نه میلیارد و نهصد و نود و نه میلیون و نهصد و نود و "
           "نه هزار و نهصد و نود و نه";
    // The length is measured with the separators: this text has twelve digits but sixteen
    // characters, one more than the fifteen nines accepted above.
    QTest::newRow("sixteen characters") << "1,000,000,000,00" << DigitToWord::tooLong;
    QTest::newRow("separators removed") << "1,500"
                                        << "هزار و پانصد";
    // U+2212 is kept as a sign in the words; an ASCII hyphen is dropped like other stray
    // characters.
    QTest::newRow("minus sign") << QStringLiteral("\u221225") << "− بیست و پنج";
    QTest::newRow("hyphen is no sign") << "-25"
                                       << "بیست و پنج";
    QTest::newRow("no digits") << "abc" << DigitToWord::badFormat;
    QTest::newRow("lone point") << "." << DigitToWord::badFormat;
    // Digits must stand before the point, whereas "12." with none after it is accepted.
    QTest::newRow("no integer part") << ".5" << DigitToWord::badFormat;
    QTest::newRow("second point ignored") << "1.2.3"
                                          << "یک ممیز دو";
}

void TestDigitToWord::words()
{
    QFETCH(QString, number);
    QTEST(DigitToWord::toWord(number), "words");
}

QTEST_GUILESS_MAIN(TestDigitToWord)
#include "tst_digit_to_word.moc"
