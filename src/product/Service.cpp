/*
 * Describes the service table and reads, prices, removes and opens services by service_id. Nothing
 * is cached: each getter goes to the stored row. Prices pass through PriceColumn with the list
 * from priceColumns(), the same way SKU handles its own.
 */
#include "product/Service.h"

#include "product/PriceColumn.h"

#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/StoredRow.h"
#include "db/TableTail.h"

QList<Colume> Service::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {FIX_PRICE, TEXT_DEFAULT},
        {PRICE, TEXT_DEFAULT},
        {TAX, TEXT_DEFAULT},
        {UNIT, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

// Names the columns getPrice() and updatePrice() may touch; TAX is not among them and has its own
// getter. The static list is built once, so the reference stays valid until exit.
const QStringList &Service::priceColumns()
{
    static const QStringList columns{PRICE, FIX_PRICE};
    return columns;
}

// Returns a default record when no row is found. Amounts are stored as text and become doubles
// here.
Service_i Service::getInstance(qint64 id)
{
    Service_i s;
    const auto row = StoredRow::read(TABLE, id);
    if (!row)
        return s;
    s.ID = Test::tInt(row->text(ID));
    s.NAME = row->text(NAME);
    s.FIX_PRICE = Test::tDouble(row->text(FIX_PRICE));
    s.PRICE = Test::tDouble(row->text(PRICE));
    s.TAX = Test::tDouble(row->text(TAX));
    s.UNIT = row->text(UNIT);
    s.INVOICE_INFO = row->text(INVOICE_INFO);
    s.INFO = row->text(INFO);
    return s;
}

QString Service::getName(qint64 id)
{
    return Tables::getStringValue(TABLE, NAME, id);
}

// An empty stored unit and a missing row both end in def, so the caller chooses the fallback word.
QString Service::getUnit(qint64 id, const QString &def)
{
    const QString unit = Tables::getStringValue(TABLE, UNIT, id);
    return unit.isEmpty() ? def : unit;
}

double Service::getPrice(qint64 id, const QString &column)
{
    return PriceColumn::read(TABLE, priceColumns(), id, column);
}

void Service::updatePrice(qint64 id, const QString &column, double value)
{
    PriceColumn::write(TABLE, priceColumns(), id, column, value);
}

double Service::getTax(qint64 id)
{
    return Tables::getDoubleValue(TABLE, TAX, id);
}

// A soft delete and a user change: the row stays, marked as removed.
void Service::remove(qint64 id)
{
    DB::softDelete(TABLE, {KeyValue(ID, id)}, true);
}

void Service::view(qint64 id)
{
    ScreenHooks::open(QStringLiteral("ActivityViewService"), {{ID, id}});
}
