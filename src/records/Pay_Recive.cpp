/*
 * Reads payments, turns each into a deposit or a withdrawal, and undoes that on removal. The
 * payment row is the source: update derives the linked movement from it and clears must_update,
 * and mustUpdate does so for the flagged live rows. remove takes the movements away first, then
 * the payment, and flags the invoice and persons it touched. An id of -1 as payer or receiver
 * stands for the shop, and the side that holds it decides the kind of movement.
 */
#include "records/Pay_Recive.h"

#include "core/AppEvents.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/FundMovement.h"
#include "records/Withdrawal.h"

#include <algorithm>

QList<Colume> Pay_Recive::first_columes() const
{
    // The draft table takes this list and overwrites entries 0 and 1 with its own key and parent
    // id, so those two must stay first.
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {BUY_SELL_ID, INTEGER},
        {FUND_ACC_ID, INTEGER},
        {PAYER_ID, INTEGER},
        {RECEIVER_ID, INTEGER},
        {AMOUNT, TEXT_DEFAULT},
        {OFF, TEXT_DEFAULT},
        {METHOD, TEXT_DEFAULT},
        {IS_MARKETER, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}

Pay_Recive_i Pay_Recive::getInstance(qint64 id) { return readRow(TABLE, ID, id); }

Pay_Recive_i Pay_Recive::readRow(const QString &table, const QString &keyColumn, qint64 key)
{
    // The key comes back as column 0 and lands in pay_recive_id. The draft's column list has its
    // key in place of id, so that key is the sort column there; for payments the lowest id wins
    // among rows with the same business id. Removed rows are not filtered out, which remove relies
    // on.
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT ") + keyColumn
                         + QStringLiteral(", buy_sell_id, fund_acc_id, payer_id, receiver_id, amount, method, info, "
                                          "date_time, update_time_milli, insert_time_milli FROM ")
                         + table + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = ? ORDER BY ")
                         + (keyColumn == ID ? QStringLiteral("id") : keyColumn) + QStringLiteral(" LIMIT 1"));
    st.bind(1, key);
    Pay_Recive_i p;
    if (!st.step())
        return p;
    p.pay_recive_id = Test::tInt(st.text(0));
    p.buy_sell_id = Test::tInt(st.text(1));
    p.fund_acc_id = Test::tInt(st.text(2));
    p.payer_id = Test::tInt(st.text(3));
    p.receiver_id = Test::tInt(st.text(4));
    const QString amount = st.text(5);
    p.amount = Test::tDouble(amount);
    p.LONG_AMOUNTS.read(AMOUNT, amount);
    p.method = st.text(6);
    p.info = st.text(7);
    p.date_time = st.text(8);
    p.update_time_milli = Test::tInt(st.text(9));
    p.insert_time_milli = Test::tInt(st.text(10));
    return p;
}

namespace {

void clearPaymentFlag(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral("UPDATE pay_recive SET must_update = 0 WHERE pay_recive_id = ?"));
    st.bind(1, id);
    st.exec();
}

} // namespace

void Pay_Recive::update(qint64 id)
{
    if (id <= 0)
        return;
    Transaction unit;
    const Pay_Recive_i p = getInstance(id);
    const bool shopPays = p.payer_id == -1, shopReceives = p.receiver_id == -1;
    // Equal when neither side is the shop, as with a missing row whose sides both read 0; then
    // nothing is posted and only the flag is cleared. With payer -1 and receiver 7, a withdrawal
    // is written for person 7.
    if (shopPays != shopReceives) {
        // The shop's side decides the kind; the other kind, left from before a swap, goes.
        const QString &table = shopPays ? Withdrawal::TABLE : Deposit::TABLE;
        const QString &otherTable = shopPays ? Deposit::TABLE : Withdrawal::TABLE;
        // Every digit of the stored amount, in the stored form.
        const QString price = Test::amountText(Tables::getStringValue(TABLE, AMOUNT, id));
        // The Deposit column names serve either table, so withdrawals must keep the same names for
        // these columns.
        const KeyValues values{{Deposit::PRICE, price},
                               {Deposit::PAY_RECIVE_ID, id},
                               {Deposit::FUND_ACC_ID, p.fund_acc_id},
                               {Deposit::DATE_TIME, p.date_time},
                               {Deposit::PERSON_ID, shopPays ? p.receiver_id : p.payer_id}};
        const QList<qint64> movements = FundMovement::idsByLink(table, Deposit::PAY_RECIVE_ID, id);
        // Id 0 is passed when no movement is linked yet. A linked one is written under its own id,
        // so posting the same payment again does not add another.
        if (movements.isEmpty())
            FundAcc::writeMovement(table, 0, values);
        for (qint64 movement : movements)
            FundAcc::writeMovement(table, movement, values);
        for (qint64 other : FundMovement::idsByLink(otherTable, Deposit::PAY_RECIVE_ID, id)) {
            if (shopPays)
                Deposit::remove(other);
            else
                Withdrawal::remove(other);
        }
    }
    clearPaymentFlag(id);
    unit.commit();
}

void Pay_Recive::mustUpdate()
{
    Transaction unit;
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT pay_recive_id FROM pay_recive WHERE must_update = 1 AND remove = 0 ORDER BY id"));
    // The ids are gathered and the statement reset before any posting, because update clears
    // must_update in the very table this query reads.
    QList<qint64> ids;
    while (st.step())
        ids << st.int64(0);
    st.reset();
    for (qint64 id : ids)
        update(id);
    unit.commit();
}

void Pay_Recive::remove(qint64 id)
{
    Transaction unit;
    for (qint64 w : FundMovement::idsByLink(Withdrawal::TABLE, Deposit::PAY_RECIVE_ID, id))
        Withdrawal::remove(w);
    for (qint64 d : FundMovement::idsByLink(Deposit::TABLE, Deposit::PAY_RECIVE_ID, id))
        Deposit::remove(d);
    DB::softDelete(TABLE, {{ID, id}}, true);
    // Reading after the soft delete still finds the row, because readRow returns removed rows too.
    const Pay_Recive_i p = getInstance(id);
    // Plain flags: the stale-total recomputation brings the invoice and the person up to date.
    if (p.buy_sell_id != 0)
        Tables::mustUpdate(QStringLiteral("buy_sell"), p.buy_sell_id);
    // Both sides: a payment between two persons counts in the balance of each.
    for (qint64 person : {p.payer_id, p.receiver_id}) {
        // Skips the shop (-1) and an unset side (0), which have no person row to flag.
        if (person > 0)
            Tables::mustUpdate(QStringLiteral("person"), person);
    }
    unit.commit();
    // Comes after the commit, so a failure thrown earlier announces nothing.
    AppEvents::sendDocumentsChanged();
}

qint64 Pay_Recive::getPayerId(qint64 id) { return Tables::getIntValue(TABLE, PAYER_ID, id); }
qint64 Pay_Recive::getReciverId(qint64 id) { return Tables::getIntValue(TABLE, RECEIVER_ID, id); }

void Pay_Recive::view(qint64 id) { ScreenHooks::open(QStringLiteral("ActivityViewPayResive"), {{ID, id}}); }

RecordKind Pay_Recive::kind()
{
    RecordKind k = RecordKind::synced(3, 2);
    // A receipt is a payment whose receiver is the shop (-1).
    k.views = {{QStringLiteral("ActivityViewPayResive"), QStringLiteral("مشاهده دریافت و پرداخت"),
                QStringLiteral("پرداخت با موفقیت")},
               {QStringLiteral("ActivityViewPayResive"), {}, QStringLiteral("دریافت با موفقیت")}};
    const auto isReceipt = [](qint64 id) {
        return Tables::getIntValue(TABLE, QStringLiteral("receiver_id"), id) == -1;
    };
    // The results 0 and 1 are the positions of the payment and receipt entries in views, so the
    // order of that list matters.
    k.viewOf = [isReceipt](qint64 id) { return isReceipt(id) ? 1 : 0; };
    k.afterSave = [isReceipt](qint64 id) {
        return isReceipt(id) ? RecordKind::AfterSave::Receipt : RecordKind::AfterSave::View;
    };
    k.messageScreen = QStringLiteral("SmsPanel.sendReciveSms");
    return k;
}
