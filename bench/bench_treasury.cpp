// The treasury tab on 5,000 persons, 100,000 payments, 20,000 cheques, 10,000 costs in 30
// groups and 5 bank accounts:
//   (a) a switch to the cheque tab to its first painted frame vs bare SQLite reading the year's
//       cheques with the person names by a LEFT JOIN and sorting them by due date;
//   (b) the tab's open on its cost list vs bare reading the year's costs as the list shows them
//       (id, name and price) and ordering them newest first by date;
//   (c) one keystroke in the search field on the cheque tab with a cheque filter active (two
//       groups and a due range), from the text change to the painted list, vs a bare substring
//       scan of the same texts;
// and the open with every holder flagged stale, without a baseline.
// The median of several alternating repeats. --quick runs on a tenth of the data;
// --profile-open N only opens and closes the tab N times (for a profiler), printing nothing;
// --profile-keystroke N only types N keystrokes of (c).

#include "common/BareDb.h"
#include "common/BareListSearch.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/G.h"
#include "core/MyDate.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "treasury/screens/ActivityFinancial.h"
#include "ui/MyAppBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::BareDb;
using bench::bareNumber;

std::string column(sqlite3_stmt *s, int col)
{
    const unsigned char *t = sqlite3_column_text(s, col);
    return t ? reinterpret_cast<const char *>(t) : std::string();
}

struct BareCheque
{
    qint64 id = 0;
    std::string payer, receiver, due;
    double amount = 0;
};

size_t bareCheques(BareDb &b, qint64 year)
{
    sqlite3_stmt *s = b.st("SELECT c.cheque_id, p1.name, p2.name, c.due_date, c.amount FROM cheque c "
                           "LEFT JOIN person p1 ON p1.person_id = c.payer_id "
                           "LEFT JOIN person p2 ON p2.person_id = c.receiver_id "
                           "WHERE c.remove = 0 AND c.year = ? ORDER BY c.id DESC");
    sqlite3_bind_int64(s, 1, year);
    std::vector<BareCheque> out;
    while (sqlite3_step(s) == SQLITE_ROW)
        out.push_back({sqlite3_column_int64(s, 0), column(s, 1), column(s, 2), column(s, 3), bareNumber(s, 4)});
    std::stable_sort(out.begin(), out.end(), [](const BareCheque &a, const BareCheque &b) { return a.due < b.due; });
    return out.size();
}

struct BareCost
{
    qint64 id = 0;
    std::string name, date;
    double price = 0;
};

// What the cost list shows of each cost (its id for the picture, its name and price) and their
// total, in the list's order: newest date first, costs of one date as read.
size_t bareCosts(BareDb &b, qint64 year)
{
    sqlite3_stmt *s = b.st("SELECT cost_id, name, price, date_time FROM cost "
                           "WHERE remove = 0 AND year = ? ORDER BY id DESC");
    sqlite3_bind_int64(s, 1, year);
    std::vector<BareCost> out;
    double sum = 0; // the list's total line
    while (sqlite3_step(s) == SQLITE_ROW) {
        out.push_back({sqlite3_column_int64(s, 0), column(s, 1), column(s, 3), bareNumber(s, 2)});
        sum += out.back().price;
    }
    std::stable_sort(out.begin(), out.end(), [](const BareCost &a, const BareCost &b) { return a.date > b.date; });
    return out.size() + (sum > 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Environment env;
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));

    try {
        bench::openAccount(QStringLiteral("ttab"));
        fixture::Options o;
        o.persons = quick ? 500 : 5000;
        o.payments = quick ? 10000 : 100000;
        o.cheques = quick ? 2000 : 20000;
        o.costs = quick ? 1000 : 10000;
        o.costGroups = 30;
        o.bankAccounts = 5;
        fixture::write(o);
        std::printf("cheques %lld count\n", static_cast<long long>(o.cheques));
        std::fflush(stdout);
        const qint64 year = G::year();

        BareDb bare(LOAD_DB::dbFilePath(QStringLiteral("ttab")), true);
        QWidget window;
        window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
        QApplication::processEvents();
        size_t sink = 0;
        ActivityFinancial *tab = nullptr;
        const auto close = [&] {
            delete tab;
            tab = nullptr;
            QApplication::processEvents();
        };
        const auto open = [&] {
            tab = new ActivityFinancial({}, false);
            layout->addWidget(tab);
            tab->show();
            window.repaint();
            sink += size_t(tab->state().shownCount());
        };

        const int profileAt = int(app.arguments().indexOf(QStringLiteral("--profile-open")));
        if (profileAt > 0) {
            const int n = app.arguments().value(profileAt + 1).toInt();
            for (int i = 0; i < n; ++i) {
                open();
                close();
            }
            std::fprintf(stderr, "checksum %zu\n", sink);
            DB::dispose();
            return 0;
        }

        {
            std::vector<double> st, ch;
            for (int i = 0; i < 5; ++i) {
                st.push_back(measure::timeMs([&] {
                    Treasury::MState m;
                    sink += size_t(m.shownCount());
                }));
                Treasury::MState m;
                ch.push_back(measure::timeMs([&] { m.setTab(Treasury::ChequeTab); }));
            }
            std::printf("treasury_costs_state %.3f ms\n", measure::median(st));
            std::printf("treasury_cheques_state %.3f ms\n", measure::median(ch));
        }
        measure::compare("treasury_costs_open", 7, close, open, [&] { sink += bareCosts(bare, year); });

        close();
        open();
        measure::compare(
            "treasury_cheques_open", 7, [&] { tab->chooseTab(Treasury::CostTab); },
            [&] {
                tab->chooseTab(Treasury::ChequeTab);
                window.repaint();
                sink += size_t(tab->state().shownCount());
            },
            [&] { sink += bareCheques(bare, year); });

        // A filter of two groups and a due range, then keystrokes.
        tab->chooseTab(Treasury::ChequeTab);
        const QString today = MyDate::currentDate();
        tab->state().applyChequeFilter(ChequeFilter{.groupIds = {ChequeFilter::RECEIVED, ChequeFilter::PENDING},
                                                    .dueFrom = MyDate::dateAddDay(today, -60),
                                                    .dueTo = MyDate::dateAddDay(today, 90)});
        // The bare side holds the texts of the cheques the filter lets through, as a keystroke
        // tests the filter before the text (with the field empty those are the shown ones),
        // keeps those holding the typed letters and paints the first screenful of them.
        bench::BareListSearch bareList;
        tab->state().buildSearchTexts();
        for (int i = 0; i < tab->state().shownCount(); ++i) {
            const auto &r = tab->state().shownAt(i);
            bareList.add(r.name, QString::number(r.amount, 'f', 0), r.haystack);
        }
        std::printf("cheque_filter_passing %lld count\n", qint64(bareList.size()));
        QImage bareScreen(window.size(), QImage::Format_ARGB32_Premultiplied);
        const QString name = tab->state().recordAt(tab->state().recordCount() / 2).name;
        // Each of ours and of the bare scans alternates between two and three letters.
        int round = 0, bareRound = 0;
        const int keyAt = int(app.arguments().indexOf(QStringLiteral("--profile-keystroke")));
        if (keyAt > 0) {
            const int n = app.arguments().value(keyAt + 1).toInt();
            for (int i = 0; i < n; ++i) {
                tab->appBar()->searchField()->setText(++round % 2 ? name.left(3) : name.left(2));
                window.repaint();
                sink += size_t(tab->state().shownCount());
            }
            std::fprintf(stderr, "checksum %zu\n", sink);
            close();
            DB::dispose();
            return 0;
        }
        measure::compare(
            "cheque_filter_keystroke", 15, [] {},
            [&] {
                tab->appBar()->searchField()->setText(++round % 2 ? name.left(3) : name.left(2));
                window.repaint();
                sink += size_t(tab->state().shownCount());
            },
            [&] { sink += bareList.keystroke(++bareRound % 2 ? name.left(3) : name.left(2), bareScreen); });

        std::vector<double> times;
        for (int i = 0; i < 3; ++i) {
            close();
            DB::db().exec(QStringLiteral("UPDATE fund_acc SET must_update = 1"));
            times.push_back(measure::timeMs(open));
        }
        std::printf("treasury_open_stale %.3f ms\n", measure::median(times));
        close();
        std::fprintf(stderr, "checksum %zu\n", sink);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
