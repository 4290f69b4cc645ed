#pragma once

#include "core/Decimal.h"
#include "core/LongAmounts.h"
#include "db/KeyValue.h"
#include "db/Tables.h"

struct RecordKind;

// One cash box or bank account with its cached totals of the current fiscal year.
struct FundAcc_i
{
    qint64 fund_acc_id = 0;
    qint64 type = 0;
    QString name;
    QString owner_name;
    QString account_number;
    QString card_number;
    QString shaba_number;
    QString bank_branch;
    double deposit = 0;
    double withdrawal = 0;
    double BALANCE = 0; // deposit - withdrawal, exact
    QString info;
    // The texts of the totals a double cannot hold whole (a long movement is in them), by
    // column: FundAcc::DEPOSIT, FundAcc::WITHDRAWAL and BALANCE_TEXT.
    LongAmounts LONG_AMOUNTS;
    static inline const QString BALANCE_TEXT = QStringLiteral("balance");
    QString balanceText() const { return LONG_AMOUNTS.text(BALANCE_TEXT); }
    // The cached totals from their stored cells, with the balance and the long texts.
    void readTotals(QByteArrayView deposits, QByteArrayView withdrawals);
};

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

    // Recomputes the holder's cached totals from its live movements of the fiscal year and
    // clears its flag; plain statements (no stamps, no synchronisation). Holder 0 does nothing.
    static void update(qint64 id);
    static void update(qint64 id, qint64 year);
    // update of every live holder, or of every live flagged one, in one unit of work.
    static void updateAll();
    static void mustUpdate();
    // Fills the holders' step of the stale-total recomputation.
    static void installRecompute();

    // The cached deposit total minus the cached withdrawal total; 0 without a row.
    static double getCurrentBalance(qint64 id);
    // Readers by business id take the live row, a removed one only when none is live (the
    // first cash box may have a removed copy beside the live one).
    static FundAcc_i getInstance(qint64 id);
    static QString getName(qint64 id);
    static qint64 getType(qint64 id);
    // "صندوق", "حساب بانکی" or "".
    static QString getTypeName(qint64 id);
    // True (after telling the user why) when a live movement of the holder, of any year, was
    // made by a payment, a cheque or a cost.
    static bool checkFundAccIsRemovable(qint64 id);
    static void remove(qint64 id);
    static void view(qint64 id);

    // --- what the writers of movements keep the cached totals with -------------------------
    // The part of a movement that counts in a cached total: its holder and price while it is
    // live and of the current fiscal year, else nothing.
    struct Share
    {
        QString table; // "deposit" or "withdrawal"
        qint64 holder = 0;
        Decimal amount;
    };
    static Share shareOf(const QString &movementTable, qint64 movementId);
    // Moves the cached totals by the change from `before` to `after` of one movement (the old
    // amount out of the old holder, the new into the new one). A flagged holder is recomputed
    // in full instead. Writes exactly the text update() would write.
    static void moveTotals(const Share &before, const Share &after);
    // Inserts (id 0) or updates a movement by its business id and moves the totals, in one unit
    // of work. Returns the movement's business id.
    static qint64 writeMovement(const QString &movementTable, qint64 movementId, KeyValues values, bool byUser = true);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
