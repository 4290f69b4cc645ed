// The invoice record at a real shop's size: 50,000 products (a tenth with three variants), 5,000
// persons and 200,000 invoices (a quarter purchases) over three stores, with their payments and
// cheques (--scale f writes that share of it).
//   invoice_next_number: the next sale number and one uniqueness test of it, against bare
//     SQLite's MAX and an existence look-up on a plain index of the number;
//   invoice_totals_update: the stored totals of a 20-line sale with two payments recomputed,
//     against the bare three reads and one write;
//   invoice_view_open: the view of that sale (with a cheque too) opened through the registry to
//     its first painted frame (the profit worker started, not awaited).
//   invoice_editor_open: the sale editor opened through the registry on that sale, to its first
//     painted frame (payments and cheque copied to their working rows, no pictures);
//   invoice_draft_tick: one auto-save of a new 200-line sale with three payments and a cheque
//     (the whole draft built and written to the preferences), against writing the same text.
// Each figure is the median of alternating repeats of a batch of calls.

#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "lineitems/ListMaker.h"
#include "records/ListStruct.h"
#include "sales/ActivityAddOrEditBuySellState.h"
#include "sales/screens/SalesScreens.h"
#include "records/Buy_Sell.h"
#include "sales/screens/InvoiceViewScreens.h"
#include "ui/CommonUi.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kBatch = 200;

// A sale of `lines` lines and two receipts, as the editor stores it.
qint64 writeSale(int lines)
{
    const qint64 customer = DB::insert("person", {{"name", "مشتری بزرگ"}}, false);
    const qint64 id = DB::insert("buy_sell",
                                 {{"buyer_id", customer},
                                  {"seller_id", qint64(-1)},
                                  {"off_percent", "3"},
                                  {"date_time", "1402/05/01 - 10:00:00"},
                                  {"year", qint64(0)}},
                                 false);
    for (int l = 0; l < lines; ++l)
        DB::insert("in_out",
                   {{"buy_sell_id", id},
                    {"person_id", customer},
                    {"invoice_row_id", qint64(l + 1)},
                    {"input", "0"},
                    {"output", QString::number(1 + l % 4)},
                    {"price", QString::number(1250.5 + l)},
                    {"year", qint64(0)}},
                   false);
    for (const char *amount : {"10000", "2500.75"})
        DB::insert("pay_recive",
                   {{"buy_sell_id", id},
                    {"payer_id", customer},
                    {"receiver_id", qint64(-1)},
                    {"fund_acc_id", qint64(1)},
                    {"amount", amount},
                    {"year", qint64(0)}},
                   false);
    return id;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const bench::Environment env;
    double scale = 1;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--scale")); i >= 0 && i + 1 < args.size())
        scale = std::clamp(args[i + 1].toDouble(), 0.001, 1.0);
    try {
        const QString user = QStringLiteral("invoice");
        bench::openAccount(user);
        fixture::Options o;
        o.products = std::max(1, int(50000 * scale));
        o.persons = std::max(1, int(5000 * scale));
        o.invoices = std::max(1, int(200000 * scale));
        o.stores = 3;
        const fixture::Counts n = fixture::write(o);
        std::printf("invoices %lld count\n", n.invoices);
        const qint64 sale = writeSale(20);

        bench::BareDb bare(LOAD_DB::dbFilePath(user));
        // The program writes with synchronous FULL: so does the baseline.
        bare.exec("PRAGMA synchronous=FULL");
        bare.exec(
            "CREATE INDEX IF NOT EXISTS bench_plain_number ON buy_sell (seller_id, year, remove, invoice_number)");
        qint64 sink = 0;
        measure::compare(
            "invoice_next_number", 15, [] {},
            [&] {
                for (int i = 0; i < kBatch; ++i) {
                    const qint64 next = Buy_Sell::getNextSellInvoiceNumber();
                    sink += next + (Buy_Sell::isSellInvoiceNumberExist(next - 1, sale) ? 1 : 0);
                }
            },
            [&] {
                for (int i = 0; i < kBatch; ++i) {
                    sqlite3_stmt *s = bare.st("SELECT MAX(invoice_number) FROM buy_sell "
                                              "WHERE seller_id = -1 AND year = ? AND remove = 0");
                    sqlite3_bind_int64(s, 1, 0);
                    sqlite3_step(s);
                    const qint64 next = sqlite3_column_int64(s, 0) + 1;
                    s = bare.st("SELECT 1 FROM buy_sell WHERE seller_id = -1 AND year = ? AND remove = 0 "
                                "AND invoice_number = ? AND buy_sell_id != ? LIMIT 1");
                    sqlite3_bind_int64(s, 1, 0);
                    sqlite3_bind_int64(s, 2, next - 1);
                    sqlite3_bind_int64(s, 3, sale);
                    sink += next + (sqlite3_step(s) == SQLITE_ROW ? 1 : 0);
                }
            });

        // Ends the bare connection's read snapshot, held by the last look-ups left on their row.
        measure::compare(
            "invoice_totals_update", 15, [&] { bare.exec("SELECT 1"); },
            [&] {
                for (int i = 0; i < kBatch / 4; ++i)
                    Buy_Sell::update(sale);
            },
            [&] {
                for (int i = 0; i < kBatch / 4; ++i) {
                    double lines = 0, pay = 0, off = 0, percent = 0;
                    sqlite3_stmt *s =
                        bare.st("SELECT input, output, price FROM in_out WHERE buy_sell_id = ? AND remove = 0");
                    sqlite3_bind_int64(s, 1, sale);
                    while (sqlite3_step(s) == SQLITE_ROW)
                        lines += std::max(bench::bareNumber(s, 0), bench::bareNumber(s, 1)) * bench::bareNumber(s, 2);
                    s = bare.st("SELECT amount FROM pay_recive WHERE buy_sell_id = ? AND remove = 0");
                    sqlite3_bind_int64(s, 1, sale);
                    while (sqlite3_step(s) == SQLITE_ROW)
                        pay += bench::bareNumber(s, 0);
                    s = bare.st("SELECT off, off_percent FROM buy_sell WHERE buy_sell_id = ? AND remove = 0 LIMIT 1");
                    sqlite3_bind_int64(s, 1, sale);
                    if (sqlite3_step(s) == SQLITE_ROW) {
                        off = bench::bareNumber(s, 0);
                        percent = bench::bareNumber(s, 1);
                    }
                    // A statement left on its row keeps its snapshot: the write would fail.
                    sqlite3_reset(s);
                    const double amount = lines - (percent > 0 ? lines * percent / 100 : off);
                    const std::string a = std::to_string(amount), p = std::to_string(pay);
                    s = bare.st("UPDATE buy_sell SET amount = ?, pay = ?, must_update = 0 WHERE buy_sell_id = ?");
                    sqlite3_bind_text(s, 1, a.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(s, 2, p.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int64(s, 3, sale);
                    if (sqlite3_step(s) != SQLITE_DONE)
                        std::fprintf(stderr, "bare write failed %d\n", sqlite3_reset(s));
                    sqlite3_reset(s);
                }
            });
        DB::insert("cheque",
                   {{"buy_sell_id", sale},
                    {"payer_id", Buy_Sell::get_buyer_id(sale)},
                    {"receiver_id", qint64(-1)},
                    {"amount", "5000"},
                    {"is_passed", qint64(1)},
                    {"year", qint64(0)}},
                   false);
        InvoiceViewScreens::install();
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
        std::vector<double> opens;
        for (int i = 0; i < 9; ++i) {
            opens.push_back(measure::timeMs([&] {
                ScreenHooks::open(QStringLiteral("ActivityViewBuySell"), {{Buy_Sell::ID, sale}});
                QCoreApplication::processEvents();
                window.repaint();
            }));
            // The profit worker of this opening ends before the next one is timed.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            Common::closePage(nav.top());
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::printf("invoice_view_open %.3f ms\n", measure::median(opens));

        SalesScreens::install();
        std::vector<double> editorOpens;
        for (int i = 0; i < 9; ++i) {
            editorOpens.push_back(measure::timeMs([&] {
                ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"), {{Buy_Sell::ID, sale}});
                QCoreApplication::processEvents();
                window.repaint();
            }));
            Common::closePage(nav.top());
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::printf("invoice_editor_open %.3f ms\n", measure::median(editorOpens));

        {
            struct Silent : BuySellPrompts
            {
                void message(const QString &) override {}
                void ask(const QString &, const QString &, const QString &, const QString &, std::function<void()>) override {}
                void snack(const QString &) override {}
            } silent;
            ActivityAddOrEditBuySellState form({.buyer_id = Buy_Sell::get_buyer_id(sale), .seller_id = -1}, &silent);
            form.initState();
            for (int l = 0; l < 200; ++l) {
                auto line = std::make_shared<ListStruct>();
                line->product_id = 1 + l;
                line->name = QStringLiteral("کالای شماره ") + QString::number(l);
                line->fee = 1250.5 + l;
                line->count = 1 + l % 4;
                line->unit = QStringLiteral("عدد");
                line->invoice_row_id = l + 1;
                line->selectedPriceColumName = QStringLiteral("sell_price");
                form.listMaker->lines.append(line);
            }
            form.setPayAmount(form.quickPayDraftId, QStringLiteral("10000"));
            form.addPayAsDraft(2500.75);
            form.addPayAsDraft(125);
            DB::insert("cheque_draft",
                       {{"buy_sell_id", form.invoiceId()}, {"payer_id", form.widget.buyer_id}, {"receiver_id", qint64(-1)},
                        {"amount", 5000.0}, {"cheque_number", "4471203"}, {"is_passed", qint64(0)}},
                       false);
            form.edtOff->setText(QStringLiteral("1,000"));
            const QString key = form._draftPreferenceKey();
            const QString text = form._draftText();
            std::vector<double> ticks, bareWrites;
            for (int i = 0; i < 15; ++i) {
                ticks.push_back(measure::timeMs([&] { form._saveFormAsDraft(true); }));
                bareWrites.push_back(measure::timeMs([&] { MyPreferences::setString(key + QStringLiteral("_bare"), text); }));
            }
            std::printf("draft_bytes %lld bytes\n", qint64(text.toUtf8().size()));
            std::printf("invoice_draft_tick %.3f ms\n", measure::median(ticks));
            std::printf("ratio invoice_draft_tick %.2f\n", measure::median(ticks) / measure::median(bareWrites));
            form.dispose();
        }
        Common::setHost(nullptr, nullptr);
        std::fprintf(stderr, "checksum %lld\n", sink);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
