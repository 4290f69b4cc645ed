// The restore from a backup archive: the flow with its dialogs around RestoreRun.

#include "settings/screens/ActivitySettings.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/S.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbWorker.h"
#include "db/FullCheck.h"
#include "db/LOAD_DB.h"
#include "schema/DBHelper.h"
#include "settings/RestoreRun.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <exception>
#include <memory>

namespace {

// Replaces the data folders of the accounts in a backup archive. startRestore picks and checks the
// file, RestoreRun::stage unpacks it on a worker thread, and after a short pause the staged
// folders are swapped in one account at a time on the main thread. The signed-in account takes its
// own path, since its database is open. s_restoreRunning and the raised sync guard span the whole
// run, and one closing routine releases both and reports the outcome.
ActivitySettings::OpenPathChooser s_restoreChooser;
bool s_restoreRunning = false;
int s_restoreDelayMs = 2000;

QString s_restoreAskPath(QWidget *parent)
{
    const QString group = QStringLiteral("KVX Files");
    const QString extension = QStringLiteral("kvx");
    // A chooser set through setRestoreFileChooser stands in for the system dialog; an empty result
    // from either one means that the user cancelled.
    if (s_restoreChooser)
        return s_restoreChooser(parent, group, extension);
    return QFileDialog::getOpenFileName(parent, QString(), G::getWindowsDocumentPath(),
                                        group + QStringLiteral(" (*.") + extension + QLatin1Char(')'));
}

void s_restoreReopen(const QString &account)
{
    try {
        LOAD_DB::db(account);
    } catch (const std::exception &e) {
        qWarning() << "restore: the database of" << account << "did not open again:" << e.what();
    }
}

// The signed-in account's swap: its connection is closed only for the two renames and reopened
// on the restored file, brought up to the current schema. No event is handled in between, so
// nothing reaches for the closed database. A failed reopen puts the old folder back.
bool s_restoreSwapSignedIn(const QString &appDir, const QString &account, QString *error)
{
    // Read before dispose(), because afterwards it would be false and the failure paths below
    // would not know whether a connection has to be opened again.
    const bool wasOpen = DB::isOpen();
    // The check and the queued work end first, as both may still be using the connection that
    // dispose() closes.
    FullCheck::stop();
    DbWorker::waitForAll();
    DB::dispose();
    if (!RestoreRun::swapIn(appDir, account, error)) {
        if (wasOpen)
            s_restoreReopen(account);
        return false;
    }
    // The note is kept before it is cleared, so that a failed reopen can mark the old folder as
    // damaged again once it is back in place.
    const QString damage = LOAD_DB::damageNote(account);
    LOAD_DB::clearDamage(account); // the restored file passed its check
    try {
        LOAD_DB::db(account);
        DBHelper::createFoldersAndDB();
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    // db() may have succeeded before createFoldersAndDB() threw, so the connection is closed again
    // before the folders change places.
    DB::dispose();
    QString why;
    if (!RestoreRun::swapBack(appDir, account, &why))
        qWarning() << "restore: the old folder of" << account << "could not be put back:" << why;
    if (!damage.isEmpty())
        LOAD_DB::markDamaged(account, damage);
    if (wasOpen)
        s_restoreReopen(account);
    return false;
}

void s_restoreShowResults(const RestoreRun::StageResult &r, const QStringList &failed)
{
    // Entry errors are shown even when every account went in, while the success message needs an
    // empty failed list.
    for (const RestoreRun::EntryError &e : r.entryErrors)
        MyPopup::message(
            S::error(),
            {.desc = (e.folder ? QStringLiteral("خطا در ساخت پوشه: ") : QStringLiteral("خطا در ساخت فایل: ")) + e.text,
             .yes = S::ok()});
    for (const QString &account : failed)
        ActivitySettings::showRestoreWarning(account);
    if (failed.isEmpty())
        ActivitySettings::showRestoreDone();
}

} // namespace

void ActivitySettings::startRestore(QWidget *context, std::function<void(bool restored)> done)
{
    // The refusals up to the raised guard return without calling done; from there on the closing
    // routine calls it once with the result.
    if (!Access::isAdmin()) {
        MyPopup::message(QStringLiteral("دسترسی محدود"),
                         {.desc = QStringLiteral("این قسمت نیاز به دسترسی ادمین دارد.")});
        return;
    }
    if (Sync::isRunning() || s_restoreRunning || isBackingUp()) {
        MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
        return;
    }
    const QString path = s_restoreAskPath(context);
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName().toLower();
    // The name was lower-cased, so "DATA.KVX" passes as well. The dialog's filter offers kvx
    // alone, but a .bin name is accepted here too.
    if (!name.endsWith(QLatin1String(".kvx")) && !name.endsWith(QLatin1String(".bin"))) {
        MyPopup::message(S::error(),
                         {.desc = QStringLiteral("پسوند فایل مطابقت ندارد.") + QLatin1Char('\n')
                                  + QStringLiteral("پسوند فایل پشتیبان kvx می‌باشد.")});
        return;
    }
    // No synchronisation starts while the accounts are replaced.
    // One holder that every copy of the closing routine shares, so its reset lets go at once.
    auto guard = std::make_shared<std::unique_ptr<Sync::RunningGuard>>(Sync::RunningGuard::raise());
    if (!*guard) {
        MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
        return;
    }
    s_restoreRunning = true;
    Common::wait(context, QStringLiteral("در حال پردازش اطلاعات..."), false);

    RestoreRun::Plan plan;
    // The paths are settled here on the main thread and copied into the worker, which then needs
    // nothing from the page.
    plan.appDir = G::dir();
    plan.archive = QFileInfo(path).absoluteFilePath();
    RestoreRun::recover(plan.appDir); // what an earlier restore that was cut off left

    auto end = [guard, done](const RestoreRun::StageResult &r, const QStringList &failed) {
        // The guard and the flag are let go before the messages and done, so a caller may start a
        // synchronisation or another restore from there.
        guard->reset();
        s_restoreRunning = false;
        Common::dismissWait();
        if (!r.ok)
            MyPopup::message(S::error(),
                             {.desc = QStringLiteral("بازیابی اطلاعات انجام نشد.") + QLatin1Char('\n') + r.error});
        else
            s_restoreShowResults(r, failed);
        if (done)
            done(r.ok && failed.isEmpty());
    };

    // Owned by the application and not by the page, so closing the settings during the unpacking
    // does not lose the result. It deletes itself once that result is read.
    auto *watcher = new QFutureWatcher<RestoreRun::StageResult>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, plan, end]() mutable {
        const RestoreRun::StageResult r = watcher->result();
        watcher->deleteLater();
        if (!r.ok) {
            RestoreRun::finish(plan.appDir);
            qWarning() << "restore failed:" << r.error;
            return end(r, r.accounts);
        }
        QTimer::singleShot(s_restoreDelayMs, QCoreApplication::instance(), [plan, r, end]() mutable {
            // Asked for at the moment of the swap, since the choice between the two swap paths
            // depends on who is signed in now.
            const QString signedIn = Login::getLoginUserName();
            QStringList failed;
            for (const QString &account : r.accounts) {
                // An account that was found but not fully staged keeps its present folder and is
                // only reported. With accounts a and b and only a staged, a is swapped and b ends
                // in failed.
                if (!r.staged.contains(account)) {
                    failed << account;
                    continue;
                }
                QString error;
                const bool ok = account == signedIn ? s_restoreSwapSignedIn(plan.appDir, account, &error)
                                                    : RestoreRun::swapIn(plan.appDir, account, &error);
                if (!ok) {
                    qWarning() << "restore:" << account << "was not put in place:" << error;
                    failed << account;
                } else if (account != signedIn) {
                    LOAD_DB::clearDamage(account);
                }
            }
            RestoreRun::finish(plan.appDir);
            end(r, failed);
        });
    });
    // Set after the finished handler is connected, so that even a very quick run is noticed.
    watcher->setFuture(QtConcurrent::run([plan] { return RestoreRun::stage(plan); }));
}

bool ActivitySettings::isRestoring() { return s_restoreRunning; }

void ActivitySettings::showRestoreWarning(const QString &account)
{
    MyPopup::message(
        QStringLiteral("هشدار"),
        {.desc =
             QStringLiteral("جایگذاری اطلاعات برای حساب کاربری # با خطا مواجه شد.")
                 .replace(QLatin1Char('#'), Test::red(account))
             + QLatin1Char('\n')
             + QStringLiteral(
                 "نرم‌افزار را ببندید و مجدد باز کنید. سپس فایل پشتیبان را وارد کنید."),
         .yes = S::ok()});
}

void ActivitySettings::showRestoreDone()
{
    MyPopup::message(QStringLiteral("بازیابی اطلاعات"), {.desc = QStringLiteral("اطلاعات با موفقیت بازنشانی شد.")});
}

void ActivitySettings::setRestoreFileChooser(OpenPathChooser chooser) { s_restoreChooser = std::move(chooser); }

void ActivitySettings::setRestoreSettleDelay(int ms) { s_restoreDelayMs = ms; }
