/*
 * Changes a cheque's state and, when it is passed, posts the deposit or withdrawal that goes with
 * it. route decides which movement applies; a caller can ask it first to learn whether a holder or
 * account must be picked, and pass asks it again on the record it reads inside its transaction.
 */
#include "treasury/ChequePassing.h"

#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "records/Cheque.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/Withdrawal.h"

namespace ChequePassing {

namespace {

// The movement takes the cheque's id as its own, unless its table already has a row of that id.
qint64 movementId(const QString &table, qint64 chequeId)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + table
                                       + QStringLiteral("_id = ? LIMIT 1"));
    st.bind(1, chequeId);
    return st.step() ? DB::generateRandomNumber(table) : chequeId;
}

qint64 postMovement(const QString &table, const Cheque_i &c, qint64 holder, qint64 person)
{
    // The amount is read as stored text and tested as a Decimal, not taken from the record's
    // numeric field, so a long one keeps its digits.
    const QString amount = Test::amountText(Tables::getStringValue(Cheque::TABLE, Cheque::AMOUNT, c.cheque_id));
    if (Test::tDecimal(amount).sign() <= 0)
        return 0;
    const qint64 id = movementId(table, c.cheque_id);
    // Deposit's column names are used for withdrawals too, so both tables must keep the same names
    // for these columns.
    return FundAcc::writeMovement(table, 0,
                                  {{table + QStringLiteral("_id"), id},
                                   {Deposit::FUND_ACC_ID, holder},
                                   {Deposit::PRICE, amount},
                                   {Deposit::PERSON_ID, person},
                                   {Deposit::CHEQUE_ID, c.cheque_id},
                                   {Deposit::DATE_TIME, MyDate::currentDateTime()}});
}

} // namespace

Route route(const Cheque_i &c)
{
    // The shop as payer is tested first, so an endorsee on a paid cheque does not affect its
    // route. The account is asked for only if none is stored, the amount is above 0 and no
    // withdrawal exists.
    if (c.payer_id == -1) {
        if (c.fund_acc_id < 1 && c.AMOUNT > 0 && Withdrawal::getWithdrawalIdByChequeId(c.cheque_id) < 1)
            return Route::AskAccount;
        return Route::Withdrawal;
    }
    // Money the shop never holds is not deposited: an endorsed cheque, or one between persons.
    if (c.TRANSFER_TO_ID >= 1 || c.RECEIVER_ID != -1)
        return Route::StateOnly;
    return Route::Deposit;
}

bool setState(qint64 chequeId, int state)
{
    Transaction unit;
    // Read inside the transaction, so the test and the change belong to one unit.
    if (Cheque::pass_state(chequeId) == Cheque::PASSED)
        return false;
    Cheque::setPass(chequeId, state);
    unit.commit();
    return true;
}

qint64 pass(qint64 chequeId, qint64 holder)
{
    Transaction unit;
    Cheque_i c = Cheque::getInstance(chequeId);
    c.cheque_id = chequeId;
    qint64 made = 0;
    switch (route(c)) {
    case Route::StateOnly:
        break;
    case Route::Deposit:
        // A deposit already linked to the cheque is kept, so passing it again does not post a
        // second one.
        if (Deposit::getDepositIdByChequeId(chequeId) < 1)
            made = postMovement(Deposit::TABLE, c, holder, c.payer_id);
        break;
    case Route::AskAccount:
        if (holder >= 1) {
            DB::update(Cheque::TABLE, {{Cheque::FUND_ACC_ID, holder}}, {{Cheque::ID, chequeId}}, true);
            // The copy must follow the row, because the withdrawal case below takes its account
            // from c.
            c.fund_acc_id = holder;
        }
        [[fallthrough]];
    case Route::Withdrawal:
        if (Withdrawal::getWithdrawalIdByChequeId(chequeId) < 1)
            made = postMovement(Withdrawal::TABLE, c, c.fund_acc_id, c.RECEIVER_ID);
        break;
    }
    // The state is set on every route, even when no movement was made, and commits together with
    // the movement.
    Cheque::setPass(chequeId, Cheque::PASSED);
    unit.commit();
    return made;
}

} // namespace ChequePassing
