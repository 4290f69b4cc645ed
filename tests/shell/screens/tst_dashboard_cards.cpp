/*
 * Drives the dashboard screen through its sales chart and alerts cards, checking its figures,
 * child widgets, popups and stored preferences. One server environment serves the whole run, while
 * before each test a new owner is signed in and the clock is frozen at 15:00 on 1404/01/05, so the
 * expected day counts and sums can be written as constants. A test usually inserts its rows or
 * preferences first and then builds the dashboard, because the figures are read while it is being
 * shown. Widgets are then found by object name and clicked, with the event loop settled before the
 * result is read.
 */
#include "NetTestEnv.h"
#include "screens/Settle.h"

#include "account/Access.h"
#include "core/AppEvents.h"
#include "core/G.h"
#include "core/Formater.h"
#include "core/Hook.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/ProductAlertHooks.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "shell/screens/ActivityCounter.h"
#include "lists/screens/DashboardAlertRows.h"
#include "lists/screens/DashboardTapTile.h"
#include "schema/DBHelper.h"
#include "shell/AppWiring.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/Waiting.h"

#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using Role = StandInServer::Role;

namespace {

using drive::settle;

// Gathers text from the MyText children first and then from the plain labels, so the order is not
// the order on screen. Hidden children are included, and root's own text is not. The line breaks
// keep a search from matching across two widgets.
QString shownText(QWidget *root)
{
    QStringList out;
    for (MyText *t : root->findChildren<MyText *>())
        out << t->sourceText();
    // A MyText that is also a QLabel was taken in the loop above, so the cast keeps it from being
    // listed twice.
    for (QLabel *l : root->findChildren<QLabel *>())
        if (!qobject_cast<MyText *>(l))
            out << l->text();
    return out.join(u'\n');
}

} // namespace

// The dashboard's sales chart and alerts cards, driven on a signed-in owner account.
class TestDashboardCards : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetTestEnv> net;
    // Grows with each test, giving owner1, owner2 and so on. The chart and alert preferences are
    // keyed by user name, so a card closed in one test stays open for the next owner.
    int serial = 0;
    QString user;

    void signIn(const QString &name)
    {
        StandInServer::AccountState a;
        a.userName = name;
        a.password = QStringLiteral("pw");
        a.storeName = QStringLiteral("فروشگاه ") + name;
        net->server().addAccount(a);
        net->server().addSession({name, QStringLiteral("tk-") + name, {}, {}, {}, {}});
        Login::addAccountToArray(name, a.storeName, a.password, QString(), QStringLiteral("tk-") + name,
                                 net->server().host(Role::Account), false);
        DB::dispose();
        Login::setLoginUserName(name);
        Login::setLoginPassword(QStringLiteral("pw"));
        Login::setToken(QStringLiteral("tk-") + name);
        Login::setStoreName(a.storeName);
        Login::setServer(net->server().host(Role::Account));
        G::onAccountChanged();
        DBHelper::createFoldersAndDB();
    }

    // Inserts a buy_sell row with seller -1 and buyer 7, the shape these tests expect to be
    // counted as a sale. It announces nothing, so a dashboard already on screen learns of the row
    // through AppEvents::sendDocumentsChanged.
    void sale(const QString &dateTime, const QString &amount)
    {
        DB::insert(QStringLiteral("buy_sell"),
                   {{"seller_id", -1},
                    {"buyer_id", 7},
                    {"amount", amount},
                    {"date_time", dateTime},
                    {"year", DB::currentYear()}},
                   false, false);
    }

    // The caller owns the returned dashboard, which goes away at the end of the test body, before
    // cleanup disposes of the database. With the default host no tab callbacks are set.
    std::unique_ptr<ActivityCounter> dashboard(int width, MainTabContext host = {})
    {
        auto d = std::make_unique<ActivityCounter>(host);
        d->resize(width, 900);
        d->show();
        settle();
        return d;
    }

private slots:
    void initTestCase()
    {
        net = std::make_unique<NetTestEnv>(0.25);
        QVERIFY2(net->ok(), qPrintable(net->error()));
    }
    void cleanupTestCase() { net.reset(); }

    void init()
    {
        // Clearing must come before installLogic, which would otherwise have its own hooks wiped.
        Hooks::resetAll();
        AppWiring::installLogic();
        Login::setAccountsArray({});
        Sync::setRunning(false);
        // The handler drops its callback without calling it, so a sync report that is started
        // neither runs nor answers during a test.
        Sync::setStartReportingHandler([](std::function<void(bool)>) {});
        user = QStringLiteral("owner%1").arg(++serial);
        signIn(user);
        MyPreferences::setString(QStringLiteral("selected_lang"), QString());
        // 1404/01/05, a Tuesday.
        const QDateTime at(MyDate::jalali().dateFromParts(1404, 1, 5), QTime(15, 0));
        // The moment is captured by value, so time stands still for the whole test and sales at
        // 10:00, 11:00 and 12:00 all lie earlier on the same day.
        MyDate::setClock([at] { return at; });
    }
    void cleanup()
    {
        // Popups can be stacked, so they are closed one by one until none is left, with the event
        // loop run in between.
        while (MyPopup::closeTopmost())
            settle();
        Waiting::_shared().hide();
        settle();
        // An empty function takes the frozen clock away again.
        MyDate::setClock({});
        G::selected_theme_id = 0;
        DB::dispose();
        Hooks::resetAll();
    }

    void chartShowsTheWeekAndSwitchesToTheMonth()
    {
        sale(QStringLiteral("1404/01/04 - 10:00:00"), QStringLiteral("200"));
        sale(QStringLiteral("1404/01/05 - 10:00:00"), QStringLiteral("0.1"));
        sale(QStringLiteral("1404/01/05 - 11:00:00"), QStringLiteral("299.9"));
        auto d = dashboard(1000);
        QWidget *card = d->findChild<QWidget *>(QStringLiteral("salesChartCard"));
        QVERIFY(card);
        // Today's two sales, 0.1 and 299.9, must add up to exactly 300.0. The plain == is
        // deliberate, since QCOMPARE accepts doubles that are merely close.
        QVERIFY(d->todaySales == 300.0);
        QCOMPARE(d->yesterdaySales, 200.0);
        // The week starts on Saturday, 1404/01/02, and today is Tuesday the 5th, so the current
        // list holds 4 days while the previous week is complete with 7.
        QCOMPARE(ActivityCounter::this_week.size(), 4);
        QCOMPARE(ActivityCounter::previos_week.size(), 7);
        const QString text = shownText(card);
        QVERIFY(text.contains(QStringLiteral("نمودار فروش هفتگی")));
        // The text speaks of a rise because today's 300 is above yesterday's 200.
        QVERIFY2(text.contains(QStringLiteral(" افزایش نسبت به دیروز")), qPrintable(text));
        auto *view = card->findChild<QChartView *>();
        QVERIFY(view);
        // The view's name carries the monthly flag: false for the week here, true after the switch
        // below.
        QVERIFY(view->objectName().startsWith(QStringLiteral("sales-false-")));
        const auto series = view->chart()->series();
        QCOMPARE(series.size(), 2);
        QCOMPARE(series[0]->name(), QStringLiteral("هفته جاری"));
        QCOMPARE(static_cast<QLineSeries *>(series[0])->count(), 4);
        // The value axis shows its figures whole, not as "…".
        settle();
        for (QAbstractAxis *axis : view->chart()->axes())
            QVERIFY2(!axis->labelsTruncated(), qPrintable(QString::number(int(axis->alignment()))));
        // The value axis shows its figures whole, not as "…".
        settle();
        for (QAbstractAxis *axis : view->chart()->axes())
            QVERIFY2(!axis->labelsTruncated(), qPrintable(QString::number(int(axis->alignment()))));

        auto *month = card->findChild<QToolButton *>(QStringLiteral("chartPeriodMonth"));
        QVERIFY(month);
        month->click();
        settle();
        QVERIFY(d->monthlyChart);
        QCOMPARE(MyPreferences::getString(user + QStringLiteral("_chart_period")), QStringLiteral("month"));
        // Card and view are looked up afresh, since the earlier pointers need not survive the
        // switch to the month.
        card = d->findChild<QWidget *>(QStringLiteral("salesChartCard"));
        view = card->findChild<QChartView *>();
        QVERIFY(view->objectName().startsWith(QStringLiteral("sales-true-")));
        // The 1st to the 5th makes 5 days. The month before is Esfand 1403, which has 30 days
        // because 1403 is a leap year.
        QCOMPARE(ActivityCounter::this_week.size(), 5);
        QCOMPARE(ActivityCounter::previos_week.size(), 30);
        QVERIFY(shownText(card).contains(QStringLiteral("نمودار فروش ماهانه")));
    }

    // A sale saved while the dashboard is up shows in today's figure without leaving the tab;
    // a hidden dashboard reads it when it is shown again.
    void savedDocumentsRefreshTheFigures()
    {
        auto d = dashboard(1000);
        QCOMPARE(d->todaySales, 0.0);
        // Taken after the first build, so the comparison below counts just what the two
        // announcements cause.
        const int builds = d->builds();
        sale(QStringLiteral("1404/01/05 - 10:00:00"), QStringLiteral("450000"));
        AppEvents::sendDocumentsChanged();
        AppEvents::sendDocumentsChanged();
        QTRY_COMPARE(d->todaySales, 450000.0);
        QCOMPARE(d->builds(), builds + 1); // two saves, one reading
        QWidget *card = d->findChild<QWidget *>(QStringLiteral("salesChartCard"));
        QVERIFY(card);
        QVERIFY(shownText(card).contains(Formater::formater(450000)));

        d->hide();
        sale(QStringLiteral("1404/01/05 - 12:00:00"), QStringLiteral("50000"));
        AppEvents::sendDocumentsChanged();
        // Time enough for a refresh to show up if the hidden dashboard did one. The figure has to
        // stay at 450000 until show(), and then reach 450000 + 50000.
        QTest::qWait(400);
        QCOMPARE(d->todaySales, 450000.0);
        d->show();
        QTRY_COMPARE(d->todaySales, 500000.0);
    }

    void tappedPointOpensItsDay()
    {
        sale(QStringLiteral("1404/01/05 - 10:00:00"), QStringLiteral("120"));
        auto d = dashboard(1000);
        auto *view = d->findChild<QChartView *>();
        QVERIFY(view);
        auto *current = static_cast<QLineSeries *>(view->chart()->series()[0]);
        // The x value is a zero-based index into the current week: Saturday is 0, so Tuesday is 3.
        // The signal is emitted directly, which spares the test from aiming the mouse at a drawn
        // point.
        emit current->clicked(QPointF(3, 120)); // today, the fourth day of the week
        settle();
        MyPopupDialog *dialog = MyPopup::topmost();
        QVERIFY(dialog);
        const QString text = shownText(dialog);
        QVERIFY2(text.contains(QStringLiteral("1404/01/05 - امروز")), qPrintable(text));
        QCOMPARE(dialog->findChildren<QWidget *>(QStringLiteral("summaryLine")).size(), 8);
        QVERIFY(text.contains(QStringLiteral("(تعداد: 1)")));
        MyPopup::closeTopmost();
        settle();
        // The week has 4 entries, indexes 0 to 3, so 9 has no day to open.
        emit current->clicked(QPointF(9, 0)); // past the list: nothing
        settle();
        QVERIFY(!MyPopup::topmost());
    }

    void hiddenChartKeepsItsLists()
    {
        auto d = dashboard(1000);
        SalesData marker;
        marker.date = QStringLiteral("kept");
        // The list is static and shared by all dashboards, so a marker entry can be planted in it.
        // If calculateChart recomputed while the chart is switched off, the marker would be gone.
        ActivityCounter::this_week = {marker};
        MyPreferences::setString(user + QStringLiteral("_show_chart"), QStringLiteral("0"));
        d->build();
        settle();
        d->calculateChart();
        QCOMPARE(ActivityCounter::this_week.size(), 1);
        QCOMPARE(ActivityCounter::this_week[0].date, QStringLiteral("kept"));
        QVERIFY(!d->findChild<QWidget *>(QStringLiteral("salesChartCard")));
    }

    void closingTheChartAsksFirst()
    {
        auto d = dashboard(1000);
        auto *close = d->findChild<QToolButton *>(QStringLiteral("closeChart"));
        QVERIFY(close);
        close->click();
        settle();
        QVERIFY(MyPopup::topmost());
        // Return accepts the question, and the "0" checked below is the stored result of that
        // answer.
        QTest::keyClick(MyPopup::topmost(), Qt::Key_Return);
        settle();
        QCOMPARE(MyPreferences::getString(user + QStringLiteral("_show_chart")), QStringLiteral("0"));
        QVERIFY(!d->findChild<QWidget *>(QStringLiteral("salesChartCard")));
    }

    void alertsCardWithoutAlerts()
    {
        // Another user's setting is planted to show that closing the card writes under the
        // signed-in user's key and leaves this one at "1".
        MyPreferences::setString(QStringLiteral("someoneelse_show_dashboard_alerts"), QStringLiteral("1"));
        auto d = dashboard(1000);
        QWidget *card = d->findChild<QWidget *>(QStringLiteral("alertsCard"));
        QVERIFY(card);
        QVERIFY(card->findChild<QLabel *>(QStringLiteral("noAlerts")));
        QVERIFY(shownText(card).contains(QStringLiteral("هشداری برای نمایش نیست.")));
        // Unlike the chart, this card closes at the click, with no question to answer.
        card->findChild<QToolButton *>(QStringLiteral("closeAlerts"))->click();
        settle();
        QCOMPARE(MyPreferences::getString(user + QStringLiteral("_show_dashboard_alerts")), QStringLiteral("0"));
        QCOMPARE(MyPreferences::getString(QStringLiteral("someoneelse_show_dashboard_alerts")), QStringLiteral("1"));
        QVERIFY(!d->findChild<QWidget *>(QStringLiteral("alertsCard")));
    }

    void alertRowsAndTheirArrangement_data()
    {
        QTest::addColumn<int>("inner");
        QTest::addColumn<int>("perLine");
        // 680 and 679 sit on either side of the step from four rows a line to two.
        QTest::newRow("one line") << 680 << 4;
        QTest::newRow("two per line") << 679 << 2;
        QTest::newRow("one per line") << 359 << 1;
    }

    void alertRowsAndTheirArrangement()
    {
        QFETCH(int, inner);
        QFETCH(int, perLine);
        QList<ProductAlertHooks::List> lists;
        int recounts = 0;
        // The three callbacks ask for a recount, supply the counts and open a product list.
        // Nonzero counts of 2 and 3 give two product rows, which with the cheque and birthday rows
        // make the 4 expected below.
        ProductAlertHooks::install([&recounts] { ++recounts; },
                                   [] {
                                       return ProductAlertHooks::Counts{2, 3};
                                   },
                                   [&lists](ProductAlertHooks::List l) { lists << l; });
        const QString today = QStringLiteral("1404/01/05");
        DB::insert(
            QStringLiteral("cheque"),
            {{"payer_id", 7}, {"receiver_id", -1}, {"is_passed", 1}, {"due_date", today}, {"year", DB::currentYear()}},
            false, false);
        // The birthday falls on 01/06, tomorrow by the frozen clock, and is counted although the
        // birth year is 1370.
        DB::insert(QStringLiteral("person"), {{"name", "علی"}, {"birthday", "1370/01/06"}}, false, false);
        int cheques = 0, birthdays = 0;
        MainTabContext host;
        host.openDueCheques = [&cheques] { ++cheques; };
        host.openBirthdays = [&birthdays] { ++birthdays; };
        auto d = dashboard(1000, host);
        QVERIFY(recounts >= 1);
        QCOMPARE(d->dueSoonChequeCount, 1);
        QCOMPARE(d->birthdayAlertCount, 1);
        QWidget *card = d->findChild<QWidget *>(QStringLiteral("alertsCard"));
        QVERIFY(card);
        auto *flow = card->findChild<DashboardAlertRows *>();
        QVERIFY(flow);
        // The rows are resized directly, so the width under test does not depend on the
        // dashboard's margins.
        flow->resize(inner, flow->heightForWidth(inner));
        QCOMPARE(flow->perLine(), perLine);
        const auto rows = card->findChildren<DashboardTapTile *>(QStringLiteral("alertRow"));
        QCOMPARE(rows.size(), 4);
        // The first row at the right end; rows of a line side by side and 6 apart.
        QCOMPARE(rows[0]->geometry().right(), inner - 1);
        // right() is the last pixel inside a widget, hence the extra 1: a neighbour ending at 499
        // and a row starting at 506 are 6 apart.
        if (perLine > 1)
            QCOMPARE(rows[0]->x() - rows[1]->geometry().right() - 1, 6);
        // Picks the row that shows where the line breaks. With four a line, row 3 must still be
        // level with row 0; with two, row 2 starts the next line; with one, row 1 does.
        QCOMPARE(rows[perLine == 4 ? 3 : perLine]->y() > rows[0]->y(), perLine != 4);
        for (DashboardTapTile *r : rows)
            r->tap();
        // The product rows come first, expiring before low stock, and each tap opens its list
        // once.
        QCOMPARE(lists, (QList<ProductAlertHooks::List>{ProductAlertHooks::List::ExpireSoon,
                                                        ProductAlertHooks::List::LowInventory}));
        QCOMPARE(cheques, 1);
        QCOMPARE(birthdays, 1);
    }
};

// The class is declared in this .cpp, so its moc output has to be included below it.
QTEST_MAIN(TestDashboardCards)
#include "tst_dashboard_cards.moc"
