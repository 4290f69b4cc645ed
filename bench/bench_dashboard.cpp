// The home dashboard on an account of 100,000 invoices, a third of them (with their cheques and
// a fifth of the persons' birthdays) in the last 60 days: the chart's computation against bare
// SQLite reading the same sales' amounts and dates; the alert counts against the bare reads of
// the cheques' and persons' dates; and the tab from its factory call to its first painted
// frame at 1280 x 900, with the sales chart and the alerts card, against the tenth of a second
// within which a tab should show. The bare connection has the program's page cache. Each
// figure is the median of several repeats.

#include "common/BenchAccount.h"
#include "common/CountSides.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "lists/DashboardAlerts.h"
#include "lists/SalesChart.h"
#include "shell/screens/ActivityCounter.h"

#include <QApplication>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

// Under callgrind (--instr-atstart=no), KESTROVA_BENCH_COUNT=open counts the instructions of
// the tab's last six opens (with the closing of the one before each): the first three pay for
// fonts and caches once for the program, the fixture and the other figures run uninstrumented.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_START_INSTRUMENTATION() CALLGRIND_START_INSTRUMENTATION
#define BENCH_ZERO_COUNT() CALLGRIND_ZERO_STATS
#define BENCH_STOP_INSTRUMENTATION() CALLGRIND_STOP_INSTRUMENTATION
#else
#define BENCH_START_INSTRUMENTATION() ((void)0)
#define BENCH_ZERO_COUNT() ((void)0)
#define BENCH_STOP_INSTRUMENTATION() ((void)0)
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment env;
    MyPreferences::loadPref(true);
    bench::openAccount(QStringLiteral("dashboard"));
    fixture::Options o;
    o.invoices = 100000;
    o.recentDays = 60;
    const fixture::Counts n = fixture::write(o);
    std::printf("invoices %lld\n", n.invoices);
    // No server to ask: the start-up requests end at once.
    Login::setLoginPassword(QString());

    sqlite3 *bare = nullptr;
    sqlite3_open_v2(LOAD_DB::dbFilePath(QStringLiteral("dashboard")).toUtf8().constData(), &bare, SQLITE_OPEN_READONLY,
                    nullptr);
    // The page cache the program's connection has: with SQLite's default of 2 MB every read of
    // the month's sales takes its pages from the file again.
    sqlite3_exec(bare, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    // Every text column of every row a statement gives, touched once.
    // Numbers are bound as numbers, the way the program binds the year.
    auto bareRead = [bare](const char *sql, std::initializer_list<QVariant> args) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(bare, sql, -1, &s, nullptr);
        int i = 0;
        for (const QVariant &a : args) {
            if (a.typeId() == QMetaType::LongLong) {
                sqlite3_bind_int64(s, ++i, a.toLongLong());
                continue;
            }
            const QByteArray u = a.toString().toUtf8();
            sqlite3_bind_text(s, ++i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        qint64 bytes = 0;
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c)
                bytes += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) ? 1 : 0);
        sqlite3_finalize(s);
        return bytes;
    };
    const qint64 year = DB::currentYear();
    for (const bool monthly : {false, true}) {
        const SalesChart::Result r = SalesChart::calculate(monthly);
        const QString first = r.previous.isEmpty() ? r.current.first().date : r.previous.first().date;
        const QString last = r.current.last().date + QChar(0xFFFF);
        volatile qint64 chartSink = 0;
        measure::compareOrCount(
            monthly ? "dashboard_chart_month" : "dashboard_chart", 9, [] {},
            [&] { chartSink = chartSink + SalesChart::calculate(monthly).current.size(); },
            [&] {
                chartSink = chartSink
                            + bareRead("SELECT amount, date_time FROM buy_sell WHERE seller_id = -1 "
                                       "AND remove = 0 AND year = ?1 AND date_time >= ?2 AND date_time < ?3",
                                       {year, first, last});
            });
    }
    volatile qint64 alertSink = 0;
    measure::compareOrCount(
        "dashboard_alerts", 9, [] {},
        [&] { alertSink = alertSink + DashboardAlerts::dueSoonChequeCount() + DashboardAlerts::birthdayAlertCount(); },
        [&] {
            alertSink =
                alertSink
                + bareRead("SELECT due_date, is_passed, insert_by_user FROM cheque WHERE remove = 0 AND year = ?1",
                           {year})
                + bareRead("SELECT birthday, insert_by_user FROM person WHERE remove = 0", {});
        });

    std::unique_ptr<ActivityCounter> shown;
    const auto openTab = [&] {
        shown.reset(static_cast<ActivityCounter *>(
            [](const MainTabContext &ctx) -> QWidget * { return new ActivityCounter(ctx); }(MainTabContext{})));
        shown->resize(1280, 900);
        shown->show();
        QCoreApplication::processEvents();
        shown->repaint();
    };
    // No plain form of building, laying out and painting the tab exists to compare with: its
    // time stands against the tenth of a second within which a tab should show.
    {
        const bool countOpen = qgetenv("KESTROVA_BENCH_COUNT") == "open";
        std::vector<double> opens;
        if (countOpen)
            BENCH_START_INSTRUMENTATION();
        for (int i = 0; i < 9; ++i) {
            shown.reset();
            QCoreApplication::processEvents();
            if (countOpen && i == 3)
                BENCH_ZERO_COUNT();
            opens.push_back(measure::timeMs(openTab));
        }
        if (countOpen) {
            BENCH_STOP_INSTRUMENTATION();
            std::printf("dashboard_open_counted 6 calls\n");
        }
        std::printf("dashboard_open %.3f ms\n", measure::median(opens));
        std::printf("ratio dashboard_open_100ms %.2f\n", measure::median(opens) / 100.0);
    }
    shown.reset();
    sqlite3_close(bare);
    return 0;
}
