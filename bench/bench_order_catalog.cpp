// The order-taking catalogue over 20,000 products in 40 groups, each with a 1000 × 750 picture
// (a few hundred distinct files), in a 1280 × 900 window: (a) created to its first painted
// frame against bare SQLite running the same three selections and building the list; (b) the
// list, then the grid, scrolled end to end while the pictures stream in, each frame timed whole
// (the scroll step, the paint, the events) and in runs of frames (the ratio's figures, per
// frame), against a bare QListView painting pre-scaled pixmaps of the same rows; (c) one search
// keystroke; (d) 200 pages of the product pager by the arrow key; (e) resident memory after
// scrolling to the end and back, minus after opening. --quick scrolls only the first 300
// viewports of each view and back, and pages 50 times (for working on it; not the figures).
#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/FixturePictures.h"
#include "common/Measure.h"

#include "core/G.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "orders/screens/ActivityCatalog.h"
#include "orders/screens/ActivityCatalogProductsList.h"
#include "ui/CommonUi.h"
#include "ui/PageNavigator.h"
#include "ui/PictureLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kProducts = 20000;

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double p95(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))];
}

struct BareRow
{
    qint64 id;
    QString name, unit, subUnit, info;
    double zarib, tax, fee, stock;
    qint64 mainGroup, subGroup;
    QString code, barCode;
    QString groupName, subGroupName; // the sort's keys, looked up once
};

QString bareText(sqlite3_stmt *s, int col)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, col));
    return t ? QString::fromUtf8(t) : QString();
}

// The screen's three selections, as it runs them, and the list built from them without the
// program: the rows with what a card shows and the pager reads, in the list's order (group
// name, sub-group name, name).
double bareLoad(bench::BareDb &b, QList<BareRow> *out = nullptr)
{
    QHash<qint64, double> stock;
    sqlite3_stmt *s = b.st("SELECT product_id, SUM(input) - SUM(output) AS inventory_value FROM inventory "
                           "WHERE sku_id = 0 OR sku_id IS NULL GROUP BY product_id");
    while (sqlite3_step(s) == SQLITE_ROW)
        stock.insert(sqlite3_column_int64(s, 0), sqlite3_column_double(s, 1));
    QHash<qint64, QString> groups;
    QList<qint64> mains;
    QHash<qint64, QList<qint64>> subs;
    s = b.st("SELECT product_category_id, name, type, parent FROM product_category WHERE remove = 0");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(s, 0);
        groups.insert(id, bareText(s, 1));
        if (sqlite3_column_int64(s, 2) == 1)
            mains.append(id);
        else if (sqlite3_column_int64(s, 2) == 2)
            subs[sqlite3_column_int64(s, 3)].append(id);
    }
    QList<BareRow> rows;
    s = b.st(
        "SELECT product_id, name, unit, unit_sub, invoice_info, zarib, tax, sell_price, main_group, sub_group, product_code, "
        "bar_code FROM product WHERE remove = 0 AND archive = 0 ORDER BY id DESC");
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(s, 0);
        rows.append({id, bareText(s, 1), bareText(s, 2), bareText(s, 3), bareText(s, 4), sqlite3_column_double(s, 5),
                     sqlite3_column_double(s, 6), sqlite3_column_double(s, 7), stock.value(id),
                     sqlite3_column_int64(s, 8), sqlite3_column_int64(s, 9), bareText(s, 10), bareText(s, 11),
                     groups.value(sqlite3_column_int64(s, 8)), groups.value(sqlite3_column_int64(s, 9))});
    }
    std::sort(rows.begin(), rows.end(), [](const BareRow &a, const BareRow &b) {
        if (a.groupName != b.groupName)
            return a.groupName < b.groupName;
        if (a.subGroupName != b.subGroupName)
            return a.subGroupName < b.subGroupName;
        return a.name < b.name;
    });
    const double n = double(rows.size() + groups.size() + mains.size() + subs.size());
    if (out)
        *out = std::move(rows);
    return n;
}

// The baseline of the scroll: cells of the same size drawing an already scaled picture, a name
// and a price; in the list a row of the list card's height, in the grid a card of the grid's.
class BareDelegate : public QStyledItemDelegate
{
public:
    BareDelegate(const QList<BareRow> *rows, const QList<QPixmap> *pictures, QSize cell, bool grid, QObject *parent)
        : QStyledItemDelegate(parent), m_rows(rows), m_pictures(pictures), m_cell(cell), m_grid(grid)
    { }
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &) const override
    {
        return m_grid ? m_cell : QSize(o.rect.width(), m_cell.height());
    }
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &index) const override
    {
        const BareRow &r = m_rows->at(index.row());
        const QPixmap &pm = m_pictures->at(int(r.id % m_pictures->size()));
        if (m_grid) {
            const QRect card = o.rect.adjusted(8, 8, -8, -8);
            p->fillRect(card, Qt::white);
            p->drawPixmap(card.topLeft(), pm);
            p->drawText(QRect(card.left() + 10, card.top() + pm.height() + 6, card.width() - 20, 24), Qt::AlignRight,
                        r.name);
            p->drawText(QRect(card.left() + 10, card.top() + pm.height() + 32, card.width() - 20, 20), Qt::AlignRight,
                        QString::number(r.fee));
            return;
        }
        const QRect card = o.rect.adjusted(12, 5, -12, -5);
        p->fillRect(card, Qt::white);
        p->drawPixmap(card.right() - 10 - pm.width(), card.top() + 5, pm);
        p->drawText(card.adjusted(180, 10, -140, -60), Qt::AlignRight, r.name);
        p->drawText(card.adjusted(180, 50, -140, -20), Qt::AlignRight, QString::number(r.fee));
    }

private:
    const QList<BareRow> *m_rows;
    const QList<QPixmap> *m_pictures;
    QSize m_cell;
    bool m_grid;
};

class RowCountModel : public QAbstractListModel
{
public:
    explicit RowCountModel(int n) : m_n(n) { }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_n; }
    QVariant data(const QModelIndex &, int) const override { return {}; }

private:
    int m_n;
};

// The frames of a scroll, one by one, and in runs of kFramesPerRun frames following each other
// (the time of each run by one clock, given per frame): a frame of the bare list takes less
// than a millisecond, too little to time alone.
constexpr int kFramesPerRun = 8;
struct Frames
{
    std::vector<double> each;
    std::vector<double> runs;
};

// Scrolls the view from the top to the end, a viewport at a time, and back. A frame is the
// scroll step, the view's area painted at the new position (the delegates' work) and the
// events of the scroll with the pictures delivered meanwhile, all of it timed.
Frames scrollEndToEnd(QListView *view, bool andBack, bool quick)
{
    Frames out;
    QScrollBar *bar = view->verticalScrollBar();
    const int step = std::max(1, view->viewport()->height() * 3 / 4);
    const int end = quick ? std::min(bar->maximum(), 300 * step) : bar->maximum();
    std::vector<int> positions;
    for (int v = 0; v <= end; v += step)
        positions.push_back(v);
    positions.push_back(end);
    if (andBack)
        for (int v = end; v >= 0; v -= step)
            positions.push_back(v);
    QCoreApplication::processEvents();
    // The last frames short of a whole run are timed one by one only.
    QElapsedTimer run;
    run.start();
    for (size_t i = 0; i < positions.size(); ++i) {
        out.each.push_back(measure::timeMs([&] {
            bar->setValue(positions[i]);
            view->viewport()->repaint();
            QCoreApplication::processEvents();
        }));
        if ((i + 1) % kFramesPerRun == 0) {
            out.runs.push_back(double(run.nsecsElapsed()) / 1e6 / kFramesPerRun);
            run.restart();
        }
    }
    std::fprintf(stderr, "%s: %zu frames in %zu runs over %d px\n", qPrintable(view->objectName()), out.each.size(),
                 out.runs.size(), end);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    bench::Environment environment;
    try {
        const QString user = QStringLiteral("order_catalog");
        bench::openAccount(user);
        fixture::Options o;
        o.products = kProducts;
        o.persons = 0;
        o.invoices = 0;
        o.groups = 40;
        const fixture::Counts n = fixture::write(o);
        QList<qint64> ids;
        {
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id FROM product WHERE remove = 0"));
            while (st.step())
                ids.append(st.int64(0));
        }
        const int pictures = fixture::writeProductPictures(G::imgDir(), ids, 300);
        std::printf("products %lld count\nproduct_pictures %d count\n", n.products, pictures);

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
        QPointer<ActivityCatalogProductsList> page;
        const auto closePage = [&] {
            if (!page)
                return;
            Common::closePage(page);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        const auto open = [&] {
            page = new ActivityCatalogProductsList(0, 0, {}, true, true, QString(), QString(), QString(), false, 0);
            Common::openActivity(page);
            QCoreApplication::processEvents();
            window.repaint();
        };
        // (a)
        measure::compare("order_catalog_open", quick ? 3 : 7, closePage, open, [&] { sink += bareLoad(bare); });
        closePage();

        // (b) ours: the list, then the grid
        open();
        const double rssOpened = residentMb();
        const QSize listArea = page->listView()->size();
        const Frames oursList = scrollEndToEnd(page->listView(), true, quick);
        page->setListMode(false);
        QCoreApplication::processEvents();
        const QSize gridArea = page->gridView()->size();
        const QSize gridCell = page->gridView()->gridSize();
        const Frames grid = scrollEndToEnd(page->gridView(), true, quick);
        std::vector<double> ours = oursList.each, oursRuns = oursList.runs;
        ours.insert(ours.end(), grid.each.begin(), grid.each.end());
        oursRuns.insert(oursRuns.end(), grid.runs.begin(), grid.runs.end());
        page->pictures()->waitIdle();
        QCoreApplication::processEvents();
        const double rssAfter = residentMb();
        const double oursP95 = p95(ours);
        const double oursRunP95 = p95(oursRuns);

        // (c) one keystroke into the search, to the repainted frame
        page->setListMode(true);
        page->openSearch();
        QCoreApplication::processEvents();
        std::vector<double> keys;
        for (int i = 0; i < 9; ++i) {
            page->searchField()->clear();
            QCoreApplication::processEvents();
            keys.push_back(measure::timeMs([&] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("ا"));
                QCoreApplication::sendEvent(page->searchField(), &press);
                QCoreApplication::processEvents();
                window.repaint();
            }));
        }
        std::printf("order_catalog_search %.3f ms\n", measure::median(keys));
        page->_closeSearch();

        // (d) 200 pages of the pager by the arrow key
        page->_openDetails(0);
        QCoreApplication::processEvents();
        auto *pager = qobject_cast<ActivityCatalog *>(nav.top());
        std::vector<double> pages;
        for (int i = 0; pager && i < (quick ? 50 : 200); ++i)
            pages.push_back(measure::timeMs([&] {
                QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                QCoreApplication::sendEvent(pager, &right);
                QCoreApplication::processEvents();
                window.repaint();
            }));
        const double pagerP95 = p95(pages);
        if (pager) {
            Common::closePage(pager);
            QCoreApplication::processEvents();
        }
        closePage();

        // (b) the baseline: pre-scaled pixmaps of the same files, in a bare list and a bare grid of
        // the rows, each in a view of the size of ours
        QList<BareRow> rows;
        bareLoad(bare, &rows);
        // The grid card's picture: its width, eleven twentieths of its height.
        const QSize gridPicture(gridCell.width() - 16, (gridCell.height() - 16) * 11 / 20);
        QList<QPixmap> scaled, scaledGrid;
        for (int i = 0; i < 300 && i < ids.size(); ++i) {
            const QPixmap full(G::imgDir() + QStringLiteral("product_") + QString::number(ids.at(i))
                               + QStringLiteral(".jpg"));
            scaled.append(
                full.scaled(112, 112, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, 112, 112));
            scaledGrid.append(full.scaled(gridPicture, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                  .copy(0, 0, gridPicture.width(), gridPicture.height()));
        }
        RowCountModel model(int(rows.size()));
        const auto bareScroll = [&](bool asGrid) {
            auto *holder = new QWidget;
            auto *box = new QVBoxLayout(holder);
            box->setContentsMargins(0, 0, 0, 0);
            auto *baseline = new QListView;
            baseline->setObjectName(asGrid ? QStringLiteral("bareGrid") : QStringLiteral("bareList"));
            baseline->setModel(&model);
            baseline->setUniformItemSizes(true);
            baseline->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            baseline->setFixedSize(asGrid ? gridArea : listArea);
            if (asGrid) {
                baseline->setViewMode(QListView::IconMode);
                baseline->setFlow(QListView::LeftToRight);
                baseline->setWrapping(true);
                baseline->setResizeMode(QListView::Adjust);
                baseline->setMovement(QListView::Static);
                baseline->setGridSize(gridCell);
                baseline->setItemDelegate(new BareDelegate(&rows, &scaledGrid, gridCell, true, baseline));
            } else {
                baseline->setItemDelegate(new BareDelegate(&rows, &scaled, QSize(0, 132), false, baseline));
            }
            box->addWidget(baseline, 0, Qt::AlignCenter);
            nav.push(holder);
            QCoreApplication::processEvents();
            const Frames frames = scrollEndToEnd(baseline, true, quick);
            nav.pop();
            QCoreApplication::processEvents();
            return frames;
        };
        const Frames bareList = bareScroll(false);
        const Frames bareGrid = bareScroll(true);
        std::vector<double> bareRuns = bareList.runs;
        bareRuns.insert(bareRuns.end(), bareGrid.runs.begin(), bareGrid.runs.end());
        const double bareRunP95 = p95(bareRuns);
        std::fprintf(stderr, "scroll p95 a frame: ours list %.3f grid %.3f, bare list %.3f grid %.3f ms\n",
                     p95(oursList.each), p95(grid.each), p95(bareList.each), p95(bareGrid.each));

        // The ratio compares the runs: the 95th percentile of a run's time per frame.
        std::printf("order_catalog_scroll_p95 %.3f ms\n", oursRunP95);
        std::printf("order_catalog_scroll_bare_p95 %.3f ms\n", bareRunP95);
        std::printf("order_catalog_scroll_frames_per_run %d count\n", kFramesPerRun);
        std::printf("order_catalog_scroll_frame_p95 %.3f ms\n", oursP95);
        if (oursRunP95 * kFramesPerRun < 1.0 || bareRunP95 * kFramesPerRun < 1.0)
            std::printf("# order_catalog_scroll: a side's run is below a millisecond, no ratio\n");
        else
            std::printf("ratio order_catalog_scroll %.2f\n", oursRunP95 / bareRunP95);
        std::printf("order_catalog_pager_p95 %.3f ms\n", pagerP95);
        std::printf("order_catalog_memory_growth %.1f MB\n", rssAfter - rssOpened);
        std::printf("ratio order_catalog_frame_budget %.2f\n", std::max(oursP95, pagerP95) / 16.0);
        Common::setHost(nullptr, nullptr);
        std::fprintf(stderr, "checksum %.2f\n", sink);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
