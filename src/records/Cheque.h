#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

#include "db/Tables.h"

struct RecordKind;

class Cheque : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("cheque");
    static inline const QString ID = QStringLiteral("cheque_id");
    static inline const QString ACCOUNT_ID = QStringLiteral("fund_acc_id");
    static inline const QString BUY_SELL_ID = QStringLiteral("buy_sell_id");
    static inline const QString preImageName = QStringLiteral("cheque_");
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

    // The person's net cheque amount in the fiscal year: live cheques naming the person as
    // payer, receiver or endorsee, state 3 (not passed) left out. A cheque endorsed to the
    // person adds; otherwise a person payer subtracts and a person receiver adds.
    static double getPassedChequeSum(qint64 personId);
    static double getPassedChequeSum(qint64 personId, qint64 year);
    // getPassedChequeSum of every person named in the year's cheques, in one pass over them
    // (lists that show thousands of balances at once).
    static QHash<qint64, double> passedChequeSums(qint64 year);
    // The same, and in the same pass the persons of personByCheques (of that year) into `named`.
    static QHash<qint64, double> passedChequeSums(qint64 year, QSet<qint64> *named);
    // The live cheques of the invoice that are not in state 3, summed exactly. Only the cheques
    // of the invoice's own fiscal year count: a closing copies a pending cheque into the new
    // year with its invoice link, and the copy must not count a second time.
    static double getPassedChequeSumForBuySell(qint64 buySellId);
    // For every live cheque of the year: the larger of payer and receiver, then the endorsee
    // when there is one. Repeats kept.
    static QList<qint64> personByCheques();
    // The five cheque groups in their order; a group's number is its position, 1 to 5.
    static QStringList chequeGroups();
    // Whole days from today to the due day of a date or date-time text (negative once past),
    // both read in the user's calendar; nothing when either is not a date.
    static std::optional<int> dueDaysFromToday(const QString &dueDate);

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;
};
