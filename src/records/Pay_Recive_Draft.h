#pragma once

#include "db/Tables.h"
#include "records/Pay_Recive.h"

struct RecordKind;

class Pay_Recive_Draft : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("pay_recive_draft");
    static inline const QString ID = QStringLiteral("pay_recive_draft_id");
    static inline const QString PARENT_ID = QStringLiteral("pay_recive_id");
    static inline const QString BUY_SELL_ID = QStringLiteral("buy_sell_id");
    static inline const QString FUND_ACC_ID = QStringLiteral("fund_acc_id");
    static inline const QString preImageName = QStringLiteral("pay_recive_draft_");
    static inline const QString PAYER_ID = QStringLiteral("payer_id");
    static inline const QString RECEIVER_ID = QStringLiteral("receiver_id");
    static inline const QString AMOUNT = QStringLiteral("amount");
    static inline const QString OFF = QStringLiteral("off");
    static inline const QString METHOD = QStringLiteral("method");
    static inline const QString IS_MARKETER = QStringLiteral("is_marketer");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");

    // The draft read as a payment, with its key as the payment's id; removed or not.
    static Pay_Recive_i getInstance(qint64 key);
    // Its amount; 0 without a row.
    static double getAmount(qint64 key);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
