/*
 * Defines the columns of the order table, reads one stored row into a plain value and soft-deletes
 * an order. The line texts in the content column pass through undecoded.
 */
#include "records/Order.h"

#include "core/Test.h"
#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/StoredRow.h"
#include "db/TableTail.h"

QList<Colume> Order::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {PERSON_ID, TEXT_DEFAULT},
        {TITLE, TEXT_DEFAULT},
        {MOBILE, TEXT_DEFAULT},
        {NOTE, TEXT_DEFAULT},
        {CONTENT, TEXT_DEFAULT},
        {ADDRESS, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    // Comes after the order's own columns, so the tail ends the list.
    TableTail::append(columns, *this, TableTail::None);
    return columns;
}

Order_i Order::getInstance(qint64 id)
{
    Order_i o;
    const auto row = StoredRow::read(TABLE, id);
    if (!row)
        return o;
    o.ID = Test::tInt(row->text(ID));
    o.PERSON_ID = Test::tInt(row->text(PERSON_ID));
    o.TITLE = row->text(TITLE);
    o.CONTENT = row->text(CONTENT);
    o.DATE_TIME = row->text(DATE_TIME);
    o.MOBILE = row->text(MOBILE);
    o.NOTE = row->text(NOTE);
    o.ADDRESS = row->text(ADDRESS);
    o.INFO = row->text(INFO);
    return o;
}

// Matches on the business id in orderr_id, not on the table's own id column.
void Order::remove(qint64 id) { DB::softDelete(TABLE, {{ID, id}}, true); }

RecordKind Order::kind() { return RecordKind::synced(22); }
