#include "ui/MyText.h"

#include <QApplication>
#include <QtTest>

// A wrapped text control measures its own size hint: it must stay what a label of the same
// characters in the same font asks of a layout.
class TestTextMeasure : public QObject
{
    Q_OBJECT

private slots:
    void wrappedHintIsTheLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        const QString words = QStringLiteral(
            "مانده از فروش این فاکتور پس از دریافت‌ها و چک‌ها ");
        QTest::newRow("one short line") << words << 14.0;
        QTest::newRow("one line of half the width") << words.repeated(2) << 14.0;
        QTest::newRow("one long line") << words.repeated(4) << 14.0;
        QTest::newRow("a long line under a short one") << QStringLiteral("جمع\n") + words.repeated(2) << 14.0;
        QTest::newRow("a paragraph") << words.repeated(30) << 12.0;
        QTest::newRow("two lines as written") << QStringLiteral(
            "مجموع دریافتی‌ها: ۱۲,۵۰۰ تومان\nمانده از فروش: ۲,۵۰۰,۰۰۰,۰۰۰ تومان")
                                              << 14.0;
        QTest::newRow("many short lines") << QStringLiteral("یک دو سه چهار پنج شش هفت هشت\n").repeated(6) << 13.0;
        QTest::newRow("a link among words")
            << QStringLiteral("لینک: https://x.example/r/demo و متن بیشتر در ادامه") << 14.0;
        QTest::newRow("latin with tabs and returns")
            << QStringLiteral("Total\tdue\r\nfor the order of many lines and words") << 14.0;
        QTest::newRow("marked up pieces") << QStringLiteral(
            "مجموع دریافتی‌ها: <bold><larg>۱۲,۵۰۰<//larg><//bold> تومان\nمانده از فروش: "
            "<bold>۲,۵۰۰,۰۰۰<//bold> تومان و متن بیشتر")
                                          << 14.0;
    }

    void wrappedHintIsTheLabels()
    {
        QFETCH(QString, text);
        QFETCH(double, size);
        MyText::Options o;
        o.size = size;
        MyText t(text, o);
        QVERIFY(t.wordWrap());
        // The label's own measure of the same characters in the same font (a label keeps its
        // first measure: each bound is set before it).
        QCOMPARE(t.sizeHint().width(), t.QLabel::sizeHint().width());
        QCOMPARE(t.sizeHint().height(), t.heightForWidth(t.sizeHint().width()));
        MyText atLeast(text, o);
        atLeast.setMinimumWidth(300);
        QCOMPARE(atLeast.sizeHint().width(), atLeast.QLabel::sizeHint().width());
        MyText atMost(text, o);
        atMost.setMaximumWidth(180);
        QCOMPARE(atMost.sizeHint().width(), atMost.QLabel::sizeHint().width());
    }
};

QTEST_MAIN(TestTextMeasure)
#include "tst_text_measure.moc"
