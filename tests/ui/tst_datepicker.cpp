/*
 * Checks Jalali (type 0) and Gregorian (type 1) dates on two levels: DateParts and
 * pickerMonthLength as plain calculations, and MyDateView with its popup as a user works it.
 * openPopup() shows the columns, changes there go to working(), and the confirm button carries
 * them into text() and onSelect, while dismissing drops them. Results that depend on today rest on
 * a clock fixed in initTestCase(), so a test that moves it has to put it back.
 */
#include "core/DateParts.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "TempEnv.h"
#include "screens/Settle.h"
#include "ui/MyDateView.h"
#include "ui/MyNumberPicker.h"
#include "ui/MyPopup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestDatePicker : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    // Made anew by init() before each test function and each data row, and deleted by cleanup().
    QWidget *window = nullptr;

    MyDateView *view(const QString &text, MyDateView::Options o)
    {
        return new MyDateView(text, QStringLiteral("تاریخ"), o, window);
    }
    // A Jalali field without a time; clear decides what an impossible start text turns into, as
    // invalidStart() shows.
    static MyDateView::Options jalaliDate(bool clear = false)
    {
        MyDateView::Options o;
        o.dateType = 0;
        o.onlyDate = true;
        o.showClearBtn = clear;
        return o;
    }
    // Finds a column of the picker by its Persian object name, "روز" for the day or "ماه" for the
    // month. openPopup() has to come first, as picker() is null once the popup has gone.
    static MyNumberPicker *column(MyDateView *v, const char *hint)
    {
        return v->picker()->findChild<MyNumberPicker *>(QString::fromUtf8(hint));
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref();
        // Without a fixed now, the fallback to today and the calendar switch would give another
        // result each day.
        MyDate::setClock([] { return QDateTime(QDate(2024, 7, 31), QTime(9, 5, 7)); }); // 1403/05/10
    }
    void init()
    {
        window = new QWidget;
        window->resize(600, 500);
        window->show();
    }
    void cleanup()
    {
        // Popups go before the window they were opened on; looping also clears any that a failed
        // test left open.
        while (MyPopup::closeTopmost()) { }
        delete window;
    }

    // Jalali months 1 to 6 have 31 days, 7 to 11 have 30, and month 12 has 29 or, in a leap year,
    // 30. The leap years used here, 1403, 1436 and 1469, lie 33 years apart; the years right after
    // the first two are checked to be common.
    void validity_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("1402/12/30 not leap") << 0 << "1402/12/30" << false;
        QTest::newRow("1403/12/30 leap") << 0 << "1403/12/30" << true;
        QTest::newRow("1404/12/30 not leap") << 0 << "1404/12/30" << false;
        QTest::newRow("1436/12/30 leap") << 0 << "1436/12/30" << true;
        QTest::newRow("1437/12/30 not leap") << 0 << "1437/12/30" << false;
        QTest::newRow("1469/12/30 leap") << 0 << "1469/12/30" << true;
        QTest::newRow("1403/07/31") << 0 << "1403/07/31" << false;
        QTest::newRow("1403/06/31") << 0 << "1403/06/31" << true;
        QTest::newRow("2023/02/29") << 1 << "2023/02/29" << false;
        QTest::newRow("2024/02/29") << 1 << "2024/02/29" << true;
        QTest::newRow("day 0") << 0 << "1403/05/00" << false;
        QTest::newRow("abc") << 0 << "abc" << false;
        QTest::newRow("two pieces") << 0 << "1403/05" << false;
    }
    void validity()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto p = DateParts::parse(text);
        // Text that does not parse counts as invalid, and && keeps isValid() from being called on
        // an empty optional.
        QCOMPARE(p.has_value() && p->isValid(type, true), valid);
    }

    void monthLengths_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("j 1402/12") << 0 << 1402 << 12 << 29;
        QTest::newRow("j 1403/12") << 0 << 1403 << 12 << 30;
        QTest::newRow("j 1436/12") << 0 << 1436 << 12 << 30;
        QTest::newRow("j 1437/12") << 0 << 1437 << 12 << 29;
        QTest::newRow("j 1403/06") << 0 << 1403 << 6 << 31;
        QTest::newRow("j 1403/07") << 0 << 1403 << 7 << 30;
        QTest::newRow("g 2023/02") << 1 << 2023 << 2 << 28;
        QTest::newRow("g 2024/02") << 1 << 2024 << 2 << 29;
        QTest::newRow("g 2024/04") << 1 << 2024 << 4 << 30;
        // Month 0 still gets a length, the longest one, rather than 0 days.
        QTest::newRow("month 0") << 0 << 1403 << 0 << 31;
    }
    void monthLengths()
    {
        QFETCH(int, type);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(pickerMonthLength(type, year, month), days);
    }

    // Month, day and time are padded to two digits but the year is not, so year 5 gives 5/01/01.
    // The Persian name for Tuesday holds a zero-width non-joiner, without which the comparison
    // would not match.
    void textsAndNames()
    {
        QCOMPARE((DateParts{5, 1, 1}).text(0, true), QStringLiteral("5/01/01"));
        QCOMPARE((DateParts{1403, 5, 10, 8, 7, 6}).text(0, false), QStringLiteral("1403/05/10 - 08:07:06"));
        QCOMPARE((DateParts{1403, 5, 10}).dayName(0), QStringLiteral("چهارشنبه"));
        QCOMPARE((DateParts{1403, 5, 9}).dayName(0), QStringLiteral("سه\u200cشنبه"));
        QCOMPARE((DateParts{2024, 7, 31}).dayName(1), QStringLiteral("Wednesday"));
    }

    void invalidStart()
    {
        // 1402 is a common year, so day 30 of its month 12 does not exist. A field with the clear
        // button becomes empty; one without it falls back to the clock's today, 1403/05/10.
        MyDateView *cleared = view(QStringLiteral("1402/12/30"), jalaliDate(true));
        QCOMPARE(cleared->text(), QString());
        MyDateView *today = view(QStringLiteral("1402/12/30"), jalaliDate(false));
        QCOMPARE(today->text(), QStringLiteral("1403/05/10"));
        MyDateView *leap = view(QStringLiteral("1403/12/30"), jalaliDate(false));
        QCOMPARE(leap->text(), QStringLiteral("1403/12/30"));
        QVERIFY(leap->isValid());
    }

    void dateTimeAndDateOnlyReading()
    {
        MyDateView::Options o;
        o.dateType = 0;
        // A missing time stays out of text(), but tString() fills it in with zeros. A date-only
        // field does the reverse and drops the given 12:30:00.
        MyDateView *dt = view(QStringLiteral("1403/05/10"), o);
        QCOMPARE(dt->text(), QStringLiteral("1403/05/10"));
        QCOMPARE(dt->tString(), QStringLiteral("1403/05/10 - 00:00:00"));
        MyDateView *d = view(QStringLiteral("1403/05/10 - 12:30:00"), jalaliDate());
        QCOMPARE(d->tString(), QStringLiteral("1403/05/10"));
    }

    void cancelledPickerLeavesField()
    {
        QStringList selected;
        MyDateView::Options o = jalaliDate();
        o.onSelect = [&](const QString &t, int) { selected << t; };
        MyDateView *v = view(QStringLiteral("1403/02/15"), o);
        v->openPopup();
        QVERIFY(v->picker());
        column(v, "روز")->increase();
        QCOMPARE(v->working().day, 16);
        v->picker()->dismiss();
        QTRY_VERIFY(!v->picker());
        QCOMPARE(v->text(), QStringLiteral("1403/02/15"));
        // Dismissing also puts the working date back, so the 16 is not carried into the next
        // opening.
        QCOMPARE(v->working().day, 15);
        QVERIFY(selected.isEmpty());

        // An impossible date typed and then dismissed does not erase the field either.
        v->openPopup();
        QLineEdit *day = column(v, "روز")->field();
        // The typed 0 has to replace the 15, not join it, to make the impossible day 0.
        day->selectAll();
        QTest::keyClick(day, Qt::Key_0);
        QVERIFY(!v->isValid());
        v->picker()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        // picker() can stay non-null for a moment after a dismissal, hence the wait below, so
        // isDismissed() is asked too.
        QVERIFY(v->picker() && !v->picker()->isDismissed()); // ثبت does nothing
        v->picker()->dismiss();
        QTRY_VERIFY(!v->picker());
        QCOMPARE(v->text(), QStringLiteral("1403/02/15"));
    }

    // A picked date keeps the field's name beside it, clear of the date; an empty field says it by
    // its placeholder; a field too narrow for both shows the date alone.
    void pickedDateKeepsItsName()
    {
        MyDateView *v = view(QString(), jalaliDate(true));
        v->setLayoutDirection(Qt::RightToLeft); // as the program lays out
        v->setFixedWidth(400);
        v->show();
        drive::settle();
        QVERIFY(v->caption());
        QVERIFY(!v->caption()->isVisible());
        v->setText(QStringLiteral("1403/02/15"));
        drive::settle();
        QVERIFY(v->caption()->isVisible());
        QCOMPARE(v->caption()->text(), QStringLiteral("تاریخ"));
        auto *field = v->findChild<QLineEdit *>();
        const QRect caption = v->caption()->geometry();
        QVERIFY(field->rect().contains(caption));
        QVERIFY(caption.left() > field->width() / 2); // on the start side, away from the date
        v->setFixedWidth(120);
        drive::settle();
        QVERIFY(!v->caption()->isVisible());
        // The width returns to 400 first, so that the empty text alone accounts for the hidden
        // caption.
        v->setFixedWidth(400);
        v->setText(QString());
        drive::settle();
        QVERIFY(!v->caption()->isVisible());
    }

    // «امروز» shows only off today's date; «ثبت» stays where it was when it comes and goes.
    void confirmKeepsItsPlaceWhenTodayShows()
    {
        MyDateView *v = view(MyDate::currentDate(), jalaliDate());
        v->openPopup();
        QVERIFY(v->picker());
        auto *ok = v->picker()->findChild<QPushButton *>(QStringLiteral("confirm"));
        QVERIFY(ok);
        QTRY_VERIFY(ok->isVisible());
        QTest::qWait(50); // the layout settles on today's date, «امروز» hidden
        // Taken in the picker's own coordinates, so only a shift inside the popup counts, not a
        // move of the popup itself.
        const QPoint before = ok->mapTo(v->picker(), QPoint(0, 0));
        column(v, "روز")->increase();
        QTest::qWait(50);
        QCOMPARE(ok->mapTo(v->picker(), QPoint(0, 0)), before);
        v->picker()->dismiss();
        QTRY_VERIFY(!v->picker());
    }

    void confirmedPick()
    {
        QStringList selected;
        MyDateView::Options o = jalaliDate();
        o.onSelect = [&](const QString &t, int type) { selected << t + u'|' + QString::number(type); };
        MyDateView *v = view(QStringLiteral("1403/01/31"), o);
        v->openPopup();
        // Month 1 day 31 to month 7 lowers the day to 30.
        for (int i = 0; i < 6; ++i)
            column(v, "ماه")->increase();
        QCOMPARE(v->working().day, 30);
        // A typed month above 12 is capped by the column.
        v->picker()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        QCOMPARE(v->text(), QStringLiteral("1403/07/30"));
        // A single entry means that the six month steps and the lowered day reported nothing by
        // themselves; onSelect ran on confirm, with type 0 after the bar.
        QCOMPARE(selected, QStringList{QStringLiteral("1403/07/30|0")});
    }

    void pickingLeapDayOf1436()
    {
        QStringList selected;
        MyDateView::Options o = jalaliDate();
        o.onSelect = [&](const QString &t, int) { selected << t; };
        MyDateView *v = view(QStringLiteral("1436/12/29"), o);
        v->openPopup();
        column(v, "روز")->increase();
        QCOMPARE(v->working().day, 30);
        QVERIFY(v->isValid());
        v->picker()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        QCOMPARE(v->text(), QStringLiteral("1436/12/30"));
        QCOMPARE(selected, QStringList{QStringLiteral("1436/12/30")});
        QCOMPARE((DateParts{1436, 12, 30}).dayName(0), QStringLiteral("چهارشنبه")); // 2058-03-20

        // Today on that day is 1436/12/30, not Nowruz.
        MyDate::setClock([] { return QDateTime(QDate(2058, 3, 20), QTime(10, 0)); });
        QCOMPARE(DateParts::now(0), (DateParts{1436, 12, 30, 10, 0, 0}));
        // initTestCase() runs only once, so the clock has to be set back here; calendarSwitch()
        // expects 2024/07/31 as today.
        MyDate::setClock([] { return QDateTime(QDate(2024, 7, 31), QTime(9, 5, 7)); });
    }

    void calendarSwitch()
    {
        // -1 is neither calendar type, so a callback that did not run cannot pass for one that
        // reported a type.
        int reported = -1;
        MyDateView::Options o = jalaliDate();
        o.showChanger = true;
        o.onSelect = [&](const QString &, int type) { reported = type; };
        MyDateView *v = view(QStringLiteral("1400/01/01"), o);
        v->openPopup();
        v->picker()->findChild<QPushButton *>(QStringLiteral("gregorian"))->click();
        // The switch starts over at the clock's now instead of converting: 1400/01/01 would have
        // become 2021/03/21. The working date carries the time 9:05:07 although the field is
        // date-only; text() leaves it out.
        QCOMPARE(v->working(), (DateParts{2024, 7, 31, 9, 5, 7}));
        v->picker()->findChild<QPushButton *>(QStringLiteral("confirm"))->click();
        QCOMPARE(v->text(), QStringLiteral("2024/07/31"));
        QCOMPARE(reported, 1);
    }
};

QTEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
