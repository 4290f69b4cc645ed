// The mix of documents that the report centre's totals must get right.
#include "FixtureData.h"

#include "core/MyDate.h"
#include "db/DB.h"
#include "db/KeyValue.h"
#include "db/Tables.h"
#include "records/FundAcc.h"

#include <QDateTime>
#include <QVector>

namespace fixture {

namespace {

// Reads only column 0 of each row, so the query must select the id first. The callers order by id
// because the cases below are chosen by position in the list, and a fixed order keeps those
// choices repeatable.
QVector<qint64> reportIds(const QString &sql)
{
    QVector<qint64> ids;
    SqlStatement st = DB::db().prepare(sql);
    while (st.step())
        ids << st.int64(0);
    return ids;
}

// The list must not be empty, since index 0 would be read even then. Each call draws afresh, so
// two picks in a row can return the same id.
qint64 reportPick(QRandomGenerator &rng, const QVector<qint64> &ids)
{
    return ids[int(rng.bounded(quint32(ids.size())))];
}

double reportAmount(QRandomGenerator &rng)
{
    // The upper bound is exclusive, so the base runs from 1,000 to 4,999,000 in whole thousands.
    // About one amount in four gains a fraction: a draw of 12 gives 12000 or 12000.25.
    return double(rng.bounded(1u, 5000u)) * 1000 + (rng.bounded(4u) == 0 ? 0.25 : 0);
}

} // namespace

void writeReportRows(const Options &o, QRandomGenerator &rng, Counts &n)
{
    const QVector<qint64> persons =
        reportIds(QStringLiteral("SELECT person_id FROM person WHERE remove = 0 ORDER BY id"));
    // Every later reportPick over persons relies on this check.
    if (persons.isEmpty())
        return;
    // Leaves before any random number is drawn, so without the mix the caller's generator stays
    // where it was.
    if (!o.reportMix)
        return;

    // The treasury's own payments, cheques and costs are written with the holders (their
    // options); the mix turns some of them into the cases the totals must get right: payments
    // between two persons, payments with no person on one side, removed payments, and costs
    // that run over a span of days.
    const QVector<qint64> payments = reportIds(QStringLiteral("SELECT pay_recive_id FROM pay_recive ORDER BY id"));
    // Positions 3, 23, 43 get two persons, 4, 24, 44 get none, and 7, 57, 107 are removed. A
    // position ending in 7 never meets the first two tests, so the else-if chain hides no removal.
    for (int i = 0; i < payments.size(); ++i) {
        const qint64 id = payments[i];
        if (i % 20 == 3)
            DB::update("pay_recive",
                       {{"payer_id", reportPick(rng, persons)}, {"receiver_id", reportPick(rng, persons)}},
                       {{"pay_recive_id", id}}, false);
        else if (i % 20 == 4)
            DB::update("pay_recive", {{"payer_id", qint64(0)}, {"receiver_id", qint64(-1)}}, {{"pay_recive_id", id}},
                       false);
        else if (i % 50 == 7)
            DB::update("pay_recive", {{"remove", qint64(1)}}, {{"pay_recive_id", id}}, false);
    }
    const QVector<qint64> costs = reportIds(QStringLiteral("SELECT cost_id FROM cost ORDER BY id"));
    for (int i = 0; i < costs.size(); i += 3) {
        // A cost without a start date is left alone and uses up no random number. The others end 1
        // to 59 days after they start.
        const QString from = Tables::getStringValue("cost", "from_date", costs[i]);
        if (!from.isEmpty())
            DB::update("cost", {{"to_date", MyDate::dateAddDay(from, int(rng.bounded(1u, 60u)))}},
                       {{"cost_id", costs[i]}}, false);
    }
    // Removed payments no longer count in their holders' cached totals: recomputed in full.
    DB::db().exec(QStringLiteral("UPDATE fund_acc SET must_update = 1"));
    // Has to follow both the payment changes and the flag set just above.
    FundAcc::updateAll();

    // Persons added over the year 1402 (its first day is 2023-03-21).
    const qint64 yearStart = QDateTime(QDate(2023, 3, 21), QTime(0, 0)).toMSecsSinceEpoch();
    SqlStatement added =
        DB::db().prepare(QStringLiteral("UPDATE person SET insert_time_milli = ? WHERE person_id = ?"));
    for (qint64 p : persons) {
        // The day offset is 0 to 364 and the rest stays below one day, so the sum is less than 365
        // days past the start. The 64-bit cast matters: 364 days in milliseconds do not fit in 32
        // bits.
        added.bind(1, yearStart + qint64(rng.bounded(365u)) * 86400000 + qint64(rng.bounded(86400000u)));
        added.bind(2, p);
        added.step();
        // The one prepared statement serves all persons, and SQLite takes new bindings only after
        // a reset.
        added.reset();
    }

    // Invoices: some between two persons, discounts by amount and by percent (one of 100 %),
    // a few removed.
    const QVector<qint64> invoices = reportIds(QStringLiteral("SELECT buy_sell_id FROM buy_sell ORDER BY id"));
    // These tests are independent, so cases can combine: position 102 gets a percent discount and
    // is also removed. The two kinds of discount never meet, as they need different last digits.
    for (int i = 0; i < invoices.size(); ++i) {
        const qint64 id = invoices[i];
        if (i % 40 == 3)
            DB::update("buy_sell", {{"buyer_id", reportPick(rng, persons)}, {"seller_id", reportPick(rng, persons)}},
                       {{"buy_sell_id", id}}, false);
        if (i % 10 == 1)
            DB::update("buy_sell", {{"off", double(rng.bounded(1u, 50u)) * 1000}}, {{"buy_sell_id", id}}, false);
        // Only position 2 gets the full 100 %, so at least three invoices are needed for that
        // case. The others get 1 to 29.
        if (i % 10 == 2)
            DB::update("buy_sell", {{"off_percent", i == 2 ? 100.0 : double(rng.bounded(1u, 30u))}},
                       {{"buy_sell_id", id}}, false);
        if (i % 97 == 5)
            DB::update("buy_sell", {{"remove", qint64(1)}}, {{"buy_sell_id", id}}, false);
    }

    // Products with a sub-unit, and sale lines in it; service and invoice-cost lines.
    const QVector<qint64> products =
        reportIds(QStringLiteral("SELECT product_id FROM product WHERE is_advanced_product = 0 ORDER BY id"));
    // Changes positions 0, 7, 14 and so on, which the sale lines below aim for when they choose a
    // product.
    for (int i = 0; i < products.size(); i += 7)
        DB::update("product", {{"zarib", qint64(12)}, {"unit_sub", QStringLiteral("بسته")}},
                   {{"product_id", products[i]}}, false);
    const qint64 service =
        DB::insert("service", KeyValues{{"name", QStringLiteral("نصب")}, {"price", 150000.0}}, false);
    const qint64 cost =
        DB::insert("invoice_cost", KeyValues{{"name", QStringLiteral("حمل")}, {"price", 80000.0}}, false);
    for (int i = 0; i < invoices.size() && !products.isEmpty(); i += 9) {
        const qint64 id = invoices[i];
        // A side holding 0 or -1 loses to a real person id. When both sides are persons, the
        // larger id gets the lines.
        const qint64 person =
            std::max(Tables::getIntValue("buy_sell", "buyer_id", id), Tables::getIntValue("buy_sell", "seller_id", id));
        const QString when = Tables::getStringValue("buy_sell", "date_time", id);
        // Rounds the position down to a multiple of 7, so 18 gives 14, a product changed above if
        // the list is that long. The remainder keeps the index in range, and the loop condition
        // rules out division by zero.
        const qint64 product = products[(i / 7 * 7) % products.size()];
        // Takes the values by copy because it appends the columns shared by both lines of this
        // invoice.
        const auto line = [&](KeyValues v) {
            v << KeyValue("buy_sell_id", id) << KeyValue("person_id", person) << KeyValue("store_id", qint64(1))
              << KeyValue("date_time", when) << KeyValue("year", qint64(0)) << KeyValue("invoice_row_id", qint64(90));
            DB::insert("in_out", v, false);
            ++n.lines;
        };
        line({{"product_id", product},
              {"is_sub", qint64(1)},
              {"input", 0.0},
              {"output", 3.0},
              {"fee", 2500.0},
              {"price", 2500.0}});
        // Steps of 9 alternate between even and odd, so invoices 0 and 18 get the service and 9
        // and 27 the cost.
        if (i % 2 == 0)
            line({{"service_id", service}, {"input", 0.0}, {"output", 1.0}, {"fee", 150000.0}, {"price", 150000.0}});
        else
            line({{"invoice_cost_id", cost}, {"input", 0.0}, {"output", 1.0}, {"fee", 80000.0}, {"price", 80000.0}});
        // Set after both lines are in; the invoice is only flagged here, not recomputed.
        DB::update("buy_sell", {{"must_update", qint64(1)}}, {{"buy_sell_id", id}}, false);
    }

    // Returns of sales and of purchases, each with one line.
    for (int i = 0; i < std::max(1, int(invoices.size() / 30)) && !products.isEmpty(); ++i) {
        // One return per 30 invoices but at least one: 95 invoices give 3, and 10 give 1.
        const qint64 person = reportPick(rng, persons);
        const bool ofSale = rng.bounded(2u) == 0;
        const double price = reportAmount(rng);
        const QString when = jalaliDateTime(rng);
        // The side that is not a person holds -1. The row goes in first because its line needs the
        // new id.
        const qint64 back = DB::insert("back_buy_sell",
                                       KeyValues{{"buyer_id", ofSale ? person : qint64(-1)},
                                                 {"seller_id", ofSale ? qint64(-1) : person},
                                                 {"amount", price},
                                                 {"date_time", when},
                                                 {"year", qint64(0)}},
                                       false);
        // A returned sale brings one unit in, a returned purchase sends one out. Fee and price
        // repeat the document's amount, so the two rows agree.
        DB::insert("in_out",
                   KeyValues{{"product_id", reportPick(rng, products)},
                             {"store_id", qint64(1)},
                             {"back_buy_sell_id", back},
                             {"person_id", person},
                             {"input", ofSale ? 1.0 : 0.0},
                             {"output", ofSale ? 0.0 : 1.0},
                             {"fee", price},
                             {"price", price},
                             {"date_time", when},
                             {"year", qint64(0)}},
                   false);
        ++n.returns;
        ++n.lines;
    }
    // Comes last so that the flag covers the changes to invoices and returns above.
    DB::db().exec(QStringLiteral("UPDATE person SET must_update = 1"));
}

} // namespace fixture
