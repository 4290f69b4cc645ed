/*
 * Runs the two report exports, the full row table and the product summary, through one shared
 * path. Each entry point only chooses the builder; the builder works on a copy of the screen's
 * state, and the result comes back through a future watcher to the column chooser.
 */
#include "reports/screens/ActivityReportExport.h"

#include "core/ExportHelper.h"
#include "core/Login.h"
#include "core/S.h"
#include "db/DbWorker.h"
#include "reports/EntityReportExport.h"
#include "reports/Report.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/Waiting.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QPointer>

namespace EntityReportExport {

namespace {

// Builds the table on a worker behind the wait overlay, which can stop it (then nothing opens),
// and hands it to the export hook.
void run(QWidget *context, const EntityReport::MState &state,
         std::function<EntityReport::ExportTable(const EntityReport::MState &)> build)
{
    // Shared by the cancel callback, the worker's state and the finish handler, so it lives until
    // the last of them lets go.
    auto control = std::make_shared<ReportRunControl>();
    EntityReport::MState work = state;
    work.control = control;
    Waiting::_shared().showCancellable(Common::hostWindow(), QStringLiteral("درحال پردازش ..."), true, [control] {
        control->cancelled = true;
        Waiting::_shared().hide();
    });
    auto *watcher = new QFutureWatcher<EntityReport::ExportTable>(context);
    QObject::connect(watcher, &QFutureWatcher<EntityReport::ExportTable>::finished, context, [watcher, control] {
        watcher->deleteLater();
        // Cancelling has already hidden the overlay, so hiding again here could close one that a
        // later run has opened.
        if (control->cancelled)
            return;
        Waiting::_shared().hide();
        EntityReport::ExportTable table;
        try {
            // An exception thrown by the build surfaces at this call, after the overlay is gone.
            table = watcher->future().result();
        } catch (const std::exception &e) {
            qWarning() << "building the report's export failed:" << e.what();
            return;
        }
        ExportHelper::showUserSelectColumePopup(table.rows, table.fileName, table.title, true, table.summary);
    });
    // Set after connecting, so the finished signal cannot be missed.
    watcher->setFuture(
        DbWorker::run(Login::getLoginUserName(), [work, build = std::move(build)] { return build(work); }));
}

} // namespace

void generateArray(QWidget *context, const EntityReport::MState &state)
{
    run(context, state, [](const EntityReport::MState &s) { return EntityReport::generateArray(s); });
}

void showProductSummury(QWidget *context, const EntityReport::MState &state, bool sold)
{
    run(context, state, [sold](const EntityReport::MState &s) { return EntityReport::showProductSummury(s, sold); });
}

} // namespace EntityReportExport
