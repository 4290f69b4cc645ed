#include "records/Cheque_Draft.h"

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

RecordKind Cheque_Draft::kind() { return RecordKind::draft(); }
