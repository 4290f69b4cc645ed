/*
 * Checks heightForWidth of a WrappedLabel against a throwaway QLabel built with the same text and
 * given the same change. Each data row names one change, and the heights are compared at three
 * widths before and after it. Expected values come from Qt at run time, so no pixel height is tied
 * to a particular font.
 */
#include "ui/WrappedLabel.h"

#include <QApplication>
#include <QtTest>

#include <functional>

// A wrapped label gives the heights a plain wrapped label gives, remembered ones too, and a
// change to anything that shapes its text (text, font, margins, indent, wrapping) drops what it
// remembered.
class TestWrappedLabel : public QObject
{
    Q_OBJECT

    static int plainHeight(const QString &text, const std::function<void(QLabel &)> &shape, int width)
    {
        QLabel l(text);
        l.setTextFormat(Qt::PlainText);
        l.setWordWrap(true);
        shape(l);
        return l.heightForWidth(width);
    }

private slots:
    void heightsFollowChanges_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *c : {"text", "font", "margins", "indent", "wrap"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void heightsFollowChanges()
    {
        QFETCH(QString, change);
        const QString text = QStringLiteral(
            "لیست پیام‌ها - قالب‌های پیامکی و ارسال گروهی به مشتریان");
        // One callable shapes both labels, so they cannot drift apart. The last branch takes
        // whatever name is not matched above, so a new row without its own branch would silently
        // test wrapping.
        const auto shape = [&](QLabel &l) {
            if (change == QLatin1String("text"))
                l.setText(text + QStringLiteral(" و یادآوری سررسید چک‌ها و تبریک تولد"));
            else if (change == QLatin1String("font")) {
                QFont f = l.font();
                f.setPixelSize(30);
                l.setFont(f);
            } else if (change == QLatin1String("margins"))
                l.setContentsMargins(40, 10, 40, 10);
            else if (change == QLatin1String("indent"))
                l.setIndent(60);
            else
                l.setWordWrap(false);
        };
        WrappedLabel label(text);
        for (const int width : {90, 140, 260}) {
            QCOMPARE(label.heightForWidth(width), plainHeight(
                                                      text, [](QLabel &) {}, width));
            // Asked twice at the same width, so an answer given from memory is compared too.
            QCOMPARE(label.heightForWidth(width), plainHeight(
                                                      text, [](QLabel &) {}, width));
        }
        const int before = label.heightForWidth(140);
        shape(label);
        // The widths repeat those measured before the change, so a height kept from then would
        // show up here.
        for (const int width : {90, 140, 260})
            QCOMPARE(label.heightForWidth(width), plainHeight(text, shape, width));
        // Equal heights alone would also pass if the change had no effect, so the other rows must
        // move the height at 140.
        if (change != QLatin1String("indent"))
            QVERIFY(label.heightForWidth(140) != before);
    }
};

QTEST_MAIN(TestWrappedLabel)
#include "tst_wrapped_label.moc"
