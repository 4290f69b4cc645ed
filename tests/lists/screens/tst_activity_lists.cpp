/*
 * Drives the sales, payments and receipts lists as a user would and compares the ids they show
 * with rows put into the database. Before each test, init opens a new account, fixes the clock and
 * stores three sales; the screen then reads them and filters by date range, shipping state and
 * search text. Pages, sheets and synchronisation are replaced by hooks that keep their callbacks,
 * so a test decides when a page closes or a synchronisation ends. Clock, rights, theme and popups
 * are shared by the whole program, so cleanup restores them before it drops the account.
 */
#include "TestAccount.h"
#include "screens/Settle.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/SyncHooks.h"
#include "lists/screens/ActivityLists.h"
#include "lists/screens/ListsScreens.h"
#include "lists/screens/TimeRangeBar.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyList.h"
#include "ui/MyPopup.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include "core/Markup.h"

#include <QtTest>

namespace {

using drive::settle;

// Stores one sale with the seller fixed at -1. The amounts are given as text, and a buyer of 0
// stands for a sale without a stored person.
qint64 sale(qint64 id, qint64 buyer, const QString &amount, int status, const QString &date, const QString &pay = {})
{
    return DB::insert(QStringLiteral("buy_sell"),
                      {{"buy_sell_id", id},
                       {"seller_id", -1},
                       {"buyer_id", buyer},
                       {"amount", amount},
                       {"pay", pay},
                       {"send_status", status},
                       {"date_time", date},
                       {"insert_by_user", "boss"}},
                      false, false);
}

// Reads the entries in the order they are shown, so the comparisons below also check that the
// newest sale comes first.
QList<qint64> ids(ActivityLists &screen)
{
    QList<qint64> out;
    for (const DocumentListEntry &e : screen.state().entries)
        out << e.id;
    return out;
}

} // namespace

class TestActivityLists : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    // Declared after the environment and so destroyed before it, which matters if a run ends with
    // the account still open.
    std::unique_ptr<TestAccount> acc;

private slots:
    void initTestCase() { env = std::make_unique<TempEnv>(); }
    void init()
    {
        static int serial = 0;
        acc = std::make_unique<TestAccount>(QStringLiteral("boss%1").arg(++serial));
        // The day is fixed at 1404/01/03 so that the ranges counted from today hit the same sales
        // on any real date. The clock copies the value, as it is still asked after init has
        // returned.
        const QDateTime today(MyDate::jalali().dateFromParts(1404, 1, 3), QTime(18, 0));
        MyDate::setClock([today] { return today; });
        const qint64 ali = DB::insert(QStringLiteral("person"), {{"name", "علی رضایی"}}, false, false);
        // The three sales differ in each thing the tests filter or paint: one is paid in full, one
        // has 150000 open and one is overpaid by 30000. Their shipping states are 0, 3 and 7.
        sale(11, ali, "1500000", 0, "1404/01/03 - 10:00:00", "1500000");
        sale(12, ali, "250000", 3, "1404/01/01 - 09:30:00", "100000");
        sale(13, 0, "90000", 7, "1403/11/20 - 08:00:00", "120000");
        ListsScreens::install();
    }
    void cleanup()
    {
        // Closes popups from the top down and lets events run after each one, until closeTopmost()
        // finds none left.
        while (MyPopup::closeTopmost())
            settle();
        Login::setLogAsMarketer(false);
        Access::setValue(QStringLiteral("view_sell"), std::nullopt);
        Access::setValue(QStringLiteral("view_pay"), std::nullopt);
        G::selected_theme_id = 0;
        // An empty function removes the fixed clock.
        MyDate::setClock({});
        settle();
        // The account goes last, after the popups are closed and the waiting events have run.
        acc.reset();
    }

    void withoutRightOnlyTheNoPermissionView()
    {
        Login::setLogAsMarketer(true);
        Access::setValue(QStringLiteral("view_pay"), 0);
        ActivityLists screen(QStringLiteral("payes"));
        QVERIFY(screen.showsNoPermission());
        // Without the right these parts are not built at all, rather than hidden. appBar() and
        // timeBar() return null in that case, so callers have to check them.
        QVERIFY(!screen.appBar());
        QVERIFY(!screen.timeBar());
        QVERIFY(screen.findChildren<TimeRangeBar *>().isEmpty());
        QVERIFY(screen.findChildren<MyCheckBox *>().isEmpty());
    }

    void titlesAndHints()
    {
        ActivityLists screen(QStringLiteral("recives"));
        QCOMPARE(screen.getTitle(), QStringLiteral("لیست دریافتی‌ها"));
        QCOMPARE(screen.gethintText(), QStringLiteral("جستجو در دریافتی‌ها"));
        QVERIFY(!screen.shippingBox(0)); // only sales filter by shipping
        QVERIFY(!screen.state().shippingOffered);
    }

    void narrowAndWideRows()
    {
        ActivityLists screen(QStringLiteral("sells"));
        QStyleOptionViewItem o;
        DocumentListDelegate d(nullptr, &screen.state());
        // The limit lies between these two widths: 700 still counts as narrow and 701 is the first
        // wide one. The height of 10 is just a filler.
        o.rect = QRect(0, 0, 700, 10);
        const int narrow = d.sizeHint(o, {}).height();
        o.rect = QRect(0, 0, 701, 10);
        const int wide = d.sizeHint(o, {}).height();
        QVERIFY(!DocumentListDelegate::isWide(700));
        QVERIFY(DocumentListDelegate::isWide(701));
        QVERIFY(narrow > wide); // the date line under the title
    }

    // Zero means settled, a positive rest is still owed and a negative one is the customer's
    // credit. The credit text shows 40 for -40, without the minus sign and without the currency.
    void remainingTexts()
    {
        QVERIFY(DocumentListDelegate::remainingText(0, QStringLiteral("تومان")).contains(QStringLiteral("تسویه شده")));
        const QString open = DocumentListDelegate::remainingText(40, QStringLiteral("تومان"));
        QVERIFY(open.contains(QStringLiteral("مانده: 40 تومان")));
        const QString credit = DocumentListDelegate::remainingText(-40, QStringLiteral("تومان"));
        QVERIFY(credit.contains(QStringLiteral("طلب: 40")));
        QVERIFY(!credit.contains(QStringLiteral("تومان")));
        QVERIFY(!credit.contains(QLatin1Char('-')));
        // Painted at the row's own size, never shrunk to a mark of a few pixels.
        Markup::Style row;
        row.size = 12;
        for (const QString &text : {DocumentListDelegate::remainingText(0, QStringLiteral("تومان")), open, credit})
            for (const Markup::Struct &piece : Markup::split_text(text))
                QCOMPARE(Markup::styleFor(row, piece.tags).size, 12.0);
    }

    void shippingBoxes()
    {
        ActivityLists screen(QStringLiteral("sells"));
        // Without a filter the three sales come in order of date, newest first.
        QCOMPARE(ids(screen), (QList<qint64>{11, 12, 13}));
        // The box and the filter are set separately so that they agree; the click test below
        // covers the way from one to the other.
        for (int state : {0, 3, 7})
            screen.shippingBox(state)->setValue(false), screen.setShipping(state, false);
        QVERIFY(screen.showsEmptyView());
        QVERIFY(screen.shippingBox(3)); // the filters stay usable
        screen.setShipping(3, true);
        QVERIFY(!screen.showsEmptyView());
        QCOMPARE(ids(screen), QList<qint64>{12});
    }

    void shippingBoxClickFilters()
    {
        ActivityLists screen(QStringLiteral("sells"));
        screen.resize(800, 600);
        screen.show();
        // Unticking state 7 hides sale 13, the one sale with that state.
        QTest::mouseClick(screen.shippingBox(7), Qt::LeftButton);
        settle();
        QCOMPARE(ids(screen), (QList<qint64>{11, 12}));
        // The search narrows together with the boxes.
        screen.appBar()->searchField()->setText(QStringLiteral("250"));
        settle();
        QCOMPARE(ids(screen), QList<qint64>{12});
    }

    void timeBar()
    {
        ActivityLists screen(QStringLiteral("sells"));
        // Choice 1 is today alone, which leaves the sale of 1404/01/03.
        screen.timeBar()->choose(1);
        QCOMPARE(ids(screen), QList<qint64>{11});
        screen.timeBar()->choose(2);
        QCOMPARE(ids(screen), (QList<qint64>{11, 12}));
        QVERIFY(!screen.timeBar()->label()->isHidden());
        // Choice 2 covers seven days including today. The range crosses the new year: 1403 is a
        // leap year with 30 days in its last month, so four days fall in 1403 and three in 1404.
        QCOMPARE(screen.timeBar()->label()->text(), QStringLiteral("1403/12/27 تا 1404/01/03"));
        // The range with both fields empty lists everything until dates are applied.
        screen.timeBar()->choose(4);
        QVERIFY(!screen.timeBar()->datesRow()->isHidden());
        QCOMPARE(ids(screen), (QList<qint64>{11, 12, 13}));
        screen.timeBar()->setDates(QStringLiteral("1403/11/01"), QStringLiteral("1403/11/30"));
        QCOMPARE(ids(screen), (QList<qint64>{11, 12, 13})); // picking a date does not reload
        // The arrow applies the chosen dates; until it is clicked the list keeps its old content.
        screen.timeBar()->arrow()->click();
        QCOMPARE(ids(screen), QList<qint64>{13});
        // An end before the start: the message, then every date again.
        screen.timeBar()->setDates(QStringLiteral("1403/11/30"), QStringLiteral("1403/11/01"));
        screen.timeBar()->arrow()->click();
        // The reversed range is not applied and the list does not end up empty.
        QVERIFY(MyPopup::topmost());
        QCOMPARE(ids(screen), (QList<qint64>{11, 12, 13}));
    }

    void returnsKeepTheSecondMarkFor2Seconds()
    {
        // The hook keeps the closing function it is given, so the test can play the page's return
        // whenever it wants.
        QList<std::function<void()>> closers;
        QList<QVariantMap> opened;
        ScreenHooks::set(QStringLiteral("ActivityViewBuySell"),
                         [&](const ScreenHooks::Args &a, std::function<void()> c) {
                             opened << a;
                             closers << c;
                         });
        ActivityLists screen(QStringLiteral("sells"));
        screen.show();
        screen.tapRow(0);
        QCOMPARE(opened.last().value(QStringLiteral("buy_sell_id")).toLongLong(), qint64(11));
        // Calling the closer is the moment the user comes back, and this is what marks the row.
        closers.last()();
        QCOMPARE(screen.highlighted(), std::optional<qint64>(11));
        QTest::qWait(1000);
        screen.tapRow(1);
        closers.last()();
        QCOMPARE(screen.highlighted(), std::optional<qint64>(12));
        // About 2300 ms have passed since the first mark and 1300 ms since the second. If the
        // first timer were not cancelled or ignored, it would have cleared the mark of sale 12 by
        // now.
        QTest::qWait(1300); // the first mark's time is over, the second's not
        QCOMPARE(screen.highlighted(), std::optional<qint64>(12));
        QTRY_COMPARE_WITH_TIMEOUT(screen.highlighted(), std::optional<qint64>(), 1500);
    }

    void sheetsAndRefresh()
    {
        // init stores a single person, so the first row is the one the payment has to name.
        const qint64 ali = testdb::column(QStringLiteral("SELECT person_id FROM person")).value(0).toLongLong();
        // The payer is -1, which makes this a payment going out, so it appears in "payes".
        DB::insert(QStringLiteral("pay_recive"),
                   {{"pay_recive_id", 31},
                    {"payer_id", -1},
                    {"receiver_id", ali},
                    {"amount", "700"},
                    {"date_time", "1404/01/02 - 10:00:00"}},
                   false, false);
        QVariantMap got;
        ScreenHooks::set(QStringLiteral("ActivityViewPayResive.openBottomSheet"),
                         [&](const ScreenHooks::Args &a, std::function<void()>) { got = a; });
        ActivityLists screen(QStringLiteral("payes"));
        QCOMPARE(ids(screen), QList<qint64>{31});
        screen.openSheet(0);
        QCOMPARE(got.value(QStringLiteral("pay_recive_id")).toLongLong(), qint64(31));
        QCOMPARE(got.value(QStringLiteral("person_id")).toLongLong(), ali);
        // The sheet's answer (edited or deleted) reloads.
        DB::db().exec(QStringLiteral("UPDATE pay_recive SET remove = 1"));
        // The result goes back through the very arguments the sheet received, so a sheet has to
        // keep them until it answers.
        ScreenHooks::giveResult(got, QStringLiteral("deleted"));
        QVERIFY(screen.state().entries.isEmpty());
        QVERIFY(screen.showsEmptyView());
        // The refresh runs a synchronisation and reloads at its end.
        DB::db().exec(QStringLiteral("UPDATE pay_recive SET remove = 0"));
        std::function<void()> finish;
        // The handler keeps the finish function and does not call it, which holds the
        // synchronisation open so that the state in between can be checked.
        Sync::setStartWithFinishHandler([&](std::function<void()> f) { finish = f; });
        screen.pullToRefresh();
        // The entries are cleared as soon as the refresh starts and come back when the
        // synchronisation has finished.
        QVERIFY(screen.state().entries.isEmpty());
        QVERIFY(finish);
        finish();
        QCOMPARE(ids(screen), QList<qint64>{31});
    }

    // The widths 600 and 1000 lie on either side of the 700 limit, so both row layouts are painted
    // in both themes.
    void rendersInBothThemes_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("width");
        QTest::newRow("light narrow") << 0 << 600;
        QTest::newRow("dark wide") << 1 << 1000;
        QTest::newRow("light wide") << 0 << 1000;
        QTest::newRow("dark narrow") << 1 << 600;
    }
    void rendersInBothThemes()
    {
        QFETCH(int, theme);
        QFETCH(int, width);
        G::selected_theme_id = theme;
        // A fourth sale has an invoice number, which the three from init lack, so that this case
        // is painted too.
        DB::insert(QStringLiteral("buy_sell"),
                   {{"buy_sell_id", 14},
                    {"seller_id", -1},
                    {"buyer_id", 0},
                    {"amount", "75000"},
                    {"invoice_number", 1042},
                    {"date_time", "1404/01/02 - 10:00:00"}},
                   false, false);
        ActivityLists screen(QStringLiteral("sells"));
        screen.resize(width, 600);
        screen.show();
        screen.timeBar()->choose(3);
        // Marks one row so that the highlight is also part of the painted picture.
        screen._reloadAndHighlight(12);
        settle();
        const QImage img = screen.grab().toImage();
        QVERIFY(!img.isNull());
        // Pictures are saved just when this variable names a folder. Without it the test checks
        // that the screen can be painted, not how it looks.
        const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        if (!shots.isEmpty())
            img.save(shots + QStringLiteral("/activity_lists_%1_%2.png").arg(theme ? "dark" : "light").arg(width));
    }
};

// These tests create widgets, so they need the full application and not the core one.
QTEST_MAIN(TestActivityLists)
#include "tst_activity_lists.moc"
