/*
 * Recomputes the figures of the reports directly from the stored rows, so that another computation
 * can be checked or timed against them. The functions build SQL text, prepare it on the open
 * account database, bind the year as ?1 and, where a period applies, its bounds as ?2 and ?3, then
 * read the result row. They share no state beyond that database and write nothing to it.
 * Throughout, an id of -1 on a document's side is the shop, removed documents are left out, and
 * amounts are cast to REAL before they are summed.
 */
#pragma once

// The person totals of the report centre computed by plain SQLite alone (GROUP BY, double
// sums): the yardstick of the report totals test and the baseline of bench_reports.

#include "db/DB.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <functional>

namespace fixture {

// Totals over all persons. The first four fields follow the year and the period, while the debtor
// and creditor fields follow the year alone. A debtor has a balance above zero and a creditor one
// below, so creditorTotal is zero or negative, and a person with a balance of exactly zero is in
// neither count.
struct BarePersonTotals
{
    double buy = 0, sell = 0, pay = 0, receive = 0;
    qint64 personCount = 0, debtorCount = 0, creditorCount = 0;
    double debtorTotal = 0, creditorTotal = 0;
    double mostBuy = 0, mostSell = 0, mostPay = 0, mostReceive = 0;
};

// A period of long dates (both 0: none) and of creation times (both 0: none).
inline BarePersonTotals barePersonTotals(qint64 year, qint64 fromLong, qint64 toLong, qint64 fromMilli, qint64 toMilli)
{
    BarePersonTotals t;
    // The creation times alone switch the period on, so a caller passes both pairs of bounds or
    // neither. The long dates limit the documents and the creation times limit the count of
    // persons.
    const bool period = fromMilli >= 1 && toMilli >= 1;
    // Turns the first ten characters of a date into a number that sorts by date: "1402/03/05 -
    // 10:20:30" becomes 14020305. The bounds must have the same year, month, day form.
    const QString longDate =
        QStringLiteral("CAST(REPLACE(REPLACE(SUBSTR(date_time, 1, 10), '/', ''), '-', '') AS INTEGER)");
    const QString inPeriod =
        period ? QStringLiteral(" AND ") + longDate + QStringLiteral(" BETWEEN ?2 AND ?3") : QString();
    // A template for one side of a document: it passes if it is the shop or a live person. arg()
    // fills both places of %1 with the same column or expression.
    const QString live = QStringLiteral("(%1 = -1 OR %1 IN (SELECT person_id FROM person WHERE remove = 0))");
    // ?2 and ?3 exist in the text only when there is a period, so they are bound under the same
    // condition that added them.
    const auto bind = [&](SqlStatement &st) {
        st.bind(1, year);
        if (period) {
            st.bind(2, fromLong);
            st.bind(3, toLong);
        }
    };
    {
        // MAX(buyer_id, seller_id) picks the person's side, since the shop's -1 is the smaller:
        // buyer -1 and seller 7 give 7. An invoice between two persons enters neither sum. TOTAL
        // gives 0.0 instead of NULL when nothing matches, and an aggregate without GROUP BY yields
        // one row even then, so the step needs no test.
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT TOTAL(CASE WHEN buyer_id = -1 THEN CAST(amount AS REAL) END), "
                           "TOTAL(CASE WHEN buyer_id != -1 AND seller_id = -1 THEN CAST(amount AS REAL) END) "
                           "FROM buy_sell WHERE remove = 0 AND year = ?1 AND ")
            + live.arg(QStringLiteral("MAX(buyer_id, seller_id)")) + inPeriod);
        bind(st);
        st.step();
        t.buy = st.real(0);
        t.sell = st.real(1);
    }
    {
        // A payment between two persons counts on both sides, unlike such an invoice: 100 from
        // person 5 to person 8 adds 100 to pay and 100 to receive. Both sides must be the shop or
        // live persons.
        SqlStatement st = DB::db().prepare(
            QStringLiteral(
                "SELECT TOTAL(CASE WHEN payer_id = -1 OR (payer_id >= 1 AND receiver_id >= 1) THEN CAST(amount AS REAL) END), "
                "TOTAL(CASE WHEN (receiver_id = -1 AND payer_id != -1) OR (payer_id >= 1 AND receiver_id >= 1) "
                "THEN CAST(amount AS REAL) END) FROM pay_recive WHERE remove = 0 AND year = ?1 AND ")
            + live.arg(QStringLiteral("payer_id")) + QStringLiteral(" AND ") + live.arg(QStringLiteral("receiver_id"))
            + inPeriod);
        bind(st);
        st.step();
        t.pay = st.real(0);
        t.receive = st.real(1);
    }
    {
        // This text has its own two parameters, the creation times, and no year, so the shared
        // bind does not fit it.
        SqlStatement st = DB::db().prepare(
            period ? QStringLiteral(
                "SELECT COUNT(*) FROM person WHERE remove = 0 AND CAST(insert_time_milli AS INTEGER) BETWEEN ? AND ?")
                   : QStringLiteral("SELECT COUNT(*) FROM person WHERE remove = 0"));
        if (period) {
            st.bind(1, fromMilli);
            st.bind(2, toMilli);
        }
        st.step();
        t.personCount = st.int64(0);
    }
    {
        // Balances: the cached sums and the cheques of the year (not those in state 3); an
        // endorsee gains the cheque, anyone else it names gets the payer's loss and the
        // receiver's gain.
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "WITH c AS (SELECT id, payer_id pa, receiver_id re, transfer_to_id tr, CAST(amount AS REAL) a FROM cheque "
            "           WHERE remove = 0 AND year = ?1 AND is_passed != 3), "
            "roles AS (SELECT id, pa AS p, pa, re, tr, a FROM c WHERE pa != 0 UNION SELECT id, re, pa, re, tr, a FROM c WHERE re != 0 "
            "          UNION SELECT id, tr, pa, re, tr, a FROM c WHERE tr != 0), "
            "cs AS (SELECT p, TOTAL(CASE WHEN tr = p THEN a ELSE (CASE WHEN pa > 0 THEN -a ELSE 0 END) + (CASE WHEN re > 0 THEN a ELSE 0 END) END) s "
            "       FROM roles GROUP BY p), "
            "b AS (SELECT CAST(sell AS REAL) - CAST(buy AS REAL) + CAST(pay AS REAL) - CAST(receive AS REAL) + CAST(back_from_buy AS REAL) "
            "      - CAST(back_from_sell AS REAL) + IFNULL(cs.s, 0) v FROM person LEFT JOIN cs ON cs.p = person.person_id WHERE remove = 0) "
            "SELECT TOTAL(v > 0), TOTAL(CASE WHEN v > 0 THEN v END), TOTAL(v < 0), TOTAL(CASE WHEN v < 0 THEN v END) FROM b"));
        // Only the year is bound: balances ignore the period. The roles are joined by UNION, not
        // UNION ALL, so a cheque that names one person twice, say as payer and endorsee, gives
        // that person one row. A cheque of 100 from person 5 to the shop, endorsed to person 8,
        // lowers the balance of 5 by 100 and raises that of 8 by 100. The LEFT JOIN keeps persons
        // without cheques, whose balance is then the cached sums alone.
        st.bind(1, year);
        st.step();
        // TOTAL over a comparison adds ones and zeros, so it is a count, but one returned as a
        // floating-point number.
        t.debtorCount = qint64(st.real(0));
        t.debtorTotal = st.real(1);
        t.creditorCount = qint64(st.real(2));
        t.creditorTotal = st.real(3);
    }
    {
        // The largest turnovers of live persons: an invoice for each of its sides, a payment as
        // a receipt from its payer and a payment to its receiver.
        const QString dates =
            period ? QStringLiteral(" AND ") + longDate + QStringLiteral(" BETWEEN ?2 AND ?3") : QString();
        // Each document is unfolded into one row per side and then summed per person. Here UNION
        // ALL is needed, since two invoices of the same person and amount must both stay. The
        // second arm of each pair skips documents with the same id on both sides, which would
        // otherwise count twice. Payments carry NULL in isbuy, so neither invoice sum takes them.
        // The four maxima are independent and may belong to four different persons.
        SqlStatement st = DB::db().prepare(
            QStringLiteral(
                "WITH t AS ("
                " SELECT buyer_id p, buyer_id = -1 isbuy, 0 ispay, CAST(amount AS REAL) a FROM buy_sell WHERE remove = 0 AND year = ?1")
            + dates
            + QStringLiteral(
                " UNION ALL SELECT seller_id, buyer_id = -1, 0, CAST(amount AS REAL) FROM buy_sell WHERE remove = 0 AND year = ?1 "
                "AND seller_id != buyer_id")
            + dates
            + QStringLiteral(
                " UNION ALL SELECT payer_id, NULL, 0, CAST(amount AS REAL) FROM pay_recive WHERE remove = 0 AND year = ?1")
            + dates
            + QStringLiteral(
                " UNION ALL SELECT receiver_id, NULL, 1, CAST(amount AS REAL) FROM pay_recive WHERE remove = 0 AND year = ?1 "
                "AND receiver_id != payer_id")
            + dates
            + QStringLiteral(
                "), g AS (SELECT p, TOTAL(CASE WHEN isbuy = 1 THEN a END) buy, TOTAL(CASE WHEN isbuy = 0 THEN a END) sell, "
                "TOTAL(CASE WHEN isbuy IS NULL AND ispay = 1 THEN a END) pay, "
                "TOTAL(CASE WHEN isbuy IS NULL AND ispay = 0 THEN a END) receive FROM t "
                "WHERE p IN (SELECT person_id FROM person WHERE remove = 0) GROUP BY p) "
                "SELECT MAX(buy), MAX(sell), MAX(pay), MAX(receive) FROM g"));
        bind(st);
        // MAX without GROUP BY yields a row even when no person has a turnover. The floor of zero
        // keeps the figures from going negative.
        if (st.step()) {
            t.mostBuy = std::max(0.0, st.real(0));
            t.mostSell = std::max(0.0, st.real(1));
            t.mostPay = std::max(0.0, st.real(2));
            t.mostReceive = std::max(0.0, st.real(3));
        }
    }
    return t;
}

// Quantities are in main units, while inputPaid and outputReceived are money. The stock fields
// describe the present cache and depend on neither the year nor the period, and a product with a
// stock of zero or less counts as out of stock.
struct BareProductTotals
{
    qint64 productCount = 0, inStockCount = 0, outOfStockCount = 0;
    double inputQuantity = 0, inputPaid = 0, outputQuantity = 0, outputReceived = 0, stockTotal = 0;
    double mostInput = 0, mostOutput = 0;
};

// The products panel's totals by plain SQLite: the movements of live products (transfers and
// lines without a product left out), the stock cache per live product, the largest input and
// output per product. A period of long dates and of creation times as above.
inline BareProductTotals bareProductTotals(qint64 year, qint64 fromLong, qint64 toLong, qint64 fromMilli,
                                           qint64 toMilli)
{
    BareProductTotals t;
    const bool period = fromMilli >= 1 && toMilli >= 1;
    // The column carries the alias m because this condition is spliced into queries that join the
    // movements to products.
    const QString longDate =
        QStringLiteral("CAST(REPLACE(REPLACE(SUBSTR(m.date_time, 1, 10), '/', ''), '-', '') AS INTEGER)");
    const QString inPeriod =
        period ? QStringLiteral(" AND ") + longDate + QStringLiteral(" BETWEEN ?2 AND ?3") : QString();
    // One row per product id, so that the join cannot multiply a movement when an id occurs more
    // than once. z is the number of sub-units in a main unit.
    const QString live =
        QStringLiteral("(SELECT product_id, CAST(zarib AS REAL) z FROM product WHERE remove = 0 GROUP BY product_id)");
    const auto bind = [&](SqlStatement &st) {
        st.bind(1, year);
        if (period) {
            st.bind(2, fromLong);
            st.bind(3, toLong);
        }
    };
    {
        SqlStatement st = DB::db().prepare(
            period ? QStringLiteral(
                "SELECT COUNT(*) FROM product WHERE remove = 0 AND CAST(insert_time_milli AS INTEGER) BETWEEN ? AND ?")
                   : QStringLiteral("SELECT COUNT(*) FROM product WHERE remove = 0"));
        if (period) {
            st.bind(1, fromMilli);
            st.bind(2, toMilli);
        }
        st.step();
        t.productCount = st.int64(0);
    }
    {
        // q is the row's quantity in main units: 6 sub-units with z = 12 give 0.5, and without a
        // usable z the quantity stands as entered. Money multiplies the quantity as entered by the
        // row's price, so those 6 at a price of 10 make 60, not 5. A row with an input above zero
        // counts as input even if it also has an output. The two-argument MAX is SQLite's per-row
        // function, not the aggregate.
        SqlStatement st = DB::db().prepare(
            QStringLiteral(
                "WITH r AS (SELECT CAST(m.input AS REAL) i, CAST(m.output AS REAL) o, CAST(m.price AS REAL) pr, "
                "MAX(CAST(m.input AS REAL), CAST(m.output AS REAL)) / (CASE WHEN m.is_sub = 1 AND p.z > 0 THEN p.z ELSE 1 END) q "
                "FROM in_out m JOIN ")
            + live
            + QStringLiteral(
                " p ON p.product_id = m.product_id WHERE m.remove = 0 AND m.year = ?1 "
                "AND COALESCE(m.from_store_id, 0) <= 0 AND NOT (m.product_id = 0 AND COALESCE(m.sku_id, 0) = 0)")
            + inPeriod
            + QStringLiteral(
                ") SELECT TOTAL(CASE WHEN i > 0 THEN q END), TOTAL(CASE WHEN i > 0 THEN i * pr END), "
                "TOTAL(CASE WHEN i <= 0 AND o > 0 THEN q END), TOTAL(CASE WHEN i <= 0 AND o > 0 THEN o * pr END) FROM r"));
        bind(st);
        st.step();
        t.inputQuantity = st.real(0);
        t.inputPaid = st.real(1);
        t.outputQuantity = st.real(2);
        t.outputReceived = st.real(3);
    }
    {
        // The LEFT JOIN keeps products without a stock row, which come out as 0 and count as out
        // of stock. Main units of 5 in and 3 out with sub-units of 18 in and 12 out at z = 12 give
        // 2 + 6 / 12 = 2.5. Without a z above zero the sub-units are ignored. The total adds
        // positive stocks only, so a product below zero does not reduce it.
        SqlStatement st = DB::db().prepare(
            QStringLiteral(
                "WITH s AS (SELECT p.product_id, TOTAL(CAST(i.input AS REAL) - CAST(i.output AS REAL)) + "
                "(CASE WHEN p.z > 0 THEN TOTAL(CAST(i.sub_input AS REAL) - CAST(i.sub_output AS REAL)) / p.z ELSE 0 END) v "
                "FROM ")
            + live
            + QStringLiteral(" p LEFT JOIN inventory i ON i.product_id = p.product_id GROUP BY p.product_id) "
                             "SELECT TOTAL(v > 0), TOTAL(v <= 0), TOTAL(CASE WHEN v > 0 THEN v END) FROM s"));
        st.step();
        t.inStockCount = qint64(st.real(0));
        t.outOfStockCount = qint64(st.real(1));
        t.stockTotal = st.real(2);
    }
    {
        // Main and sub-unit quantities are summed apart and the sub-units divided once per
        // product. This differs from the totals above in three ways: rows with a
        // production_inout_id of -1 are left out, a row with both an input and an output counts in
        // both sums, and sub-units of a product without a z above zero add nothing.
        SqlStatement st = DB::db().prepare(
            QStringLiteral("WITH g AS (SELECT p.product_id, p.z, "
                           "TOTAL(CASE WHEN COALESCE(m.is_sub, 0) != 1 THEN CAST(m.input AS REAL) END) i, "
                           "TOTAL(CASE WHEN m.is_sub = 1 THEN CAST(m.input AS REAL) END) si, "
                           "TOTAL(CASE WHEN COALESCE(m.is_sub, 0) != 1 THEN CAST(m.output AS REAL) END) o, "
                           "TOTAL(CASE WHEN m.is_sub = 1 THEN CAST(m.output AS REAL) END) so FROM in_out m JOIN ")
            + live
            + QStringLiteral(" p ON p.product_id = m.product_id WHERE m.remove = 0 AND m.year = ?1 "
                             "AND COALESCE(m.from_store_id, 0) < 1 AND COALESCE(m.production_inout_id, 0) != -1")
            + inPeriod
            + QStringLiteral(" GROUP BY p.product_id) SELECT MAX(i + CASE WHEN z > 0 THEN si / z ELSE 0 END), "
                             "MAX(o + CASE WHEN z > 0 THEN so / z ELSE 0 END) FROM g"));
        bind(st);
        // As with the persons, one row comes back even without movements, and the results are held
        // at zero or above.
        if (st.step()) {
            t.mostInput = std::max(0.0, st.real(0));
            t.mostOutput = std::max(0.0, st.real(1));
        }
    }
    return t;
}

// The leader of a ranking by plain SQLite: the largest total of one person (the other side of
// the shop's documents) or one product or variant (main units, transfers left out), and how
// many rows are behind it. A period of long dates as above (both 0: none).
struct BareLeader
{
    double total = 0;
    qint64 count = 0;
};
// The key picks the ranking: four keys rank persons over invoices or payments, most_input ranks
// products by input, and any other key ranks them by output. Unlike the totals above, the period
// is switched on by the long dates themselves, as no creation time plays a part.
inline BareLeader bareRankingLeader(const QString &key, qint64 year, qint64 fromLong, qint64 toLong)
{
    const bool period = fromLong >= 1 && toLong >= 1;
    const QString longDate =
        QStringLiteral("CAST(REPLACE(REPLACE(SUBSTR(date_time, 1, 10), '/', ''), '-', '') AS INTEGER)");
    const QString inPeriod =
        period ? QStringLiteral(" AND ") + longDate + QStringLiteral(" BETWEEN ?2 AND ?3") : QString();
    // Here the shop itself is shut out, since it must not appear in a ranking of persons.
    const QString livePerson =
        QStringLiteral(" AND %1 != -1 AND %1 IN (SELECT person_id FROM person WHERE remove = 0)");
    QString sql;
    if (key == QLatin1String("most_buy") || key == QLatin1String("most_sell") || key == QLatin1String("most_pay")
        || key == QLatin1String("most_recive")) {
        const bool invoices = key == QLatin1String("most_buy") || key == QLatin1String("most_sell");
        const QString table = invoices ? QStringLiteral("buy_sell") : QStringLiteral("pay_recive");
        QString side, shop;
        // The shop is held to one side and the ranking groups by the other: most_buy takes
        // invoices with buyer_id = -1 and ranks their sellers. The last branch serves most_pay,
        // the payments the shop made, ranked by receiver.
        if (key == QLatin1String("most_buy"))
            side = QStringLiteral("seller_id"), shop = QStringLiteral("buyer_id");
        else if (key == QLatin1String("most_sell"))
            side = QStringLiteral("buyer_id"), shop = QStringLiteral("seller_id");
        else if (key == QLatin1String("most_recive"))
            side = QStringLiteral("payer_id"), shop = QStringLiteral("receiver_id");
        else
            side = QStringLiteral("receiver_id"), shop = QStringLiteral("payer_id");
        sql = QStringLiteral("SELECT TOTAL(CAST(amount AS REAL)) t, COUNT(*) FROM ") + table
              + QStringLiteral(" WHERE remove = 0 AND year = ?1 AND ") + shop + QStringLiteral(" = -1")
              + livePerson.arg(side) + inPeriod + QStringLiteral(" GROUP BY ") + side
              + QStringLiteral(" ORDER BY t DESC LIMIT 1");
    } else {
        const QString column = key == QLatin1String("most_input") ? QStringLiteral("input") : QStringLiteral("output");
        // Each variant is ranked on its own, and a product's rows without a variant form a further
        // group under 0. Sub-units are divided by zarib row by row, so 24 sub-units at 12 count as
        // 2. Rows with nothing in the ranked column are skipped and do not raise the count, and
        // rows of a removed variant are left out. The replace works on a copy of the period
        // condition and ties its date to the movement's alias.
        sql =
            QStringLiteral("SELECT TOTAL(CAST(m.") + column
            + QStringLiteral(
                " AS REAL) / (CASE WHEN m.is_sub = 1 AND CAST(p.zarib AS REAL) > 0 THEN CAST(p.zarib AS REAL) ELSE 1 END)) t, "
                "COUNT(*) FROM in_out m JOIN product p ON p.product_id = m.product_id AND p.remove = 0 "
                "WHERE m.remove = 0 AND m.year = ?1 AND COALESCE(m.from_store_id, 0) < 1 AND CAST(m.")
            + column
            + QStringLiteral(
                " AS REAL) != 0 AND (COALESCE(m.sku_id, 0) < 1 OR m.sku_id IN (SELECT sku_id FROM sku WHERE remove = 0))")
            + QString(inPeriod).replace(QStringLiteral("date_time"), QStringLiteral("m.date_time"))
            + QStringLiteral(
                " GROUP BY m.product_id, CASE WHEN m.sku_id >= 1 THEN m.sku_id ELSE 0 END ORDER BY t DESC LIMIT 1");
    }
    SqlStatement st = DB::db().prepare(sql);
    st.bind(1, year);
    if (period) {
        st.bind(2, fromLong);
        st.bind(3, toLong);
    }
    BareLeader leader;
    // Because of the GROUP BY there is no row at all when nothing matches, unlike the plain
    // aggregates above, and the leader then keeps its zeros.
    if (st.step()) {
        leader.total = st.real(0);
        leader.count = st.int64(1);
    }
    return leader;
}

// Endorsed cheques are a part of the received ones, not an addition to them, so the transfer
// fields must not be added to the received fields.
struct BareFinancialTotals
{
    qint64 fundCount = 0, accCount = 0, receivedChequeCount = 0, payedChequeCount = 0, transferChequeCount = 0;
    qint64 dueInChequeCount = 0, dueOutChequeCount = 0;
    double depositToFund = 0, depositToAcc = 0, withdrawalFromFund = 0, withdrawalFromAcc = 0, costs = 0;
    double receivedCheques = 0, payedCheques = 0, transferCheques = 0;
};

// The financial panel's totals by plain SQLite, for all time (the costs' whole prices).
inline BareFinancialTotals bareFinancialTotals(qint64 year)
{
    BareFinancialTotals t;
    // Runs one query and hands its row to the caller's function. The year is bound only if the
    // text has a parameter, because the query for the holders has none.
    const auto one = [&](const QString &sql, const std::function<void(SqlStatement &)> &take) {
        SqlStatement st = DB::db().prepare(sql);
        if (st.parameterCount() > 0)
            st.bind(1, year);
        if (st.step())
            take(st);
    };
    // Type 1 feeds the fund figures and type 2 the account figures, here and in the deposits and
    // withdrawals below.
    one(QStringLiteral("SELECT TOTAL(type = 1), TOTAL(type = 2) FROM fund_acc WHERE remove = 0"),
        [&](SqlStatement &st) {
            t.fundCount = qint64(st.real(0));
            t.accCount = qint64(st.real(1));
        });
    // Both tables are read by the same text, and the flag chooses the fields to fill. The inner
    // query gives one row per holder, so a movement is added once, and movements of a removed
    // holder drop out with the join.
    for (const bool deposits : {true, false}) {
        const QString table = deposits ? QStringLiteral("deposit") : QStringLiteral("withdrawal");
        one(QStringLiteral(
                "SELECT TOTAL(CASE WHEN h.type = 1 THEN CAST(m.price AS REAL) END), TOTAL(CASE WHEN h.type = 2 THEN "
                "CAST(m.price AS REAL) END) FROM ")
                + table
                + QStringLiteral(
                    " m JOIN (SELECT fund_acc_id, type FROM fund_acc WHERE remove = 0 GROUP BY fund_acc_id) h "
                    "ON h.fund_acc_id = m.fund_acc_id WHERE m.remove = 0 AND m.year = ?1"),
            [&](SqlStatement &st) {
                (deposits ? t.depositToFund : t.withdrawalFromFund) = st.real(0);
                (deposits ? t.depositToAcc : t.withdrawalFromAcc) = st.real(1);
            });
    }
    // The columns are read by position, so their order must match the indexes below. A cheque of
    // 100 from person 5 to the shop, endorsed to person 8, adds one and 100 to both the received
    // and the transfer figures. The state of a cheque is not looked at, so those in state 3 count
    // here, though they do not in the balances.
    one(QStringLiteral(
            "SELECT TOTAL(payer_id = -1), TOTAL(CASE WHEN payer_id = -1 THEN CAST(amount AS REAL) END), "
            "TOTAL(payer_id != -1 AND receiver_id = -1), TOTAL(CASE WHEN payer_id != -1 AND receiver_id = -1 THEN CAST(amount AS REAL) END), "
            "TOTAL(payer_id != -1 AND receiver_id = -1 AND CAST(transfer_to_id AS REAL) > 0), "
            "TOTAL(CASE WHEN payer_id != -1 AND receiver_id = -1 AND CAST(transfer_to_id AS REAL) > 0 THEN CAST(amount AS REAL) END), "
            "TOTAL(due_date != '' AND payer_id = -1), TOTAL(due_date != '' AND payer_id != -1 AND receiver_id = -1) "
            "FROM cheque WHERE remove = 0 AND year = ?1"),
        [&](SqlStatement &st) {
            t.payedChequeCount = qint64(st.real(0));
            t.payedCheques = st.real(1);
            t.receivedChequeCount = qint64(st.real(2));
            t.receivedCheques = st.real(3);
            t.transferChequeCount = qint64(st.real(4));
            t.transferCheques = st.real(5);
            t.dueOutChequeCount = qint64(st.real(6));
            t.dueInChequeCount = qint64(st.real(7));
        });
    one(QStringLiteral("SELECT TOTAL(CAST(price AS REAL)) FROM cost WHERE remove = 0 AND year = ?1"),
        [&](SqlStatement &st) { t.costs = st.real(0); });
    return t;
}

// One person's transaction report by plain SQL over the same rows: the eight summary figures
// and the closing balance (what the person owes), read the shop's side of each document.
struct BarePersonLedger
{
    // Each figure is a plain sum without a sign; the signs are applied in closing().
    double buy = 0, sell = 0, pay = 0, receive = 0, chequePay = 0, chequeReceive = 0, backFromBuy = 0, backFromSell = 0;
    // Sales to the person and money or cheques given to them raise what they owe; purchases,
    // receipts and returned sales lower it. Sales of 500, receipts of 200 and returned sales of 50
    // leave 250. A negative result means the shop owes the person.
    double closing() const
    {
        return sell - buy + pay + chequePay - receive - chequeReceive + backFromBuy - backFromSell;
    }
};

// Fills the ledger from four tables, one query each. The person's own record is never read, so
// neither the cached sums nor a removed state affect the result, and an id without documents gives
// zeros.
inline BarePersonLedger barePersonLedger(qint64 year, qint64 person)
{
    BarePersonLedger t;
    // Writes the columns in turn through the given pointers, so the list must follow the order of
    // the SELECT. All four texts use both ?1 and ?2.
    const auto one = [&](const QString &sql, std::initializer_list<double *> out) {
        SqlStatement st = DB::db().prepare(sql);
        st.bind(1, year);
        st.bind(2, person);
        st.step();
        int i = 0;
        for (double *o : out)
            *o = st.real(i++);
    };
    // The filter finds the person on either side, and the shop's side then decides the field. An
    // invoice with another person and not the shop adds to neither.
    one(QStringLiteral("SELECT TOTAL(CASE WHEN buyer_id = -1 THEN CAST(amount AS REAL) END), "
                       "TOTAL(CASE WHEN buyer_id != -1 AND seller_id = -1 THEN CAST(amount AS REAL) END) "
                       "FROM buy_sell WHERE remove = 0 AND year = ?1 AND (buyer_id = ?2 OR seller_id = ?2)"),
        {&t.buy, &t.sell});
    // Here the person's own side decides, not the shop's: a payment from person 5 to person 8 is a
    // receipt in the ledger of 5 and a payment in that of 8. A payment with the same person on
    // both sides counts once, as a receipt.
    one(QStringLiteral(
            "SELECT TOTAL(CASE WHEN payer_id != ?2 AND receiver_id = ?2 THEN CAST(amount AS REAL) END), "
            "TOTAL(CASE WHEN payer_id = ?2 THEN CAST(amount AS REAL) END) "
            "FROM pay_recive WHERE remove = 0 AND year = ?1 AND pay_recive_id != 0 AND (payer_id = ?2 OR receiver_id = ?2)"),
        {&t.pay, &t.receive});
    // An endorsed cheque moves two ledgers: 100 from person 5 to the shop, passed on to person 8,
    // is chequeReceive for 5 and chequePay for 8. If it is endorsed back to its payer, only
    // chequePay takes it. IFNULL is needed because a comparison with NULL is not true, which would
    // drop cheques that have no endorsee.
    one(QStringLiteral(
            "SELECT TOTAL(CASE WHEN transfer_to_id = ?2 OR payer_id = -1 THEN CAST(amount AS REAL) END), "
            "TOTAL(CASE WHEN IFNULL(transfer_to_id, 0) != ?2 AND payer_id != -1 AND receiver_id = -1 THEN CAST(amount AS REAL) END) "
            "FROM cheque WHERE remove = 0 AND year = ?1 AND cheque_id != 0 AND is_passed != 3 "
            "AND (payer_id = ?2 OR receiver_id = ?2 OR transfer_to_id = ?2)"),
        {&t.chequePay, &t.chequeReceive});
    // Returns keep the sides of the invoice they undo, so a buyer_id of -1 is a returned purchase.
    // It works against buy in the closing balance: purchases of 300 with 100 returned give -200.
    one(QStringLiteral("SELECT TOTAL(CASE WHEN buyer_id = -1 THEN CAST(amount AS REAL) END), "
                       "TOTAL(CASE WHEN buyer_id != -1 AND seller_id = -1 THEN CAST(amount AS REAL) END) "
                       "FROM back_buy_sell WHERE remove = 0 AND year = ?1 AND (buyer_id = ?2 OR seller_id = ?2)"),
        {&t.backFromBuy, &t.backFromSell});
    return t;
}

// A product's stock after all its movements of the year in main and in sub units, transfers
// left out; a row with an input counts as input.
struct BareStock
{
    // The two units stay apart here; nothing is converted by zarib.
    double main = 0, sub = 0;
};

// Rows of 10 in and 4 out in main units and 3 out in sub-units give 6 and -3: no main unit is
// broken up to cover the sub-units. A row with an input above zero ignores its output.
inline BareStock bareProductStock(qint64 year, qint64 product)
{
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT TOTAL(CASE WHEN is_sub = 1 THEN 0 WHEN CAST(input AS REAL) > 0 THEN CAST(input AS REAL) ELSE -CAST(output AS REAL) END), "
        "TOTAL(CASE WHEN is_sub != 1 THEN 0 WHEN CAST(input AS REAL) > 0 THEN CAST(input AS REAL) ELSE -CAST(output AS REAL) END) "
        "FROM in_out WHERE remove = 0 AND year = ?1 AND product_id = ?2 AND IFNULL(from_store_id, 0) < 1"));
    st.bind(1, year);
    st.bind(2, product);
    st.step();
    return {st.real(0), st.real(1)};
}

// The product with the most movement rows of the year (the largest report of one product).
inline qint64 busiestProduct(qint64 year)
{
    // Among products with equally many rows the lowest id wins, so repeated runs over the same
    // data pick the same product. Ids below 1 are lines without a product. Transfers count too, as
    // only the number of rows matters.
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT product_id FROM in_out WHERE remove = 0 AND year = ?1 AND product_id >= 1 GROUP BY product_id ORDER BY COUNT(*) DESC, product_id LIMIT 1"));
    st.bind(1, year);
    // 0 means that the year has no movement of a product.
    return st.step() ? st.int64(0) : 0;
}

} // namespace fixture
