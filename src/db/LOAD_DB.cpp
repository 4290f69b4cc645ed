#include "LOAD_DB.h"
#include "core/Hook.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "core/platform/Platform.h"
#include "db/DB.h"
#include "db/IntegrityCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <QtDebug>

namespace {
Hook<void()> g_repairScreen;
Hook<void()> g_preparer;

// Read by every thread that opens a connection or starts a unit of work.
QMutex g_damagedMutex;
QSet<QString> g_damaged;
QString g_lastProblem;
const bool g_damageReset = (Hooks::onReset([] {
                                QMutexLocker lock(&g_damagedMutex);
                                g_damaged.clear();
                                g_lastProblem.clear();
                            }),
                            true);

QString damageNoteKey(const QString &userName) { return userName + QStringLiteral("_db_damage"); }

void blockDamagedAccount(const QString &userName, bool on)
{
    QMutexLocker lock(&g_damagedMutex);
    if (on)
        g_damaged.insert(userName);
    else
        g_damaged.remove(userName);
}
} // namespace

bool LOAD_DB::isSafeUserName(const QString &userName)
{
    if (userName.isEmpty() || userName.size() > 100)
        return false;
    for (QChar c : userName)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    return true;
}

QString LOAD_DB::dbDir(const QString &userName)
{
    if (!isSafeUserName(userName))
        return QString();
    return Platform::localAppData() + QStringLiteral("/Kestrova/app/user/") + userName + QStringLiteral("/db");
}

QString LOAD_DB::dbFilePath(const QString &userName)
{
    const QString dir = dbDir(userName);
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/db.sqlite");
}

void LOAD_DB::db(const QString &currentUserName)
{
    if (DB::isOpen())
        return;
    const QString user = currentUserName.isEmpty() ? Login::getLoginUserName() : currentUserName;
    const QString dir = dbDir(user);
    if (dir.isEmpty())
        throw DbError(DbError::BadPath, QStringLiteral("not a usable account name: ") + user);
    if (isClosedAsDamaged(user))
        throw DbError(DbError::Damaged, QStringLiteral("the database was found damaged and is closed until repaired"));
    if (!QDir().mkpath(dir))
        throw DbError(DbError::BadPath, QStringLiteral("cannot create the database folder"), dir);
    const QString path = dbFilePath(user);
    if (!QFileInfo::exists(path)) {
        // A new, empty database is filled by a first full synchronisation.
        Sync::resetSyncDates();
    }
    auto conn = std::make_unique<SqlConnection>(path);
    // One by one: a failing setting must not keep the others from being applied. The busy
    // timeout comes first: switching a new file to the write-ahead log writes to it, and a
    // second copy of the program doing the same must wait rather than fail at once. The page
    // cache may grow to 64 MiB (SQLite's default is 2 MiB): the lists read whole tables, and
    // with the small cache every read of a large account goes back to the file.
    for (const char *pragma : {"PRAGMA busy_timeout=20000", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                               "PRAGMA cache_size=-65536"}) {
        try {
            conn->prepareOnce(QString::fromLatin1(pragma)).exec();
        } catch (const DbError &e) {
            qWarning() << "database setting failed:" << e.what();
        }
    }
    DB::attach(std::move(conn), user);
}

bool LOAD_DB::isDbOk(bool openCheckDbActivity)
{
    QString problem;
    if (!DB::isOpen()) {
        problem = QStringLiteral("no database is open");
    } else if (const QString note = damageNote(DB::openedForUserName()); !note.isEmpty()) {
        blockDamagedAccount(DB::openedForUserName(), true);
        problem = note;
    } else {
        const IntegrityCheck::Result check = IntegrityCheck::quick(DB::db());
        if (check.ok)
            return true;
        problem = check.problems.join(QLatin1Char('\n'));
    }
    g_lastProblem = problem;
    DB::dispose();
    qWarning() << "database integrity check failed:" << problem;
    if (openCheckDbActivity)
        openRepairScreen();
    return false;
}

void LOAD_DB::openRepairScreen()
{
    QTimer::singleShot(0, [] {
        if (g_repairScreen)
            g_repairScreen();
    });
}

void LOAD_DB::markDamaged(const QString &userName, const QString &problem)
{
    blockDamagedAccount(userName, true);
    g_lastProblem = problem;
    // Never empty: an empty note would read as none.
    MyPreferences::getPrefrences().setString(damageNoteKey(userName),
                                             problem.isEmpty() ? QStringLiteral("damaged") : problem);
}

void LOAD_DB::clearDamage(const QString &userName)
{
    blockDamagedAccount(userName, false);
    g_lastProblem.clear();
    if (MyPreferences::isLoaded())
        MyPreferences::getPrefrences().remove(damageNoteKey(userName));
}

QString LOAD_DB::damageNote(const QString &userName)
{
    if (userName.isEmpty() || !MyPreferences::isLoaded())
        return {};
    return MyPreferences::getPrefrences().getString(damageNoteKey(userName)).value_or(QString());
}

bool LOAD_DB::isClosedAsDamaged(const QString &userName)
{
    QMutexLocker lock(&g_damagedMutex);
    return g_damaged.contains(userName);
}

QString LOAD_DB::lastProblem() { return g_lastProblem; }

void LOAD_DB::playOkBeep(bool ok)
{
    Platform::beep();
    if (!ok)
        QTimer::singleShot(200, [] { Platform::beep(); });
}

void LOAD_DB::setRepairScreenOpener(std::function<void()> opener) { g_repairScreen = std::move(opener); }

void LOAD_DB::setAccountPreparer(std::function<void()> preparer) { g_preparer = std::move(preparer); }

void LOAD_DB::prepareAccount()
{
    if (g_preparer)
        g_preparer();
    else
        db();
}
