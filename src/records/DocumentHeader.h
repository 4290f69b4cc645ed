#pragma once

#include "db/Tables.h"

#include <QList>
#include <QString>

#include <functional>

// What the invoice and the return headers share: the frame of their column lists and their
// removal. Buy_Sell and BackBuySell call it with their own names; nothing else does.
namespace DocumentHeader {

// id, the business id (the table's name and "_id"), buyer, seller and amount, then `middle`,
// then info and date, then the tail with must_update and year.
QList<Colume> columns(const Tables &table, const QList<Colume> &middle);

// Removes the document in one unit of work: `removeHanging` (the rows hanging on it; it may
// throw to refuse, leaving every row as it was), the header's soft delete and the person's
// stale flag, all committed together; then the documents-changed event and the person's
// recomputation. The person is the larger of the stored buyer and seller.
void remove(const QString &table, qint64 id, const std::function<void()> &removeHanging);

} // namespace DocumentHeader
