/*
 * Turns the cheque editor's form into a row of the cheque or draft table and back. open fills the
 * form, check vets it and may change it, write stores the row in one unit, and save adds the
 * picture. Run check before save: write repeats only the test for a passed cheque. A payer or
 * receiver of -1 stands for the shop throughout, and form.draft picks the table and its key
 * column.
 */
#include "treasury/ChequeEditing.h"

#include "core/G.h"
#include "core/InputFormatters.h"
#include "core/Decimal.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "person/Person.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/Cheque_Draft.h"
#include "treasury/TreasuryForms.h"

#include <algorithm>
#include <stdexcept>

namespace ChequeEditing {

namespace {

using ChequeTables = TreasuryForms::DraftTables<Cheque, Cheque_Draft>;

// One set of values serves both tables, since only the table name and key column depend on
// form.draft. A new row starts as pending and names the same user as inserter and updater.
void insertCheque(const Form &form, const QString &amount, qint64 id)
{
    const QString user = Login::getLoginUserName();
    KeyValues values{{ChequeTables::key(form.draft), id},
                     {Cheque::PAYER_ID, form.payer},
                     {Cheque::RECEIVER_ID, form.receiver},
                     {Cheque::NAME, Person::getName(ownPerson(form))},
                     {Cheque::BUY_SELL_ID, form.buySellId},
                     {Cheque::FUND_ACC_ID, form.fundAccId},
                     {Cheque::AMOUNT, amount},
                     {Cheque::IS_PASSED, qint64(Cheque::PENDING)},
                     {Cheque::TRANSFER_TO_ID, form.transferToId},
                     {Cheque::TRANSFER_DATE_TIME, form.transferDate},
                     {Cheque::CHEQUE_NUMBER, form.chequeNumber},
                     {Cheque::BANK_NAME, form.bankName},
                     {Cheque::DUE_DATE, form.dueDate},
                     {QStringLiteral("insert_by_user"), user},
                     {QStringLiteral("update_by_user"), user},
                     {Cheque::DATE_TIME, form.dateTime},
                     {Cheque::INFO, form.info}};
    DB::insert(ChequeTables::table(form.draft), values, !form.draft);
}

// Payer, receiver, invoice and passed state are left out of the update, so an edit keeps the
// stored ones.
void updateCheque(const Form &form, const QString &amount)
{
    // The sides of a saved cheque are fixed in the editor, so its name stays theirs.
    DB::update(ChequeTables::table(form.draft),
               {{Cheque::NAME, Person::getName(ownPerson(form))},
                {Cheque::CHEQUE_NUMBER, form.chequeNumber},
                {Cheque::FUND_ACC_ID, form.fundAccId},
                {Cheque::TRANSFER_TO_ID, form.transferToId},
                {Cheque::TRANSFER_DATE_TIME, form.transferDate},
                {Cheque::AMOUNT, amount},
                {Cheque::BANK_NAME, form.bankName},
                {Cheque::DUE_DATE, form.dueDate},
                {Cheque::DATE_TIME, form.dateTime},
                {Cheque::INFO, form.info}},
               {{ChequeTables::key(form.draft), form.recordId}}, true);
    // The invoice id is read back from the stored cheque, not from the form. Drafts skip this
    // step.
    if (!form.draft)
        Buy_Sell::update(Cheque::getInstance(form.recordId).buy_sell_id);
}

} // namespace

Form open(qint64 recordId, qint64 buySellId, qint64 payer, qint64 receiver, bool draft)
{
    Form f = TreasuryForms::opening<Form>(payer, receiver, recordId, buySellId, draft);
    // A new cheque gets only its sides and the current time; amount and openedAmount both stay
    // empty.
    if (f.recordId == 0) {
        f.dateTime = MyDate::currentDateTime();
        return f;
    }
    const Cheque_i c = draft ? Cheque_Draft::getInstance(f.recordId) : Cheque::getInstance(f.recordId);
    f.payer = c.payer_id;
    f.receiver = c.RECEIVER_ID;
    // Both fields get the same text, so check can tell an amount left alone from an edited one.
    f.amount = f.openedAmount = Formater::amount(c.AMOUNT, c.LONG_AMOUNTS.text(Cheque::AMOUNT));
    f.fundAccId = c.fund_acc_id;
    f.transferToId = c.TRANSFER_TO_ID;
    f.transferDate = c.transfer_date_time;
    f.dueDate = c.due_date;
    f.dateTime = c.DATE_TIME;
    f.bankName = c.bank_name;
    f.chequeNumber = c.cheque_number;
    f.info = c.INFO;
    return f;
}

bool isNew(const Form &form) { return form.recordId < 1; }

// A passed cheque has moved its money; its amount, account or endorsee can no longer change.
bool isStoredPassed(const Form &form)
{
    // The order matters: a draft's id belongs to another table, so looking it up among the cheques
    // could read an unrelated one.
    return !isNew(form) && !form.draft && Cheque::pass_state(form.recordId) == Cheque::PASSED;
}
bool isPaid(const Form &form) { return form.payer == -1; }
bool isReceived(const Form &form) { return form.receiver == -1; }

// With payer -1 and receiver 0 on a new cheque without an invoice, the receiver's field opens the
// picker and the payer's does not.
bool canPickPerson(const Form &form, bool payer)
{
    const qint64 side = payer ? form.payer : form.receiver;
    return side != -1 && !form.draft && form.buySellId < 1 && isNew(form);
}

// The shop's -1 loses to a person's id: payer -1 and receiver 42 give 42. Between two persons the
// higher id wins, and 0 means nobody is chosen yet.
qint64 ownPerson(const Form &form) { return std::max(form.payer, form.receiver); }

Check check(Form &form)
{
    if (isStoredPassed(form))
        return {passedNoEdit()};
    if (form.payer <= 0 && form.receiver <= 0)
        return {QStringLiteral("شخص انتخاب نشده است.")};
    // This runs before the endorsee test, so an endorsee left over on a paid cheque cannot cause a
    // refusal.
    if (isPaid(form)) {
        // Only a received cheque can be endorsed.
        form.transferToId = 0;
        form.transferDate.clear();
    }
    if (form.transferToId > 0 && (form.transferToId == form.payer || form.transferToId == form.receiver))
        return {QStringLiteral("شخص واگذار شده نمی‌تواند خود شخص باشد.")};
    // Payer 0 gets this far only when the receiver is a person. The amount has not been checked
    // yet, so after the user confirms, check must run again with form.askPayer false.
    if (form.askPayer && form.payer == 0)
        return {{}, true};
    // What the amount field refuses as it is typed, named as the field is.
    if (isNew(form) || form.amount != form.openedAmount) {
        const QString typed = AmountField::typedRefusal(form.amount, QStringLiteral("مبلغ چک"));
        if (!typed.isEmpty())
            return {typed};
    }
    // Whole units count; below one, or below 0, is no amount. Compared exactly: an amount past
    // the 64-bit range is an amount too.
    if (Test::tDecimal(ChequeTables::storedAmount(form)) < Decimal::fromInt(1))
        return {QStringLiteral("مبلغ چک وارد نشده است.")};
    return {};
}

qint64 write(const Form &form)
{
    // Worked out once, before the unit opens, and shared by the insert and the update.
    const QString amount = ChequeTables::storedAmount(form);
    return TreasuryForms::writeInUnit(
        form.recordId, Cheque::TABLE,
        [&] {
            // Checked again inside the unit: the cheque may have been passed in another window since.
            if (isStoredPassed(form))
                throw std::runtime_error(passedNoEdit().toStdString());
        },
        [&](qint64 id) { insertCheque(form, amount, id); }, [&] { updateCheque(form, amount); });
}

qint64 save(const Form &form, Img::TakenPicture *picture)
{
    // The row goes first because the picture is filed under its id, which a new cheque has only
    // after write. If write throws, the picture is not touched.
    const qint64 id = write(form);
    TreasuryForms::savePicture(picture, form.draft ? Cheque_Draft::preImageName : Cheque::preImageName, id);
    return id;
}

} // namespace ChequeEditing
