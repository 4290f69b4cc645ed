// The generic picker's person kind against bare SQLite on the same machine and run:
//   (a) loading the kind "person" at 20,000 persons with their balances (cached sums and the
//       cheques of the year) and the stored order; and opening the picker on it, to the first
//       painted frame of its list;
//   (b) one search keystroke over the loaded rows (the first, which also prepares the names,
//       and a following one).
//   (c) the kind "sells" over the sales of the year (about 75,000 of 100,000 invoices): its
//       loader, order and first filter, and opening the picker on it to the first painted
//       frame, each against the bare SELECT of the same columns with the same person join, in
//       the list's order (newest first); then one search keystroke over the loaded sales.
// The baseline reads the same rows and the data of their balances through bare prepared
// statements, takes the texts the rows show or the search reads, and adds plain doubles; the
// keystroke baseline is a bare substring scan.

#include "common/FixtureData.h"
#include "common/Measure.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "lists/RecordSelectKinds.h"
#include "lists/SelectKinds.h"
#include "lists/screens/ActivitySelect.h"
#include "person/PersonSelectKinds.h"
#include "schema/DBHelper.h"
#include "ui/MyList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// A side too short to time alone (the keystroke's filter, the bare scan) is repeated inside
// each sample.
void compare(const char *name, int repeats, const std::function<void()> &ours, const std::function<void()> &bare)
{
    measure::compare(
        name, repeats, [] {}, ours, bare);
}

double num(sqlite3_stmt *s, int col)
{
    const unsigned char *t = sqlite3_column_text(s, col);
    return t ? std::strtod(reinterpret_cast<const char *>(t), nullptr) : 0;
}

struct BareRow
{
    qint64 id;
    QString name;
    double balance;
    QString shown; // the other texts the row shows or the search reads
};

QString text(sqlite3_stmt *s, int col)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
    return QString::fromUtf8(t ? t : "");
}

std::vector<BareRow> bareLoad(sqlite3 *db)
{
    QHash<qint64, double> cheques;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT payer_id, receiver_id, transfer_to_id, is_passed, amount FROM cheque "
                       "WHERE remove = 0 AND year = 0",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (sqlite3_column_int64(s, 3) == 3)
            continue;
        const double amount = num(s, 4);
        cheques[sqlite3_column_int64(s, 0)] -= amount;
        cheques[sqlite3_column_int64(s, 1)] += amount;
        if (sqlite3_column_int64(s, 2) > 0)
            cheques[sqlite3_column_int64(s, 2)] += amount;
    }
    sqlite3_finalize(s);
    std::vector<BareRow> rows;
    sqlite3_prepare_v2(db,
                       "SELECT id, person_id, name, phone, address, code_shenase_meli, insert_by_user, sell, buy, "
                       "pay, receive, back_from_buy, back_from_sell FROM person WHERE remove = 0",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(s, 1);
        rows.push_back({id, text(s, 2),
                        num(s, 7) - num(s, 8) + num(s, 9) - num(s, 10) + num(s, 11) - num(s, 12) + cheques.value(id),
                        text(s, 3) + text(s, 4) + text(s, 5)});
    }
    sqlite3_finalize(s);
    std::sort(rows.begin(), rows.end(), [](const BareRow &a, const BareRow &b) { return a.id > b.id; });
    return rows;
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
    const QString user = QStringLiteral("picker");
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("bench"));
    DB::setUserNameSource([user] { return user; });
    MyPreferences::loadPref(false);
    DBHelper::createFoldersAndDB();

    fixture::Options o;
    o.products = 500;
    o.persons = quick ? 2000 : 20000;
    o.invoices = quick ? 4000 : 100000;
    fixture::write(o);
    std::printf("persons %d count\n", o.persons);
    PersonSelectKinds::install();

    sqlite3 *bare = nullptr;
    sqlite3_open_v2(LOAD_DB::dbFilePath(user).toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);
    const SelectKinds::Kind kind = *SelectKinds::find(QStringLiteral("person"));
    const SelectKinds::Request request{{}, 0, user, {}};
    compare(
        "picker_load", 7,
        [&] {
            SelectKinds::Loaded loaded = kind.load(request);
            SelectKinds::sortRows(loaded.rows, QString());
        },
        [&] { bareLoad(bare); });

    // The picker itself: construction runs the load, the order and the first filter; the
    // first frame of the list follows.
    QWidget window;
    window.resize(800, 600);
    window.show();
    const auto openPicker = [&](const QString &kindName) {
        ActivitySelect::Options opt;
        opt.kind = kindName;
        auto *page = new ActivitySelect(opt, &window);
        page->resize(window.size());
        page->show();
        page->list()->view()->viewport()->repaint();
        delete page;
    };
    compare(
        "picker_open", 7, [&] { openPicker(QStringLiteral("person")); }, [&] { bareLoad(bare); });

    SelectKinds::Loaded loaded = kind.load(request);
    const std::vector<BareRow> bareRows = bareLoad(bare);
    const QString first = QStringLiteral("ع"), second = QStringLiteral("عل");
    std::vector<double> firstKey;
    for (int i = 0; i < 5; ++i) {
        QList<SelectKinds::Row> fresh = loaded.rows;
        firstKey.push_back(timeMs([&] { SelectKinds::search(fresh, first); }));
    }
    std::printf("picker_first_keystroke %.3f ms\n", median(firstKey));
    QList<SelectKinds::Row> rows = loaded.rows;
    SelectKinds::search(rows, first);
    compare(
        "picker_keystroke", 9, [&] { SelectKinds::search(rows, second); },
        [&] {
            int hits = 0;
            for (const BareRow &r : bareRows)
                hits += r.name.contains(second);
            (void)hits;
        });

    RecordSelectKinds::install();
    const SelectKinds::Kind sells = *SelectKinds::find(QStringLiteral("sells"));
    const auto bareSales = [&] {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(bare,
                           "SELECT b.id, b.buy_sell_id, p.name, b.insert_by_user, b.amount, b.date_time, "
                           "b.insert_time_milli, b.send_status FROM buy_sell b LEFT JOIN person p "
                           "ON p.person_id = MAX(b.buyer_id, b.seller_id) "
                           "WHERE b.remove = 0 AND b.seller_id = -1 AND b.year = 0 ORDER BY b.id DESC",
                           -1, &s, nullptr);
        std::vector<BareRow> rows;
        while (sqlite3_step(s) == SQLITE_ROW) {
            rows.push_back({sqlite3_column_int64(s, 1), text(s, 2), num(s, 4),
                            text(s, 5) + QString::number(sqlite3_column_int64(s, 6) + sqlite3_column_int64(s, 7))});
        }
        sqlite3_finalize(s);
    };
    QList<SelectKinds::Row> sales;
    compare(
        "picker_sells_load", 7,
        [&] {
            SelectKinds::Loaded l = sells.load(request);
            SelectKinds::sortRows(l.rows, QString());
            sales = SelectKinds::narrowByShipping(SelectKinds::search(l.rows, QString()), true, true, true);
        },
        bareSales);
    compare(
        "picker_sells_open", 7, [&] { openPicker(QStringLiteral("sells")); }, bareSales);
    std::printf("sales %lld count\n", qint64(sales.size()));
    SelectKinds::search(sales, first);
    std::vector<double> keys;
    for (int i = 0; i < 9; ++i)
        keys.push_back(timeMs([&] { SelectKinds::search(sales, second); }));
    std::printf("picker_sells_key %.3f ms\n", median(keys));

    sqlite3_close(bare);
    DB::dispose();
    return 0;
}
