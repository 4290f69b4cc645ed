/*
 * Connects the report screens to the rest of the program by registering, under fixed names,
 * routines that build a screen from its arguments. A ranking gathered beforehand waits in one
 * shared slot until the next ranking screen opens. The result list takes its rows and title from
 * static state, which has to be filled before the screen is built. Summing sales runs on a worker,
 * with a timer for progress and a watcher that passes the rows to the export.
 */
#include "reports/screens/ReportsScreens.h"

#include "core/ExportHelper.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/ProductAlertHooks.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "db/DbWorker.h"
#include "reports/ActivityTops.h"
#include "reports/ProductHelper.h"
#include "reports/Report.h"
#include "reports/screens/ActivityReport.h"
#include "reports/screens/ActivityTopsScreen.h"
#include "reports/screens/ReportCentre.h"
#include "reports/screens/ReportDetails.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QTimer>

namespace ReportsScreens {

namespace {
// The last ranking gathered by the report centre, taken by the ranking screen of its key.
struct Gathered
{
    QString key;
    QList<StructTop> rows;
};
// One slot only: a later ranking replaces an earlier one.
Gathered g_gathered;
} // namespace

void setGatheredRanking(const QString &key, QList<StructTop> rows) { g_gathered = {key, std::move(rows)}; }

// Returns at once; the work goes on in the worker and the callbacks. The control block is shared
// by the overlay's stop button, the progress timer and the query, so it lives until the last of
// them lets go.
void tajmiSells(const QList<qint64> &saleIds)
{
    QWidget *context = Common::hostWindow();
    auto control = std::make_shared<ReportRunControl>();
    control->steps = int(saleIds.size());
    ReportQuery q;
    q.control = control;
    Waiting::_shared().showCancellable(context, QStringLiteral("درحال پردازش اطلاعات..."), false, [control] {
        control->cancelled = true;
        Waiting::_shared().hide();
    });
    // The timer belongs to the host window and owns the watcher. If the window is destroyed both
    // go with it, and the finish handler no longer runs.
    auto *poll = new QTimer(context);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [control] { Waiting::_shared().setProgress(control->done, control->steps); });
    poll->start();
    auto *watcher = new QFutureWatcher<QList<StructTop>>(poll);
    QObject::connect(watcher, &QFutureWatcher<QList<StructTop>>::finished, poll, [watcher, poll, control] {
        // Deleted later, not at once, because the watcher now emitting the signal is the timer's
        // child.
        poll->deleteLater();
        // The stop routine has already hidden the overlay, so a stopped run leaves before the hide
        // below and its rows are dropped.
        if (control->cancelled)
            return;
        Waiting::_shared().hide();
        QList<StructTop> rows;
        try {
            // A failure in the worker can surface here as an exception; it is logged and no export
            // opens.
            rows = watcher->future().result();
        } catch (const std::exception &e) {
            qWarning() << "summing the sales failed:" << e.what();
            return;
        }
        QList<ExcelRow> excel = ActivityTops::tajmiArray(rows);
        const QString title = QStringLiteral("تجمیع");
        ExportHelper::showUserSelectColumePopup(excel, title + u'_' + MyDate::currentDateTimeForExport(), title, false);
    });
    // Set after the connection, so that even a very quick run can't finish unnoticed. The ids and
    // the query are captured by value because this function has returned by the time they are
    // used.
    watcher->setFuture(
        DbWorker::run(Login::getLoginUserName(), [saleIds, q] { return ActivityTops::tajmiSells(saleIds, q); }));
}

void openAlertList(ProductAlertHooks::List list)
{
    ReportDetails::arrayAll.clear();
    // Has to be set before the screen is made, since ReportDetails reads the title in its
    // constructor.
    Report::title = list == ProductAlertHooks::List::LowInventory
                        ? QStringLiteral("کالاهای با موجودی کمتر از حد مجاز")
                        : QStringLiteral("کالاهای با تاریخ انقضای کمتر از حد مجاز");
    struct ProductChoice
    {
        // Remembers the choice as it is when the guard is made, so the guard must stand above the
        // assignment of true. If the choice was false, the destructor puts false back on any way
        // out.
        bool all = Report::allProducts;
        ~ProductChoice() { Report::allProducts = all; }
    } kept;
    Report::allProducts = true;
    if (list == ProductAlertHooks::List::LowInventory)
        ProductHelper::lowInventory(ReportDetails::arrayAll);
    else
        ProductHelper::expireSoon(ReportDetails::arrayAll);
    Common::openActivity(new ReportDetails);
}

EntityReport::Input reportInput(const ScreenHooks::Args &args)
{
    // An argument that is absent or not a number becomes 0, and an absent user name becomes empty;
    // install relies on this to tell that no record was named.
    EntityReport::Input in;
    in.productId = args.value(QStringLiteral("product_id")).toLongLong();
    in.skuId = args.value(QStringLiteral("sku_id")).toLongLong();
    in.personId = args.value(QStringLiteral("person_id")).toLongLong();
    in.employeeUsername = args.value(QStringLiteral("insert_by_user")).toString();
    in.serviceId = args.value(QStringLiteral("service_id")).toLongLong();
    in.storeId = args.value(QStringLiteral("store_id")).toLongLong();
    in.fundAccId = args.value(QStringLiteral("fund_acc_id")).toLongLong();
    return in;
}

void install()
{
    // The transaction report of the one record the arguments name; none named gets the page
    // saying the screen is not available.
    ScreenHooks::set(QStringLiteral("ActivityReport"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         const EntityReport::Input in = reportInput(args);
                         if (EntityReport::entityOf(in) == EntityReport::Entity::None) {
                             ScreenHooks::openFallback(QStringLiteral("ActivityReport"), args, std::move(onClose));
                             return;
                         }
                         Common::openActivity(new ActivityReport(in), std::move(onClose));
                     });
    ScreenHooks::set(QStringLiteral("Report"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ReportCentre, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityTops"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        // Rows waiting under the same key are moved out and used.
        const QString key = args.value(QStringLiteral("key")).toString();
        // Opened without the report centre's run: gathered here, from the report state.
        QList<StructTop> rows =
            g_gathered.key == key ? std::move(g_gathered.rows) : ActivityTops::loadData(Report::query(), key);
        // The slot is emptied whatever its key was. With rows waiting for A, opening B gathers B's
        // rows and drops A's, so a later opening of A gathers anew.
        g_gathered = {};
        Common::openActivity(new ActivityTopsScreen(key, std::move(rows)), std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("ActivityTops.tajmiSells"),
                     [](const ScreenHooks::Args &args, std::function<void()>) {
                         QList<qint64> ids;
                         for (const QVariant &v : args.value(QStringLiteral("ids")).toList())
                             ids << v.toLongLong();
                         tajmiSells(ids);
                     });
    // Shows whatever arrayAll and the report title hold at that moment; the arguments are not
    // used.
    ScreenHooks::set(QStringLiteral("ReportDetails"), [](const ScreenHooks::Args &, std::function<void()> onClose) {
        Common::openActivity(new ReportDetails, std::move(onClose));
    });
    ProductAlertHooks::install(
        [] {
            // This hook clears the time of the last refresh and forces a new one, while the
            // refresh hook below leaves the time alone and passes on the caller's choice.
            Report::lastAlertRefreshMilli = 0;
            Report::refreshProductAlerts(true);
        },
        [] {
            // Filled by position, expiry first and low inventory second. The counts are read at
            // each call, so they follow the latest refresh.
            return ProductAlertHooks::Counts{Report::expireSoonCount, Report::lowInventoryCount};
        },
        openAlertList);
    ProductAlertHooks::installRefresh([](bool force) { Report::refreshProductAlerts(force); });
}

} // namespace ReportsScreens
