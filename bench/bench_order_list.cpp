// The order list over 20,000 orders of two years (two users, half with a buyer, five lines
// each): opened to its first painted frame, one keystroke in its search and "ماه پیش" chosen,
// against bare SQLite selecting the same rows with the buyers' names (and, for the month, the
// rows that match); the search against the same rows held in memory, filtered by their text
// and the first screenful painted (bench::BareListSearch).
#include "common/BareDb.h"
#include "common/BareListSearch.h"
#include "common/BenchAccount.h"
#include "common/CountSides.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/MyDate.h"
#include "core/TimeRange.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "orders/screens/ActivityOrderList.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/PageNavigator.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kOrders = 20000;

// The rows as the list needs them, with the buyer's name, newest first; optionally only those
// whose title, date or buyer holds `like` or whose date lies in [from, to].
double bareRows(bench::BareDb &b, const QByteArray &like = {}, const QByteArray &from = {}, const QByteArray &to = {})
{
    static const char *all =
        "SELECT o.orderr_id, o.title, o.date_time, o.insert_time_milli, p.name FROM orderr o "
        "LEFT JOIN person p ON p.person_id = CAST(o.person_id AS INTEGER) WHERE o.remove = 0 ORDER BY o.id DESC";
    static const char *search = "SELECT o.orderr_id, o.title, o.date_time, o.insert_time_milli, p.name FROM orderr o "
                                "LEFT JOIN person p ON p.person_id = CAST(o.person_id AS INTEGER) WHERE o.remove = 0 "
                                "AND (o.title LIKE ?1 OR o.date_time LIKE ?1 OR p.name LIKE ?1) ORDER BY o.id DESC";
    static const char *range = "SELECT o.orderr_id, o.title, o.date_time, o.insert_time_milli, p.name FROM orderr o "
                               "LEFT JOIN person p ON p.person_id = CAST(o.person_id AS INTEGER) WHERE o.remove = 0 "
                               "AND substr(o.date_time, 1, 10) BETWEEN ?1 AND ?2 ORDER BY o.id DESC";
    sqlite3_stmt *s = b.st(!like.isEmpty() ? search : !from.isEmpty() ? range : all);
    if (!like.isEmpty())
        sqlite3_bind_text(s, 1, like.constData(), int(like.size()), SQLITE_TRANSIENT);
    if (!from.isEmpty()) {
        sqlite3_bind_text(s, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
    }
    double sink = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        sink += double(sqlite3_column_int64(s, 0) % 7);
        for (int c = 1; c <= 4; ++c) {
            const char *t = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
            sink += QString::fromUtf8(t ? t : "").size();
        }
    }
    return sink;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment environment;
    try {
        const QString user = QStringLiteral("fixture");
        bench::openAccount(user);
        fixture::Options o;
        o.products = 1000;
        o.persons = 300;
        o.invoices = 0;
        o.orders = kOrders;
        const fixture::Counts n = fixture::write(o);
        std::printf("orders %lld count\n", n.orders);

        QWidget window;
        window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget;
        layout->addWidget(stack);
        StackedPageNavigator nav(stack);
        Common::setHost(&window, &nav);
        nav.push(new QWidget);
        window.show();
        QCoreApplication::processEvents();

        bench::BareDb bare(LOAD_DB::dbFilePath(user), true);
        double sink = 0;
        QPointer<ActivityOrderList> page;
        const auto closePage = [&] {
            if (!page)
                return;
            Common::closePage(page);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        const auto frame = [&] {
            QCoreApplication::processEvents();
            window.repaint();
        };
        measure::compare(
            "order_list_open", 9, closePage,
            [&] {
                page = new ActivityOrderList;
                Common::openActivity(page);
                frame();
            },
            [&] { sink += bareRows(bare); });

        page = new ActivityOrderList;
        Common::openActivity(page);
        frame();
        // One keystroke: a letter added to an empty field, the field emptied again in between.
        // The bare side has the same rows in memory, read once as the list reads them on opening.
        const QString letter = QStringLiteral("ع");
        bench::BareListSearch bareList;
        {
            sqlite3_stmt *s =
                bare.st("SELECT o.title, o.date_time, p.name FROM orderr o LEFT JOIN person p ON p.person_id = "
                        "CAST(o.person_id AS INTEGER) WHERE o.remove = 0 ORDER BY o.id DESC");
            const auto col = [&](int c) {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                         sqlite3_column_bytes(s, c));
            };
            while (sqlite3_step(s) == SQLITE_ROW) {
                const QString title = col(0), date = col(1), name = col(2);
                bareList.add(title, date + u' ' + name, name + QChar(0x1F) + date + QChar(0x1F) + title);
            }
        }
        QImage bareScreen(window.size(), QImage::Format_ARGB32_Premultiplied);
        measure::compareOrCount(
            "order_list_search", 15,
            [&] {
                page->appBar()->setText(QString());
                frame();
            },
            [&] {
                page->appBar()->setText(letter);
                frame();
            },
            [&] { sink += double(bareList.keystroke(letter, bareScreen)); });
        page->appBar()->setText(QString());
        frame();
        const TimeRange month = TimeRange::calculate(TimeRange::LastMonth);
        measure::compare(
            "order_list_time_filter", 9,
            [&] {
                page->segments()->button(0)->click();
                frame();
            },
            [&] {
                page->segments()->button(3)->click();
                frame();
            },
            [&] { sink += bareRows(bare, {}, month.fromText.toUtf8(), month.toText.toUtf8()); });
        page->segments()->button(3)->click();
        frame();
        std::printf("order_list_month_rows %lld count\n", qint64(page->state().arrayToShow().size()));
        closePage();
        Common::setHost(nullptr, nullptr);
        std::fprintf(stderr, "checksum %.2f\n", sink);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
