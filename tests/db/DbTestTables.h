#pragma once

// A small account database for the database layer's tests: an account folder under a
// temporary directory, scripted user name, clock and year, and a few tables written like the
// real table classes (plain ones, yearly ones and a draft one) with only the columns the tests
// need.

#include "TempEnv.h"
#include "TestAccount.h"
#include "core/Hook.h"
#include "core/SyncHooks.h"
#include "db/DB.h"
#include "db/LOAD_DB.h"
#include "db/TableRegistry.h"
#include "db/Tables.h"
#include "schema/DBHelper.h"

namespace dbtest {

inline QList<Colume> tail(bool mustUpdate, bool yearly)
{
    QList<Colume> c = {{"send_to_server", "INTEGER DEFAULT 0"},  {"update_time_milli", "TEXT DEFAULT ''"},
                       {"insert_time_milli", "TEXT DEFAULT ''"}, {"update_by_user", "TEXT DEFAULT ''"},
                       {"insert_by_user", "TEXT DEFAULT ''"},    {"remove", "INTEGER DEFAULT 0"}};
    if (mustUpdate)
        c.append(Colume{"must_update", "INTEGER DEFAULT 0"});
    if (yearly)
        c.append(Colume{"year", "INTEGER DEFAULT 0"});
    return c;
}

inline QList<Colume> personColumns()
{
    QList<Colume> c = {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT "},
                       {"person_id", "INTEGER"},
                       {"name", "TEXT DEFAULT ''"},
                       {"sum_buy", "TEXT DEFAULT ''"},
                       {"group_id", "INTEGER DEFAULT 0"},
                       {"parent_id", "INTEGER"}};
    return c + tail(true, false);
}

inline QList<Colume> buySellColumns()
{
    QList<Colume> c = {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT "},
                       {"buy_sell_id", "INTEGER"},
                       {"buyer_id", "INTEGER DEFAULT 0"},
                       {"seller_id", "INTEGER DEFAULT 0"},
                       {"amount", "TEXT DEFAULT ''"}};
    return c + tail(true, true);
}

inline QList<Colume> draftColumns()
{
    QList<Colume> c = {{"pay_recive_draft_id", "INTEGER PRIMARY KEY AUTOINCREMENT "},
                       {"buy_sell_id", "INTEGER DEFAULT 0"},
                       {"amount", "TEXT DEFAULT ''"}};
    return c + tail(false, false);
}

inline QList<Colume> inOutColumns()
{
    QList<Colume> c = {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT "}, {"in_out_id", "INTEGER"},
                       {"buy_sell_id", "INTEGER DEFAULT 0"},         {"back_buy_sell_id", "INTEGER DEFAULT 0"},
                       {"product_id", "INTEGER DEFAULT 0"},          {"amount", "TEXT DEFAULT ''"}};
    return c + tail(false, true);
}

inline QList<Colume> productColumns()
{
    QList<Colume> c = {
        {"id", "INTEGER PRIMARY KEY AUTOINCREMENT "}, {"product_id", "INTEGER"}, {"name", "TEXT DEFAULT ''"}};
    return c + tail(true, false);
}

inline void createTables()
{
    // The real registry entries first: yearly and draft tables are what the schema declares.
    DBHelper::registerTables();
    Tables::createOrUpdate("person", personColumns());
    Tables::createOrUpdate("buy_sell", buySellColumns());
    Tables::createOrUpdate("pay_recive_draft", draftColumns());
    Tables::createOrUpdate("in_out", inOutColumns());
    Tables::createOrUpdate("product", productColumns());
    DB::db().exec("CREATE INDEX IF NOT EXISTS person_id ON person (person_id)");
    DB::db().exec("CREATE INDEX IF NOT EXISTS buy_sell_id ON buy_sell (buy_sell_id)");
}

// The folder the account lives in, made before the account and removed after it.
struct AccountFolder
{
    TempEnv env;
};

// One account database for one test function: TestAccount's wiring (user "ali_1", the fixed
// clock, fiscal year 3, counted synchronisation starts, every hook put back at the end) on a
// database of the small tables above rather than the schema's, so that a test can give a table
// the shape it needs (a column missing, a number left NULL).
struct Account : AccountFolder, TestAccount
{
    static constexpr qint64 year = 3;

    explicit Account(bool withTables = true) : TestAccount(QStringLiteral("ali_1"), TestAccount::Create::Nothing, year)
    {
        LOAD_DB::db(QStringLiteral("ali_1"));
        if (withTables)
            createTables();
    }
};

// Count of rows matching an SQL condition (test text only).
inline qint64 count(const QString &table, const QString &where = QStringLiteral("1"))
{
    SqlStatement st =
        DB::db().prepareOnce(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where);
    st.step();
    return st.int64(0);
}

// One row as name -> stored value (typed as SQLite holds it).
inline QVariantMap row(const QString &table, const QString &where)
{
    SqlStatement st = DB::db().prepareOnce(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + where
                                           + QStringLiteral(" LIMIT 1"));
    QVariantMap m;
    if (st.step())
        for (int i = 0; i < st.columnCount(); ++i)
            m.insert(st.columnName(i), st.value(i));
    return m;
}

} // namespace dbtest
