#include "records/BackBuySell.h"

#include "core/Common.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/Recompute.h"
#include "db/RecordKind.h"
#include "db/TableTail.h"

#include <algorithm>

QList<Colume> BackBuySell::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {BUYER_ID, INTEGER},
        {SELLER_ID, INTEGER},
        {AMOUNT, TEXT_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}

BackBuySell_i BackBuySell::getInstance(qint64 id)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT back_buy_sell_id, buyer_id, seller_id, date_time, invoice_info FROM back_buy_sell "
        "WHERE back_buy_sell_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, id);
    BackBuySell_i b;
    if (!st.step())
        return b;
    b.back_buy_sell_id = Test::tInt(st.text(0));
    b.buyer_id = Test::tInt(st.text(1));
    b.seller_id = Test::tInt(st.text(2));
    b.date_time = st.text(3);
    b.invoice_info = st.text(4);
    return b;
}

double BackBuySell::update(qint64 id)
{
    SqlConnection &c = DB::db();
    static const QString linesSql = QStringLiteral(
        "SELECT input, output, fee FROM in_out WHERE back_buy_sell_id = ? AND remove = 0");
    static const QString writeSql = QStringLiteral(
        "UPDATE back_buy_sell SET amount = ?, must_update = 0 WHERE back_buy_sell_id = ?");
    QList<double> lines;
    {
        SqlStatement st = c.prepare(linesSql);
        st.bind(1, id);
        while (st.step()) {
            const double quantity = std::max(Test::tDouble(st.text(0)), Test::tDouble(st.text(1)));
            lines << Common::multiply(quantity, Test::tDouble(st.text(2)));
        }
    }
    const double amount = Common::sum(lines);
    SqlStatement st = c.prepare(writeSql);
    st.bind(1, KeyValue::doubleText(amount));
    st.bind(2, id);
    st.exec();
    return amount;
}

static QList<qint64> returnIds(qint64 year, bool flaggedOnly)
{
    return Recompute::rowIds(BackBuySell::TABLE,
                             {flaggedOnly ? Recompute::Mode::Flagged : Recompute::Mode::All, year});
}

void BackBuySell::updateAll(qint64 year)
{
    for (qint64 id : returnIds(year, false))
        update(id);
}

void BackBuySell::mustUpdate(qint64 year)
{
    for (qint64 id : returnIds(year, true))
        update(id);
}

void BackBuySell::updateAll() { updateAll(DB::currentYear()); }
void BackBuySell::mustUpdate() { mustUpdate(DB::currentYear()); }

void BackBuySell::installRecompute()
{
    Recompute::setRoutine(BackBuySell::TABLE, [](const QList<qint64> &ids, const Recompute::Context &) {
        for (qint64 id : ids)
            update(id);
    });
}

RecordKind BackBuySell::kind()
{
    RecordKind k = RecordKind::synced(15, 4);
    k.views = {{QStringLiteral("ActivityViewBackFromBuySell"), QStringLiteral("مشاهده مرجوعی"),
                QStringLiteral("برگشت از فروش با موفقیت")}};
    k.printScreen = QStringLiteral("ActivityInvoiceA4");
    k.partyColumns = {QStringLiteral("buyer_id"), QStringLiteral("seller_id")};
    k.partyTable = QStringLiteral("person");
    k.recompute.place = 1;
    return k;
}
