/*
 * Stores cash boxes and bank accounts and keeps their cached deposit and withdrawal totals in step
 * with the movement tables. A total is brought up to date in one of two ways: summed again from
 * the live rows of a year, or shifted by the change in a single movement. For a shift, the
 * movement's share is taken before and after the write and moveTotals applies the difference, all
 * in one transaction, as writeMovement does. A holder whose must_update flag is set is summed
 * again instead of shifted. The readers use the cached columns and do no summing themselves.
 */
#include "records/FundAcc.h"

#include "core/Common.h"
#include "core/LongAmounts.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/DbError.h"
#include "db/DefaultRows.h"
#include "db/RecordKind.h"
#include "db/Recompute.h"
#include "db/Settings.h"
#include "db/TableTail.h"

#include <vector>

QList<Colume> FundAcc::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {TYPE, INTEGER},
        {BANK_ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {OWNER_NAME, TEXT_DEFAULT},
        {ACCOUNT_NUMBER, TEXT_DEFAULT},
        {CARD_NUMBER, TEXT_DEFAULT},
        {SHABA_NUMBER, TEXT_DEFAULT},
        {BANK_BRANCH, TEXT_DEFAULT},
        {DEPOSIT, TEXT_DEFAULT},
        {WITHDRAWAL, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate);
    return columns;
}

void FundAcc::addPreFund()
{
    // The callback passes false for both the insert and the default setting, so seeding cash box 1
    // is neither a user's write nor sent to the server.
    const auto outcome = DefaultRows::ensureSingleLiveRow(TABLE, ID, 1, {{TYPE, qint64(TYPE_CASH)}}, [] {
        KeyValues values{{ID, qint64(1)}, {TYPE, qint64(TYPE_CASH)}, {NAME, QStringLiteral("صندوق اولیه")}};
        DefaultRows::addSystemUser(values);
        DB::insert(TABLE, values, false);
        setDefId(false);
    });
    // The kept copy's cached totals may stem from either copy: recompute them.
    if (outcome == DefaultRows::Outcome::Repaired)
        Tables::mustUpdate(TABLE, 1);
    // This deletes the row for good instead of setting its remove flag. It matches an empty text
    // as type, so the cash box seeded above, with type 1, stays.
    SqlStatement st = DB::db().prepare(QStringLiteral("DELETE FROM fund_acc WHERE fund_acc_id = 1 AND type = ''"));
    st.exec();
}

qint64 FundAcc::getDefId()
{
    const qint64 id = Settings::getInt(QStringLiteral("fund_def"), 1);
    // A stored 0 is treated like a missing setting, because 0 means "no holder" in the rest of
    // this class.
    return id == 0 ? 1 : id;
}

void FundAcc::setDefId(bool sendServer)
{
    Settings::setString(QStringLiteral("fund_def"), QStringLiteral("1"), sendServer);
}

// --- cached totals -----------------------------------------------------------------------

namespace {

// The exact sum of the holder's live movements of the year in one movement table, as update
// writes it.
Decimal fundMovementSum(const QString &movementTable, qint64 holder, qint64 year)
{
    // Prices are stored as text and added one at a time in AmountTotal. An SQL SUM would add them
    // as floating point and could lose digits of long amounts.
    SqlStatement st = DB::db().prepare(QStringLiteral("SELECT price FROM ") + movementTable
                                       + QStringLiteral(" WHERE fund_acc_id = ? AND remove = 0 AND year = ?"));
    st.bind(1, holder);
    st.bind(2, year);
    AmountTotal prices;
    while (st.step())
        prices.addStored(st.utf8(0));
    return prices.exact();
}

void writeFundTotals(qint64 holder, qint64 year, bool clearFlag)
{
    if (holder == 0)
        return;
    const QString deposits = fundMovementSum(QStringLiteral("deposit"), holder, year).toAmountText();
    const QString withdrawals = fundMovementSum(QStringLiteral("withdrawal"), holder, year).toAmountText();
    // Totals and flag change in one statement, so a cleared flag cannot be stored without the
    // totals that justify it. The row is matched by business id alone, so a removed copy beside
    // the live one gets the same totals.
    SqlStatement st = DB::db().prepare(
        clearFlag
            ? QStringLiteral("UPDATE fund_acc SET deposit = ?, withdrawal = ?, must_update = 0 WHERE fund_acc_id = ?")
            : QStringLiteral("UPDATE fund_acc SET deposit = ?, withdrawal = ? WHERE fund_acc_id = ?"));
    st.bind(1, deposits);
    st.bind(2, withdrawals);
    st.bind(3, holder);
    st.exec();
}

QList<qint64> fundIds(bool flaggedOnly)
{
    SqlStatement st = DB::db().prepare(
        flaggedOnly
            ? QStringLiteral("SELECT fund_acc_id FROM fund_acc WHERE must_update = 1 AND remove = 0 ORDER BY id")
            : QStringLiteral("SELECT fund_acc_id FROM fund_acc WHERE remove = 0 ORDER BY id"));
    // The ids are gathered before anything is written, because updateFundsEach clears must_update,
    // the column this query may be filtering on.
    QList<qint64> ids;
    while (st.step())
        ids << st.int64(0);
    return ids;
}

void updateFundsEach(bool flaggedOnly)
{
    // The year is read once, so the whole run totals the same year.
    const qint64 year = DB::currentYear();
    Transaction unit;
    for (qint64 id : fundIds(flaggedOnly))
        writeFundTotals(id, year, true);
    unit.commit();
}

// Each movement table has the same name as its cached column, so "deposit" gives the deposit
// column. Any other name throws, which also makes this the check for table names that are joined
// into SQL text.
const QString &movementTotalColumn(const QString &movementTable)
{
    if (movementTable == FundAcc::DEPOSIT)
        return FundAcc::DEPOSIT;
    if (movementTable == FundAcc::WITHDRAWAL)
        return FundAcc::WITHDRAWAL;
    throw DbError(DbError::UnknownName, QStringLiteral("not a movement table: ") + movementTable);
}

// Adds `delta` to the holder's cached total of one movement table, or recomputes the holder in
// full while it is flagged. Both totals are written in update's form (an empty one as "0.0").
void shiftFundTotal(const QString &movementTable, qint64 holder, const Decimal &delta)
{
    if (holder == 0)
        return;
    const bool isDeposit = movementTotalColumn(movementTable) == FundAcc::DEPOSIT;
    // Sorting by remove puts the live row ahead of a removed copy with the same business id.
    SqlStatement read = DB::db().prepare(QStringLiteral(
        "SELECT must_update, deposit, withdrawal FROM fund_acc WHERE fund_acc_id = ? ORDER BY remove, id LIMIT 1"));
    read.bind(1, holder);
    if (!read.step())
        return;
    const bool flagged = read.int64(0) != 0;
    Decimal deposits = Test::tDecimal(read.text(1)), withdrawals = Test::tDecimal(read.text(2));
    // Ends the read before the same row is written; the flag and both totals have already been
    // copied out.
    read.reset();
    // A flagged total may be wrong, and adding to it would carry the error on. The movement row
    // has already been written when the totals are moved, so the full sum contains the change and
    // delta must not be added as well.
    if (flagged) {
        FundAcc::update(holder);
        return;
    }
    (isDeposit ? deposits : withdrawals) += delta;
    SqlStatement write =
        DB::db().prepare(QStringLiteral("UPDATE fund_acc SET deposit = ?, withdrawal = ? WHERE fund_acc_id = ?"));
    write.bind(1, deposits.toAmountText());
    write.bind(2, withdrawals.toAmountText());
    write.bind(3, holder);
    write.exec();
}

} // namespace

void FundAcc::update(qint64 id) { update(id, DB::currentYear()); }

void FundAcc::update(qint64 id, qint64 year) { writeFundTotals(id, year, true); }

void FundAcc::updateAll() { updateFundsEach(false); }

void FundAcc::mustUpdate() { updateFundsEach(true); }

void FundAcc::installRecompute()
{
    // The worker clears the flags of exactly the ids it handed over.
    Recompute::setRoutine(TABLE, [](const QList<qint64> &ids, const Recompute::Context &ctx) {
        // The year comes from the worker's context and not from DB::currentYear(), so a batch
        // keeps to the year it was started with.
        for (qint64 id : ids)
            writeFundTotals(id, ctx.year, false);
    });
}

FundAcc::Share FundAcc::shareOf(const QString &movementTable, qint64 movementId)
{
    // Called only for its exception: a table name cannot be bound as a parameter, so it has to be
    // a known one before it goes into the query.
    movementTotalColumn(movementTable);
    Share share{movementTable, 0, {}};
    // Id 0 is a movement that has not been inserted yet. Its share has no holder, so the later
    // move adds the full new amount and takes nothing out.
    if (movementId == 0)
        return share;
    // The conditions on remove and year are the same as in fundMovementSum. They have to change
    // together, or a shifted total would differ from a recomputed one.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT fund_acc_id, price FROM ") + movementTable + QStringLiteral(" WHERE ")
                         + movementTable + QStringLiteral("_id = ? AND remove = 0 AND year = ? ORDER BY id LIMIT 1"));
    st.bind(1, movementId);
    st.bind(2, DB::currentYear());
    if (!st.step())
        return share;
    share.holder = st.int64(0);
    AmountTotal amount;
    amount.addStored(st.utf8(1));
    share.amount = amount.exact();
    return share;
}

void FundAcc::moveTotals(const Share &before, const Share &after)
{
    // The tables are compared only when both shares have a holder, since a share without one moves
    // nothing.
    if (before.holder != 0 && after.holder != 0 && before.table != after.table)
        throw DbError(DbError::UnknownName, QStringLiteral("a movement does not change its table"));
    const QString &table = after.table.isEmpty() ? before.table : after.table;
    // With the same holder, a change from 100 to 130 is a single shift of 30. If the movement also
    // goes from holder 5 to holder 6, then 5 loses 100 and 6 gains 130. An insert or a removal has
    // holder 0 on one side, and shiftFundTotal ignores that side.
    if (before.holder == after.holder) {
        shiftFundTotal(table, after.holder, after.amount - before.amount);
        return;
    }
    shiftFundTotal(table, before.holder, -before.amount);
    shiftFundTotal(table, after.holder, after.amount);
}

qint64 FundAcc::writeMovement(const QString &movementTable, qint64 movementId, KeyValues values, bool byUser)
{
    Transaction unit;
    // The old holder and price must be read before the write replaces them.
    const Share before = shareOf(movementTable, movementId);
    if (movementId == 0)
        movementId = DB::insert(movementTable, values, byUser);
    else
        DB::update(movementTable, values, {{movementTable + QStringLiteral("_id"), movementId}}, byUser);
    // The new share is read from the stored row and not from `values`, because an update may carry
    // only some of the columns, and the row's year and remove flag decide whether it counts.
    moveTotals(before, shareOf(movementTable, movementId));
    unit.commit();
    return movementId;
}

// --- readers ---------------------------------------------------------------------------------

void FundAcc_i::readTotals(QByteArrayView deposits, QByteArrayView withdrawals)
{
    AmountTotal in, out;
    in.addStored(deposits);
    out.addStored(withdrawals);
    deposit = in.value();
    withdrawal = out.value();
    // Starts from an empty set, so long texts of an earlier read do not remain beside the new
    // totals.
    LONG_AMOUNTS = LongAmounts();
    LONG_AMOUNTS.set(FundAcc::DEPOSIT, in.longText());
    LONG_AMOUNTS.set(FundAcc::WITHDRAWAL, out.longText());
    // The balance is subtracted in AmountTotal and not from the two doubles, which may already be
    // rounded.
    AmountTotal balance = in;
    balance.subtract(out);
    BALANCE = balance.value();
    LONG_AMOUNTS.set(FundAcc_i::BALANCE_TEXT, balance.longText());
}

// Does not look at must_update: a flagged holder answers with the totals last written until it is
// recomputed.
double FundAcc::getCurrentBalance(qint64 id)
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT deposit, withdrawal FROM fund_acc WHERE fund_acc_id = ? ORDER BY remove, id LIMIT 1"));
    st.bind(1, id);
    if (!st.step())
        return 0;
    AmountTotal balance;
    balance.addStored(st.utf8(0));
    balance.subtractStored(st.utf8(1));
    return balance.value();
}

FundAcc_i FundAcc::getInstance(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT fund_acc_id, type, name, owner_name, account_number, card_number, shaba_number, bank_branch, deposit, "
        "withdrawal, info FROM fund_acc WHERE fund_acc_id = ? ORDER BY remove, id LIMIT 1"));
    st.bind(1, id);
    FundAcc_i f;
    if (!st.step())
        return f;
    f.fund_acc_id = Test::tInt(st.text(0));
    f.type = Test::tInt(st.text(1));
    f.name = st.text(2);
    f.owner_name = st.text(3);
    f.account_number = st.text(4);
    f.card_number = st.text(5);
    f.shaba_number = st.text(6);
    f.bank_branch = st.text(7);
    f.readTotals(st.utf8(8), st.utf8(9));
    f.info = st.text(10);
    return f;
}

QString FundAcc::getName(qint64 id)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT name FROM fund_acc WHERE fund_acc_id = ? ORDER BY remove, id LIMIT 1"));
    st.bind(1, id);
    return st.step() ? st.text(0) : QString();
}

// An id without a row gives 0, which is neither type: getTypeName then returns an empty text and
// view opens the bank account screen.
qint64 FundAcc::getType(qint64 id)
{
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT type FROM fund_acc WHERE fund_acc_id = ? ORDER BY remove, id LIMIT 1"));
    st.bind(1, id);
    return st.step() ? Test::tInt(st.text(0)) : 0;
}

QString FundAcc::getTypeName(qint64 id)
{
    switch (getType(id)) {
    case TYPE_BANK:
        return QStringLiteral("حساب بانکی");
    case TYPE_CASH:
        return QStringLiteral("صندوق");
    default:
        return {};
    }
}

bool FundAcc::checkFundAccIsRemovable(qint64 id)
{
    // IFNULL turns an empty link into 0, so manual movements and halves of transfers do not block
    // the removal. Only withdrawals are tested for a cost link.
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM deposit WHERE fund_acc_id = ?1 AND remove = 0 "
                       "AND (IFNULL(pay_recive_id, 0) > 0 OR IFNULL(cheque_id, 0) > 0)) "
                       "OR EXISTS (SELECT 1 FROM withdrawal WHERE fund_acc_id = ?1 AND remove = 0 "
                       "AND (IFNULL(pay_recive_id, 0) > 0 OR IFNULL(cost_id, 0) > 0 OR IFNULL(cheque_id, 0) > 0))"));
    st.bind(1, id);
    const bool blocked = st.step() && st.int64(0) != 0;
    // True means the holder has to stay, so a caller goes on with the removal on false.
    if (!blocked)
        return false;
    ScreenHooks::open(
        QStringLiteral("MyPopup.message"),
        {{QStringLiteral("title"), QStringLiteral("غیر قابل حذف")},
         {QStringLiteral("desc"),
          QStringLiteral(
              "با توجه به اینکه مبالغ واریزی و برداشتی به این صندوق یا حساب وجود دارد. بنابراین امکان حذف آن "
              "وجود ندارد.\n توجه:در صورتی که مایل هستید صندوق یا حساب انتخاب‌شده را حذف نمایید ابتدا مبالغ "
              "واریزی و برداشتی آن را حذف نمایید.")}});
    return true;
}

// Marks the holder's row only and leaves its movements as they are. Asking checkFundAccIsRemovable
// first is up to the caller.
void FundAcc::remove(qint64 id) { DB::softDelete(TABLE, {{ID, id}}, true); }

void FundAcc::view(qint64 id)
{
    ScreenHooks::open(getType(id) == TYPE_CASH ? QStringLiteral("ActivityViewFund") : QStringLiteral("ActivityViewAcc"),
                      {{ID, id}});
}

RecordKind FundAcc::kind()
{
    RecordKind k = RecordKind::synced(10);
    k.traits.defaultRows = &FundAcc::addPreFund;
    // A cash box is type 1; anything else is shown as a bank account.
    k.views = {{QStringLiteral("ActivityViewFund"), QStringLiteral("مشاهده صندوق"), QStringLiteral("صندوق با موفقیت")},
               {QStringLiteral("ActivityViewAcc"), QStringLiteral("مشاهده حساب بانکی"),
                QStringLiteral("حساب بانکی با موفقیت")}};
    // The result is a position in k.views, so 0 and 1 must keep matching the order of the two
    // entries above.
    k.viewOf = [](qint64 id) { return getType(id) == TYPE_CASH ? 0 : 1; };
    k.picture = MyIcons::Kind::Bank;
    k.recompute.place = 4;
    k.recompute.columns = {QStringLiteral("deposit"), QStringLiteral("withdrawal")};
    return k;
}
