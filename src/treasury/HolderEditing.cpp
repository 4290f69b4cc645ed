/*
 * Carries a cash box or bank account between its editor form and the FundAcc table. open fills a
 * form, refusal checks it, write stores it in one transaction, and save adds the picture. The
 * form's type decides whether the bank fields count at all. Callers ask refusal first, because
 * write does not check the form again.
 */
#include "treasury/HolderEditing.h"

#include "core/Common.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/Settings.h"
#include "records/Deposit.h"
#include "records/FundAcc.h"

namespace HolderEditing {

Form open(int type, qint64 id)
{
    Form f;
    f.type = type;
    // A negative id becomes 0, so it opens an empty form for a new holder.
    f.id = std::max(id, qint64(0));
    if (f.id == 0)
        return f;
    const FundAcc_i r = FundAcc::getInstance(f.id);
    f.name = r.name;
    f.ownerName = r.owner_name;
    f.accountNumber = r.account_number;
    f.cardNumber = r.card_number;
    f.shabaNumber = r.shaba_number;
    f.bankBranch = r.bank_branch;
    f.info = r.info;
    return f;
}

bool isNew(const Form &form) { return form.id < 1; }

QString refusal(const Form &form)
{
    const bool bank = form.type != FundAcc::TYPE_CASH;
    // Not trimmed: a name of blanks is a name.
    if (form.name.isEmpty())
        return bank ? QStringLiteral("عنوان حساب وارد نشده است.") : QStringLiteral("عنوان صندوق وارد نشده است.");
    // A cash box skips this check, since write does not store its card number.
    if (bank && !form.cardNumber.isEmpty() && !Common::isCardNumValid(form.cardNumber))
        return QStringLiteral("شماره کارت وارد شده معتبر نمی‌باشد.");
    return {};
}

qint64 write(const Form &form)
{
    const bool bank = form.type != FundAcc::TYPE_CASH;
    KeyValues texts{{FundAcc::NAME, form.name}, {FundAcc::INFO, form.info}};
    if (bank)
        texts << KeyValue(FundAcc::OWNER_NAME, form.ownerName) << KeyValue(FundAcc::ACCOUNT_NUMBER, form.accountNumber)
              << KeyValue(FundAcc::CARD_NUMBER, form.cardNumber) << KeyValue(FundAcc::SHABA_NUMBER, form.shabaNumber)
              << KeyValue(FundAcc::BANK_BRANCH, form.bankBranch);
    // An exception before commit leaves the row and its opening deposit uncommitted together.
    Transaction unit;
    qint64 id = form.id;
    if (isNew(form)) {
        id = DB::generateRandomNumber(FundAcc::TABLE);
        KeyValues values{{FundAcc::ID, id}, {FundAcc::TYPE, qint64(bank ? FundAcc::TYPE_BANK : FundAcc::TYPE_CASH)}};
        values << texts;
        DB::insert(FundAcc::TABLE, values, true);
        const QString opening = Test::amountText(form.openingBalance);
        if (Test::tDecimal(opening).sign() > 0)
            FundAcc::writeMovement(Deposit::TABLE, 0,
                                   {{Deposit::FUND_ACC_ID, id},
                                    {Deposit::PRICE, opening},
                                    {Deposit::DATE_TIME, MyDate::currentDateTime()},
                                    {Deposit::INFO, QStringLiteral("موجودی اولیه")}});
    } else {
        // An existing holder gets its texts alone; type and openingBalance in the form are
        // ignored.
        DB::update(FundAcc::TABLE, texts, {{FundAcc::ID, id}}, true);
    }
    unit.commit();
    return id;
}

qint64 save(const Form &form, Img::TakenPicture *picture)
{
    const qint64 id = write(form);
    // The picture needs the final id and comes after the commit, so a failure here leaves the
    // holder saved.
    if (picture && picture->is_edited)
        Img::saveImage(*picture, FundAcc::preImageName, id);
    return id;
}

void remove(qint64 id)
{
    Transaction unit;
    // The default moves in the same transaction, so it is not committed pointing at a removed
    // holder.
    if (Settings::getInt(QStringLiteral("fund_def"), 1) == id)
        FundAcc::setDefId();
    FundAcc::remove(id);
    unit.commit();
}

} // namespace HolderEditing
