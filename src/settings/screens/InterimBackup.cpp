/*
 * Backs up database folders by plain file copy. install puts startBackUp behind the backup hook;
 * it checks rights, synchronisation and the user name, asks for a folder, and lets copyDatabases
 * close the database, copy and reopen it. Each outcome is reported through answerLater, with the
 * path of the copy or with nothing. The user name "all" stands for every known account and changes
 * the layout of the copy.
 */
#include "settings/screens/InterimBackup.h"

#include "account/Access.h"
#include "core/BackupHooks.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/S.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "ui/CommonUi.h"
#include "ui/MyPopup.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

InterimBackup::FolderChooser g_chooser;

QString chooseFolder(QWidget *parent)
{
    if (g_chooser)
        return g_chooser(parent);
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("پشتیبان‌گیری از اطلاعات"),
                                             G::getWindowsDocumentPath());
}

// Every file below `from`, copied byte for byte under `to`.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// The accounts whose database folders go into the copy.
QStringList accountsOf(const QString &userName)
{
    if (userName != QLatin1String("all"))
        return {userName};
    QStringList out;
    for (const auto &a : Login::getAccountsArray())
        if (G::isSafeUserName(a.userName) && !out.contains(a.userName))
            out << a.userName;
    // The signed-in user is added separately in case the account list does not contain it; the
    // contains tests keep a folder from being copied twice.
    const QString current = Login::getLoginUserName();
    if (G::isSafeUserName(current) && !out.contains(current))
        out << current;
    return out;
}

std::optional<QString> copyDatabases(const QString &userName, const QString &folder)
{
    const QString name = userName + QStringLiteral("_") + MyDate::currentDateTimeForExport();
    const QString target = QDir(folder).absoluteFilePath(name);
    // Refusing an existing folder matters for the cleanup below, which deletes the whole target
    // and must not hit an earlier backup.
    if (QFileInfo::exists(target))
        return std::nullopt;
    bool ok = QDir().mkpath(target);
    // Must be read before dispose, which closes the database; a database that was closed
    // beforehand stays closed afterwards.
    const bool reopen = DB::isOpen();
    DB::dispose();
    for (const QString &account : accountsOf(userName)) {
        if (!ok)
            break;
        const QString source = G::dbDir(account);
        // An account without a database folder is skipped and does not fail the backup.
        if (source.isEmpty() || !QDir(source).exists())
            continue;
        // For "all" each account has its own subfolder, as in target/ali/db; a single account goes
        // straight to target/db.
        const QString into = userName == QLatin1String("all")
                                 ? QString(target + QLatin1Char('/') + account + QStringLiteral("/db"))
                                 : QString(target + QStringLiteral("/db"));
        ok = copyTree(source, into);
    }
    // Reopened after a failed copy too. An exception is only logged, so it does not change the
    // result of the backup.
    if (reopen) {
        try {
            LOAD_DB::db();
        } catch (const std::exception &e) {
            qWarning() << "reopening the database after the backup failed:" << e.what();
        }
    }
    if (!ok) {
        QDir(target).removeRecursively();
        return std::nullopt;
    }
    return target;
}

// Queues the answer on the application object, so `done` runs from the event loop and not inside
// startBackUp, even for an immediate refusal.
void answerLater(QObject *context, BackupHooks::Done done, std::optional<QString> path)
{
    if (!done)
        return;
    QPointer<QObject> ctx(context);
    // Tells a caller that gave no context, who is still answered, from one whose context has since
    // been destroyed, who is not.
    const bool hadContext = context != nullptr;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [ctx, hadContext, done, path] {
            if (hadContext && !ctx)
                return;
            done(path);
        },
        Qt::QueuedConnection);
}

void startBackUp(const QString &userName, QObject *context, bool isAutoBackup, bool showSuccessMessage,
                 BackupHooks::Done done)
{
    if (!isAutoBackup && !Access::isAdmin()) {
        MyPopup::message(QStringLiteral("دسترسی محدود"),
                         {.desc = QStringLiteral("این قسمت نیاز به دسترسی ادمین دارد.")});
        return answerLater(context, std::move(done), std::nullopt);
    }
    if (Sync::isRunning()) {
        MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
        return answerLater(context, std::move(done), std::nullopt);
    }
    // The name becomes part of folder paths, so an unacceptable one ends the backup, without a
    // message.
    if (userName != QLatin1String("all") && !G::isSafeUserName(userName))
        return answerLater(context, std::move(done), std::nullopt);
    auto *widget = qobject_cast<QWidget *>(context);
    // The wait view is up while the folder is being chosen as well, so each way out below has to
    // dismiss it.
    Common::wait(widget, QStringLiteral("پشتیبان‌گیری از اطلاعات"), false);
    const QString folder = chooseFolder(widget);
    if (folder.isEmpty()) {
        Common::dismissWait();
        return answerLater(context, std::move(done), std::nullopt);
    }
    const std::optional<QString> path = copyDatabases(userName, folder);
    Common::dismissWait();
    if (!path)
        MyPopup::message(
            S::error(),
            {.desc = QStringLiteral(
                 "پشتیبان‌گیری انجام نشد. پوشه دیگری را انتخاب کنید.")});
    else if (showSuccessMessage)
        MyPopup::message(QStringLiteral("فایل پشتیبان"),
                         {.desc = QStringLiteral("فایل پشتیبان در این محل ذخیره شد:\n") + *path});
    answerLater(context, std::move(done), path);
}

} // namespace

namespace InterimBackup {

void install()
{
    // A routine that is already installed stays in place.
    if (!BackupHooks::isInstalled())
        BackupHooks::setStartBackUp(&startBackUp);
}

void setFolderChooser(FolderChooser chooser) { g_chooser = std::move(chooser); }

} // namespace InterimBackup
