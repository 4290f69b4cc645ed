/*
 * Loads, checks and stores costs and their groups, and keeps each cost's withdrawal in step with
 * it. A cost with a holder and an amount above 0 has one withdrawal linked by the cost's id; write
 * creates, moves or removes it in the same transaction as the cost. refusal and exceedsBalance
 * only report, and write calls neither, so the caller must ask them before saving.
 */
#include "treasury/CostEditing.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/InputFormatters.h"
#include "core/Decimal.h"
#include "core/LongAmounts.h"
#include "core/Formater.h"
#include "core/Login.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "records/Cost.h"
#include "records/Cost_Group.h"
#include "records/FundAcc.h"
#include "records/Withdrawal.h"
#include "treasury/TreasuryForms.h"

namespace CostEditing {

namespace {

// exceedsBalance and write both go through here, so the balance is tested against the same amount
// that is stored.
QString storedAmount(const Form &form)
{
    return TreasuryForms::storedAmount(isNew(form), form.amount, form.openedAmount, Cost::TABLE, Cost::PRICE, form.id);
}

// Shared by insert and update. The id is missing on purpose: insert adds it, update uses it as the
// condition.
KeyValues costValues(const Form &form, const QString &amount)
{
    return {{Cost::NAME, form.name},          {Cost::PRICE, amount},        {Cost::COST_GROUP_ID, form.groupId},
            {Cost::FROM_DATE, form.fromDate}, {Cost::TO_DATE, form.toDate}, {Cost::DATE_TIME, form.dateTime},
            {Cost::PAY_FROM_ID, form.holder}, {Cost::INFO, form.info}};
}

} // namespace

Form open(qint64 id)
{
    Form f;
    // A negative id counts as 0, which means a new cost, starting at the current time with the
    // default holder.
    f.id = std::max(id, qint64(0));
    if (f.id == 0) {
        f.dateTime = MyDate::currentDateTime();
        f.holder = FundAcc::getDefId();
        return f;
    }
    const Cost_i c = Cost::getInstance(f.id);
    f.name = c.name;
    f.groupId = c.cost_group_id;
    // Keeping the opening text lets refusal and storedAmount see whether the user changed the
    // amount.
    f.amount = f.openedAmount = Formater::amount(c.price, c.LONG_AMOUNTS.text(Cost::PRICE));
    f.holder = c.pay_from_id;
    f.fromDate = c.from_date;
    f.toDate = c.to_date;
    f.dateTime = c.date_time;
    f.info = c.info;
    return f;
}

bool isNew(const Form &form) { return form.id < 1; }

// Returns the message of the first check that fails, or an empty string when the cost can be
// saved.
QString refusal(const Form &form)
{
    if (form.name.isEmpty())
        return QStringLiteral("عنوان هزینه وارد نشده است.");
    if (form.amount.isEmpty())
        return QStringLiteral("مبلغ هزینه وارد نشده است.");
    // What the amount field refuses as it is typed, named as the field is.
    if (isNew(form) || form.amount != form.openedAmount) {
        const QString typed = AmountField::typedRefusal(form.amount, QStringLiteral("مبلغ هزینه"));
        if (!typed.isEmpty())
            return typed;
    }
    // The period is optional, but its two dates come together: one without the other is refused.
    if (form.fromDate.isEmpty() != form.toDate.isEmpty())
        return QStringLiteral("تاریخ وارد نشده است.");
    // Both dates are set here. Equal dates pass, so a period may be a single day.
    if (!form.fromDate.isEmpty()
        && MyDate::convertDateToLongDate(form.fromDate) > MyDate::convertDateToLongDate(form.toDate))
        return QStringLiteral(
            "تاریخ شروع نمی‌تواند از تاریخ پایان برزگتر باشد.");
    return {};
}

bool exceedsBalance(const Form &form)
{
    // Only a new cost with a holder is tested; editing a saved one does not raise the question.
    if (!isNew(form) || form.holder < 1)
        return false;
    const FundAcc_i h = FundAcc::getInstance(form.holder);
    AmountTotal balance;
    balance.add(h.deposit, h.LONG_AMOUNTS.text(FundAcc::DEPOSIT));
    balance.subtract(h.withdrawal, h.LONG_AMOUNTS.text(FundAcc::WITHDRAWAL));
    // Spending the whole balance is allowed: with 500 deposited and 200 withdrawn, a cost of 300
    // gives false and 301 gives true.
    return balance.exact() < Test::tDecimal(storedAmount(form));
}

qint64 write(const Form &form)
{
    const QString amount = storedAmount(form);
    const bool pays = form.holder > 0 && Test::tDecimal(amount).sign() > 0;
    Transaction unit;
    qint64 id = form.id;
    if (isNew(form)) {
        // The id is drawn before the insert because the withdrawal below needs it as its link.
        id = DB::generateRandomNumber(Cost::TABLE);
        KeyValues values{{Cost::ID, id}};
        values << costValues(form, amount);
        DB::insert(Cost::TABLE, values, true);
    } else {
        DB::update(Cost::TABLE, costValues(form, amount), {{Cost::ID, id}}, true);
    }
    // A new cost has no withdrawal to look up; 0 makes writeMovement create one.
    const qint64 withdrawal = isNew(form) ? 0 : Withdrawal::getWithdrawalIdByCostId(id);
    if (pays) {
        // Written, or moved to the cost's holder with its amount and date (both holders' totals).
        FundAcc::writeMovement(Withdrawal::TABLE, withdrawal,
                               {{Withdrawal::FUND_ACC_ID, form.holder},
                                {Withdrawal::PRICE, amount},
                                {Withdrawal::COST_ID, id},
                                {Withdrawal::DATE_TIME, form.dateTime}});
    } else if (withdrawal > 0) {
        // The cost no longer pays, because its holder was cleared or its amount fell to 0, so the
        // old withdrawal must go.
        Withdrawal::remove(withdrawal);
    }
    unit.commit();
    return id;
}

qint64 save(const Form &form, Img::TakenPicture *picture)
{
    const qint64 id = write(form);
    // Reached only after the commit, and a picture that was not edited is left alone.
    if (picture && picture->is_edited)
        Img::saveImage(*picture, Cost::preImageName, id);
    return id;
}

void remove(qint64 id)
{
    // Cost and withdrawal go in one unit, so a failure cannot leave the holder charged for a cost
    // that is gone.
    Transaction unit;
    Cost::remove(id);
    if (const qint64 withdrawal = Withdrawal::getWithdrawalIdByCostId(id))
        Withdrawal::remove(withdrawal);
    unit.commit();
}

GroupForm openGroup(qint64 id)
{
    GroupForm g;
    g.id = std::max(id, qint64(0));
    if (g.id > 0) {
        g.name = Tables::getStringValue(Cost_Group::TABLE, Cost_Group::NAME, g.id);
        g.info = Tables::getStringValue(Cost_Group::TABLE, Cost_Group::INFO, g.id);
    }
    return g;
}

// Adding a group follows the add_cost right. Editing is limited only for a marketer: 2 allows it,
// 0 denies it, and other values allow only groups the user added.
bool groupDenied(qint64 id)
{
    if (id < 1)
        return Access::isDeny(QStringLiteral("add_cost"), 0);
    if (!Login::isLogAsMarketer())
        return false;
    const int value = Access::getValue(QStringLiteral("edit_cost"));
    if (value == 2)
        return false;
    if (value == 0)
        return true;
    // edit_cost at 1 reads its rows' adder from `cost`: a group's is in `cost_group`.
    const QString addedBy = Access::getInsertedUserName(Cost_Group::TABLE, id);
    // A group with no recorded adder is denied, since nothing shows it is the user's own.
    return addedBy.isEmpty() || addedBy != Login::getLoginUserName();
}

QString groupRefusal(const GroupForm &form)
{
    return form.name.isEmpty() ? QStringLiteral("عنوان هزینه وارد نشده است.") : QString();
}

// Returns the group's id in both cases, newly drawn when form.id is below 1.
qint64 saveGroup(const GroupForm &form)
{
    if (form.id < 1) {
        const qint64 id = DB::generateRandomNumber(Cost_Group::TABLE);
        DB::insert(Cost_Group::TABLE,
                   {{Cost_Group::ID, id}, {Cost_Group::NAME, form.name}, {Cost_Group::INFO, form.info}}, true);
        return id;
    }
    DB::update(Cost_Group::TABLE, {{Cost_Group::NAME, form.name}, {Cost_Group::INFO, form.info}},
               {{Cost_Group::ID, form.id}}, true);
    return form.id;
}

void removeGroup(qint64 id) { Cost_Group::remove(id); }

} // namespace CostEditing
