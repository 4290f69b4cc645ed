#include "records/Cheque_Draft.h"

#include "db/DB.h"
#include "db/RecordKind.h"
#include "records/Cheque.h"

// A draft holds a cheque of an invoice that is not saved yet: the cheque's own columns and
// tail, keyed by its own autoincrement id and the invoice draft it belongs to.
QList<Colume> Cheque_Draft::first_columes() const
{
    QList<Colume> columns = Cheque().first_columes();
    columns[0] = {ID, INTEGER_PRIMARY_KEY};
    columns[1] = {PARENT_ID, INTEGER};
    return columns;
}

Cheque_i Cheque_Draft::getInstance(qint64 key) { return Cheque::readRow(TABLE, ID, key); }

void Cheque_Draft::remove(qint64 key) { DB::softDelete(TABLE, {{ID, key}}, false, false); }

RecordKind Cheque_Draft::kind() { return RecordKind::draft(); }
