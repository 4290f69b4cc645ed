#pragma once

#include "core/LongAmounts.h"
#include "db/Tables.h"

struct RecordKind;

// The payment's own columns, which a draft of one (Pay_Recive_Draft) has as well under the
// same names.
struct PayReciveColumns
{
    static inline const QString BUY_SELL_ID = QStringLiteral("buy_sell_id");
    static inline const QString FUND_ACC_ID = QStringLiteral("fund_acc_id");
    static inline const QString PAYER_ID = QStringLiteral("payer_id");
    static inline const QString RECEIVER_ID = QStringLiteral("receiver_id");
    static inline const QString AMOUNT = QStringLiteral("amount");
    static inline const QString OFF = QStringLiteral("off");
    static inline const QString METHOD = QStringLiteral("method");
    static inline const QString IS_MARKETER = QStringLiteral("is_marketer");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");
};

// One payment or receipt. The person list and view fill only the ids and the date; getInstance
// fills every field but longDate.
struct Pay_Recive_i
{
    qint64 pay_recive_id = 0;
    qint64 payer_id = 0;
    qint64 receiver_id = 0;
    QString date_time;
    qint64 longDate = 0; // date_time as one number (MyDate::convertDateToLongDate)
    qint64 buy_sell_id = 0;
    qint64 fund_acc_id = 0;
    double amount = 0;
    QString method;
    QString info;
    qint64 update_time_milli = 0;
    qint64 insert_time_milli = 0;
    // The amount's stored text where its double cannot hold it whole (readRow).
    LongAmounts LONG_AMOUNTS;
};

class Pay_Recive : public Tables, public PayReciveColumns
{
public:
    static inline const QString TABLE = QStringLiteral("pay_recive");
    static inline const QString ID = QStringLiteral("pay_recive_id");
    static inline const QString preImageName = QStringLiteral("pay_recive_");

    // The first row with the business id, removed or not; the empty record when there is none.
    static Pay_Recive_i getInstance(qint64 id);
    // The same reading of a row of this table or of its draft table, by the given key.
    static Pay_Recive_i readRow(const QString &table, const QString &keyColumn, qint64 key);

    // Posts the payment to its movement: with the shop paying a withdrawal, with the shop
    // receiving a deposit (the other kind removed), between two persons nothing; clears its
    // flag and moves the holders' totals. One unit of work (a savepoint inside the caller's):
    // a failure leaves the payment unposted and is thrown.
    static void update(qint64 id);
    // update of every live flagged payment of any year, in one unit of work.
    static void mustUpdate();
    // Removes the payment's movements and the payment, then flags its invoice and every person
    // side of it (payer and receiver) stale. One unit of work, as update.
    static void remove(qint64 id);
    // One side of the payment, removed or not; 0 without a row.
    static qint64 getPayerId(qint64 id);
    static qint64 getReciverId(qint64 id);
    static void view(qint64 id);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
