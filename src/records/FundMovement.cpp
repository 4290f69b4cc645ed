/*
 * Builds the SQL that deposits and withdrawals share, joining table and column names into the text
 * and binding the values. The lookups by link see live rows only, while read also returns removed
 * ones. The Table template at the end supplies the names of each kind and connects its removal to
 * that of the other kind. A removal takes the movement's share, marks the row, moves the holder's
 * total, follows the transfer to its other half and then updates the person, in that order and
 * inside one transaction.
 */
#include "records/FundMovement.h"

#include "core/Test.h"
#include "db/DB.h"
#include "db/TableTail.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/PersonLink.h"
#include "records/Withdrawal.h"

namespace FundMovement {

QList<Colume> columns(const Tables &table, const QString &pairColumn, const QString &costColumn)
{
    // The business id column is derived from the table name, "deposit" giving "deposit_id"; the
    // queries below build it the same way.
    QList<Colume> list{
        {QStringLiteral("id"), table.INTEGER_PRIMARY_KEY}, {table.tableName() + QStringLiteral("_id"), table.INTEGER},
        {QStringLiteral("fund_acc_id"), table.INTEGER},    {QStringLiteral("price"), table.TEXT_DEFAULT},
        {QStringLiteral("person_id"), table.INTEGER},      {QStringLiteral("pay_recive_id"), table.INTEGER},
    };
    if (!costColumn.isEmpty())
        list.append({costColumn, table.INTEGER});
    list.append({QStringLiteral("cheque_id"), table.INTEGER});
    list.append({pairColumn, table.INTEGER});
    list.append({QStringLiteral("date_time"), table.TEXT_DEFAULT});
    list.append({QStringLiteral("info"), table.TEXT_DEFAULT});
    TableTail::append(list, table, TableTail::MustUpdate | TableTail::Year);
    return list;
}

QList<qint64> links(const QString &table, qint64 id, const QStringList &columns)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                                       + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + table
                                       + QStringLiteral("_id = ? AND remove = 0 ORDER BY id LIMIT 1"));
    st.bind(1, id);
    QList<qint64> values;
    // The list has either one value for each requested column or none at all, so callers can index
    // by position after testing for empty.
    if (st.step())
        for (int c = 0; c < columns.size(); ++c)
            values << Test::tInt(st.text(c));
    return values;
}

Row read(const QString &table, const QString &pairColumn, qint64 id)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT ") + table + QStringLiteral("_id, fund_acc_id, price, person_id, ")
                         + pairColumn + QStringLiteral(", info, date_time, insert_time_milli FROM ") + table
                         + QStringLiteral(" WHERE ") + table + QStringLiteral("_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, id);
    Row r;
    if (!st.step())
        return r;
    r.id = Test::tInt(st.text(0));
    r.fund_acc_id = Test::tInt(st.text(1));
    // One text feeds both the double and LONG_AMOUNTS, so digits the double cannot hold are still
    // kept.
    const QString price = st.text(2);
    r.price = Test::tDouble(price);
    r.LONG_AMOUNTS.read(QStringLiteral("price"), price);
    r.person_id = Test::tInt(st.text(3));
    r.pair_id = Test::tInt(st.text(4));
    r.info = st.text(5);
    r.date_time = st.text(6);
    r.insert_time_milli = Test::tInt(st.text(7));
    return r;
}

qint64 idByLink(const QString &table, const QString &linkColumn, qint64 value)
{
    // The value is not checked: 0 would match a live row whose link is stored as 0, so callers
    // should pass a real id.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + table + QStringLiteral("_id FROM ") + table
                                       + QStringLiteral(" WHERE ") + linkColumn
                                       + QStringLiteral(" = ? AND remove = 0 ORDER BY id LIMIT 1"));
    st.bind(1, value);
    return st.step() ? st.int64(0) : 0;
}

QList<qint64> idsByLink(const QString &table, const QString &linkColumn, qint64 value)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT ") + table + QStringLiteral("_id FROM ") + table
                         + QStringLiteral(" WHERE ") + linkColumn + QStringLiteral(" = ? AND remove = 0 ORDER BY id"));
    st.bind(1, value);
    // Returned as a finished list, so a caller can remove the rows while looping over it.
    QList<qint64> ids;
    while (st.step())
        ids << st.int64(0);
    return ids;
}

// For deposit 5 paired with withdrawal 8, this marks 5 and then removes 8. That call finds 5 as
// its own pair and calls back, but 5 is no longer live, so its pair stays 0 and the recursion
// ends.
void remove(const QString &table, const QString &pairColumn, qint64 id, const std::function<void(qint64)> &removePair)
{
    Transaction unit;
    qint64 pair = 0, person = 0;
    {
        // The links have to be read before the soft delete, because the query accepts live rows
        // only. The inner block closes the statement before the writes start.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + pairColumn + QStringLiteral(", person_id FROM ")
                                           + table + QStringLiteral(" WHERE ") + table
                                           + QStringLiteral("_id = ? AND remove = 0 ORDER BY id LIMIT 1"));
        st.bind(1, id);
        if (st.step()) {
            pair = Test::tInt(st.text(0));
            person = Test::tInt(st.text(1));
        }
    }
    // shareOf skips removed rows, so taking the share after the delete would leave the amount in
    // the cached total.
    const FundAcc::Share before = FundAcc::shareOf(table, id);
    DB::softDelete(table, {{table + QStringLiteral("_id"), id}}, true);
    // The empty share stands for the removed movement: a deposit of 50 shifts its holder's deposit
    // total by -50. A movement of another year has no share before either, so nothing moves.
    FundAcc::moveTotals(before, FundAcc::Share{table, 0, {}});
    // The pair's own lookup finds this half removed already, so the chain stops there.
    if (pair > 0)
        removePair(pair);
    PersonLink::update(person);
    unit.commit();
}

template <class Self, class Record, class Other>
Record Table<Self, Record, Other>::getInstance(qint64 id)
{
    const Row r = read(Self::TABLE, Self::PAIR_ID, id);
    // The record is filled by position, so its members must stay in this order. Two swapped qint64
    // members would still compile and exchange their values.
    return {r.id,        r.fund_acc_id,       r.price,       r.person_id, r.pair_id, r.info,
            r.date_time, r.insert_time_milli, r.LONG_AMOUNTS};
}

template <class Self, class Record, class Other>
qint64 Table<Self, Record, Other>::getFundAccId(qint64 id)
{
    return Tables::getIntValue(Self::TABLE, FUND_ACC_ID, id);
}

template <class Self, class Record, class Other>
void Table<Self, Record, Other>::remove(qint64 id)
{
    FundMovement::remove(Self::TABLE, Self::PAIR_ID, id, [](qint64 pair) { Other::remove(pair); });
}

// The member functions are defined in this file, where both classes are complete, so each kind
// needs its explicit instantiation here for other files to link against.
template class Table<Deposit, Deposit_i, Withdrawal>;
template class Table<Withdrawal, Withdrawal_i, Deposit>;

} // namespace FundMovement
