/*
 * Opens a deposit or withdrawal as a form, checks it, and writes it back together with the mirror
 * row of a transfer. Side picks the table and link column, so one set of routines serves both
 * directions. An editor goes through open, refusal and save; save calls write, which runs
 * insertMovement or updateMovement inside TreasuryForms::writeInUnit, and then stores the picture.
 * The halves of a transfer name each other through their pair columns. No state is kept between
 * calls: it travels in the Form, whose openedAmount must stay as open set it, because later checks
 * compare the amount with it.
 */
#include "treasury/MovementEditing.h"

#include "core/G.h"
#include "core/InputFormatters.h"
#include "core/Formater.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/Withdrawal.h"
#include "treasury/TreasuryForms.h"

namespace MovementEditing {

namespace {

const QString &idColumn(Side side) { return side == Side::Deposit ? Deposit::ID : Withdrawal::ID; }
Side otherSide(Side side) { return side == Side::Deposit ? Side::Withdrawal : Side::Deposit; }
// The column of a row of `side` that names the other half.
const QString &pairColumn(Side side) { return side == Side::Deposit ? Deposit::WITHDRAWAL_ID : Withdrawal::DEPOSIT_ID; }

// A row counts as live while its remove column is 0. The id column's name is built from the
// table's, so deposit is searched by deposit_id; a table that breaks this naming cannot be passed
// here.
bool isLive(const QString &movementTable, qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT 1 FROM ") + movementTable + QStringLiteral(" WHERE ")
                                       + movementTable + QStringLiteral("_id = ? AND remove = 0 LIMIT 1"));
    st.bind(1, id);
    return st.step();
}

// The other half the movement names, while it is live; 0 otherwise.
qint64 livePair(Side side, qint64 id)
{
    // The link can outlast the row it names, so the stored id alone is not enough: a link to 34
    // whose row has remove = 1 gives 0, the same as no link.
    const qint64 pair = side == Side::Deposit ? Deposit::getWithdrawalId(id) : Withdrawal::getDepositId(id);
    return pair > 0 && isLive(pairTable(side), pair) ? pair : 0;
}

qint64 holderOf(Side side, qint64 id)
{
    return side == Side::Deposit ? Deposit::getFundAccId(id) : Withdrawal::getFundAccId(id);
}

// Deposit::PRICE is passed for withdrawals too. This and the writes below rely on both tables
// sharing the column names for amount, holder, date and remark.
QString storedAmount(const Form &form)
{
    return TreasuryForms::storedAmount(isNew(form), form.amount, form.openedAmount, table(form.side), Deposit::PRICE,
                                       form.id);
}

// id: drawn for the side's table.
void insertMovement(const Form &form, const QString &amount, qint64 id)
{
    const Side pairSide = otherSide(form.side);
    // Both ids are drawn before anything is written: each row names the other.
    const qint64 pair = form.other > 0 ? DB::generateRandomNumber(pairTable(form.side)) : 0;
    // Without another holder pair is 0, which is stored as "no link". The 0 after the table stands
    // for a new row; updateMovement passes an existing id there.
    FundAcc::writeMovement(table(form.side), 0,
                           {{idColumn(form.side), id},
                            {Deposit::FUND_ACC_ID, form.holder},
                            {Deposit::PRICE, amount},
                            {pairColumn(form.side), pair},
                            {Deposit::DATE_TIME, form.dateTime},
                            {Deposit::INFO, form.info}});
    // The second half points back: if deposit 12 stores pair 34, withdrawal 34 stores 12. It takes
    // the same amount and date but not the remark.
    if (pair > 0)
        FundAcc::writeMovement(table(pairSide), 0,
                               {{idColumn(pairSide), pair},
                                {pairColumn(pairSide), id},
                                {Deposit::PRICE, amount},
                                {Deposit::FUND_ACC_ID, form.other},
                                {Deposit::DATE_TIME, form.dateTime}});
}

// Four cases follow from the live half found (before) and the holder now chosen (other): both set,
// the half is changed; only other, a half is made; only before, the half is removed; neither, just
// the own row is written.
void updateMovement(const Form &form, const QString &amount)
{
    const Side pairSide = otherSide(form.side);
    const qint64 id = form.id;
    // Must be read before the own row is written, since livePair follows the stored link that the
    // write may replace.
    const qint64 before = livePair(form.side, id);
    const qint64 fresh = DB::generateRandomNumber(pairTable(form.side));
    // The holder is not among the values, so a change of form.holder has no effect on an existing
    // movement.
    KeyValues own{{Deposit::PRICE, amount}, {Deposit::DATE_TIME, form.dateTime}, {Deposit::INFO, form.info}};
    // The own row's link is settled before the other half is touched. A link to a removed half
    // counts as before == 0, so it is replaced by the fresh id instead of being kept.
    if (form.other < 1)
        own << KeyValue(pairColumn(form.side), qint64(0));
    else if (before == 0)
        own << KeyValue(pairColumn(form.side), fresh);
    else
        own << KeyValue(pairColumn(form.side), before);
    FundAcc::writeMovement(table(form.side), id, own);

    if (before > 0 && form.other > 0) {
        // The other half follows, in its new holder; its own remark stays.
        FundAcc::writeMovement(
            table(pairSide), before,
            {{Deposit::PRICE, amount}, {Deposit::FUND_ACC_ID, form.other}, {Deposit::DATE_TIME, form.dateTime}});
    } else if (before == 0 && form.other > 0) {
        FundAcc::writeMovement(table(pairSide), 0,
                               {{idColumn(pairSide), fresh},
                                {pairColumn(pairSide), id},
                                {Deposit::PRICE, amount},
                                {Deposit::FUND_ACC_ID, form.other},
                                {Deposit::DATE_TIME, form.dateTime}});
    } else if (before > 0) {
        // moveTotals needs the half's share from both sides of the delete, so it is read here and
        // again once the row is marked removed.
        const FundAcc::Share share = FundAcc::shareOf(table(pairSide), before);
        DB::softDelete(table(pairSide), {{idColumn(pairSide), before}}, true);
        FundAcc::moveTotals(share, FundAcc::shareOf(table(pairSide), before));
    }
}

} // namespace

const QString &table(Side side) { return side == Side::Deposit ? Deposit::TABLE : Withdrawal::TABLE; }
const QString &pairTable(Side side) { return table(otherSide(side)); }

// The holder argument counts for a new movement only; an existing one takes its stored holder. An
// id of 0 or less opens as new, with the current time and an empty amount.
Form open(Side side, qint64 id, qint64 holder)
{
    Form f;
    f.side = side;
    f.id = std::max(id, qint64(0));
    f.holder = holder;
    if (f.id == 0) {
        f.dateTime = MyDate::currentDateTime();
        return f;
    }
    f.holder = holderOf(side, f.id);
    // Only a live other half is shown: a save of a removed one's holder would make a new half.
    const qint64 pair = livePair(side, f.id);
    f.other = pair > 0 ? holderOf(otherSide(side), pair) : 0;
    if (side == Side::Deposit) {
        const Deposit_i d = Deposit::getInstance(f.id);
        f.amount = Formater::amount(d.price, d.LONG_AMOUNTS.text(Deposit::PRICE));
        f.dateTime = d.date_time;
        f.info = d.info;
    } else {
        const Withdrawal_i w = Withdrawal::getInstance(f.id);
        f.amount = Formater::amount(w.price, w.LONG_AMOUNTS.text(Withdrawal::PRICE));
        f.dateTime = w.date_time;
        f.info = w.info;
    }
    // Taken from the formatted text, not the stored number, so that comparing it with the field
    // shows whether the user has changed the amount.
    f.openedAmount = f.amount;
    return f;
}

bool isNew(const Form &form) { return form.id < 1; }

bool canTransfer(const Form &form)
{
    if (isNew(form) || form.side == Side::Deposit)
        return true;
    // A withdrawal with cost 8 and no pair is refused; with cost 8 and pair 34 it is allowed.
    const Links l = liveLinks(form.side, form.id);
    return l.cost < 1 || l.pair > 0; // a pair made before stays editable as it is
}

// Returns the first objection found. The typed check is skipped for an existing movement whose
// amount is untouched, so its stored text is not judged as new typing. write does not call this,
// so a caller has to ask before saving.
QString refusal(const Form &form)
{
    // What the amount field refuses as it is typed, named as the field is.
    if (isNew(form) || form.amount != form.openedAmount) {
        const QString typed = AmountField::typedRefusal(
            form.amount, form.side == Side::Deposit ? QStringLiteral("مبلغ واریزی") : QStringLiteral("مبلغ برداشت"));
        if (!typed.isEmpty())
            return typed;
    }
    // The message says the amount cannot be zero: 0 and less are refused, not only emptiness.
    if (Test::tDecimal(storedAmount(form)).sign() <= 0)
        return form.side == Side::Deposit
                   ? QStringLiteral("مبلغ واریزی نمی‌تواند صفر باشد.")
                   : QStringLiteral("مبلغ برداشت نمی‌تواند صفر باشد.");
    if (form.other > 0 && !canTransfer(form))
        return QStringLiteral(
            "برداشت یک هزینه به صندوق یا حساب دیگری منتقل نمی‌شود.");
    return {};
}

// The amount is worked out once, ahead of the unit, so both halves of a transfer receive the same
// text. A new form gets its id handed to insertMovement; updateMovement uses the id in the form.
qint64 write(const Form &form)
{
    const QString amount = storedAmount(form);
    return TreasuryForms::writeInUnit(
        form.id, table(form.side), [] {}, [&](qint64 id) { insertMovement(form, amount, id); },
        [&] { updateMovement(form, amount); });
}

qint64 save(const Form &form, Img::TakenPicture *picture)
{
    // The picture needs the id that write returns, and when write throws the picture step is not
    // reached.
    const qint64 id = write(form);
    TreasuryForms::savePicture(picture, form.side == Side::Deposit ? Deposit::preImageName : Withdrawal::preImageName,
                               id);
    return id;
}

Links liveLinks(Side side, qint64 id)
{
    const bool deposit = side == Side::Deposit;
    // Both queries return four columns in the same order, with a constant 0 where a deposit has no
    // cost, so the reading below serves either side. If several live rows share the business id,
    // the one with the lowest id column is taken.
    SqlStatement st = DB::db().prepare(
        deposit ? QStringLiteral(
            "SELECT pay_recive_id, cheque_id, withdrawal_id, 0 FROM deposit WHERE deposit_id = ? AND remove = 0 "
            "ORDER BY id LIMIT 1")
                : QStringLiteral(
                    "SELECT pay_recive_id, cheque_id, deposit_id, cost_id FROM withdrawal WHERE withdrawal_id = ? AND "
                    "remove = 0 ORDER BY id LIMIT 1"));
    st.bind(1, id);
    Links l;
    if (st.step()) {
        l.payment = Test::tInt(st.text(0));
        l.cheque = Test::tInt(st.text(1));
        l.pair = Test::tInt(st.text(2));
        l.cost = Test::tInt(st.text(3));
    }
    return l;
}

} // namespace MovementEditing
