#pragma once

#include "core/LongAmounts.h"
#include "db/Tables.h"
#include "records/FundMovement.h"

struct RecordKind;
class Deposit;

// One withdrawal: the amount that left a holder. The payment, cheque and cost links are not carried.
struct Withdrawal_i
{
    qint64 withdrawal_id = 0;
    qint64 fund_acc_id = 0;
    double price = 0;
    qint64 person_id = 0;
    qint64 deposit_id = 0; // the other half of a transfer
    QString info;
    QString date_time;
    qint64 insert_time_milli = 0;
    // The price's stored text where its double cannot hold it whole.
    LongAmounts LONG_AMOUNTS;
};

class Withdrawal : public FundMovement::Table<Withdrawal, Withdrawal_i, Deposit>
{
public:
    static inline const QString TABLE = QStringLiteral("withdrawal");
    static inline const QString ID = QStringLiteral("withdrawal_id");
    static inline const QString COST_ID = QStringLiteral("cost_id");
    static inline const QString DEPOSIT_ID = QStringLiteral("deposit_id");
    static inline const QString &PAIR_ID = DEPOSIT_ID;
    static inline const QString preImageName = QStringLiteral("withdrawal_");

    // The withdrawal a paid cheque's passing, a payment or a cost made; 0 when none is live.
    static qint64 getWithdrawalIdByChequeId(qint64 chequeId);
    static qint64 getWithdrawalIdByPayReciveId(qint64 payReciveId);
    static qint64 getWithdrawalIdByCostId(qint64 costId);
    // The paired deposit of a transfer.
    static qint64 getDepositId(qint64 id);
    // What made the live withdrawal ("" for a removed one or a manual one).
    static QString getResion(qint64 id);
    static void view(qint64 id);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QList<Colume> first_columes() const override;
};
