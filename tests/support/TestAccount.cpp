#include "TestAccount.h"

#include "core/Hook.h"
#include "core/Login.h"
#include "core/SyncHooks.h"
#include "db/DbWorker.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "schema/DBHelper.h"

TestAccount::TestAccount(const QString &userName, Create create, qint64 fiscalYear) : user(userName), year(fiscalYear)
{
    Hooks::resetAll();
    Login::setLoginUserName(user);
    Login::setLoginPassword(QStringLiteral("secret"));
    DB::setUserNameSource([u = user] { return u; });
    DB::setClock([] { return clock; });
    DB::setCurrentYearSource([y = year] { return y; });
    Sync::setStartHandler([this] { ++m_syncStarts; });
    LOAD_DB::setAccountPreparer([] { DBHelper::createFoldersAndDB(); });
    if (create == Create::Schema)
        DBHelper::createFoldersAndDB();
}

TestAccount::~TestAccount()
{
    // A worker started by the test (a screen's profit or stock figures) still reads the tables.
    DbWorker::waitForAll();
    DB::dispose();
    Hooks::resetAll();
    TableRegistry::clear();
}

QString TestAccount::dbPath() const { return LOAD_DB::dbFilePath(user); }

namespace testdb {

qint64 count(const QString &table, const QString &where)
{
    SqlStatement st =
        DB::db().prepareOnce(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where);
    st.step();
    return st.int64(0);
}

QVariantMap row(const QString &table, const QString &where)
{
    SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + where
                                           + QStringLiteral(" ORDER BY id LIMIT 1"));
    QVariantMap m;
    if (st.step())
        for (int i = 0; i < st.columnCount(); ++i)
            m.insert(st.columnName(i), st.value(i));
    return m;
}

QStringList column(const QString &sql) { return DB::db().queryColumn(sql); }

} // namespace testdb
