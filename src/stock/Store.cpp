#include "stock/Store.h"

#include "db/DB.h"
#include "db/DefaultRows.h"
#include "db/Settings.h"
#include "db/TableTail.h"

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
