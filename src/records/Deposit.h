#pragma once

#include "core/LongAmounts.h"
#include "db/Tables.h"
#include "records/FundMovement.h"

struct RecordKind;
class Withdrawal;

// One deposit: the amount that entered a holder. The payment, cheque and cost links are not carried.
struct Deposit_i
{
    qint64 deposit_id = 0;
    qint64 fund_acc_id = 0;
    double price = 0;
    qint64 person_id = 0;
    qint64 withdrawal_id = 0; // the other half of a transfer
    QString info;
    QString date_time;
    qint64 insert_time_milli = 0;
    // The price's stored text where its double cannot hold it whole.
    LongAmounts LONG_AMOUNTS;
};

class Deposit : public FundMovement::Table<Deposit, Deposit_i, Withdrawal>
{
public:
    static inline const QString TABLE = QStringLiteral("deposit");
    static inline const QString ID = QStringLiteral("deposit_id");
    static inline const QString WITHDRAWAL_ID = QStringLiteral("withdrawal_id");
    static inline const QString &PAIR_ID = WITHDRAWAL_ID;
    static inline const QString preImageName = QStringLiteral("deposit_");

    // The deposit a received cheque's passing made, a receipt made; 0 when none is live.
    static qint64 getDepositIdByChequeId(qint64 chequeId);
    static qint64 getDepositIdFromPayId(qint64 payReciveId);
    // The paired withdrawal of a transfer.
    static qint64 getWithdrawalId(qint64 id);
    // What made the live deposit ("" for a removed one or a manual one).
    static QString getResion(qint64 id);
    static void view(qint64 id);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QList<Colume> first_columes() const override;
};
