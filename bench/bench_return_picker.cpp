// The returned-lines picker against bare SQLite on the same machine and run, on 100,000
// invoices and one customer with 10,000 sale lines of the year (2,000 sales of five lines):
//   (a) the picker created to its first painted frame (the event loop's first turn lays it out
//       and draws it), with every line loaded for the search,
//       against the same two statements run bare (the person's sales; their lines joined with
//       the product and variant names), their texts read;
//   (b) one search keystroke over the 2,000 invoice and 10,000 line titles (the page's filter:
//       the search and the list model's reset) against a bare substring scan of the same
//       titles, an invoice's lines until one holds the text.
// Prints return_picker_open (ms) and the ratios return_picker_open and return_picker_search.
// --quick: 4,000 invoices and 2,000 lines. Under callgrind, KESTROVA_BENCH_COUNT=1 counts each
// side once instead (measure::compareOrCount).

#include "common/CountSides.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "returns/screens/ActivitySelectProductFromTransactions.h"
#include "schema/DBHelper.h"
#include "ui/MyAppBar.h"
#include "ui/MyList.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString bareText(sqlite3_stmt *s, int col)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
    return QString::fromUtf8(t ? t : "");
}

// The bare side: the same two statements, every text the titles are made of read.
std::vector<QString> bareOpen(sqlite3 *db, qint64 person)
{
    std::vector<QString> texts;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT buyer_id, insert_by_user, buy_sell_id, date_time, amount FROM buy_sell "
                       "WHERE remove = 0 AND buyer_id = ? AND year = 0 ORDER BY id DESC",
                       -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, person);
    while (sqlite3_step(s) == SQLITE_ROW)
        texts.push_back(bareText(s, 3) + bareText(s, 4));
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db,
                       "SELECT i.buy_sell_id, i.in_out_id, i.input, i.output, i.is_sub, p.name, p.unit, "
                       "p.unit_sub, p.is_advanced_product, s.name FROM in_out i "
                       "LEFT JOIN product p ON p.id = (SELECT id FROM product WHERE product_id = i.product_id LIMIT 1) "
                       "LEFT JOIN sku s ON s.id = (SELECT id FROM sku WHERE sku_id = i.sku_id LIMIT 1) "
                       "WHERE i.buy_sell_id IN (SELECT buy_sell_id FROM buy_sell WHERE remove = 0 AND buyer_id = ? "
                       "AND year = 0) AND i.remove = 0 AND i.year = 0 AND IFNULL(i.back_buy_sell_id, 0) < 1 "
                       "AND IFNULL(i.product_id, 0) != 0 ORDER BY i.buy_sell_id, i.id",
                       -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, person);
    while (sqlite3_step(s) == SQLITE_ROW)
        texts.push_back(bareText(s, 5) + u' ' + bareText(s, 9) + bareText(s, 3) + bareText(s, 6));
    sqlite3_finalize(s);
    return texts;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QTemporaryDir dir;
    for (const char *var : {"LOCALAPPDATA", "APPDATA", "USERPROFILE", "HOME"})
        qputenv(var, dir.path().toUtf8());
    qputenv("KESTROVA_SETTINGS", (dir.path() + QStringLiteral("/kestrova.ini")).toUtf8());
    DB::setCurrentYearSource([] { return qint64(0); });
    Sync::setStartHandler([] {});
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    const QString user = QStringLiteral("return_picker");
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("bench"));
    DB::setUserNameSource([user] { return user; });
    MyPreferences::loadPref(false);
    DBHelper::createFoldersAndDB();

    fixture::Options o;
    o.products = 1000;
    o.persons = 300;
    o.invoices = quick ? 4000 : 100000;
    o.personLines = quick ? 2000 : 10000;
    const fixture::Counts n = fixture::write(o);
    const qint64 person = n.personLinesPerson;
    std::printf("invoices %lld count\nperson_lines %d count\n", n.invoices, o.personLines);

    sqlite3 *bare = nullptr;
    sqlite3_open_v2(LOAD_DB::dbFilePath(user).toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(bare, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr); // as the program's connection

    QWidget window;
    window.resize(800, 600);
    window.show();
    const auto openPicker = [&] {
        auto *page = new ActivitySelectProductFromTransactions(true, person, {}, &window);
        page->resize(window.size());
        page->show();
        // The first turn of the event loop: the page laid out, its list's rows placed and the
        // first frame drawn (a repaint before it finds the rows' area empty and draws nothing).
        QCoreApplication::processEvents();
        delete page;
    };
    openPicker(); // statements prepared, fonts loaded
    measure::compareOrCount(
        "return_picker_open", 9, [] {}, openPicker, [&] { bareOpen(bare, person); });

    auto *page = new ActivitySelectProductFromTransactions(true, person, {}, &window);
    page->resize(window.size());
    page->show();
    qint64 lines = 0;
    // The same texts the page searches: each invoice's title, then its lines' until one holds
    // the text (an invoice is shown once).
    struct BareInvoice
    {
        QString title;
        std::vector<QString> lines;
    };
    std::vector<BareInvoice> invoices;
    std::vector<QString> titles;
    for (const Struct_BuySell &e : page->state().allInvoices) {
        BareInvoice b{e.plain, {}};
        for (const Struct_InOut &l : *e.lines) {
            b.lines.push_back(l.plain);
            titles.push_back(l.plain);
            ++lines;
        }
        invoices.push_back(std::move(b));
    }
    std::printf("loaded_lines %lld count\n", lines);
    // A product name's part that few titles hold, typed as the second letter of a search.
    const QString typed = titles.empty() ? QStringLiteral("شیر") : titles[titles.size() / 2].left(3);
    // One search takes under a millisecond on a quiet machine: each call of a side is a run of
    // eight searches, the texts alternating so that every search really changes the list (the
    // figures are per run; measure::compare repeats a run inside a sample as well).
    constexpr int kSearchesPerCall = 8;
    std::printf("return_picker_search_searches_per_call %d count\n", kSearchesPerCall);
    int round = 0, bareRound = 0;
    measure::compareOrCount(
        "return_picker_search", 15, [] {},
        [&] {
            for (int i = 0; i < kSearchesPerCall; ++i)
                page->appBar()->setText(++round % 2 ? typed : typed.left(2));
        },
        [&] {
            int hits = 0;
            for (int i = 0; i < kSearchesPerCall; ++i) {
                const QString text = ++bareRound % 2 ? typed : typed.left(2);
                for (const BareInvoice &b : invoices)
                    hits += b.title.contains(text)
                            || std::any_of(b.lines.cbegin(), b.lines.cend(),
                                           [&text](const QString &t) { return t.contains(text); });
            }
            (void)hits;
        });
    delete page;

    sqlite3_close(bare);
    DB::dispose();
    return 0;
}
