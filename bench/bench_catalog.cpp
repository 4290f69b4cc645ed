// The catalogue view and editor of one catalogue of 20,000 items (a tenth variants) over
// 20,000 products, opened to their first painted frame, against bare SQLite reading the
// catalogue and the names of its items the way the screens read them.
#include "common/BareDb.h"
#include "common/BenchAccount.h"
#include "common/CountSides.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "catalog/screens/ActivityAddOrEditCatalog.h"
#include "catalog/screens/ActivityViewCatalog.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "ui/CommonUi.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The number of entries asked of the fixture for the one catalogue. The product count in main is a
// separate literal of the same size.
constexpr int kItems = 20000;

// The names of the items among one table's rows, read as the screens read them: in one pass
// over the table where the items are a large share of it, else looked up one by one.
double bareTableNames(bench::BareDb &b, const char *maxId, const char *all, const char *one, const QSet<qint64> &ids)
{
    // Sums the byte lengths of the names found, so that each read feeds a result the caller
    // prints.
    double sink = 0;
    if (ids.isEmpty())
        return sink;
    // The highest id stands in for the row count. Gaps in the ids make it larger than the real
    // count, and an empty table gives NULL, which reads as 0.
    sqlite3_stmt *last = b.st(maxId);
    const qint64 rows = sqlite3_step(last) == SQLITE_ROW ? sqlite3_column_int64(last, 0) : 0;
    // One step leaves the statement standing on its row; the reset ends that read.
    sqlite3_reset(last);
    // The pass is taken once the ids reach a quarter of the rows. With a highest id of 20,000,
    // 5,000 ids scan the table, while 4,999 give 19,996 and are looked up singly.
    if (qint64(ids.size()) * 4 >= rows) {
        sqlite3_stmt *s = b.st(all);
        while (sqlite3_step(s) == SQLITE_ROW)
            if (ids.contains(sqlite3_column_int64(s, 0)))
                sink += sqlite3_column_bytes(s, 1);
        sqlite3_reset(s);
        return sink;
    }
    sqlite3_stmt *n = b.st(one);
    for (const qint64 id : ids) {
        // SQLite refuses a bind on a statement that has been stepped and not reset, so the reset
        // comes first in each round.
        sqlite3_reset(n);
        sqlite3_bind_int64(n, 1, id);
        if (sqlite3_step(n) == SQLITE_ROW)
            sink += sqlite3_column_bytes(n, 0);
    }
    sqlite3_reset(n);
    return sink;
}

// Splits the catalogue's content into product and variant ids, then totals the name bytes from
// both tables. A catalogue that is not found leaves both sets empty and gives 0.
double bareNames(bench::BareDb &b, qint64 catalogId)
{
    sqlite3_stmt *s = b.st("SELECT content FROM catalog WHERE catalog_id = ? AND remove = 0");
    sqlite3_bind_int64(s, 1, catalogId);
    QString content;
    // fromUtf8 copies the text, which must happen before the reset below invalidates SQLite's
    // pointer.
    if (sqlite3_step(s) == SQLITE_ROW)
        content = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_reset(s);
    QSet<qint64> products, variants;
    for (const QString &item : content.split(u'#', Qt::SkipEmptyParts)) {
        // The prefix picks the table and how much is cut off: "product12" gives product 12, and
        // any other item loses three characters, so "sku7" gives variant 7. Repeated items
        // collapse in the set.
        const bool product = item.startsWith(QLatin1String("product"));
        (product ? products : variants).insert(item.mid(product ? 7 : 3).toLongLong());
    }
    return bareTableNames(b, "SELECT MAX(id) FROM product", "SELECT product_id, name FROM product",
                          "SELECT name FROM product WHERE product_id = ?", products)
           + bareTableNames(b, "SELECT MAX(id) FROM sku", "SELECT sku_id, name FROM sku",
                            "SELECT name FROM sku WHERE sku_id = ?", variants);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform. A value
    // already in the environment wins.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment environment;
    try {
        const QString user = QStringLiteral("catalog");
        bench::openAccount(user);
        fixture::Options o;
        o.products = 20000;
        o.persons = 0;
        o.invoices = 0;
        o.catalog = kItems;
        const fixture::Counts n = fixture::write(o);
        std::printf("catalog_items %lld count\n", n.catalogItems);
        // Finished before the page opens: a statement left mid-step keeps the closing checkpoint from running.
        const qint64 id = [] {
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT catalog_id FROM catalog LIMIT 1"));
            return st.step() ? st.int64(0) : qint64(0);
        }();

        QWidget window;
        window.resize(1280, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget;
        layout->addWidget(stack);
        StackedPageNavigator nav(stack);
        Common::setHost(&window, &nav);
        // A blank page goes in first, so the measured pages open on top of something.
        nav.push(new QWidget);
        window.show();
        QCoreApplication::processEvents();

        bench::BareDb bare(LOAD_DB::dbFilePath(user), true);
        double sink = 0;
        // Turns null once the page is destroyed, so closePage does nothing before the first
        // opening or after a finished close.
        QPointer<QWidget> page;
        const auto closePage = [&] {
            if (!page)
                return;
            Common::closePage(page);
            QCoreApplication::processEvents();
            // processEvents leaves deferred deletions pending, so they are delivered here and the
            // old page is gone before the next one opens.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        const auto openToFrame = [&](QWidget *w) {
            page = w;
            Common::openActivity(w);
            QCoreApplication::processEvents();
            // repaint draws at once instead of queuing an update, so the measured step ends with a
            // painted frame.
            window.repaint();
        };
        measure::compareOrCount(
            "catalog_view_open", 9, closePage, [&] { openToFrame(new ActivityViewCatalog(id)); },
            [&] { sink += bareNames(bare, id); });
        // The last round leaves its page open, since closePage is passed as the step before a
        // round.
        closePage();
        measure::compareOrCount(
            "catalog_editor_open", 9, closePage, [&] { openToFrame(new ActivityAddOrEditCatalog(id)); },
            [&] { sink += bareNames(bare, id); });
        closePage();
        // The window and navigator are locals, so the host pointers are cleared before they go out
        // of scope.
        Common::setHost(nullptr, nullptr);
        std::fprintf(stderr, "checksum %.2f\n", sink);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
