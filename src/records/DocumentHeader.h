#pragma once

#include "db/Tables.h"

#include <QList>
#include <QString>

#include <functional>

// The columns the invoice and the return headers both have, under one name each; Buy_Sell and
// BackBuySell inherit them (Buy_Sell::BUYER_ID, BackBuySell::DATE_TIME).
struct DocumentHeaderColumns
{
    static inline const QString BUYER_ID = QStringLiteral("buyer_id");
    static inline const QString SELLER_ID = QStringLiteral("seller_id");
    static inline const QString AMOUNT = QStringLiteral("amount");
    static inline const QString INVOICE_INFO = QStringLiteral("invoice_info");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");
};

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
