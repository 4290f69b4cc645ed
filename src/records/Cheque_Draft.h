#pragma once

#include "db/Tables.h"
#include "records/Cheque.h"

struct RecordKind;

class Cheque_Draft : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("cheque_draft");
    static inline const QString ID = QStringLiteral("cheque_draft_id");
    static inline const QString PARENT_ID = QStringLiteral("cheque_id");
    static inline const QString ACCOUNT_ID = QStringLiteral("fund_acc_id");
    static inline const QString BUY_SELL_ID = QStringLiteral("buy_sell_id");
    static inline const QString preImageName = QStringLiteral("cheque_draft_");
    static inline const QString FUND_ACC_ID = QStringLiteral("fund_acc_id");
    static inline const QString CHEQUE_NUMBER = QStringLiteral("cheque_number");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString BANK_NAME = QStringLiteral("bank_name");
    static inline const QString PAYER_ID = QStringLiteral("payer_id");
    static inline const QString RECEIVER_ID = QStringLiteral("receiver_id");
    static inline const QString TRANSFER_TO_ID = QStringLiteral("transfer_to_id");
    static inline const QString PAY_FOR = QStringLiteral("pay_for");
    static inline const QString AMOUNT = QStringLiteral("amount");
    static inline const QString TRANSFER_DATE_TIME = QStringLiteral("transfer_date_time");
    static inline const QString DUE_DATE = QStringLiteral("due_date");
    static inline const QString IS_PASSED = QStringLiteral("is_passed");
    static inline const QString INFO = QStringLiteral("info");
    static inline const QString DATE_TIME = QStringLiteral("date_time");

    // The draft read as a cheque, with its key as the cheque's id; removed or not.
    static Cheque_i getInstance(qint64 key);
    // Marks the draft dropped: not a user's write, so nothing is stamped and no run starts. The
    // row stays for the invoice's save, which removes its parent cheque.
    static void remove(qint64 key);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
