// The pre-invoice list over 20,000 pre-invoices (a third for walk-in buyers, five lines each,
// over 300 persons): (a) opened to its first painted frame, against bare SQLite selecting the
// same rows joined with the persons' names; (b) one keystroke in its search, against the same
// rows held in memory, filtered by the same columns' text and the first screenful painted
// (bench::BareListSearch).
#include "common/BareDb.h"
#include "common/BareListSearch.h"
#include "common/BenchAccount.h"
#include "common/CountSides.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "preinvoice/screens/ActivityPreInvoiceList.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kPreInvoices = 20000;

double bareRows(bench::BareDb &b)
{
    double sink = 0;
    sqlite3_stmt *s =
        b.st("SELECT p.pre_invoice_id, p.person_id, p.name, p.phone, p.address, p.info, p.sum, p.date_time, "
             "person.name FROM pre_invoice p LEFT JOIN person ON person.person_id = p.person_id AND p.person_id > 0 "
             "WHERE p.remove = 0 ORDER BY p.id DESC");
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 2; c <= 8; ++c)
            sink +=
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c))
                    .size();
        sink += double(sqlite3_column_int64(s, 0) & 1);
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
        const QString user = QStringLiteral("pre_invoice_list");
        bench::openAccount(user);
        fixture::Options o;
        o.products = 500;
        o.persons = 300;
        o.invoices = 0;
        fixture::write(o);
        std::printf("pre_invoices %lld count\n", fixture::writePreInvoices(kPreInvoices, o.seed));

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
        QPointer<ActivityPreInvoiceList> page;
        const auto closePage = [&] {
            if (!page)
                return;
            Common::closePage(page);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        measure::compare(
            "pre_invoice_list_open", 9, closePage,
            [&] {
                page = new ActivityPreInvoiceList(0);
                Common::openActivity(page);
                QCoreApplication::processEvents();
                window.repaint();
            },
            [&] { sink += bareRows(bare); });
        closePage();

        page = new ActivityPreInvoiceList(0);
        Common::openActivity(page);
        QCoreApplication::processEvents();
        QLineEdit *field = page->appBar()->searchField();
        // Each round types one more character of a person's name part and takes it back.
        const QStringList keys{QStringLiteral("ع"), QStringLiteral("م"), QStringLiteral("ر"), QStringLiteral("1"),
                               QStringLiteral("5")};
        int round = 0;
        // The bare side has the same rows in memory, read once as the list reads them on opening.
        bench::BareListSearch bareList;
        {
            sqlite3_stmt *s =
                bare.st("SELECT p.name, p.phone, p.address, p.info, p.sum, p.date_time, person.name FROM pre_invoice p "
                        "LEFT JOIN person ON person.person_id = p.person_id AND p.person_id > 0 WHERE p.remove = 0 "
                        "ORDER BY p.id DESC");
            const auto col = [&](int c) {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                         sqlite3_column_bytes(s, c));
            };
            const QChar sep(0x1F);
            while (sqlite3_step(s) == SQLITE_ROW) {
                const QString name = col(6).isEmpty() ? col(0) : col(6);
                bareList.add(name + QStringLiteral(" | ") + col(4), col(5),
                             name + sep + col(1) + sep + col(2) + sep + col(3) + sep + col(4) + sep + col(5));
            }
        }
        QImage bareScreen(window.size(), QImage::Format_ARGB32_Premultiplied);
        measure::compareOrCount(
            "pre_invoice_list_search", 15,
            [&] {
                field->setText(QString());
                QCoreApplication::processEvents();
            },
            [&] {
                field->setText(keys[round++ % keys.size()]);
                // The frame the keystroke brings: the list's deferred layout and its repaint both
                // wait for the event loop (a repaint before it paints the list not yet laid out).
                QCoreApplication::processEvents();
            },
            [&] { sink += double(bareList.keystroke(keys[round % keys.size()], bareScreen)); });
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
