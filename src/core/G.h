#pragma once

#include <QString>

#include <functional>
#include <optional>

// The program's folders, the signed-in account's folders, the current fiscal year, the
// currency and the display globals.
//
// Folder paths end in "/" (files do not). A user name becomes a folder name only when it is
// one safe path segment (isSafeUserName); for any other name the account routines answer an
// empty text and create nothing, so outside input can never make a path point elsewhere.
//
// The fiscal-year and currency caches belong to one account: sign-in, sign-out and account
// switching call onAccountChanged(), and the caches also refill by themselves when the
// signed-in user name differs from the one they were filled for.
class G
{
public:
    // %LOCALAPPDATA%/Kestrova/app/
    static QString dir();

    // Letters, digits and "_" only, not empty, and not a device name that Windows reserves.
    static bool isSafeUserName(const QString &name);

    // Each takes the user name, by default the signed-in one; empty for a refused name.
    static QString userDir();
    static QString userDir(const QString &current_username);
    static QString dbDir();
    static QString dbDir(const QString &userName);
    static QString imgDir();
    static QString imgDir(const QString &current_username);
    static QString docsDir();
    static QString PROFILE();

    // The documents folder found at start-up; empty when the platform gave none.
    static void setDocumentsFolder(const QString &path);
    static QString documentsFolder();
    // <documents folder>/Kestrova, or <user profile>/Documents/Kestrova without one.
    static QString getWindowsDocumentPath();
    static QString autoBackupDir();

    static int year();
    static void setYear(int yearId);
    static void year_dispose();
    // " AND year = <id>", written from the integer id only.
    static QString yearQuery();
    // " AND year = ?"; the reader binds year() to it.
    static QString yearQueryBound();

    static QString currency();
    static QString currencyParantez();
    // Forgets the cached currency (the currency setting was saved, or the account changed).
    static void clearCurrency();

    static int minDecimal();

    // Empties the fiscal-year and currency caches. Called by sign-in, sign-out and account
    // switching, after the new account is current.
    static void onAccountChanged();

    // Filled by the database layer. The last-year reader answers the id of the latest fiscal
    // year of the open database (0 until it is installed). The currency reader answers the
    // "currency" setting, or nothing while no database is open; until it is installed the
    // currency is "تومان".
    using LastYearIdReader = std::function<int()>;
    using CurrencyReader = std::function<std::optional<QString>()>;
    static void setLastYearIdReader(LastYearIdReader reader);
    static void setCurrencyReader(CurrencyReader reader);

    // 0 light, 1 dark.
    static inline int selected_theme_id = 0;
};
