/*
 * Defines the columns of the invoice cost table and reads, soft-deletes and opens single costs by
 * their invoice_cost_id. Reads go straight to the table and nothing is cached between calls.
 */
#include "product/InvoiceCost.h"

#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/StoredRow.h"
#include "db/TableTail.h"

QList<Colume> InvoiceCost::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {PRICE, TEXT_DEFAULT},
        {UNIT, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    // The shared tail columns come after the table's own.
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

// An id without a row gives a default-constructed cost, not an error. Number columns are read as
// text and converted here.
InvoiceCost_i InvoiceCost::getInstance(qint64 id)
{
    InvoiceCost_i c;
    const auto row = StoredRow::read(TABLE, id);
    if (!row)
        return c;
    c.ID = Test::tInt(row->text(ID));
    c.NAME = row->text(NAME);
    c.PRICE = Test::tDouble(row->text(PRICE));
    c.UNIT = row->text(UNIT);
    c.INVOICE_INFO = row->text(INVOICE_INFO);
    c.INFO = row->text(INFO);
    return c;
}

QString InvoiceCost::getName(qint64 id)
{
    return Tables::getStringValue(TABLE, NAME, id);
}

// Gives def both for an empty stored unit and for a lookup that yields an empty text.
QString InvoiceCost::getUnit(qint64 id, const QString &def)
{
    const QString unit = Tables::getStringValue(TABLE, UNIT, id);
    return unit.isEmpty() ? def : unit;
}

void InvoiceCost::remove(qint64 id)
{
    DB::softDelete(TABLE, {KeyValue(ID, id)}, true);
}

void InvoiceCost::view(qint64 id)
{
    ScreenHooks::open(QStringLiteral("ActivityViewInvoiceCost"), {{ID, id}});
}
