#include "records/Pay_Recive.h"

#include "core/Test.h"
#include "db/DB.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"

QList<Colume> Pay_Recive::first_columes() const
{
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

Pay_Recive_i Pay_Recive::getInstance(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT pay_recive_id, buy_sell_id, fund_acc_id, payer_id, receiver_id, amount, method, info, date_time, "
        "update_time_milli, insert_time_milli FROM pay_recive WHERE pay_recive_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, id);
    Pay_Recive_i p;
    if (!st.step())
        return p;
    p.pay_recive_id = Test::tInt(st.text(0));
    p.buy_sell_id = Test::tInt(st.text(1));
    p.fund_acc_id = Test::tInt(st.text(2));
    p.payer_id = Test::tInt(st.text(3));
    p.receiver_id = Test::tInt(st.text(4));
    p.amount = Test::tDouble(st.text(5));
    p.method = st.text(6);
    p.info = st.text(7);
    p.date_time = st.text(8);
    p.update_time_milli = Test::tInt(st.text(9));
    p.insert_time_milli = Test::tInt(st.text(10));
    return p;
}

RecordKind Pay_Recive::kind()
{
    RecordKind k = RecordKind::synced(3, 2);
    // A receipt is a payment whose receiver is the shop (-1).
    k.views = {{QStringLiteral("ActivityViewPayResive"), QStringLiteral("مشاهده دریافت و پرداخت"),
                QStringLiteral("پرداخت با موفقیت")},
               {QStringLiteral("ActivityViewPayResive"), {}, QStringLiteral("دریافت با موفقیت")}};
    const auto isReceipt = [](qint64 id) { return Tables::getIntValue(TABLE, QStringLiteral("receiver_id"), id) == -1; };
    k.viewOf = [isReceipt](qint64 id) { return isReceipt(id) ? 1 : 0; };
    k.afterSave = [isReceipt](qint64 id) {
        return isReceipt(id) ? RecordKind::AfterSave::Receipt : RecordKind::AfterSave::View;
    };
    k.messageScreen = QStringLiteral("SmsPanel.sendReciveSms");
    return k;
}
