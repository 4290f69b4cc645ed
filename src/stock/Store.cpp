/*
 * Defines the table of stores and answers which stores are live and which one is the default. The
 * default is kept as a setting, apart from the store rows themselves.
 */
#include "stock/Store.h"

#include "db/DB.h"
#include "db/DefaultRows.h"
#include "db/Settings.h"
#include "db/TableTail.h"
#include "core/Test.h"

QList<Colume> Store::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {PHONE, TEXT_DEFAULT},
        {ADDRESS, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

void Store::addPreStore()
{
    // The first store takes the fixed id 1, which is also what defStore falls back on when no
    // setting exists, so the two must stay equal.
    DefaultRows::ensureSingleLiveRow(TABLE, ID, 1, {}, [] {
        KeyValues values{{ID, qint64(1)}, {NAME, QStringLiteral("انبار اولیه")}};
        DefaultRows::addSystemUser(values);
        DB::insert(TABLE, values, false);
        setDefStore(1, false);
    });
}

qint64 Store::defStore()
{
    return Settings::getInt(QStringLiteral("def_store_id"), 1);
}

void Store::setDefStore(qint64 storeId, bool sendServer)
{
    Settings::setString(QStringLiteral("def_store_id"), QString::number(storeId), sendServer);
}

// Inventory writes its cache rows for exactly these stores, so a removed store is no longer
// refreshed.
QList<qint64> Store::getStoresId()
{
    QList<qint64> ids;
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT store_id FROM store WHERE remove = 0 ORDER BY id"));
    while (st.step())
        ids.append(Test::tInt(st.text(0)));
    return ids;
}

int Store::getCount() { return int(getStoresId().size()); }

QString Store::getName(qint64 storeId) { return Tables::getStringValue(TABLE, NAME, storeId); }
