#pragma once

#include "db/Tables.h"

struct RecordKind;

class FundAcc : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("fund_acc");
    static inline const QString ID = QStringLiteral("fund_acc_id");
    static inline const QString preImageName = QStringLiteral("fund_acc_");
    static inline const QString TYPE = QStringLiteral("type");
    static inline const QString BANK_ID = QStringLiteral("bank_id");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString OWNER_NAME = QStringLiteral("owner_name");
    static inline const QString ACCOUNT_NUMBER = QStringLiteral("account_number");
    static inline const QString CARD_NUMBER = QStringLiteral("card_number");
    static inline const QString SHABA_NUMBER = QStringLiteral("shaba_number");
    static inline const QString BANK_BRANCH = QStringLiteral("bank_branch");
    static inline const QString DEPOSIT = QStringLiteral("deposit");
    static inline const QString WITHDRAWAL = QStringLiteral("withdrawal");
    static inline const QString INFO = QStringLiteral("info");

    static constexpr int TYPE_CASH = 1;
    static constexpr int TYPE_BANK = 2;

    // Exactly one live cash box 1 "صندوق اولیه".
    static void addPreFund();
    // The default holder ("fund_def", 1 when unset or empty).
    static qint64 getDefId();
    // Makes cash box 1 the default holder again.
    static void setDefId(bool sendServer = true);
    // The holder's name; empty when there is none.
    static QString getName(qint64 id);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
