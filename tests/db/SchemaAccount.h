#pragma once

// A signed-in account with the real schema, for the tests of the schema and of the services on
// it. The preference store is per process, so the folders are made once (TempEnv in the test
// object) and every test function signs in under its own user name.

#include "TempEnv.h"
#include "core/Login.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/DBHelper.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"

#include <QVariantMap>

#include <atomic>

namespace schematest {

inline std::atomic_int g_syncStarts{0};

struct TestAccount
{
    static constexpr qint64 clock = 1700000000123;
    QString user;

    explicit TestAccount(const QString &userName, bool create = true) : user(userName)
    {
        Login::setLoginUserName(user);
        Login::setLoginPassword(QStringLiteral("secret"));
        DB::setUserNameSource([u = user] { return u; });
        DB::setClock([] { return clock; });
        DB::setCurrentYearSource([] { return qint64(0); });
        Sync::setStartHandler([] { ++g_syncStarts; });
        if (create)
            DBHelper::createFoldersAndDB();
    }
    ~TestAccount()
    {
        DB::dispose();
        Sync::setStartHandler({});
        DB::setImageFetchTimeHandler({});
        DB::setClock({});
        TableRegistry::clear();
    }
};

inline qint64 count(const QString &table, const QString &where = QStringLiteral("1"))
{
    SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT COUNT(*) FROM ") + table
                                           + QStringLiteral(" WHERE ") + where);
    st.step();
    return st.int64(0);
}

inline QVariantMap row(const QString &table, const QString &where)
{
    SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ")
                                           + where + QStringLiteral(" ORDER BY id LIMIT 1"));
    QVariantMap m;
    if (st.step())
        for (int i = 0; i < st.columnCount(); ++i)
            m.insert(st.columnName(i), st.value(i));
    return m;
}

inline QStringList column(const QString &sql)
{
    return DB::db().queryColumn(sql);
}

} // namespace schematest
