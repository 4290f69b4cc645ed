// The catalogue view and editor of one catalogue of 20,000 items (a tenth variants) over
// 20,000 products, opened to their first painted frame, against bare SQLite reading the
// catalogue and selecting the names of its items.
#include "common/BareDb.h"
#include "common/BenchAccount.h"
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
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kItems = 20000;

double bareNames(bench::BareDb &b, qint64 catalogId)
{
    double sink = 0;
    sqlite3_stmt *s = b.st("SELECT content FROM catalog WHERE catalog_id = ? AND remove = 0");
    sqlite3_bind_int64(s, 1, catalogId);
    QString content;
    if (sqlite3_step(s) == SQLITE_ROW)
        content = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    // The two look-ups taken from the cache once: found by their text for each item, the
    // finding cost more than the look-up itself.
    sqlite3_stmt *productName = b.st("SELECT name FROM product WHERE product_id = ?");
    sqlite3_stmt *variantName = b.st("SELECT name FROM sku WHERE sku_id = ?");
    for (const QString &item : content.split(u'#', Qt::SkipEmptyParts)) {
        const bool product = item.startsWith(QLatin1String("product"));
        sqlite3_stmt *n = product ? productName : variantName;
        sqlite3_reset(n);
        sqlite3_bind_int64(n, 1, item.mid(product ? 7 : 3).toLongLong());
        if (sqlite3_step(n) == SQLITE_ROW)
            sink += sqlite3_column_bytes(n, 0);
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
        const QString user = QStringLiteral("catalog");
        bench::openAccount(user);
        fixture::Options o;
        o.products = 20000;
        o.persons = 0;
        o.invoices = 0;
        o.catalog = kItems;
        const fixture::Counts n = fixture::write(o);
        std::printf("catalog_items %lld count\n", n.catalogItems);
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT catalog_id FROM catalog LIMIT 1"));
        const qint64 id = st.step() ? st.int64(0) : 0;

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
        QPointer<QWidget> page;
        const auto closePage = [&] {
            if (!page)
                return;
            Common::closePage(page);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        const auto openToFrame = [&](QWidget *w) {
            page = w;
            Common::openActivity(w);
            QCoreApplication::processEvents();
            window.repaint();
        };
        measure::compare(
            "catalog_view_open", 9, closePage, [&] { openToFrame(new ActivityViewCatalog(id)); },
            [&] { sink += bareNames(bare, id); });
        closePage();
        measure::compare(
            "catalog_editor_open", 9, closePage, [&] { openToFrame(new ActivityAddOrEditCatalog(id)); },
            [&] { sink += bareNames(bare, id); });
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
