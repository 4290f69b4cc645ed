#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

#include "core/Decimal.h"
#include "core/LongAmounts.h"
#include "db/Tables.h"

struct RecordKind;

// The columns a cheque and its draft both have: a draft holds the cheque's own columns.
struct ChequeColumns
{
    static inline const QString ACCOUNT_ID = QStringLiteral("fund_acc_id");
    static inline const QString BUY_SELL_ID = QStringLiteral("buy_sell_id");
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
};

// One cheque. The texts read as empty when NULL.
struct Cheque_i
{
    qint64 cheque_id = 0;
    qint64 fund_acc_id = 0; // the bank account of a paid cheque
    qint64 buy_sell_id = 0;
    QString cheque_number;
    QString name;
    QString bank_name;
    qint64 payer_id = 0;
    qint64 RECEIVER_ID = 0;
    qint64 TRANSFER_TO_ID = 0;
    double AMOUNT = 0;
    QString transfer_date_time;
    QString due_date;
    qint64 IS_PASSED = 0;
    QString INFO;
    QString DATE_TIME;
    qint64 insert_time_milli = 0;
    // The amount's stored text where its double cannot hold it whole (readRow, the cheque list).
    LongAmounts LONG_AMOUNTS;
};

class Cheque : public Tables, public ChequeColumns
{
public:
    static inline const QString TABLE = QStringLiteral("cheque");
    static inline const QString ID = QStringLiteral("cheque_id");
    static inline const QString preImageName = QStringLiteral("cheque_");

    // The states of `is_passed`; a missing state reads 0 and counts like a pending one.
    static constexpr int PENDING = 1;
    static constexpr int PASSED = 2;
    static constexpr int NOT_PASSED = 3;
    // "در انتظار", "پاس شده", "پاس نشده"; "" for any other state.
    static QString stateName(int state);

    // The first row with the business id, removed or not; the empty record when there is none.
    static Cheque_i getInstance(qint64 id);
    // The same reading of a row of this table or of its draft table, by the given key.
    static Cheque_i readRow(const QString &table, const QString &keyColumn, qint64 key);
    // The stored state, 0 without a row.
    static qint64 pass_state(qint64 id);
    // One statement: the state, the update time and `send_to_server` 0. No user stamp, no
    // synchronisation run (the next run sends it), no movement.
    static void setPass(qint64 id, int state);
    // Soft-deletes the cheque, then removes its live deposit and withdrawal. One unit of work
    // (a savepoint inside the caller's): a failure leaves the cheque and its movements live and
    // is thrown.
    static void remove(qint64 id);
    // The invoices of the year's live cheques, one entry per cheque, in read order.
    static QList<qint64> buySellByCheques();
    // One side of the cheque, removed or not; 0 without a row.
    static qint64 getPayerId(qint64 id);
    static qint64 getReciverId(qint64 id);
    static void view(qint64 id);

    // The person's net cheque amount in the fiscal year: live cheques naming the person as
    // payer, receiver or endorsee, state 3 (not passed) left out. A cheque endorsed to the
    // person adds; otherwise a person payer subtracts and a person receiver adds.
    static double getPassedChequeSum(qint64 personId);
    static double getPassedChequeSum(qint64 personId, qint64 year);
    // The same sum with every digit of a long cheque amount (AmountTotal::longText); without one,
    // its value is the very double getPassedChequeSum gives.
    static AmountTotal passedChequeTotal(qint64 personId, qint64 year);
    // getPassedChequeSum of every person named in the year's cheques, in one pass over them
    // (lists that show thousands of balances at once).
    static QHash<qint64, double> passedChequeSums(qint64 year);
    // The same, and in the same pass the persons of personByCheques (of that year) into `named`.
    static QHash<qint64, double> passedChequeSums(qint64 year, QSet<qint64> *named);
    // The same, and into `longTexts` the sum's text (AmountTotal::longText) of each person whose
    // sum a long cheque amount is in.
    static QHash<qint64, double> passedChequeSums(qint64 year, QSet<qint64> *named, QHash<qint64, QString> *longTexts);
    // The live cheques of the invoice that are not in state 3, summed exactly. Only the cheques
    // of the invoice's own fiscal year count: a closing copies a pending cheque into the new
    // year with its invoice link, and the copy must not count a second time.
    static double getPassedChequeSumForBuySell(qint64 buySellId);
    // The same total with every digit of a long cheque amount (AmountTotal::longText).
    static AmountTotal passedChequeTotalForBuySell(qint64 buySellId);
    // For every live cheque of the year: the larger of payer and receiver, then the endorsee
    // when there is one. Repeats kept.
    static QList<qint64> personByCheques();
    // The five cheque groups in their order; a group's number is its position, 1 to 5.
    static QStringList chequeGroups();
    // Calendar days from today to the due day of a date or date-time text (negative once past),
    // read in the user's calendar, whatever the clocks did in between; nothing when the text
    // is empty or not a date.
    static std::optional<int> dueDaysFromToday(const QString &dueDate);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
