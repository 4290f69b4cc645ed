/*
 * Makes backup archives off the UI thread and tells the caller how each request ended. startBackUp
 * checks the request, settles the target path, fills a BackupRun::Plan and hands a copy to a
 * worker; the watcher's finished handler then clears the shared state, shows the closing dialog of
 * a manual run and answers. That shared state is g_running, the guard against synchronisation and
 * the stored path of the part file. Outcomes go through answer(), which posts to the event loop,
 * so done never runs inside startBackUp.
 */
#include "settings/screens/ActivitySettings.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/MyPreferences.h"
#include "core/S.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "db/LOAD_DB.h"
#include "settings/BackupRun.h"
#include "ui/SaveDialog.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"
#include "ui/ShareSheet.h"
#include "ui/Waiting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

#include <memory>

namespace {

ActivitySettings::SavePathChooser g_chooser;
// Raised just before the worker gets its plan and lowered in the finished handler, both on the UI
// thread, so it needs no lock.
bool g_running = false;

// The part file of a run that was under way, so that the next run removes it wherever it was.
const QString kPendingPart = QStringLiteral("backup_pending_part");

QString askSavePath(QWidget *parent, const QString &suggested)
{
    if (g_chooser)
        return g_chooser(parent, suggested);
    // The archive's type listed and its extension suggested; withExtension adds it to a name
    // typed without it.
    return SaveDialog::ask(parent, suggested, QStringLiteral("kvx"));
}

// The test ignores case: "a.KVX" stays as it is, "a" becomes "a.kvx" and "a.zip" becomes
// "a.zip.kvx".
QString withExtension(const QString &base)
{
    return base.endsWith(QLatin1String(".kvx"), Qt::CaseInsensitive) ? base : base + QStringLiteral(".kvx");
}

// Posts the answer instead of calling it, so a refusal and a finished run reach the caller the
// same way. hadContext tells a call made without a context, which is still answered, from one
// whose context was destroyed while the answer waited in the queue, which is dropped.
void answer(QObject *context, bool hadContext, const BackupHooks::Done &done, std::optional<QString> path)
{
    if (!done)
        return;
    QPointer<QObject> ctx(context);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [ctx, hadContext, done, path] {
            if (hadContext && !ctx)
                return;
            done(path);
        },
        Qt::QueuedConnection);
}

void removePendingPart()
{
    // Only a path ending in .kvx.part is deleted, so no other value in this preference can cost
    // the user a finished archive. After a run that reached its finished handler the value is
    // empty and nothing happens.
    const QString pending = MyPreferences::getString(kPendingPart);
    if (!pending.isEmpty() && pending.endsWith(QLatin1String(".kvx.part")))
        QFile::remove(pending);
}

// The accounts whose database is closed as damaged: their file is archived as found.
QStringList damagedAccounts(const QString &root)
{
    QStringList out;
    for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (G::isSafeUserName(name) && LOAD_DB::isClosedAsDamaged(name))
            out << name;
    return out;
}

} // namespace

void ActivitySettings::startBackUp(const QString &userOrAll, QObject *context, bool isAutoBackup,
                                   bool showSuccessMessage, BackupHooks::Done done)
{
    const bool hadContext = context != nullptr;
    const bool manual = !isAutoBackup;
    if (!Access::isAdmin()) {
        if (manual)
            MyPopup::message(QStringLiteral("دسترسی محدود"),
                             {.desc = QStringLiteral("این قسمت نیاز به دسترسی ادمین دارد.")});
        return answer(context, hadContext, done, std::nullopt);
    }
    // An automatic run isn't stopped by a synchronisation, only by another backup, which the next
    // test covers without a message.
    if (manual && (Sync::isRunning() || g_running)) {
        MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
        return answer(context, hadContext, done, std::nullopt);
    }
    if (g_running || (userOrAll != QLatin1String("all") && !G::isSafeUserName(userOrAll)))
        return answer(context, hadContext, done, std::nullopt);

    auto *widget = qobject_cast<QWidget *>(context);
    const QString name = userOrAll + QLatin1Char('_') + MyDate::currentDateTimeForExport();
    QString base;
    if (isAutoBackup) {
        const QString folder = G::autoBackupDir().trimmed();
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return answer(context, hadContext, done, std::nullopt);
        base = QDir(folder).filePath(name);
    } else {
        // In manual mode the overlay is up from here on, so each way out below has to take it
        // down.
        Common::wait(widget, QStringLiteral("پشتیبان‌گیری از اطلاعات"), false);
        base = askSavePath(widget, QDir(G::getWindowsDocumentPath()).filePath(name));
        if (base.isEmpty()) {
            Common::dismissWait();
            return answer(context, hadContext, done, std::nullopt);
        }
    }

    // No synchronisation run starts while the archive is made; the automatic run, which does
    // not look at the flag, takes it when it can.
    std::shared_ptr<Sync::RunningGuard> guard = Sync::RunningGuard::raise();
    // The save dialog may have stood open for long, and a synchronisation can have begun since the
    // first test; a manual run therefore needs the guard itself, while an automatic one goes on
    // without it.
    if (manual && !guard) {
        Common::dismissWait();
        MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
        return answer(context, hadContext, done, std::nullopt);
    }

    BackupRun::Plan plan;
    plan.accountsRoot = G::dir() + QStringLiteral("user/");
    plan.userOrAll = userOrAll;
    plan.target = QFileInfo(withExtension(base)).absoluteFilePath();
    plan.damagedAccounts = damagedAccounts(plan.accountsRoot);
    plan.stagingParent = G::dir();
    if (manual)
        plan.onProgress = [](int percent) {
            // Progress is reported from the worker's run, and the overlay belongs to the UI
            // thread, so the number is posted over.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [percent] { Waiting::_shared().setProgress(percent, 100); },
                Qt::QueuedConnection);
        };
    // The old part file goes before its path is overwritten; the other way round its place would
    // be forgotten.
    removePendingPart();
    MyPreferences::setString(kPendingPart, BackupRun::partPathOf(plan.target));

    g_running = true;
    // Read before the run: the mark belongs to the account signed in when the backup began, even
    // if another has signed in by its end.
    const QString signedIn = Login::getLoginUserName();
    QPointer<QWidget> shown(widget);
    auto *watcher = new QFutureWatcher<BackupRun::Result>(QCoreApplication::instance());
    // The lambda is mutable because it gives up its copy of the guard. The guard and g_running are
    // released before the closing dialog and the answer, so that whoever hears the answer can
    // start a synchronisation or another backup at once.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [=]() mutable {
        const BackupRun::Result result = watcher->result();
        watcher->deleteLater();
        guard.reset();
        g_running = false;
        MyPreferences::setString(kPendingPart, QString());
        if (result.ok && manual && !signedIn.isEmpty())
            markLocalBackupTaken(signedIn);
        if (manual)
            Common::dismissWait();
        if (!result.ok) {
            qWarning() << "backup failed:" << result.error;
            if (manual)
                showFailedDialog(result.error);
            return answer(context, hadContext, done, std::nullopt);
        }
        if (manual && showSuccessMessage)
            showSavedDialog(shown, plan.target);
        answer(context, hadContext, done, plan.target);
    });
    // Set after the connection is made, so that even a very short run can't finish unheard.
    watcher->setFuture(QtConcurrent::run([plan] { return BackupRun::run(plan); }));
}

void ActivitySettings::showSavedDialog(QWidget *widget, const QString &path)
{
    MyPopup::dialogAlert(
        QStringLiteral("فایل پشتیبان"),
        {.desc = QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد.") + QLatin1Char('\n') + QStringLiteral("محل ذخیره: ")
                 + QLatin1Char('\n') + Test::bold(path),
         .yes = QStringLiteral("اشتراک‌گذاری"),
         .no = S::ok(),
         .yes_work = [widget = QPointer<QWidget>(widget),
                      path] { ShareSheet::shareFile(widget, path, QStringLiteral(" "), QStringLiteral(" ")); },
         .no_work = [] {},
         .title_icon = MyIcons::Kind::Save});
}

void ActivitySettings::showFailedDialog(const QString &reason)
{
    MyPopup::message(S::error(), {.desc = QStringLiteral("پشتیبان‌گیری انجام نشد.")
                                          + QLatin1Char('\n') + reason});
}

void ActivitySettings::markLocalBackupTaken(const QString &userName)
{
    MyPreferences::setString(userName + QStringLiteral("_has_local_backup"), QStringLiteral("1"));
}

bool ActivitySettings::hasLocalBackup(const QString &userName)
{
    return MyPreferences::getString(userName + QStringLiteral("_has_local_backup")) == QLatin1String("1");
}

bool ActivitySettings::isBackingUp() { return g_running; }

void ActivitySettings::install()
{
    BackupHooks::setStartBackUp([](const QString &userOrAll, QObject *context, bool isAutoBackup,
                                   bool showSuccessMessage, BackupHooks::Done done) {
        startBackUp(userOrAll, context, isAutoBackup, showSuccessMessage, std::move(done));
    });
}

void ActivitySettings::setSavePathChooser(SavePathChooser chooser) { g_chooser = std::move(chooser); }
