#include "records/FundAcc.h"

#include "db/DB.h"
#include "db/DefaultRows.h"
#include "db/RecordKind.h"
#include "db/Settings.h"
#include "db/TableTail.h"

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
    const auto outcome = DefaultRows::ensureSingleLiveRow(TABLE, ID, 1, {{TYPE, qint64(TYPE_CASH)}}, [] {
        KeyValues values{{ID, qint64(1)}, {TYPE, qint64(TYPE_CASH)}, {NAME, QStringLiteral("صندوق اولیه")}};
        DefaultRows::addSystemUser(values);
        DB::insert(TABLE, values, false);
        setDefId(false);
    });
    // The kept copy's cached totals may stem from either copy: recompute them.
    if (outcome == DefaultRows::Outcome::Repaired)
        Tables::mustUpdate(TABLE, 1);
    SqlStatement st = DB::db().prepare(QStringLiteral("DELETE FROM fund_acc WHERE fund_acc_id = 1 AND type = ''"));
    st.exec();
}

qint64 FundAcc::getDefId()
{
    const qint64 id = Settings::getInt(QStringLiteral("fund_def"), 1);
    return id == 0 ? 1 : id;
}

void FundAcc::setDefId(bool sendServer)
{
    Settings::setString(QStringLiteral("fund_def"), QStringLiteral("1"), sendServer);
}

RecordKind FundAcc::kind()
{
    RecordKind k = RecordKind::synced(10);
    k.traits.defaultRows = &FundAcc::addPreFund;
    // A cash box is type 1; anything else is shown as a bank account.
    k.views = {{QStringLiteral("ActivityViewFund"), QStringLiteral("مشاهده صندوق"), QStringLiteral("صندوق با موفقیت")},
               {QStringLiteral("ActivityViewAcc"), QStringLiteral("مشاهده حساب بانکی"), QStringLiteral("حساب بانکی با موفقیت")}};
    k.viewOf = [](qint64 id) { return Tables::getIntValue(TABLE, QStringLiteral("type"), id) == 1 ? 0 : 1; };
    k.picture = MyIcons::Kind::Bank;
    k.recompute.place = 4;
    return k;
}

QString FundAcc::getName(qint64 id) { return Tables::getStringValue(TABLE, NAME, id); }
