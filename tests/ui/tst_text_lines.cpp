// A name wrapped to a few lines: the last line is the rest of the text cut to the width, also
// where the rest is taken as it stands because it fits.
#include "ui/TextLines.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTextLayout>
#include <QtTest>

namespace {

// The lines as laid out, the last one always cut by the font's metrics.
QStringList textLinesReference(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (maxLines == 1)
        return {QFontMetrics(font).elidedText(text.simplified(), Qt::ElideRight, width)};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

class TstTextLines : public QObject
{
    Q_OBJECT
private slots:
    void lastLineIsTheRestCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("pixels");
        QTest::newRow("a variant's name, two lines")
            << QStringLiteral("پیراهن طرح‌دار طرح 12 ، اندازه 5") << 2 << 12;
        QTest::newRow("a long name, four lines")
            << QStringLiteral("چای سبز ممتاز بسته نیم کیلویی با طعم لیمو و نعنا، وارداتی") << 4 << 12;
        QTest::newRow("latin words") << QStringLiteral("Green tea, loose leaf, 500 g box") << 2 << 13;
        QTest::newRow("runs of blanks") << QStringLiteral("کفش  ورزشی   مشکی  سایز 42") << 2 << 12;
        QTest::newRow("one long word") << QStringLiteral("Supercalifragilisticexpialidocious") << 2 << 12;
        QTest::newRow("one line") << QStringLiteral("پیراهن طرح‌دار طرح 3") << 1 << 12;
    }
    void lastLineIsTheRestCut()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, pixels);
        QFont font = QApplication::font();
        font.setPixelSize(pixels);
        font.setWeight(QFont::Medium);
        // Every width, so the ones where the rest just fits or just does not are among them.
        for (int width = 20; width <= 320; ++width)
            QCOMPARE(TextLines::wrap(text, font, width, maxLines), textLinesReference(text, font, width, maxLines));
    }
};

QTEST_MAIN(TstTextLines)
#include "tst_text_lines.moc"
