/*
 * Defines the cost table's columns, reads one cost into a Cost_i, and removes or opens a cost by
 * its business id. Prices are stored as text, and a read turns that text into a double plus a
 * LongAmounts entry. Removal is a soft delete, and the reads here do not filter removed rows out.
 */
#include "records/Cost.h"

#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"

QList<Colume> Cost::first_columes() const
{
    // The group and holder ids are text columns here, although Cost_i holds them as numbers;
    // getInstance converts them with Test::tInt.
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {COST_GROUP_ID, TEXT_DEFAULT},
        {PRICE, TEXT_DEFAULT},
        {FROM_DATE, TEXT_DEFAULT},
        {TO_DATE, TEXT_DEFAULT},
        {PAY_FROM_ID, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}

Cost_i Cost::getInstance(qint64 id)
{
    // The business id is not the primary key, so the sort by id settles which row is read if it
    // repeats.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT cost_id, name, cost_group_id, price, from_date, to_date, pay_from_id, info, date_time, insert_time_milli "
        "FROM cost WHERE cost_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, id);
    Cost_i c;
    if (!st.step())
        return c;
    c.cost_id = Test::tInt(st.text(0));
    c.name = st.text(1);
    c.cost_group_id = Test::tInt(st.text(2));
    // Kept in a variable because the double and LONG_AMOUNTS must come from the same text.
    const QString price = st.text(3);
    c.price = Test::tDouble(price);
    c.LONG_AMOUNTS.read(PRICE, price);
    c.from_date = st.text(4);
    c.to_date = st.text(5);
    c.pay_from_id = Test::tInt(st.text(6));
    c.info = st.text(7);
    c.date_time = st.text(8);
    c.insert_time_milli = Test::tInt(st.text(9));
    return c;
}

QString Cost::getName(qint64 id) { return Tables::getStringValue(TABLE, NAME, id); }

void Cost::remove(qint64 id) { DB::softDelete(TABLE, {{ID, id}}, true); }

void Cost::view(qint64 id) { ScreenHooks::open(QStringLiteral("ActivityViewCost"), {{ID, id}}); }

RecordKind Cost::kind()
{
    RecordKind k = RecordKind::synced(8, 5);
    k.views = {{QStringLiteral("ActivityViewCost"), QStringLiteral("مشاهده هزینه"), QStringLiteral("هزینه با موفقیت")}};
    return k;
}
