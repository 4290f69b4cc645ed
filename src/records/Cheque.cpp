/*
 * Defines the cheque table's columns, reads and changes cheque rows, and adds up cheque amounts
 * per person and per invoice. Amounts are stored as text and go into an AmountTotal, so that a sum
 * can keep digits a double would lose; the functions returning doubles take its value at the end.
 * The sums leave out removed rows and state 3. The total for one person and the one-pass totals
 * for everybody apply the same sign rules in two separate loops, so a change to one must be made
 * in the other too.
 */
#include "records/Cheque.h"

#include "core/Common.h"
#include "core/MyDate.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"
#include "records/Deposit.h"
#include "records/Withdrawal.h"

#include <algorithm>

QList<Colume> Cheque::first_columes() const
{
    // The draft table takes this list and overwrites entries 0 and 1 with its own key and parent
    // columns, so those two must stay first and in this order.
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {FUND_ACC_ID, INTEGER},
        {BUY_SELL_ID, INTEGER},
        {CHEQUE_NUMBER, TEXT_DEFAULT},
        {NAME, TEXT_DEFAULT},
        {BANK_NAME, TEXT_DEFAULT},
        {PAYER_ID, INTEGER},
        {RECEIVER_ID, INTEGER},
        {TRANSFER_TO_ID, INTEGER},
        {PAY_FOR, TEXT_DEFAULT},
        {AMOUNT, TEXT_DEFAULT},
        {TRANSFER_DATE_TIME, TEXT_DEFAULT},
        {DUE_DATE, TEXT_DEFAULT},
        {IS_PASSED, INTEGER},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::Year);
    return columns;
}

QString Cheque::stateName(int state)
{
    switch (state) {
    case PENDING:
        return QStringLiteral("در انتظار");
    case PASSED:
        return QStringLiteral("پاس شده");
    case NOT_PASSED:
        return QStringLiteral("پاس نشده");
    default:
        return {};
    }
}

Cheque_i Cheque::getInstance(qint64 id) { return readRow(TABLE, ID, id); }

// Table and column names cannot be bound in SQL, so both are joined into the text and must be the
// program's own constants; only the key's value is bound. Rows found by cheque_id are sorted by
// the separate row id, so the lowest one wins when the business id repeats. The draft table has no
// id column, its own key having taken that place, so there the key itself is the sort column.
Cheque_i Cheque::readRow(const QString &table, const QString &keyColumn, qint64 key)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT ") + keyColumn
        + QStringLiteral(
            ", fund_acc_id, buy_sell_id, cheque_number, name, bank_name, payer_id, receiver_id, transfer_to_id, "
            "amount, transfer_date_time, due_date, is_passed, info, date_time, insert_time_milli FROM ")
        + table + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = ? ORDER BY ")
        + (keyColumn == ID ? QStringLiteral("id") : keyColumn) + QStringLiteral(" LIMIT 1"));
    st.bind(1, key);
    Cheque_i c;
    if (!st.step())
        return c;
    c.cheque_id = Test::tInt(st.text(0));
    c.fund_acc_id = Test::tInt(st.text(1));
    c.buy_sell_id = Test::tInt(st.text(2));
    c.cheque_number = st.text(3);
    c.name = st.text(4);
    c.bank_name = st.text(5);
    c.payer_id = Test::tInt(st.text(6));
    c.RECEIVER_ID = Test::tInt(st.text(7));
    c.TRANSFER_TO_ID = Test::tInt(st.text(8));
    // One text feeds both the double and LONG_AMOUNTS, so the two describe the same stored amount.
    const QString amount = st.text(9);
    c.AMOUNT = Test::tDouble(amount);
    c.LONG_AMOUNTS.read(AMOUNT, amount);
    c.transfer_date_time = st.text(10);
    c.due_date = st.text(11);
    c.IS_PASSED = Test::tInt(st.text(12));
    c.INFO = st.text(13);
    c.DATE_TIME = st.text(14);
    c.insert_time_milli = Test::tInt(st.text(15));
    return c;
}

qint64 Cheque::pass_state(qint64 id) { return Tables::getIntValue(TABLE, IS_PASSED, id); }

// The state and send_to_server change in one statement, so a new state is not stored without being
// marked for sending.
void Cheque::setPass(qint64 id, int state)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "UPDATE cheque SET is_passed = ?, update_time_milli = ?, send_to_server = 0 WHERE cheque_id = ?"));
    st.bind(1, state);
    st.bind(2, QString::number(DB::clockNow()));
    st.bind(3, id);
    st.exec();
}

void Cheque::remove(qint64 id)
{
    // The commit is reached only after the cheque and both movements are dealt with. Each movement
    // is looked up by the cheque's id, and a result of 0 skips its removal.
    Transaction unit;
    DB::softDelete(TABLE, {{ID, id}}, true);
    if (const qint64 deposit = Deposit::getDepositIdByChequeId(id))
        Deposit::remove(deposit);
    if (const qint64 withdrawal = Withdrawal::getWithdrawalIdByChequeId(id))
        Withdrawal::remove(withdrawal);
    unit.commit();
}

QList<qint64> Cheque::buySellByCheques()
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT buy_sell_id FROM cheque WHERE remove = 0 AND buy_sell_id > 0 AND year = ? ORDER BY id"));
    st.bind(1, DB::currentYear());
    QList<qint64> ids;
    while (st.step())
        ids << Test::tInt(st.text(0));
    return ids;
}

qint64 Cheque::getPayerId(qint64 id) { return Tables::getIntValue(TABLE, PAYER_ID, id); }
qint64 Cheque::getReciverId(qint64 id) { return Tables::getIntValue(TABLE, RECEIVER_ID, id); }

void Cheque::view(qint64 id) { ScreenHooks::open(QStringLiteral("ActivityViewCheque"), {{ID, id}}); }

double Cheque::getPassedChequeSum(qint64 personId) { return getPassedChequeSum(personId, DB::currentYear()); }

double Cheque::getPassedChequeSum(qint64 personId, qint64 year) { return passedChequeTotal(personId, year).value(); }

AmountTotal Cheque::passedChequeTotal(qint64 personId, qint64 year)
{
    // ?1 stands in three places and is bound once. A row comes back once even when it names the
    // person twice, so the loop settles each cheque in one turn.
    static const QString sql =
        QStringLiteral("SELECT payer_id, receiver_id, transfer_to_id, is_passed, amount FROM cheque "
                       "WHERE (payer_id = ?1 OR receiver_id = ?1 OR transfer_to_id = ?1) AND remove = 0 AND year = ?2");
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, personId);
    st.bind(2, year);
    AmountTotal terms;
    while (st.step()) {
        if (Test::tInt(st.text(3)) == 3)
            continue;
        QString longAmount;
        const double amount = readAmountCell(st, 4, longAmount);
        // The endorsee test must come first and end the turn: a cheque of 100 with payer 5 and
        // transfer_to_id 5 gives person 5 plus 100, and the subtraction below is not reached.
        if (st.int64(2) == personId) {
            terms.add(amount, longAmount);
            continue;
        }
        // The query has already tied the row to the person, so just the sign of each side is
        // tested: payer 5 with receiver 0 subtracts, payer 0 with receiver 5 adds.
        if (st.int64(0) > 0)
            terms.subtract(amount, longAmount);
        if (st.int64(1) > 0)
            terms.add(amount, longAmount);
    }
    return terms;
}

QHash<qint64, double> Cheque::passedChequeSums(qint64 year) { return passedChequeSums(year, nullptr); }

QHash<qint64, double> Cheque::passedChequeSums(qint64 year, QSet<qint64> *named)
{
    return passedChequeSums(year, named, nullptr);
}

QHash<qint64, double> Cheque::passedChequeSums(qint64 year, QSet<qint64> *named, QHash<qint64, QString> *longTexts)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT payer_id, receiver_id, transfer_to_id, is_passed, amount FROM cheque WHERE remove = 0 AND year = ?"));
    st.bind(1, year);
    QHash<qint64, AmountTotal> terms;
    while (st.step()) {
        const qint64 payer = st.int64(0), receiver = st.int64(1), target = st.int64(2);
        // Filled before the state test below, so a person whose cheques are all in state 3 is in
        // the set yet has no entry in the sums.
        if (named) {
            named->insert(std::max(payer, receiver));
            if (target > 0)
                named->insert(target);
        }
        if (Test::tInt(st.text(3)) == 3)
            continue;
        // The view owns no bytes, so it is used up before the next step. A long amount goes on as
        // text with 0.0 beside it; otherwise the text is empty and the double carries the amount.
        const QByteArrayView stored = st.utf8(4);
        const QString longAmount = Test::longAmountTextUtf8(stored);
        const double amount = longAmount.isEmpty() ? Test::tDoubleUtf8(stored) : 0.0;
        // The same terms getPassedChequeSum gives each person the cheque names.
        qint64 persons[3];
        int count = 0;
        // Zero ids are skipped and repeats dropped, so a cheque counts once per person. With payer
        // 5, receiver 0, target 9 and amount 100, persons holds 5 and 9, and the loop below gives
        // 5 minus 100 and 9 plus 100.
        for (qint64 p : {payer, receiver, target})
            if (p != 0 && std::find(persons, persons + count, p) == persons + count)
                persons[count++] = p;
        for (int i = 0; i < count; ++i) {
            const qint64 p = persons[i];
            AmountTotal &list = terms[p];
            if (target == p) {
                list.add(amount, longAmount);
                continue;
            }
            if (payer > 0)
                list.subtract(amount, longAmount);
            if (receiver > 0)
                list.add(amount, longAmount);
        }
    }
    QHash<qint64, double> sums;
    for (auto it = terms.cbegin(); it != terms.cend(); ++it) {
        sums.insert(it.key(), it->value());
        if (longTexts && it->hasLong())
            if (const QString text = it->longText(); !text.isEmpty())
                longTexts->insert(it.key(), text);
    }
    return sums;
}

namespace {

// The live cheques of an invoice's own fiscal year, with their states.
const QString &invoiceChequesSql()
{
    // Without an invoice row the inner query gives NULL, which equals no year, so no cheque is
    // found and nothing is added.
    static const QString sql =
        QStringLiteral("SELECT is_passed, amount FROM cheque WHERE buy_sell_id = ?1 AND remove = 0 "
                       "AND year = (SELECT year FROM buy_sell WHERE buy_sell_id = ?1 ORDER BY id LIMIT 1)");
    return sql;
}

} // namespace

double Cheque::getPassedChequeSumForBuySell(qint64 buySellId) { return passedChequeTotalForBuySell(buySellId).value(); }

AmountTotal Cheque::passedChequeTotalForBuySell(qint64 buySellId)
{
    SqlStatement st = DB::db().prepare(invoiceChequesSql());
    st.bind(1, buySellId);
    AmountTotal amounts;
    // The cheque's sides are not read here: each counted amount is added, whoever pays or receives
    // it.
    while (st.step())
        if (Test::tInt(st.text(0)) != 3)
            amounts.addStored(st.utf8(1));
    return amounts;
}

QList<qint64> Cheque::personByCheques()
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT payer_id, receiver_id, transfer_to_id FROM cheque WHERE remove = 0 AND year = ?"));
    st.bind(1, DB::currentYear());
    QList<qint64> ids;
    while (st.step()) {
        // There is no test for 0 here, so a cheque with both sides 0 puts a 0 in the list.
        ids << std::max(st.int64(0), st.int64(1));
        if (st.int64(2) > 0)
            ids << st.int64(2);
    }
    return ids;
}

std::optional<int> Cheque::dueDaysFromToday(const QString &dueDate)
{
    // Only the part before the first dash is the day: "1403/02/05 - 14:30" becomes "1403/02/05". A
    // date written with dashes would be cut down to its first number.
    const qsizetype dash = dueDate.indexOf(u'-');
    const QString day = (dash < 0 ? dueDate : dueDate.left(dash)).trimmed();
    if (day.isEmpty())
        return std::nullopt;
    return MyDate::daysFromToday(day);
}

QStringList Cheque::chequeGroups()
{
    // The first two groups go by direction, the rest by state, but not in the order of the state
    // numbers: group 3 is PASSED (2), group 4 is PENDING (1) and group 5 is NOT_PASSED (3).
    return {QStringLiteral("دریافتی"), QStringLiteral("پرداختی"), QStringLiteral("پاس شده"),
            QStringLiteral("در انتظار"), QStringLiteral("پاس نشده")};
}

RecordKind Cheque::kind()
{
    RecordKind k = RecordKind::synced(11, 3);
    k.views = {{QStringLiteral("ActivityViewCheque"), QStringLiteral("مشاهده چک"), QStringLiteral("چک با موفقیت")}};
    // readRow does not select pay_for, so a Cheque_i does not carry this column's value.
    k.syncKeeps = {QStringLiteral("pay_for")};
    return k;
}
