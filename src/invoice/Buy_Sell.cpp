/*
 * Defines the invoice table and keeps the stored amount and pay of an invoice in line with its
 * lines, payments and discount. update() computes both from the database and writes them back; the
 * other routines choose which invoices go through it, by year, by flag or from a list of ids that
 * Recompute supplies.
 */
#include "invoice/Buy_Sell.h"

#include "core/Common.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/Recompute.h"
#include "db/TableTail.h"

#include <algorithm>

QList<Colume> Buy_Sell::first_columes() const
{
    // The table has two keys: id numbers the row, while buy_sell_id is the one by which update()
    // finds the invoice and its lines and payments.
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {BUYER_ID, INTEGER},
        {SELLER_ID, INTEGER},
        {AMOUNT, TEXT_DEFAULT},
        {NAME, TEXT_DEFAULT},
        {PAY, TEXT_DEFAULT},
        {OFF, TEXT_DEFAULT},
        {OFF_PERCENT, TEXT_DEFAULT},
        {HAVE_TAX, INTEGER},
        {INVOICE_NUMBER, INTEGER_DEFAULT},
        {INVOICE_INFO, TEXT_DEFAULT},
        {TRACKING_CODE, TEXT_DEFAULT},
        {SEND_STATUS, INTEGER_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::MustUpdate | TableTail::Year);
    return columns;
}

qint64 Buy_Sell::get_buyer_id(qint64 id)
{
    return Tables::getIntValue(TABLE, BUYER_ID, id);
}

qint64 Buy_Sell::get_seller_id(qint64 id)
{
    return Tables::getIntValue(TABLE, SELLER_ID, id);
}

// Returns the amount after discount; id 0 stands for no invoice and gives 0 without touching the
// database.
double Buy_Sell::update(qint64 id)
{
    if (id == 0)
        return 0;
    SqlConnection &c = DB::db();
    // Lines and payments of every fiscal year: an invoice owns them wherever they were saved.
    static const QString linesSql = QStringLiteral(
        "SELECT input, output, price FROM in_out WHERE buy_sell_id = ? AND remove = 0");
    static const QString paysSql = QStringLiteral(
        "SELECT amount FROM pay_recive WHERE buy_sell_id = ? AND remove = 0");
    static const QString offSql = QStringLiteral(
        "SELECT off, off_percent FROM buy_sell WHERE buy_sell_id = ? AND remove = 0 LIMIT 1");
    static const QString writeSql = QStringLiteral(
        "UPDATE buy_sell SET amount = ?, pay = ?, must_update = 0 WHERE buy_sell_id = ?");

    QList<double> lines;
    {
        SqlStatement st = c.prepare(linesSql);
        st.bind(1, id);
        while (st.step()) {
            // The larger of input and output is the quantity, so one formula serves both
            // directions: input 0, output 3 and price 100 give 300.
            const double quantity = std::max(Test::tDouble(st.text(0)), Test::tDouble(st.text(1)));
            lines << Common::multiply(quantity, Test::tDouble(st.text(2)));
        }
    }
    const double lineSum = Common::sum(lines);

    QList<double> pays;
    {
        SqlStatement st = c.prepare(paysSql);
        st.bind(1, id);
        while (st.step())
            pays << Test::tDouble(st.text(0));
    }
    const double pay = Common::sum(pays);

    double discount = 0;
    {
        SqlStatement st = c.prepare(offSql);
        st.bind(1, id);
        if (st.step()) {
            discount = Test::tDouble(st.text(0));
            const double percent = Test::tDouble(st.text(1));
            // A percentage above 0 replaces the fixed discount. With lines of 300, off 50 and
            // off_percent 10, the discount is 30 and the amount 270.
            if (percent > 0)
                discount = Common::multiply(lineSum, percent) / 100;
        }
    }
    const double amount = Common::sum2(lineSum, -discount);

    // Both totals and the cleared must_update flag go into one statement, so the flag does not
    // drop without the new totals.
    SqlStatement st = c.prepare(writeSql);
    st.bind(1, KeyValue::doubleText(amount));
    st.bind(2, KeyValue::doubleText(pay));
    st.bind(3, id);
    st.exec();
    return amount;
}

static QList<qint64> invoiceIds(qint64 year, bool flaggedOnly)
{
    return Recompute::rowIds(Recompute::BuySell,
                             {flaggedOnly ? Recompute::Mode::Flagged : Recompute::Mode::All, year});
}

void Buy_Sell::updateAll(qint64 year)
{
    for (qint64 id : invoiceIds(year, false))
        update(id);
}

void Buy_Sell::mustUpdate(qint64 year)
{
    for (qint64 id : invoiceIds(year, true))
        update(id);
}

void Buy_Sell::updateAll() { updateAll(DB::currentYear()); }
void Buy_Sell::mustUpdate() { mustUpdate(DB::currentYear()); }

void Buy_Sell::installRecompute()
{
    Recompute::setRoutine(Recompute::BuySell, [](const QList<qint64> &ids, const Recompute::Context &) {
        // The ids arrive already chosen, so the context is not needed.
        for (qint64 id : ids)
            update(id);
    });
}
