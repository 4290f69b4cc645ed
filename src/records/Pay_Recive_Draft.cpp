#include "records/Pay_Recive_Draft.h"

#include "db/RecordKind.h"
#include "records/Pay_Recive.h"

// A draft holds a payment of an invoice that is not saved yet: the payment's own columns and
// tail, keyed by its own autoincrement id and the invoice draft it belongs to.
QList<Colume> Pay_Recive_Draft::first_columes() const
{
    QList<Colume> columns = Pay_Recive().first_columes();
    columns[0] = {ID, INTEGER_PRIMARY_KEY};
    columns[1] = {PARENT_ID, INTEGER};
    return columns;
}

Pay_Recive_i Pay_Recive_Draft::getInstance(qint64 key) { return Pay_Recive::readRow(TABLE, ID, key); }

double Pay_Recive_Draft::getAmount(qint64 key) { return Tables::getDoubleValue(TABLE, AMOUNT, key); }

RecordKind Pay_Recive_Draft::kind() { return RecordKind::draft(); }
