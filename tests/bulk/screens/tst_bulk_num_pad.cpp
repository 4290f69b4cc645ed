// The bulk grids' keypad driven on screen: its keys, chips, preview and answers.
#include "screens/ScreenDriver.h"
#include "screens/ScreenHost.h"

#include "bulk/BulkNumPadState.h"
#include "bulk/screens/BulkNumPad.h"
#include "core/MyColors.h"
#include "ui/MyPopup.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Checks the keypad at two levels: the entry rules directly on BulkNumPadState, and the dialog
// through Pad, which opens it, presses its keys and reads its labels. The callback writes into a
// shared holder, and Pad's called and text refer to that same holder. The answer arrives when the
// dialog is dismissed, so a case settles the event loop before reading it. An answer without a
// value means the pad was dismissed, while an empty string means the entry was emptied.
struct Pad
{
    // The pad answers on its dismissal, which may come after a case is over: the answer goes to
    // a holder that outlives the pad.
    struct Answer
    {
        bool called = false;
        std::optional<QString> text;
    };
    // Must stay above the two references, since members are initialized in the order they are
    // declared and both bind to what this points to.
    std::shared_ptr<Answer> answer = std::make_shared<Answer>();
    bool &called = answer->called;
    std::optional<QString> &text = answer->text;
    // Turns null when the dialog is destroyed. The lookups below use it unchecked, so they are for
    // an open pad; after confirming, read only called and text.
    QPointer<MyPopupDialog> dialog;
    Pad(const QString &current, const QString &base, bool allowExpression = true)
    {
        dialog = BulkNumPad::show(
            nullptr, current, QStringLiteral("چای"), QStringLiteral("قیمت فروش"), base,
            [holder = answer](const std::optional<QString> &t) {
                holder->called = true;
                holder->text = t;
            },
            allowExpression);
        ScreenHost::settle();
    }
    Pad(const Pad &) = delete;
    Pad &operator=(const Pad &) = delete;
    QWidget *body() const { return dialog->findChild<QWidget *>(QStringLiteral("bulkNumPad")); }
    // Presses the first key whose accessible name or visible text equals the label, so symbols and
    // chips are reached the same way. For an unknown label QFAIL marks the case as failed but
    // returns only from this helper.
    void tap(const QString &label) const
    {
        for (QToolButton *b : dialog->findChildren<QToolButton *>())
            if (b->accessibleName() == label || b->text() == label) {
                b->click();
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no key ") + label));
    }
    QString value() const { return dialog->findChild<QLabel *>(QStringLiteral("numPadValue"))->text(); }
    // Reads the color from the label's palette, so it follows a color set there.
    QColor valueColor() const
    {
        return dialog->findChild<QLabel *>(QStringLiteral("numPadValue"))->palette().color(QPalette::WindowText);
    }
    QString previous() const { return dialog->findChild<QLabel *>(QStringLiteral("numPadPrevious"))->text(); }
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(QLatin1String(name)); }
};

} // namespace

class tst_BulkNumPad : public QObject
{
    Q_OBJECT
    ScreenHost host{QSize(1280, 900)};

private slots:
    // The Pad objects of the case are already destroyed here. Closing a dialog they left open may
    // still trigger its answer, which the shared holder takes.
    void cleanup()
    {
        ScreenHost::closeDialogs();
        ScreenHost::settle();
    }

    // Follows one entry on a base of 1000. "+1500" gives 2,500 and "×1500%" gives 15,000. The
    // minus then turns it into 1000 - 15000, which is below zero and so is shown in red. The
    // answer is the typed expression, not the computed value.
    void keysMakeARelativeEntry()
    {
        Pad p(QString(), QStringLiteral("1000"));
        QCOMPARE(p.previous(), QStringLiteral("مقدار فعلی"));
        for (const char *k : {"۱", "۵", "۰", "۰"})
            p.tap(QString::fromUtf8(k));
        p.tap(QStringLiteral("+"));
        QCOMPARE(p.value(), QStringLiteral("2,500"));
        QCOMPARE(p.valueColor(), MyColors::sell_color().lighter(135)); // lightened on the dark panel
        QCOMPARE(p.previous(), QStringLiteral("مقدار قبلی: 1,000   (+1500)"));
        // One operator in front, the last one chosen.
        p.tap(QStringLiteral("×"));
        p.tap(QStringLiteral("٪"));
        QCOMPARE(p.value(), QStringLiteral("15,000"));
        p.tap(QStringLiteral("−"));
        QCOMPARE(p.valueColor(), MyColors::red().lighter(150));
        p.button("numPadConfirm")->click();
        ScreenHost::settle();
        QVERIFY(p.called);
        QCOMPARE(p.text.value_or(QStringLiteral("<none>")), QStringLiteral("-1500%"));
    }

    // Works on the state alone, without a dialog. The percent sign needs a number before it and
    // toggles off when pressed again, a second dot is ignored, and percent(-10) replaces the whole
    // entry, whatever was typed.
    void percentOnEmptyDoesNothing()
    {
        BulkNumPadState s(QString(), Decimal::fromInt(100));
        s.togglePercent();
        QCOMPARE(s.text(), QString());
        s.setOp(u'-');
        s.put(QStringLiteral("5"));
        s.togglePercent();
        QCOMPARE(s.text(), QStringLiteral("-5%"));
        s.togglePercent();
        QCOMPARE(s.text(), QStringLiteral("-5"));
        s.putDot();
        s.putDot();
        QCOMPARE(s.text(), QStringLiteral("-5."));
        s.percent(-10);
        QCOMPARE(s.text(), QStringLiteral("-10%"));
    }

    // Halves round away from zero, in both directions. With an expression the result is what gets
    // rounded: 1000 + 10% is 1100, which becomes a plain 1000. The 20-digit row is beyond the
    // range of a 64-bit signed integer, so it checks that no digits are lost on the way.
    void roundsToThousands_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("12500 up") << "12500"
                                  << ""
                                  << "13000";
        QTest::newRow("12499.9 down") << "12499.9"
                                      << ""
                                      << "12000";
        QTest::newRow("-12500 away from zero") << "-12500"
                                               << ""
                                               << "-13000";
        QTest::newRow("an expression replaced") << "1000"
                                                << "+10%"
                                                << "1000";
        QTest::newRow("20 digits") << "12345678901234567890"
                                   << ""
                                   << "12345678901234568000";
    }

    void roundsToThousands()
    {
        QFETCH(QString, base);
        QFETCH(QString, text);
        QFETCH(QString, rounded);
        // An empty text means the base itself is rounded. The base is dereferenced without a
        // check, so each row must hold a number that Decimal can parse.
        BulkNumPadState s(text, *Decimal::fromText(base));
        s.round();
        QCOMPARE(s.text(), rounded);
    }

    void twentyIntegerDigits()
    {
        BulkNumPadState s(QString(), Decimal::fromInt(0));
        // One press more than the limit: the 21st digit is dropped. Digits after the dot do not
        // count towards the 20, so "55" is still accepted.
        for (int i = 0; i < 21; ++i)
            s.put(QStringLiteral("9"));
        QCOMPARE(s.text().size(), 20);
        s.putDot();
        s.put(QStringLiteral("55"));
        QCOMPARE(s.text(), QString(20, u'9') + QStringLiteral(".55"));
        // A "000" that would pass the limit is refused whole.
        BulkNumPadState t(QString(19, u'1'), Decimal::fromInt(0));
        t.put(QStringLiteral("000"));
        QCOMPARE(t.text(), QString(19, u'1'));
    }

    void emptyAndDismiss()
    {
        Pad p(QStringLiteral("+10%"), QStringLiteral("100"));
        QCOMPARE(p.value(), QStringLiteral("110"));
        p.button("numPadEmpty")->click();
        ScreenHost::settle();
        QCOMPARE(p.text.value_or(QStringLiteral("<none>")), QString());
        Pad q(QStringLiteral("5"), QStringLiteral("100"));
        QTest::keyClick(q.body(), Qt::Key_Escape);
        ScreenHost::settle();
        QVERIFY(q.called);
        QVERIFY(!q.text);
    }

    void chipsOnlyWithExpressions()
    {
        Pad p(QString(), QStringLiteral("12500"));
        QVERIFY(p.dialog->findChild<QWidget *>(QStringLiteral("numPadChips")));
        // The chip applies -10% to the base, 12500 - 1250 = 11250, and rounding then takes that
        // result down to 11,000.
        p.tap(QStringLiteral("- ٪10"));
        QCOMPARE(p.value(), QStringLiteral("11,250"));
        p.tap(QStringLiteral("گرد کردن"));
        QCOMPARE(p.value(), QStringLiteral("11,000"));
        ScreenHost::closeDialogs();
        Pad q(QString(), QStringLiteral("12500"), false);
        QVERIFY(!q.dialog->findChild<QWidget *>(QStringLiteral("numPadChips")));
    }

    // The entry grows from "1" to "12.5", and "*" goes in front of it. Backspace takes the last
    // digit, not the operator typed after it, leaving "*12.", and the percent sign follows the
    // bare dot. In the second pad Delete clears the whole entry, so Return answers with an empty
    // string.
    void theKeyboardDrivesTheKeys()
    {
        Pad p(QString(), QStringLiteral("100"));
        p.body()->setFocus();
        // A Persian digit comes as its text, whatever the key code.
        QKeyEvent persian(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("۱"));
        QApplication::sendEvent(p.body(), &persian);
        QTest::keyClicks(p.body(), QStringLiteral("2.5"));
        QTest::keyClicks(p.body(), QStringLiteral("*"));
        QTest::keyClick(p.body(), Qt::Key_Backspace);
        QTest::keyClicks(p.body(), QStringLiteral("%"));
        QTest::keyClick(p.body(), Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(p.text.value_or(QStringLiteral("<none>")), QStringLiteral("*12.%"));
        Pad q(QStringLiteral("55"), QStringLiteral("100"));
        QTest::keyClick(q.body(), Qt::Key_Delete);
        QTest::keyClick(q.body(), Qt::Key_Return);
        ScreenHost::settle();
        QCOMPARE(q.text.value_or(QStringLiteral("<none>")), QString());
    }
};

QTEST_MAIN(tst_BulkNumPad)
#include "tst_bulk_num_pad.moc"
