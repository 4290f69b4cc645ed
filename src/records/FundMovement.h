#pragma once

#include "core/LongAmounts.h"
#include "db/Tables.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What deposits and withdrawals share: the columns of the same name, the column list, the row
// reader, the lookups by link and the removal that drags the other half of a transfer along.
// Deposit and Withdrawal call it with their own names; nothing else does.
namespace FundMovement {

// The columns both tables have by the same name.
struct Columns
{
    static inline const QString FUND_ACC_ID = QStringLiteral("fund_acc_id");
    static inline const QString PERSON_ID = QStringLiteral("person_id");
    static inline const QString PAY_RECIVE_ID = QStringLiteral("pay_recive_id");
    static inline const QString CHEQUE_ID = QStringLiteral("cheque_id");
    static inline const QString PRICE = QStringLiteral("price");
    static inline const QString DATE_TIME = QStringLiteral("date_time");
    static inline const QString INFO = QStringLiteral("info");
};

struct Row
{
    qint64 id = 0;
    qint64 fund_acc_id = 0;
    double price = 0;
    qint64 person_id = 0;
    qint64 pair_id = 0; // the other half of a transfer
    QString info;
    QString date_time;
    qint64 insert_time_milli = 0;
    // The price's stored text (column "price") where its double cannot hold it whole.
    LongAmounts LONG_AMOUNTS;
};

// The table's columns: id, business id, holder, price, person, the payment link, the cost link
// when `costColumn` is given, the cheque and pair links, date and info, then the tail.
QList<Colume> columns(const Tables &table, const QString &pairColumn, const QString &costColumn = {});
// The link columns of the live movement with the business id, in the order asked; empty for a
// removed or missing one.
QList<qint64> links(const QString &table, qint64 id, const QStringList &columns);

// The first row with the business id, removed or not; the empty row when there is none.
Row read(const QString &table, const QString &pairColumn, qint64 id);
// The business id of the first live row whose link column holds the value; 0 when none.
qint64 idByLink(const QString &table, const QString &linkColumn, qint64 value);
// Every live row's business id, in table order.
QList<qint64> idsByLink(const QString &table, const QString &linkColumn, qint64 value);

// Soft-deletes the movement as a user's write, removes the other half of a transfer with
// `removePair`, moves its holder's totals and recomputes its person: one unit of work (a
// savepoint inside the caller's), so a failure leaves all of it as it was and is thrown.
void remove(const QString &table, const QString &pairColumn, qint64 id, const std::function<void(qint64)> &removePair);

// The table class of one kind of movement: `Self` (Deposit or Withdrawal) names its TABLE and
// the column of the other half of a transfer, PAIR_ID; `Record` is its record and `Other` the
// class of the other half. Both kinds are instantiated once, beside the shared reads.
template <class Self, class Record, class Other>
class Table : public Tables, public Columns
{
public:
    // The first row with the business id, removed or not; the empty record when there is none.
    static Record getInstance(qint64 id);
    static qint64 getFundAccId(qint64 id);
    // Removes the movement and, for a half of a transfer, the other half; moves the holders'
    // totals and recomputes the person. One unit of work (a savepoint inside the caller's): a
    // failure leaves everything as it was and is thrown.
    static void remove(qint64 id);

    QString tableName() const override { return Self::TABLE; }
};

} // namespace FundMovement
