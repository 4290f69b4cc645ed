// The view of a normal product with 20,000 movement rows over five stores and 200 expiry rows:
// from the push to the first painted frame (the workers started, not awaited) against bare
// SQLite reading what that frame shows (the product row, the stock cache per store, the four
// sums of the figures and the expiry rows). Also the two workers' times: the stock cache
// rebuild and the FIFO profit. Medians of alternating repeats.
// Then the view of an advanced product with 200 variants and 50,000 movement rows, from the push
// to the first painted frame (the stock cache rebuilt, the profit worker started) against bare
// SQLite reading what that frame shows (the product row, the four newest variants with their
// stock, the stock cache per store and the four sums of the figures).

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "product/screens/ActivityViewProduct_advanced.h"
#include "product/screens/ActivityViewProduct_normal.h"
#include "records/Benefit.h"
#include "records/Inventory.h"
#include "ui/CommonUi.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

// Under callgrind (--collect-atstart=no), KESTROVA_BENCH_COUNT=ours or bare counts the
// instructions of that side of each view's opening alone, in three openings after a first one
// of each side (which pays for fonts and caches; nothing is timed then), each view's in a file
// of its own; the openings counted are printed.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_TOGGLE_COUNT() CALLGRIND_TOGGLE_COLLECT
#define BENCH_DUMP_COUNT(name) CALLGRIND_DUMP_STATS_AT(name)
#else
#define BENCH_TOGGLE_COUNT() ((void)0)
#define BENCH_DUMP_COUNT(name) ((void)(name))
#endif

namespace {

constexpr int kRows = 20000;
constexpr int kExpiry = 200;
constexpr int kStores = 5;
constexpr int kVariants = 200;
constexpr int kAdvancedRows = 50000;

qint64 makeProduct()
{
    for (int s = 2; s <= kStores; ++s)
        DB::insert(QStringLiteral("store"), {{"store_id", qint64(s)}, {"name", QStringLiteral("انبار %1").arg(s)}},
                   false, false);
    const qint64 productId = DB::insert(QStringLiteral("product"),
                                        {{"name", QStringLiteral("نوشابه")},
                                         {"unit", QStringLiteral("کارتن")},
                                         {"unit_sub", QStringLiteral("بطری")},
                                         {"zarib", 12.0},
                                         {"sell_price", "150000"},
                                         {"buy_price", "120000"},
                                         {"is_advanced_product", qint64(0)}},
                                        false, false);
    DB::begin();
    for (int i = 0; i < kRows; ++i) {
        const bool input = i % 3 != 2;
        KeyValues v{{"product_id", productId},
                    {"store_id", qint64(1 + i % kStores)},
                    {"input", input ? QString::number(1 + i % 7) : QStringLiteral("0")},
                    {"output", input ? QStringLiteral("0") : QString::number(1 + i % 5)},
                    {"price", QString::number(input ? 120000 + i % 900 : 150000 + i % 700)},
                    {"is_sub", qint64(i % 11 == 0 ? 1 : 0)},
                    {"date_time", QStringLiteral("1405/%1/%2 - 10:00:00")
                                      .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                      .arg(1 + i % 28, 2, 10, QLatin1Char('0'))}};
        if (input && i < kExpiry * 3 && i % 3 == 0)
            v.append({"expiry_date", QStringLiteral("1406/%1/%2")
                                         .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                         .arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
        DB::insert(QStringLiteral("in_out"), v, false, false);
    }
    DB::commit();
    return productId;
}

double bareFrame(bench::BareDb &b, qint64 id)
{
    double sink = 0;
    sqlite3_stmt *s =
        b.st("SELECT name, unit, unit_sub, zarib, buy_price, sell_price, sell_price2, buy_price_sub, sell_price_sub, "
             "sell_price_sub2, details, min_expire, min_inventory, tax, invoice_info, info, weight, length, width, "
             "height, tags, main_group, sub_group, is_online, online_off, online_info, online_key_value, "
             "product_code, bar_code FROM product WHERE product_id = ?");
    sqlite3_bind_int64(s, 1, id);
    if (sqlite3_step(s) == SQLITE_ROW)
        sink += sqlite3_column_bytes(s, 0) + sqlite3_column_double(s, 3);
    s = b.st("SELECT store_id, SUM(input), SUM(output), SUM(sub_input), SUM(sub_output) FROM inventory "
             "WHERE product_id = ? GROUP BY store_id ORDER BY store_id");
    sqlite3_bind_int64(s, 1, id);
    while (sqlite3_step(s) == SQLITE_ROW)
        sink += sqlite3_column_double(s, 1) - sqlite3_column_double(s, 2);
    s = b.st("SELECT SUM(CAST(price AS REAL) * CAST(input AS REAL)), SUM(CAST(input AS REAL)), "
             "SUM(CAST(price AS REAL) * CAST(output AS REAL)), SUM(CAST(output AS REAL)) FROM in_out "
             "WHERE product_id = ? AND remove = 0 AND year = 0");
    sqlite3_bind_int64(s, 1, id);
    if (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < 4; ++c)
            sink += sqlite3_column_double(s, c);
    s = b.st(
        "SELECT in_out_id, expiry_date, expiry_date_type FROM in_out WHERE product_id = ? AND is_finish = 0 AND remove = 0 "
        "ORDER BY id");
    sqlite3_bind_int64(s, 1, id);
    while (sqlite3_step(s) == SQLITE_ROW)
        sink += sqlite3_column_bytes(s, 1);
    return sink;
}

// An advanced product of the same stores: its variants, then its movement rows spread over them.
qint64 makeAdvancedProduct()
{
    const qint64 productId = DB::insert(QStringLiteral("product"),
                                        {{"name", QStringLiteral("پیراهن")},
                                         {"unit", QStringLiteral("دست")},
                                         {"tax", "9"},
                                         {"is_advanced_product", qint64(1)}},
                                        false, false);
    DB::begin();
    std::vector<qint64> skus;
    for (int v = 0; v < kVariants; ++v)
        skus.push_back(DB::insert(QStringLiteral("sku"),
                                  {{"product_id", productId}, {"name", QStringLiteral("سایز %1").arg(v)}}, false,
                                  false));
    for (int i = 0; i < kAdvancedRows; ++i) {
        const bool input = i % 3 != 2;
        DB::insert(QStringLiteral("in_out"),
                   {{"product_id", productId},
                    {"sku_id", skus[size_t(i % kVariants)]},
                    {"store_id", qint64(1 + i % kStores)},
                    {"input", input ? QString::number(1 + i % 7) : QStringLiteral("0")},
                    {"output", input ? QStringLiteral("0") : QString::number(1 + i % 5)},
                    {"price", QString::number(input ? 120000 + i % 900 : 150000 + i % 700)},
                    {"date_time", QStringLiteral("1405/%1/%2 - 10:00:00")
                                      .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                      .arg(1 + i % 28, 2, 10, QLatin1Char('0'))}},
                   false, false);
    }
    DB::commit();
    return productId;
}

double bareAdvancedFrame(bench::BareDb &b, qint64 id)
{
    double sink = 0;
    sqlite3_stmt *s =
        b.st("SELECT name, unit, tax, tags, main_group, sub_group, variables FROM product WHERE product_id = ?");
    sqlite3_bind_int64(s, 1, id);
    if (sqlite3_step(s) == SQLITE_ROW)
        sink += sqlite3_column_bytes(s, 0) + sqlite3_column_double(s, 2);
    std::vector<qint64> newest;
    s = b.st("SELECT sku_id, name FROM sku WHERE remove = 0 AND product_id = ? ORDER BY id DESC");
    sqlite3_bind_int64(s, 1, id);
    while (sqlite3_step(s) == SQLITE_ROW)
        if (newest.size() < 4)
            newest.push_back(sqlite3_column_int64(s, 0));
    for (qint64 sku : newest) {
        s = b.st("SELECT SUM(input - output) FROM inventory WHERE sku_id = ?");
        sqlite3_bind_int64(s, 1, sku);
        if (sqlite3_step(s) == SQLITE_ROW)
            sink += sqlite3_column_double(s, 0);
    }
    s = b.st(
        "SELECT store_id, SUM(input), SUM(output) FROM inventory WHERE product_id = ? GROUP BY store_id ORDER BY store_id");
    sqlite3_bind_int64(s, 1, id);
    while (sqlite3_step(s) == SQLITE_ROW)
        sink += sqlite3_column_double(s, 1) - sqlite3_column_double(s, 2);
    s = b.st("SELECT SUM(CAST(price AS REAL) * CAST(input AS REAL)), SUM(CAST(input AS REAL)), "
             "SUM(CAST(price AS REAL) * CAST(output AS REAL)), SUM(CAST(output AS REAL)) FROM in_out "
             "WHERE product_id = ? AND remove = 0 AND year = 0");
    sqlite3_bind_int64(s, 1, id);
    if (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < 4; ++c)
            sink += sqlite3_column_double(s, c);
    return sink;
}

bool counting()
{
    const QByteArray count = qgetenv("KESTROVA_BENCH_COUNT");
    return count == "ours" || count == "bare";
}

// Under callgrind, the counted openings of the side KESTROVA_BENCH_COUNT names.
void countSide(const char *name, const std::function<void()> &prepare, const std::function<void()> &ours,
               const std::function<void()> &bare)
{
    const QByteArray count = qgetenv("KESTROVA_BENCH_COUNT");
    if (count != "ours" && count != "bare")
        return;
    constexpr int counted = 3;
    for (int i = 0; i < counted; ++i) {
        prepare();
        BENCH_TOGGLE_COUNT();
        count == "ours" ? ours() : bare();
        BENCH_TOGGLE_COUNT();
    }
    // Each view's count in a file of its own.
    BENCH_DUMP_COUNT(name);
    std::printf("%s_counted %d calls\n", name, counted);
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
        const QString user = QStringLiteral("pview");
        bench::openAccount(user);
        const qint64 id = makeProduct();
        std::printf("product_view_rows %d count\n", kRows);

        // The workers, on their own connections, as the view starts them.
        std::vector<double> rebuild, profit;
        for (int i = 0; i < 5; ++i) {
            rebuild.push_back(measure::timeMs([&] { Inventory::updateNormalProduct_by_thread(id).waitForFinished(); }));
            profit.push_back(measure::timeMs(
                [&] { Benefit::getProductBenefitByThread(id, QStringLiteral("product")).waitForFinished(); }));
        }
        std::printf("product_view_stock_worker %.3f ms\n", measure::median(rebuild));
        std::printf("product_view_profit_worker %.3f ms\n", measure::median(profit));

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
        QPointer<ActivityViewProduct_normal> view;
        const auto closeView = [&] {
            if (!view)
                return;
            // The workers of the last opening finish before the next round is timed.
            while (view && (view->stockWorkerRunning() || !view->profit()))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            Common::closePage(view);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        const auto openView = [&] {
            view = new ActivityViewProduct_normal(id);
            Common::openActivity(view);
            QCoreApplication::processEvents();
            window.repaint();
        };
        const auto bareView = [&] { sink += bareFrame(bare, id); };
        if (counting()) {
            // Counted alone: one opening of each side pays for fonts and caches first.
            closeView();
            openView();
            closeView();
            bareView();
        } else {
            measure::compare("product_view_open", 9, closeView, openView, bareView);
        }
        countSide("product_view_open", closeView, openView, bareView);
        closeView();

        const qint64 advancedId = makeAdvancedProduct();
        // The view's own start rebuilds the stock cache of every variant, on the UI thread.
        std::vector<double> skuRebuild;
        for (int i = 0; i < 5; ++i)
            skuRebuild.push_back(measure::timeMs([&] { Inventory::update(advancedId); }));
        std::printf("advanced_view_stock_rebuild %.3f ms\n", measure::median(skuRebuild));
        std::printf("advanced_view_rows %d count\n", kAdvancedRows);
        std::printf("advanced_view_variants %d count\n", kVariants);
        // A connection of its own: the first one's statements still hold their older snapshot.
        bench::BareDb bareAdvanced(LOAD_DB::dbFilePath(user), true);
        QPointer<ActivityViewProduct_advanced> advanced;
        const auto closeAdvanced = [&] {
            if (!advanced)
                return;
            while (advanced && !advanced->profit())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            Common::closePage(advanced);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        const auto openAdvanced = [&] {
            advanced = new ActivityViewProduct_advanced(advancedId);
            Common::openActivity(advanced);
            QCoreApplication::processEvents();
            window.repaint();
        };
        const auto bareAdvancedView = [&] { sink += bareAdvancedFrame(bareAdvanced, advancedId); };
        if (counting()) {
            // Counted alone: one opening of each side pays for fonts and caches first.
            closeAdvanced();
            openAdvanced();
            closeAdvanced();
            bareAdvancedView();
        } else {
            measure::compare("advanced_view_open", 9, closeAdvanced, openAdvanced, bareAdvancedView);
        }
        countSide("advanced_view_open", closeAdvanced, openAdvanced, bareAdvancedView);
        closeAdvanced();
        Common::setHost(nullptr, nullptr);
        std::fprintf(stderr, "checksum %.2f\n", sink);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
