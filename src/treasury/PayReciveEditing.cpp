/*
 * Opens payments and receipts, final or draft, as forms, checks them and writes them back. In a
 * final record a side of -1 is the shop, and its money is posted as a withdrawal when it pays or a
 * deposit when it receives; a record between two persons posts nothing. An editor goes through
 * open, refusal and save. There write stores the record, its movement and the persons' flags
 * through one writeInUnit call, and save then handles the picture and has the persons recomputed.
 * Drafts go to their own table and skip the movement, the flags and the recomputation.
 */
#include "treasury/PayReciveEditing.h"

#include "core/AppEvents.h"
#include "core/G.h"
#include "core/InputFormatters.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/Test.h"
#include "db/DB.h"
#include "person/Person.h"
#include "records/Buy_Sell.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"
#include "records/Pay_Recive.h"
#include "records/Pay_Recive_Draft.h"
#include "records/Withdrawal.h"
#include "treasury/TreasuryForms.h"

#include <algorithm>
#include <cmath>

namespace PayReciveEditing {

namespace {

using PayReciveTables = TreasuryForms::DraftTables<Pay_Recive, Pay_Recive_Draft>;

void insertRecord(const Form &form, const QString &amount, qint64 id)
{
    // The holder is kept only when one side is not a person: from person 5 to person 8 no holder
    // is involved and 0 is stored.
    const bool shopSide = form.payer < 1 || form.receiver < 1;
    KeyValues values{{PayReciveTables::key(form.draft), id},
                     {Pay_Recive::PAYER_ID, form.payer},
                     {Pay_Recive::RECEIVER_ID, form.receiver},
                     {Pay_Recive::FUND_ACC_ID, shopSide ? form.fundAccId : qint64(0)},
                     {Pay_Recive::AMOUNT, amount},
                     {Pay_Recive::METHOD, form.method},
                     {Pay_Recive::BUY_SELL_ID, form.buySellId},
                     {Pay_Recive::INFO, form.info},
                     {Pay_Recive::DATE_TIME, form.dateTime},
                     {Pay_Recive::IS_MARKETER, QStringLiteral("0")}};
    DB::insert(PayReciveTables::table(form.draft), values, !form.draft);
    // Only a final record moves money. The larger of the two ids is the person, as the shop is -1:
    // payer -1 and receiver 42 give 42. The Deposit column names serve for a withdrawal as well.
    if (!form.draft && (form.payer == -1 || form.receiver == -1)) {
        FundAcc::writeMovement(form.pay ? Withdrawal::TABLE : Deposit::TABLE, 0,
                               {{Deposit::PERSON_ID, std::max(form.payer, form.receiver)},
                                {Deposit::FUND_ACC_ID, form.fundAccId},
                                {Deposit::PRICE, amount},
                                {Deposit::PAY_RECIVE_ID, id},
                                {Deposit::DATE_TIME, form.dateTime}});
    }
    Buy_Sell::update(form.buySellId);
}

// Brings the posted movement in line with the form first, then changes the record itself, then the
// invoice it belongs to.
void updateRecord(const Form &form, const QString &amount)
{
    const qint64 id = form.recordId;
    if (!form.draft && (form.payer == -1 || form.receiver == -1)) {
        if (form.pay) {
            // Person and payment id are written along with the amount, so the row carries its
            // links even if it has to be made here.
            FundAcc::writeMovement(Withdrawal::TABLE, Withdrawal::getWithdrawalIdByPayReciveId(id),
                                   {{Withdrawal::FUND_ACC_ID, form.fundAccId},
                                    {Withdrawal::PRICE, amount},
                                    {Withdrawal::DATE_TIME, form.dateTime},
                                    {Withdrawal::PERSON_ID, form.receiver},
                                    {Withdrawal::PAY_RECIVE_ID, id}});
        } else {
            const qint64 deposit = Deposit::getDepositIdFromPayId(id);
            KeyValues values{
                {Deposit::FUND_ACC_ID, form.fundAccId}, {Deposit::PRICE, amount}, {Deposit::DATE_TIME, form.dateTime}};
            // A result below 1 means no deposit is posted for this record yet. The link columns
            // are then added, and the id is raised to 0, the value that makes writeMovement add a
            // row. An existing deposit keeps the links it has.
            if (deposit < 1)
                values << KeyValue(Deposit::PAY_RECIVE_ID, id) << KeyValue(Deposit::PERSON_ID, form.payer);
            FundAcc::writeMovement(Deposit::TABLE, std::max(deposit, qint64(0)), values);
        }
    }
    if (!form.draft && form.payer > 0 && form.receiver > 0) {
        // Between two persons: nothing is posted, so what was posted before goes.
        if (const qint64 deposit = Deposit::getDepositIdFromPayId(id))
            Deposit::remove(deposit);
        if (const qint64 withdrawal = Withdrawal::getWithdrawalIdByPayReciveId(id))
            Withdrawal::remove(withdrawal);
    }
    // Payer, receiver and invoice are not among the written columns, so a change leaves the stored
    // ones as they are.
    DB::update(PayReciveTables::table(form.draft),
               {{Pay_Recive::FUND_ACC_ID, form.fundAccId},
                {Pay_Recive::AMOUNT, amount},
                {Pay_Recive::METHOD, form.method},
                {Pay_Recive::INFO, form.info},
                {Pay_Recive::DATE_TIME, form.dateTime}},
               {{PayReciveTables::key(form.draft), id}}, true);
    // The invoice id comes from the stored row rather than from form.buySellId, because the update
    // above does not write the form's value.
    if (!form.draft)
        Buy_Sell::update(Pay_Recive::getInstance(id).buy_sell_id);
}

} // namespace

// For a new record the payer argument decides the direction, -1 making it a payment, and the
// default holder is proposed. For an existing one the stored sides, direction and holder replace
// whatever the arguments said.
Form open(qint64 payer, qint64 receiver, qint64 recordId, qint64 buySellId, bool draft)
{
    Form f = TreasuryForms::opening<Form>(payer, receiver, recordId, buySellId, draft);
    if (f.recordId == 0) {
        f.pay = payer == -1;
        f.fundAccId = FundAcc::getDefId();
        return f;
    }
    const Pay_Recive_i p = draft ? Pay_Recive_Draft::getInstance(f.recordId) : Pay_Recive::getInstance(f.recordId);
    f.payer = p.payer_id;
    f.receiver = p.receiver_id;
    f.pay = p.payer_id == -1;
    // Both fields get the same text, so refusal can tell an untouched amount from an edited one.
    f.amount = f.openedAmount = Formater::amount(p.amount, p.LONG_AMOUNTS.text(Pay_Recive::AMOUNT));
    f.fundAccId = p.fund_acc_id;
    f.method = p.method;
    f.info = p.info;
    f.dateTime = p.date_time;
    return f;
}

bool isNew(const Form &form) { return form.recordId < 1; }

// Only a negative side calls for a holder; a side still at 0 is merely not chosen and does not
// count.
bool showsHolder(const Form &form) { return form.payer < 0 || form.receiver < 0; }

// Returns the first objection, or an empty text when the form may be saved. write does not ask it,
// so the caller must.
QString refusal(const Form &form)
{
    if (form.payer == form.receiver)
        return QStringLiteral(
            "پرداخت کننده و دریافت کننده نمی‌تواند یکسان باشد.");
    // At least one side has to be a person: -1 against 0 passes the comparison above, as the two
    // differ, and is stopped here.
    if (form.payer <= 0 && form.receiver <= 0)
        return QStringLiteral("شخص انتخاب نشده است.");
    // What the amount field refuses as it is typed (letters, a minus, too many decimals), named
    // as the field is; the amount the editor opened with is the stored one.
    if (isNew(form) || form.amount != form.openedAmount) {
        const QString typed = AmountField::typedRefusal(form.amount, form.pay ? QStringLiteral("مبلغ پرداختی")
                                                                              : QStringLiteral("مبلغ دریافتی"));
        if (!typed.isEmpty())
            return typed;
    }
    // A negative amount would post a movement the wrong way: refused like 0.
    if (Test::tDecimal(PayReciveTables::storedAmount(form)).sign() <= 0)
        return QStringLiteral("مبلغ وارد نشده است");
    return {};
}

// Settling is offered only for a new, final record between the shop and one person. The balance's
// sign must suit the direction: negative for a payment, positive for a receipt. With -500, a
// payment gets the offer until the amount reads 500.
bool offersSettle(const Form &form, double balance)
{
    if (!isNew(form) || form.draft)
        return false;
    const qint64 person = std::max(form.payer, form.receiver);
    if (person < 1 || (form.payer > 0 && form.receiver > 0))
        return false;
    if (form.pay ? balance >= 0 : balance <= 0)
        return false;
    // Compared exactly: 0.1 + 0.2 owed is settled by 0.3.
    return Test::tDecimal(form.amount) != Decimal::fromDouble(std::fabs(balance)).value_or(Decimal());
}

QString settleText(const Form &form, double balance, const QString &longText)
{
    // Every digit of the balance: a rounded amount would leave a remainder and keep the button.
    if (!(form.pay ? balance < 0 : balance > 0))
        return {};
    // The long text goes first, as it can hold digits the double lost; one that does not parse
    // falls through to the double. The sign is dropped either way, because the direction is
    // already in form.pay: a payment against -1500 proposes 1500.
    if (!longText.isEmpty())
        if (const std::optional<Decimal> exact = Decimal::fromText(QStringView(longText)))
            return exact->abs().toString();
    return Decimal::fromDouble(std::fabs(balance)).value_or(Decimal()).toString();
}

namespace {

// Flags the persons on both sides of the payment (the stored ones too, for a change) inside the
// save's unit: a crash between the commit and their recomputation then leaves them to the
// start-up's, never with a balance that is stale and unflagged.
void flagPersons(const Form &form)
{
    if (form.draft)
        return;
    QList<qint64> persons{form.payer, form.receiver};
    if (!isNew(form))
        persons << Pay_Recive::getPayerId(form.recordId) << Pay_Recive::getReciverId(form.recordId);
    for (qint64 person : persons) {
        // The shop's -1 and an unset 0 are not persons and have no row to flag.
        if (person > 0)
            Tables::mustUpdate(Person::TABLE, person);
    }
}

} // namespace

qint64 write(const Form &form)
{
    const QString amount = PayReciveTables::storedAmount(form);
    const qint64 id = TreasuryForms::writeInUnit(
        form.recordId, Pay_Recive::TABLE, [&] { flagPersons(form); },
        [&](qint64 newId) { insertRecord(form, amount, newId); }, [&] { updateRecord(form, amount); });
    // Sent after writeInUnit has returned, so a save that throws announces nothing. Drafts are not
    // announced.
    if (!form.draft)
        AppEvents::sendDocumentsChanged();
    return id;
}

// The form is taken by value because its recordId is filled in with the id that write returns,
// which the picture step then uses.
qint64 save(Form form, Img::TakenPicture *picture)
{
    // Has to be asked before recordId is replaced; afterwards the form would no longer look new.
    const bool created = isNew(form);
    form.recordId = write(form);
    TreasuryForms::savePicture(picture, form.draft ? Pay_Recive_Draft::preImageName : Pay_Recive::preImageName,
                               form.recordId);
    if (!form.draft) {
        // A new record's persons need only their sums; a change may touch their invoices too.
        Person::update(form.payer, !created);
        Person::update(form.receiver, !created);
    }
    return form.recordId;
}

} // namespace PayReciveEditing
