/*
 * Builds the folder paths of the program and its accounts, and answers the current fiscal year and
 * currency from caches tied to a user name. Account paths all start from userDir, whose empty
 * answer for a refused name is passed on by the paths built on it. The year and currency lookups
 * check the cache under a lock, read their source without it, then lock again to store the result.
 * The readers behind them are installed from outside, and built-in defaults serve until then.
 */
#include "G.h"
#include "core/Hook.h"

#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/Common.h"
#include "core/Test.h"
#include "core/platform/Platform.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The one mutex guards every field here, so hold it for each read or write.
struct Caches
{
    QMutex mutex;
    // Each cache remembers the account it was filled for.
    QString yearUser;
    // No value means not loaded yet, which differs from a cached year of 0.
    std::optional<int> year;
    QString currencyUser;
    std::optional<QString> currency;
    QString documentsFolder;
    G::LastYearIdReader lastYearId;
    G::CurrencyReader currencyReader;
};

Caches &caches()
{
    static Caches c;
    // Enrols the reset handler once, on first use. It drops only the two readers; a cached year or
    // currency stays.
    static const bool enrolled = (Hooks::onReset([] {
                                      QMutexLocker lock(&c.mutex);
                                      c.lastYearId = {};
                                      c.currencyReader = {};
                                  }),
                                  true);
    Q_UNUSED(enrolled);
    return c;
}

// Tests begin each case with the light theme the program starts with.
const bool g_themeReset = (Hooks::onReset([] { G::selected_theme_id = 0; }), true);

QString yearKey(const QString &user) { return QStringLiteral("selected_year_") + user; }

QString withSlash(const QString &path) { return path.endsWith(u'/') ? path : path + u'/'; }

} // namespace

QString G::dir() { return withSlash(Platform::localAppData()) + QStringLiteral("Kestrova/app/"); }

bool G::isSafeUserName(const QString &name)
{
    if (name.isEmpty() || !Common::isUserNameValid(name))
        return false;
    // Windows opens these as devices whatever folder they stand in.
    const QString upper = name.toUpper();
    static const QStringList reserved = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                         QStringLiteral("NUL")};
    if (reserved.contains(upper))
        return false;
    // Only names of exactly four characters are caught, COM1 to COM9 and LPT1 to LPT9; a name such
    // as COM10 passes.
    if (upper.size() == 4 && (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT")))
        && upper[3] >= u'1' && upper[3] <= u'9')
        return false;
    return true;
}

QString G::userDir() { return userDir(Login::getLoginUserName()); }

QString G::userDir(const QString &current_username)
{
    if (!isSafeUserName(current_username)) {
        // An empty name is refused without a log entry; any other refused name is logged.
        if (!current_username.isEmpty())
            qWarning() << "refused user name as folder name:" << current_username;
        return {};
    }
    return dir() + QStringLiteral("user/") + current_username + u'/';
}

QString G::dbDir() { return dbDir(Login::getLoginUserName()); }

QString G::dbDir(const QString &userName)
{
    const QString u = userDir(userName);
    // Without this check a refused name would yield the relative path "db/".
    return u.isEmpty() ? QString() : u + QStringLiteral("db/");
}

QString G::imgDir() { return imgDir(Login::getLoginUserName()); }

QString G::imgDir(const QString &current_username)
{
    const QString u = userDir(current_username);
    return u.isEmpty() ? QString() : u + QStringLiteral("image/");
}

QString G::docsDir()
{
    const QString u = userDir();
    return u.isEmpty() ? QString() : u + QStringLiteral("docs/");
}

QString G::PROFILE()
{
    const QString u = userDir();
    return u.isEmpty() ? QString() : u + QStringLiteral("profile.jpg");
}

void G::setDocumentsFolder(const QString &path)
{
    QMutexLocker lock(&caches().mutex);
    caches().documentsFolder = path;
}

QString G::documentsFolder()
{
    QMutexLocker lock(&caches().mutex);
    return caches().documentsFolder;
}

QString G::getWindowsDocumentPath()
{
    // documentsFolder() takes the lock itself and the mutex is not recursive, so this must not be
    // called while holding it.
    QString docs = documentsFolder().trimmed();
    if (docs.isEmpty())
        docs = withSlash(Platform::userProfile()) + QStringLiteral("Documents");
    // Ends without a slash, which is why autoBackupDir starts its own part with one.
    return withSlash(docs) + QStringLiteral("Kestrova");
}

QString G::autoBackupDir() { return getWindowsDocumentPath() + QStringLiteral("/backup/auto_backup/"); }

int G::year()
{
    const QString user = Login::getLoginUserName();
    Caches &c = caches();
    LastYearIdReader reader;
    {
        QMutexLocker lock(&c.mutex);
        if (c.year && c.yearUser == user)
            return *c.year;
        // The reader is copied so that it can run unlocked; one that called back into G would
        // otherwise block on this mutex.
        reader = c.lastYearId;
    }
    const QString stored = MyPreferences::getString(yearKey(user));
    int value = stored.isEmpty() ? -1 : int(Test::tInt(stored));
    // Only a missing or negative stored value asks the reader; a stored 0 is kept. The reader's
    // answer is cached but not written to the preferences.
    if (value < 0)
        value = reader ? reader() : 0;
    QMutexLocker lock(&c.mutex);
    // Filed under the name read at the start, so a value is not credited to another account if the
    // user changes meanwhile.
    c.yearUser = user;
    c.year = value;
    return value;
}

void G::setYear(int yearId)
{
    const QString user = Login::getLoginUserName();
    // Saved under the user's own key before the cache is updated, so the choice survives the cache
    // being emptied.
    MyPreferences::setString(yearKey(user), QString::number(yearId));
    QMutexLocker lock(&caches().mutex);
    caches().yearUser = user;
    caches().year = yearId;
}

void G::year_dispose()
{
    MyPreferences::setString(yearKey(Login::getLoginUserName()), QString());
    QMutexLocker lock(&caches().mutex);
    // With the cache empty, the next year() reads the preference again.
    caches().year.reset();
}

QString G::yearQuery() { return QStringLiteral(" AND year = ") + QString::number(year()); }

QString G::yearQueryBound() { return QStringLiteral(" AND year = ?"); }

QString G::currency()
{
    const QString user = Login::getLoginUserName();
    Caches &c = caches();
    CurrencyReader reader;
    {
        QMutexLocker lock(&c.mutex);
        if (c.currency && c.currencyUser == user && !c.currency->isEmpty())
            return *c.currency;
        reader = c.currencyReader;
    }
    QString name;
    if (reader) {
        const std::optional<QString> stored = reader();
        if (!stored)
            return {}; // no database open: nothing to cache yet
        name = *stored;
    }
    // The default is cached like a stored name, so a currency saved later shows only after
    // clearCurrency, an account change or a different signed-in user.
    if (name.isEmpty())
        name = QStringLiteral("تومان");
    QMutexLocker lock(&c.mutex);
    c.currencyUser = user;
    c.currency = name;
    return name;
}

QString G::currencyParantez() { return QStringLiteral(" (") + currency() + QStringLiteral(") "); }

void G::clearCurrency()
{
    QMutexLocker lock(&caches().mutex);
    caches().currency.reset();
}

int G::minDecimal()
{
    // The key is the user name directly followed by the word, as in "user1minDecimal"; 2 applies
    // when there is no entry.
    return MyPreferences::getPrefrences().getInt(Login::getLoginUserName() + QStringLiteral("minDecimal")).value_or(2);
}

// The readers and the documents folder stay, as they are not tied to an account.
void G::onAccountChanged()
{
    QMutexLocker lock(&caches().mutex);
    caches().year.reset();
    caches().yearUser.clear();
    caches().currency.reset();
    caches().currencyUser.clear();
}

void G::setLastYearIdReader(LastYearIdReader reader)
{
    QMutexLocker lock(&caches().mutex);
    // A year already cached is kept; the new reader serves the next refill.
    caches().lastYearId = std::move(reader);
}

void G::setCurrencyReader(CurrencyReader reader)
{
    QMutexLocker lock(&caches().mutex);
    caches().currencyReader = std::move(reader);
}
