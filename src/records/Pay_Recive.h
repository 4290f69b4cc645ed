#pragma once

#include "db/Tables.h"

struct RecordKind;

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
};

class Pay_Recive : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("pay_recive");
    static inline const QString ID = QStringLiteral("pay_recive_id");
    static inline const QString BUY_SELL_ID = QStringLiteral("buy_sell_id");
    static inline const QString FUND_ACC_ID = QStringLiteral("fund_acc_id");
    static inline const QString preImageName = QStringLiteral("pay_recive_");
    static inline const QString PAYER_ID = QStringLiteral("payer_id");
    static inline const QString RECEIVER_ID = QStringLiteral("receiver_id");
    static inline const QString AMOUNT = QStringLiteral("amount");
    static inline const QString OFF = QStringLiteral("off");
    static inline const QString METHOD = QStringLiteral("method");
    static inline const QString IS_MARKETER = QStringLiteral("is_marketer");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");

    // The first row with the business id, removed or not; the empty record when there is none.
    static Pay_Recive_i getInstance(qint64 id);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
