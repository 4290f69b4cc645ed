#pragma once

#include "db/Tables.h"

struct RecordKind;

class Withdrawal : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("withdrawal");
    static inline const QString ID = QStringLiteral("withdrawal_id");
    static inline const QString FUND_ACC_ID = QStringLiteral("fund_acc_id");
    static inline const QString PERSON_ID = QStringLiteral("person_id");
    static inline const QString PAY_RECIVE_ID = QStringLiteral("pay_recive_id");
    static inline const QString COST_ID = QStringLiteral("cost_id");
    static inline const QString CHEQUE_ID = QStringLiteral("cheque_id");
    static inline const QString DEPOSIT_ID = QStringLiteral("deposit_id");
    static inline const QString preImageName = QStringLiteral("withdrawal_");
    static inline const QString PRICE = QStringLiteral("price");
    static inline const QString DATE_TIME = QStringLiteral("date_time");
    static inline const QString INFO = QStringLiteral("info");

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
