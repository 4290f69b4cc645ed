/*
 * Keeps the store records: their columns, the first store, the default store setting, the readers
 * and the editor's save. Rows are addressed by store_id, while the separate id column gives the
 * table order and decides which row wins when a store_id occurs twice. Most readers ask for remove
 * = 0 themselves, but getInstance does not, so a removed store can still be shown.
 */
#include "records/Store.h"

#include "core/ScreenHooks.h"
#include "db/DB.h"
#include "db/DefaultRows.h"
#include "db/RecordKind.h"
#include "db/RecordRow.h"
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
    // The function is handed over to insert the row when it is needed; it also points the default
    // store setting at store 1, without sending that setting to the server.
    DefaultRows::ensureSingleLiveRow(TABLE, ID, 1, {}, [] {
        KeyValues values{{ID, qint64(1)}, {NAME, QStringLiteral("انبار اولیه")}};
        DefaultRows::addSystemUser(values);
        DB::insert(TABLE, values, false);
        setDefStore(1, false);
    });
}

qint64 Store::defStore() { return Settings::getInt(QStringLiteral("def_store_id"), 1); }

void Store::setDefStore(qint64 storeId, bool sendServer)
{
    Settings::setString(QStringLiteral("def_store_id"), QString::number(storeId), sendServer);
}

QList<qint64> Store::getStoresId()
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT store_id FROM store WHERE remove = 0 ORDER BY id"));
    QList<qint64> ids;
    while (st.step())
        ids.append(st.int64(0));
    return ids;
}

int Store::getCount()
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT COUNT(*) FROM store WHERE remove = 0"));
    // COUNT(*) without grouping gives exactly one row, even for an empty table, so the step's
    // result needs no test.
    st.step();
    return int(st.int64(0));
}

QString Store::getName(qint64 storeId)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT name FROM store WHERE store_id = ? AND remove = 0 ORDER BY id LIMIT 1"));
    st.bind(1, storeId);
    return st.step() ? st.text(0) : QString();
}

Store_i Store::getInstance(qint64 storeId)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT store_id, name, phone, address, info FROM store WHERE store_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, storeId);
    Store_i r;
    if (st.step()) {
        r.ID = st.int64(0);
        r.NAME = st.text(1);
        r.PHONE = st.text(2);
        r.ADDRESS = st.text(3);
        r.INFO = st.text(4);
    }
    return r;
}

void Store::view(qint64 storeId) { ScreenHooks::open(QStringLiteral("ActivityViewStore"), {{ID, storeId}}); }

void Store::selectPopup(std::function<void(qint64 storeId)> onSelect)
{
    // onSelect is captured by value because the choice may arrive after this call has returned.
    // Calling an empty std::function would throw, hence the test inside.
    ScreenHooks::open(QStringLiteral("Store.selectPopup"), ScreenHooks::withResult({}, [onSelect](const QVariant &id) {
                          if (onSelect)
                              onSelect(id.toLongLong());
                      }));
}

QList<Store_i> Store::listStores(int right, const QString &userName)
{
    QList<Store_i> out;
    if (right <= 0)
        return out;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT store_id, name, insert_by_user FROM store WHERE remove = 0 ORDER BY id"));
    while (st.step()) {
        // Only right 1 compares the inserting user; from 2 up the list takes every live store.
        // PHONE, ADDRESS and INFO stay empty in the results, so these records must not be passed
        // to save as they are.
        if (right == 1 && st.text(2) != userName)
            continue;
        Store_i r;
        r.ID = st.int64(0);
        r.NAME = st.text(1);
        out.append(r);
    }
    return out;
}

void Store::save(qint64 storeId, bool isNew, const Store_i &texts)
{
    // texts.ID is not used: the row is chosen by storeId alone.
    KeyValues values{{NAME, texts.NAME}, {PHONE, texts.PHONE}, {ADDRESS, texts.ADDRESS}, {INFO, texts.INFO}};
    RecordRow::save(TABLE, ID, storeId, isNew, values);
}

RecordKind Store::kind()
{
    RecordKind k = RecordKind::synced(7);
    k.traits.defaultRows = &Store::addPreStore;
    k.views = {{QStringLiteral("ActivityViewStore"), {}, QStringLiteral("انبار با موفقیت")}};
    return k;
}
