// The report centre on a large account (200,000 invoices with 1,000,000 lines, 100,000
// payments, 20,000 cheques, 10,000 costs, 10,000 persons, the report mix), the cached totals
// fresh, the account written once per run:
//   (a) the person pass against bare SQLite reading the same rows in one plain walk each, the
//       totals summed in hashes;
//   (b) the seven person lists against bare reads of the same rows;
//   (c) opening the reports tab;
//   products: (d) the product pass against bare SQLite walking the same rows once, (e) the
//   lists "product_list", "input" and "goods_by_inventory" against bare reads, (f) the six
//   rankings against a plain walk summing each side in a hash, (g) the sum of 1,000 sales'
//   products against a GROUP BY.
// Exits non-zero when a total differs from the bare one beyond a relative 1e-9.
//   money: (h) the financial pass against bare SQLite walking the same rows, (i) the profit pass against the profit
//   calculator's double forms over the same lines and keys, (j) the financial lists against
//   bare reads.
//   transactions: the transaction report of (k) the walk-in customer with attachment on, (l) the
//   product with the most movements and (m) the first cash box, each against bare reads of the
//   same rows sorted by date, with the same closing balance or stock (the cash box's bare rows
//   keep what each row shows: its record, date, description and running balance).
//   transaction_export: (n) the walk-in customer's export rows with attachment on, the lines of
//   all its invoices and returns, against bare SQLite joining the same documents to their lines;
//   (o) its sold products against a bare GROUP BY of the same lines.
//   bench_reports [--only persons|centre|products|money|transactions|transaction_export] [--quick]   (--quick: a tenth
//   of the data)

#include "common/BenchAccount.h"
#include "common/CountSides.h"
#include "common/FixtureData.h"
#include "common/Measure.h"
#include "common/ReportBaseline.h"

#include "db/DB.h"
#include "db/Tables.h"
#include "person/Person.h"
#include "records/Inventory.h"
#include "product/Product.h"
#include "records/Benefit.h"
#include "reports/ActivityTops.h"
#include "reports/EntityReport.h"
#include "reports/EntityReportExport.h"
#include "reports/Report.h"
#include "reports/ReportRuns.h"
#include "reports/screens/ReportCentre.h"

#include <QApplication>
#include <QHash>
#include <QSet>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The tolerance is relative to the bare figure but never below 1e-9: for a bare total of 5,000,000
// a difference of 0.005 still passes. If either figure is not a number the comparison is false, so
// that is reported as a difference too.
bool sameTotal(const char *name, double ours, double bare)
{
    const bool same = std::fabs(ours - bare) <= 1e-9 * std::max(1.0, std::fabs(bare));
    if (!same)
        std::fprintf(stderr, "%s: %.6f against the bare %.6f\n", name, ours, bare);
    return same;
}

// bareLists has one statement for each of these keys, in the same order. A key added here needs
// its statement there, or the two sides read different rows.
const QStringList kPersonKeys = {QStringLiteral("person_list"),
                                 QStringLiteral("buy"),
                                 QStringLiteral("sell"),
                                 QStringLiteral("pay"),
                                 QStringLiteral("recive"),
                                 QStringLiteral("person_by_debt"),
                                 QStringLiteral("person_by_request")};

// The rows behind the seven lists, read plainly: the persons, the invoices and the payments
// with the names of their persons, and the persons' balances.
qint64 bareLists()
{
    qint64 rows = 0;
    // A payment between two persons matches both payment statements, as it belongs to both lists.
    // The last two statements split the persons by the sign of sell - buy + pay - receive, and a
    // balance of exactly zero is in neither.
    const char *sql[] = {
        "SELECT person_id, name FROM person WHERE remove = 0",
        "SELECT b.buy_sell_id, b.amount, b.date_time, p.name FROM buy_sell b LEFT JOIN person p ON p.person_id = "
        "b.seller_id "
        "WHERE b.remove = 0 AND b.year = 0 AND b.buyer_id = -1 ORDER BY b.date_time",
        "SELECT b.buy_sell_id, b.amount, b.date_time, p.name FROM buy_sell b LEFT JOIN person p ON p.person_id = "
        "b.buyer_id "
        "WHERE b.remove = 0 AND b.year = 0 AND b.seller_id = -1 ORDER BY b.date_time",
        "SELECT r.pay_recive_id, r.amount, r.date_time, p.name FROM pay_recive r LEFT JOIN person p ON p.person_id = "
        "r.receiver_id "
        "WHERE r.remove = 0 AND r.year = 0 AND (r.payer_id = -1 OR (r.payer_id >= 1 AND r.receiver_id >= 1))",
        "SELECT r.pay_recive_id, r.amount, r.date_time, p.name FROM pay_recive r LEFT JOIN person p ON p.person_id = "
        "r.payer_id "
        "WHERE r.remove = 0 AND r.year = 0 AND (r.receiver_id = -1 OR (r.payer_id >= 1 AND r.receiver_id >= 1))",
        "SELECT person_id, name, sell - buy + pay - receive FROM person WHERE remove = 0 AND sell - buy + pay - "
        "receive > 0",
        "SELECT person_id, name, sell - buy + pay - receive FROM person WHERE remove = 0 AND sell - buy + pay - "
        "receive < 0",
    };
    for (const char *s : sql) {
        SqlStatement st = DB::db().prepare(QString::fromLatin1(s));
        while (st.step()) {
            // Fetching the text makes the bare side pay for building a string per row. A row is
            // counted only when that string is not null, so the count can be lower than the number
            // of rows stepped.
            const QString name = st.text(1); // the name is what a row shows
            rows += name.isNull() ? 0 : 1;
        }
    }
    return rows;
}

// The rows behind the three product lists, read plainly with what their rows show.
qint64 bareProductLists()
{
    qint64 rows = 0;
    // The first two statements, products and variants, together stand for "product_list", the
    // third for "input" and the last for "goods_by_inventory".
    const char *sql[] = {
        "SELECT product_id, name, unit FROM product WHERE remove = 0",
        "SELECT s.sku_id, s.name, p.name FROM sku s LEFT JOIN product p ON p.product_id = s.product_id WHERE s.remove "
        "= 0",
        "SELECT m.in_out_id, m.input, m.price, m.date_time, p.name, p.unit FROM in_out m JOIN product p ON "
        "p.product_id = m.product_id "
        "AND p.remove = 0 WHERE m.remove = 0 AND m.year = 0 AND COALESCE(m.from_store_id, 0) <= 0 AND CAST(m.input AS "
        "REAL) != 0",
        "SELECT p.product_id, p.name, p.unit, TOTAL(i.input - i.output) s FROM product p JOIN inventory i ON "
        "i.product_id = p.product_id "
        "WHERE p.remove = 0 GROUP BY p.product_id HAVING s > 0",
    };
    for (const char *s : sql) {
        SqlStatement st = DB::db().prepare(QString::fromLatin1(s));
        // Rows are counted as in bareLists: the second column is fetched as text and a null one is
        // left out of the count.
        while (st.step()) {
            const QString name = st.text(1);
            rows += name.isNull() ? 0 : 1;
        }
    }
    return rows;
}

// Each list of a group on its own, for where the time goes: "<prefix><key> <ms> ms".
void timeEachList(const char *prefix, const QStringList &keys)
{
    // Each key is run five times and the median printed, so one slow run does not decide the
    // figure. The report's result is thrown away.
    for (const QString &key : keys) {
        std::vector<double> one;
        for (int i = 0; i < 5; ++i)
            one.push_back(measure::timeMs([&] {
                ReportQuery q;
                q.reportKey = key;
                (void)ReportRuns::detail(q, false);
            }));
        std::printf("%s%s %.3f ms\n", prefix, qPrintable(key), measure::median(one));
    }
}

// The order matters: the leaders of both sides are gathered in it and then compared by position.
const QStringList kRankingKeys = {QStringLiteral("most_buy"),   QStringLiteral("most_sell"),
                                  QStringLiteral("most_pay"),   QStringLiteral("most_recive"),
                                  QStringLiteral("most_input"), QStringLiteral("most_output")};

// A row as the bare side reads it: the date's digits and what it adds to the running figure.
struct BareRow
{
    qint64 when;
    double delta;
    double sub = 0;
};

// Turns a date text into one comparable number: "1402/03/09 - 14:05:00" becomes 14020309140500,
// which fits in 64 bits. The order is right only between texts with the same number of digits. A
// text without digits gives 0 and sorts first.
qint64 digitsOf(QByteArrayView t)
{
    qint64 n = 0;
    for (char c : t)
        if (c >= '0' && c <= '9')
            n = n * 10 + (c - '0');
    return n;
}

// The statements read plainly, the rows sorted by date and the running figure summed.
double bareRunning(qint64 id, const QList<QPair<QString, std::function<void(SqlStatement &, QList<BareRow> &)>>> &reads,
                   double *sub = nullptr)
{
    // Each entry pairs a statement with the function that turns its current row into BareRows. The
    // year is bound to ?1 and the id to ?2 for all of them, so every statement passed in has to
    // number its parameters that way.
    QList<BareRow> rows;
    for (const auto &[sql, take] : reads) {
        SqlStatement st = DB::db().prepare(sql);
        st.bind(1, DB::currentYear());
        st.bind(2, id);
        while (st.step())
            take(st, rows);
    }
    // A stable sort keeps rows of the same moment in reading order: first by statement, then by
    // row within it.
    std::stable_sort(rows.begin(), rows.end(), [](const BareRow &a, const BareRow &b) { return a.when < b.when; });
    double running = 0, runningSub = 0;
    for (const BareRow &r : rows) {
        running += r.delta;
        runningSub += r.sub;
    }
    if (sub)
        *sub = runningSub;
    return running;
}

// The person pass's totals read the plain way the program reads them: one walk of each table's
// rows with double sums in hashes (the SQL baseline's GROUP BY, UNION and IN sort and search
// what a walk only adds up). Every live person's balance is its stored sums and its cheques.
fixture::BarePersonTotals plainPersonTotals(qint64 year)
{
    // The steps depend on each other: the cheques are summed first because a balance needs them,
    // and the person walk fills the set of live persons that the invoice and payment walks ask.
    fixture::BarePersonTotals t;
    // The cheques of the year not in state 3: each person it names once, an endorsee gaining
    // it, anyone else the payer's loss and the receiver's gain.
    QHash<qint64, double> cheques;
    {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT payer_id, receiver_id, transfer_to_id, amount FROM cheque WHERE remove = 0 AND year = ? "
            "AND is_passed != 3"));
        st.bind(1, year);
        while (st.step()) {
            const qint64 pa = st.int64(0), re = st.int64(1), tr = st.int64(2);
            const double a = st.real(3);
            // The share of whoever is named as payer or receiver. For a cheque of 100 from person
            // 5 to the shop (-1) it is -100. Between persons 5 and 7 the two halves cancel and it
            // is 0.
            const double named = (pa > 0 ? -a : 0) + (re > 0 ? a : 0);
            const qint64 roles[3] = {pa, re, tr};
            // Visits payer, receiver and endorsee, skipping id 0 and an id already met in an
            // earlier role, so a person named twice is booked once.
            for (int i = 0; i < 3; ++i) {
                const qint64 p = roles[i];
                if (p == 0 || (i >= 1 && p == pa) || (i == 2 && p == re))
                    continue;
                // Being the endorsee wins over any other role. If person 5 pays the shop 100 by
                // cheque and it is passed on to person 9, then 5 gets -100 and 9 gets +100. An
                // entry under -1 does no harm, as only the ids of live persons are looked up.
                cheques[p] += tr == p ? a : named;
            }
        }
    }
    // Filled by the walk below and asked by the two after it, so the walk over the persons has to
    // stay ahead of them.
    QSet<qint64> live;
    {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT person_id, sell, buy, pay, receive, back_from_buy, back_from_sell FROM person WHERE remove = 0"));
        while (st.step()) {
            const qint64 id = st.int64(0);
            live.insert(id);
            ++t.personCount;
            // Positive means the person owes the shop. Sold 500, received 300 and a cheque of -100
            // leave 100, a debtor. A person without cheques gets 0 from the hash.
            const double v =
                st.real(1) - st.real(2) + st.real(3) - st.real(4) + st.real(5) - st.real(6) + cheques.value(id);
            // A balance of exactly zero counts as neither debtor nor creditor, though the person
            // is in personCount. The creditors' total is kept as a negative sum.
            if (v > 0) {
                ++t.debtorCount;
                t.debtorTotal += v;
            } else if (v < 0) {
                ++t.creditorCount;
                t.creditorTotal += v;
            }
        }
    }
    // Named from the shop's side: buy is what the shop bought from the person, receive what it was
    // paid by them.
    struct Turnover
    {
        double buy = 0, sell = 0, pay = 0, receive = 0;
    };
    QHash<qint64, Turnover> turnovers;
    // The shop's id -1 is let through beside the live persons, as it is one side of ordinary
    // invoices and payments.
    const auto liveOrShop = [&live](qint64 id) { return id == -1 || live.contains(id); };
    {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT buyer_id, seller_id, amount FROM buy_sell WHERE remove = 0 AND year = ?"));
        st.bind(1, year);
        while (st.step()) {
            const qint64 b = st.int64(0), s = st.int64(1);
            const double a = st.real(2);
            // The larger id is the person's whenever the other side is the shop: max(-1, 7) is 7.
            // An invoice of a removed person therefore stays out of the totals.
            if (liveOrShop(std::max(b, s))) {
                // The shop as buyer makes a purchase and as seller a sale. An invoice between two
                // persons adds to neither total.
                if (b == -1)
                    t.buy += a;
                else if (s == -1)
                    t.sell += a;
            }
            // The invoice counts for each of its sides, once for a person on both.
            for (const qint64 p : {b, s}) {
                // The kind follows from the buyer alone, so an invoice between two persons counts
                // as sell for both of them. The shop's own side is skipped unless -1 is among the
                // live persons.
                if (live.contains(p))
                    (b == -1 ? turnovers[p].buy : turnovers[p].sell) += a;
                if (s == b)
                    break;
            }
        }
    }
    {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT payer_id, receiver_id, amount FROM pay_recive WHERE remove = 0 AND year = ?"));
        st.bind(1, year);
        while (st.step()) {
            const qint64 pa = st.int64(0), re = st.int64(1);
            const double a = st.real(2);
            // Both sides must be live or the shop. A payment between two persons adds to pay and
            // to receive, while one with the shop on both sides adds only to pay.
            if (liveOrShop(pa) && liveOrShop(re)) {
                const bool between = pa >= 1 && re >= 1;
                if (pa == -1 || between)
                    t.pay += a;
                if ((re == -1 && pa != -1) || between)
                    t.receive += a;
            }
            // The payer's amount goes under receive and the receiver's under pay, following the
            // shop's view. A person on both sides is booked once, as payer.
            if (live.contains(pa))
                turnovers[pa].receive += a;
            if (re != pa && live.contains(re))
                turnovers[re].pay += a;
        }
    }
    // The four maxima are independent of each other and may come from four different persons.
    for (const Turnover &v : std::as_const(turnovers)) {
        t.mostBuy = std::max(t.mostBuy, v.buy);
        t.mostSell = std::max(t.mostSell, v.sell);
        t.mostPay = std::max(t.mostPay, v.pay);
        t.mostReceive = std::max(t.mostReceive, v.receive);
    }
    return t;
}

// The product pass's totals read the plain way: the live products once, the year's movements
// in one walk (the panel's sums and each product's input and output together), the stock
// cache in one walk, each with double sums in hashes where the SQL baseline joins a grouped
// copy of the products and groups the movements again.
fixture::BareProductTotals plainProductTotals(qint64 year)
{
    fixture::BareProductTotals t;
    // Serves as the list of live products as well as their conversion factors. A product id not
    // found here is a removed or unknown one, and its rows are skipped in the walks below.
    QHash<qint64, double> zarib;
    {
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id, zarib FROM product WHERE remove = 0"));
        while (st.step()) {
            ++t.productCount;
            zarib.insert(st.int64(0), st.real(1));
        }
    }
    // Main and sub quantities are summed apart and converted only at the end, so each product
    // needs one division per direction instead of one per row.
    struct Moved
    {
        double in = 0, subIn = 0, out = 0, subOut = 0;
    };
    QHash<qint64, Moved> moved;
    {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT product_id, sku_id, input, output, price, is_sub, from_store_id, production_inout_id "
            "FROM in_out WHERE remove = 0 AND year = ?"));
        st.bind(1, year);
        while (st.step()) {
            const qint64 product = st.int64(0);
            // Rows whose from_store_id is 1 or more are left out of everything that follows, the
            // sums as well as the maxima.
            const auto z = zarib.constFind(product);
            if (z == zarib.constEnd() || st.int64(6) >= 1)
                continue;
            const double in = st.real(2), out = st.real(3);
            const bool sub = st.int64(5) == 1;
            // A row with neither a product nor a variant id stays out of the panel's sums.
            if (!(product == 0 && st.int64(1) == 0)) {
                // Brings the quantity to the main unit: 24 sub units with a zarib of 12 make 2.
                // Without a positive zarib the quantity is taken as it stands, so 24 remains 24.
                const double q = std::max(in, out) / (sub && *z > 0 ? *z : 1);
                const double price = st.real(4);
                // The money is the undivided quantity times the price, so the price belongs to the
                // unit of the row: 24 sub units at 5 make 120. A row with both quantities positive
                // counts as an input only.
                if (in > 0) {
                    t.inputQuantity += q;
                    t.inputPaid += in * price;
                } else if (out > 0) {
                    t.outputQuantity += q;
                    t.outputReceived += out * price;
                }
            }
            // These rows have already been added to the sums above but do not enter the maxima, so
            // the check has to stay between the two.
            if (st.int64(7) == -1)
                continue;
            Moved &m = moved[product];
            (sub ? m.subIn : m.in) += in;
            (sub ? m.subOut : m.out) += out;
        }
    }
    // Here sub quantities count only with a positive zarib and are otherwise dropped, unlike in
    // the sums above. With 3 in, 18 sub in and a zarib of 12 the product's input is 4.5.
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
        const double z = zarib.value(it.key());
        t.mostInput = std::max(t.mostInput, it->in + (z > 0 ? it->subIn / z : 0));
        t.mostOutput = std::max(t.mostOutput, it->out + (z > 0 ? it->subOut / z : 0));
    }
    struct Stock
    {
        double main = 0, sub = 0;
    };
    QHash<qint64, Stock> stock;
    // At most one entry per live product, so with this room reserved the hash does not have to
    // grow during the walk.
    stock.reserve(zarib.size());
    {
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT product_id, input, output, sub_input, sub_output FROM inventory"));
        while (st.step()) {
            const qint64 product = st.int64(0);
            if (!zarib.contains(product))
                continue;
            // Several cache rows of one product are added together, so the result is its stock
            // over all of them.
            Stock &s = stock[product];
            s.main += st.real(1) - st.real(2);
            s.sub += st.real(3) - st.real(4);
        }
    }
    // Walks the products and not the stock, so that a product without a cache row is counted too.
    // It gets a default entry of zeros and is out of stock.
    for (auto it = zarib.cbegin(); it != zarib.cend(); ++it) {
        const Stock s = stock.value(it.key());
        // Main stock 3 and sub stock 6 with a zarib of 12 give 3.5.
        const double v = s.main + (*it > 0 ? s.sub / *it : 0);
        // Zero and negative stock both count as out of stock, and a negative figure does not
        // reduce the stock total.
        if (v > 0) {
            ++t.inStockCount;
            t.stockTotal += v;
        } else {
            ++t.outOfStockCount;
        }
    }
    return t;
}

// The financial pass's totals read the plain way: the funds and accounts once, then each
// table's rows of the year in one walk (the SQL baseline enters the deposits and withdrawals
// through an index per fund, a row lookup each, where the program walks the table).
fixture::BareFinancialTotals plainFinancialTotals(qint64 year)
{
    fixture::BareFinancialTotals t;
    // Only live funds and accounts are entered, each with its type. The deposit and withdrawal
    // walks use it to sort their rows.
    QHash<qint64, qint64> types;
    {
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT fund_acc_id, type FROM fund_acc WHERE remove = 0"));
        while (st.step()) {
            const qint64 type = st.int64(1);
            // A true comparison adds 1, so each row raises at most one of the two counts.
            t.fundCount += type == 1;
            t.accCount += type == 2;
            types.insert(st.int64(0), type);
        }
    }
    // The two tables are read by the same code. A table name cannot be bound as a parameter, so it
    // is joined into the statement's text.
    for (const bool deposits : {true, false}) {
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT fund_acc_id, price FROM ") + (deposits ? u"deposit" : u"withdrawal")
                             + QStringLiteral(" WHERE remove = 0 AND year = ?"));
        st.bind(1, year);
        double fund = 0, acc = 0;
        while (st.step()) {
            // A fund that was removed or is unknown gives type 0, and its row is added to neither
            // sum.
            const qint64 type = types.value(st.int64(0));
            if (type == 1)
                fund += st.real(1);
            else if (type == 2)
                acc += st.real(1);
        }
        (deposits ? t.depositToFund : t.withdrawalFromFund) = fund;
        (deposits ? t.depositToAcc : t.withdrawalFromAcc) = acc;
    }
    {
        SqlStatement st = DB::db().prepare(QStringLiteral(
            "SELECT payer_id, receiver_id, transfer_to_id, amount, due_date FROM cheque WHERE remove = 0 AND year = ?"));
        st.bind(1, year);
        while (st.step()) {
            const qint64 payer = st.int64(0), receiver = st.int64(1);
            const double a = st.real(3);
            // Only the presence of a due date matters for the two due counts. The date itself is
            // not compared with anything.
            const bool due = !st.text(4).isEmpty();
            // The payer is asked first, so a cheque with the shop on both sides is a paid one. A
            // cheque between two persons counts on neither side.
            if (payer == -1) {
                ++t.payedChequeCount;
                t.payedCheques += a;
                t.dueOutChequeCount += due;
            } else if (receiver == -1) {
                ++t.receivedChequeCount;
                t.receivedCheques += a;
                t.dueInChequeCount += due;
                // Transferred cheques are a part of the received ones: a received cheque of 100
                // passed on to a person adds 100 to both totals.
                if (st.real(2) > 0) {
                    ++t.transferChequeCount;
                    t.transferCheques += a;
                }
            }
        }
    }
    {
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT price FROM cost WHERE remove = 0 AND year = ?"));
        st.bind(1, year);
        while (st.step())
            t.costs += st.real(0);
    }
    return t;
}

// A ranking's leader read the plain way: the rows walked once, each side's total summed in a
// hash, the largest kept (the SQL baseline sorts every group to keep one).
fixture::BareLeader plainRankingLeader(const QString &key, qint64 year)
{
    // The count travels with the total, so the leader can be given with the number of rows behind
    // it.
    struct Sum
    {
        double total = 0;
        qint64 count = 0;
    };
    QHash<qint64, Sum> sums;
    // The two goods rankings read movements and need units and variants. The other four read
    // invoices or payments and need only the live persons.
    if (key == QLatin1String("most_input") || key == QLatin1String("most_output")) {
        QHash<qint64, double> zarib;
        {
            SqlStatement st =
                DB::db().prepare(QStringLiteral("SELECT product_id, zarib FROM product WHERE remove = 0"));
            while (st.step())
                zarib.insert(st.int64(0), st.real(1));
        }
        // Holds the live variants, so that the movements of a removed one can be skipped even
        // while its product is still live.
        QSet<qint64> variants;
        {
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT sku_id FROM sku WHERE remove = 0"));
            while (st.step())
                variants.insert(st.int64(0));
        }
        const bool input = key == QLatin1String("most_input");
        // The direction is chosen by putting the input or the output column in fifth place, so the
        // loop below is the same for both rankings.
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT product_id, sku_id, is_sub, from_store_id, ")
                                           + (input ? u"input" : u"output")
                                           + QStringLiteral(" FROM in_out WHERE remove = 0 AND year = ?"));
        st.bind(1, year);
        // One key per product and variant: a variant's id above every product's.
        while (st.step()) {
            if (st.int64(3) >= 1)
                continue;
            const double q = st.real(4);
            const auto z = zarib.constFind(st.int64(0));
            const qint64 sku = st.int64(1);
            // Drops rows without a quantity in the wanted direction, those of removed products and
            // those of removed variants. A variant id of 0 or less means the product itself and
            // needs no check.
            if (q == 0 || z == zarib.constEnd() || (sku >= 1 && !variants.contains(sku)))
                continue;
            // Shifting by 40 bits adds 1,099,511,627,776, so variant 5 is kept under
            // 1,099,511,627,781 and cannot meet product 5. This holds as long as product ids stay
            // below that number.
            Sum &sum = sums[sku >= 1 ? (qint64(1) << 40) + sku : st.int64(0)];
            // Sub units are converted row by row: 24 with a zarib of 12 add 2. Without a positive
            // zarib they add 24.
            sum.total += st.int64(2) == 1 && *z > 0 ? q / *z : q;
            ++sum.count;
        }
    } else {
        QSet<qint64> live;
        {
            SqlStatement st = DB::db().prepare(QStringLiteral("SELECT person_id FROM person WHERE remove = 0"));
            while (st.step())
                live.insert(st.int64(0));
        }
        // Each statement fixes the shop on one side and returns the person on the other, so one
        // loop can sum all four. Every key not named before the last branch is read as "most_pay".
        const char *sql =
            key == QLatin1String("most_buy")
                ? "SELECT seller_id, amount FROM buy_sell WHERE remove = 0 AND year = ? AND buyer_id = -1"
            : key == QLatin1String("most_sell")
                ? "SELECT buyer_id, amount FROM buy_sell WHERE remove = 0 AND year = ? AND seller_id = -1"
            : key == QLatin1String("most_recive")
                ? "SELECT payer_id, amount FROM pay_recive WHERE remove = 0 AND year = ? AND receiver_id = -1"
                : "SELECT receiver_id, amount FROM pay_recive WHERE remove = 0 AND year = ? AND payer_id = -1";
        SqlStatement st = DB::db().prepare(QString::fromLatin1(sql));
        st.bind(1, year);
        while (st.step()) {
            const qint64 p = st.int64(0);
            // Leaves out the shop itself, which appears when it is on both sides of a row, and
            // persons who were removed.
            if (p == -1 || !live.contains(p))
                continue;
            Sum &sum = sums[p];
            sum.total += st.real(1);
            ++sum.count;
        }
    }
    // Only a strictly larger total replaces the leader. With equal totals the first one met in the
    // hash stays, and that order is not fixed, so the caller compares totals and not counts. If no
    // total is above the starting one, the leader is left as constructed.
    fixture::BareLeader leader;
    for (const Sum &sum : std::as_const(sums))
        if (sum.total > leader.total) {
            leader.total = sum.total;
            leader.count = sum.count;
        }
    return leader;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is constructed, as the platform is chosen there. Any
    // value from the environment is replaced.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Environment env;
    const QStringList args = app.arguments();
    const bool quick = args.contains(QStringLiteral("--quick"));
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    // An --only without a value behind it leaves the name empty, and then every part runs. A name
    // that matches none of the parts switches them all off.
    const QString only = onlyAt >= 0 && onlyAt + 1 < args.size() ? args.at(onlyAt + 1) : QString();
    const bool persons = only.isEmpty() || only == QLatin1String("persons");
    const bool centre = only.isEmpty() || only == QLatin1String("centre");
    const bool products = only.isEmpty() || only == QLatin1String("products");
    const bool money = only.isEmpty() || only == QLatin1String("money");
    const bool transactions = only.isEmpty() || only == QLatin1String("transactions");
    const bool transactionExport = only.isEmpty() || only == QLatin1String("transaction_export");
    // Divides the fixture's sizes below: with --quick 200,000 invoices become 20,000.
    const int k = quick ? 10 : 1;
    // Turns false at the first difference and stays so. In the checks below sameTotal stands to
    // the left of &&, so it is called and prints its message even after an earlier check has
    // failed.
    bool same = true;
    try {
        bench::openAccount(QStringLiteral("reports"));
        fixture::Options o;
        o.invoices = 200000 / k;
        o.lines = 1000000 / k;
        o.payments = 100000 / k;
        o.cheques = 20000 / k;
        o.costs = 10000 / k;
        o.costGroups = 30;
        o.persons = 10000 / k;
        o.products = 20000 / k;
        o.stores = 3;
        o.walkIn = 50000 / k;
        o.bankAccounts = 5;
        o.fundMovements = 50000 / k;
        o.mixedChequeStates = true;
        o.minInventoryEvery = 10;
        o.expiryMovements = 20000 / k;
        o.reportMix = true;
        const fixture::Counts c = fixture::write(o);
        // The cached totals fresh: the invoices' own totals, then the persons' sums.
        const double fresh = persons || centre ? measure::timeMs([] { Person::updateAll(); }) : 0.0;
        // Reads 0.0 when neither the persons nor the centre part runs, since the sums are
        // refreshed only for those two.
        std::printf("fixture_person_sums %.1f ms\n", fresh);
        std::printf("invoices %lld count\nlines %lld count\npayments %lld count\npersons %lld count\n", c.invoices,
                    c.lines, c.payments, c.persons);
        // Flushed here so the fixture's sizes are on the output before the long measurements
        // begin.
        std::fflush(stdout);

        if (persons) {
            const ReportQuery all;
            // Both results live outside the measured functions, so those of the last repeat can be
            // compared once the timing is over.
            PersonTotals ours;
            fixture::BarePersonTotals bare;
            measure::compareOrCount(
                "report_persons", 5, [] {}, [&] { ours = ReportRuns::calculate(Report::Persons, all).persons; },
                [&] { bare = plainPersonTotals(DB::currentYear()); });
            same = sameTotal("buyTotal", ours.buyTotal.toDouble(), bare.buy) && same;
            same = sameTotal("sellTotal", ours.sellTotal.toDouble(), bare.sell) && same;
            same = sameTotal("payTotal", ours.payTotal.toDouble(), bare.pay) && same;
            same = sameTotal("receiveTotal", ours.receiveTotal.toDouble(), bare.receive) && same;
            same = sameTotal("debtorTotal", ours.debtorTotal.toDouble(), bare.debtorTotal) && same;
            same = sameTotal("creditorTotal", ours.creditorTotal.toDouble(), bare.creditorTotal) && same;
            // Counts pass through the same check as doubles. For 10,000 persons the tolerance is
            // 0.00001, so a count that is off by one is still caught.
            same = sameTotal("debtorCount", double(ours.debtorCount), double(bare.debtorCount)) && same;
            same = sameTotal("creditorCount", double(ours.creditorCount), double(bare.creditorCount)) && same;
            same = sameTotal("personCount", double(ours.personCount), double(bare.personCount)) && same;
            same = sameTotal("mostBuy", ours.mostBuyAmount.toDouble(), bare.mostBuy) && same;
            same = sameTotal("mostSell", ours.mostSellAmount.toDouble(), bare.mostSell) && same;
            same = sameTotal("mostPay", ours.mostPayAmount.toDouble(), bare.mostPay) && same;
            same = sameTotal("mostReceive", ours.mostReceiveAmount.toDouble(), bare.mostReceive) && same;

            // The row counts are printed for information and are not compared, as the two sides do
            // not count in quite the same way.
            qint64 listed = 0, bareRows = 0;
            measure::compareOrCount(
                "report_person_lists", 5, [] {},
                [&] {
                    // Set to zero inside the measured function: it runs once per repeat, and the
                    // count would otherwise grow with each one.
                    listed = 0;
                    for (const QString &key : kPersonKeys) {
                        ReportQuery q;
                        q.reportKey = key;
                        listed += ReportRuns::detail(q, false).rows.size();
                    }
                },
                [&] { bareRows = bareLists(); });
            std::printf("report_person_list_rows %lld count\nreport_person_list_rows_bare %lld count\n", listed,
                        bareRows);
            // Each list on its own, for where the time goes.
            for (const QString &key : kPersonKeys) {
                std::vector<double> one;
                for (int i = 0; i < 5; ++i)
                    one.push_back(measure::timeMs([&] {
                        ReportQuery q;
                        q.reportKey = key;
                        (void)ReportRuns::detail(q, false);
                    }));
                std::printf("report_person_list_%s %.3f ms\n", qPrintable(key), measure::median(one));
            }
        }
        if (products) {
            // Rebuilt before anything is measured, since the plain totals and the
            // "goods_by_inventory" list read the stock straight from the cache table.
            const double stock = measure::timeMs([] { Inventory::updateAllInventory(); });
            std::printf("fixture_stock_cache %.1f ms\n", stock);
            const ReportQuery all;
            ProductTotals ours;
            fixture::BareProductTotals bare;
            // The bare side takes the year from DB::currentYear() and binds it, so its rows are
            // limited to that year. The stock cache is read without a year.
            measure::compareOrCount(
                "report_products", 5, [] {}, [&] { ours = ReportRuns::calculate(Report::Products, all).products; },
                [&] { bare = plainProductTotals(DB::currentYear()); });
            same = sameTotal("productCount", double(ours.productCount), double(bare.productCount)) && same;
            same = sameTotal("inputQuantity", ours.inputQuantity.toDouble(), bare.inputQuantity) && same;
            same = sameTotal("inputPaid", ours.inputPaid.toDouble(), bare.inputPaid) && same;
            same = sameTotal("outputQuantity", ours.outputQuantity.toDouble(), bare.outputQuantity) && same;
            same = sameTotal("outputReceived", ours.outputReceived.toDouble(), bare.outputReceived) && same;
            same = sameTotal("stockTotal", ours.stockTotal.toDouble(), bare.stockTotal) && same;
            same = sameTotal("inStockCount", double(ours.inStockCount), double(bare.inStockCount)) && same;
            same = sameTotal("outOfStockCount", double(ours.outOfStockCount), double(bare.outOfStockCount)) && same;
            same = sameTotal("mostInput", ours.mostInputAmount.toDouble(), bare.mostInput) && same;
            same = sameTotal("mostOutput", ours.mostOutputAmount.toDouble(), bare.mostOutput) && same;

            qint64 listed = 0, bareRows = 0;
            measure::compareOrCount(
                "report_product_lists", 3, [] {},
                [&] {
                    listed = 0;
                    for (const char *key : {"product_list", "input", "goods_by_inventory"}) {
                        ReportQuery q;
                        q.reportKey = QString::fromLatin1(key);
                        listed += ReportRuns::detail(q, false).rows.size();
                    }
                },
                [&] { bareRows = bareProductLists(); });
            std::printf("report_product_list_rows %lld count\nreport_product_list_rows_bare %lld count\n", listed,
                        bareRows);
            timeEachList("report_product_list_", {QStringLiteral("product_list"), QStringLiteral("input"),
                                                  QStringLiteral("goods_by_inventory")});

            // Each repeat clears its own list before filling it, so both hold exactly one leader
            // per ranking key when the timing ends.
            QList<StructTop> leaders;
            QList<fixture::BareLeader> bareLeaders;
            measure::compareOrCount(
                "report_ranking", 3, [] {},
                [&] {
                    leaders.clear();
                    // value(0) yields a default entry when a ranking is empty. With at(0) that
                    // would be an error, and skipping the entry would shift all the later leaders
                    // against their keys.
                    for (const QString &key : kRankingKeys)
                        leaders << ActivityTops::loadData(all, key).value(0);
                },
                [&] {
                    bareLeaders.clear();
                    for (const QString &key : kRankingKeys)
                        bareLeaders << plainRankingLeader(key, DB::currentYear());
                });
            // Only the totals are compared. Two entries may share the largest total, and either of
            // them is then a correct leader.
            for (int i = 0; i < kRankingKeys.size(); ++i)
                same =
                    sameTotal(qPrintable(kRankingKeys.at(i)), leaders.at(i).total.toDouble(), bareLeaders.at(i).total)
                    && same;

            // The ids are kept in two forms: as numbers for the program's own call and as text to
            // be joined into the bare statement's IN list.
            QList<qint64> sales;
            QStringList saleTexts;
            SqlStatement st = DB::db().prepare(QStringLiteral(
                "SELECT buy_sell_id FROM buy_sell WHERE remove = 0 AND seller_id = -1 ORDER BY id LIMIT 1000"));
            while (st.step()) {
                sales << st.int64(0);
                saleTexts << QString::number(st.int64(0));
            }
            double summed = 0, bareSummed = 0;
            // Holds the texts a row shows, so that the bare side also pays for building strings
            // and not only for the sums.
            struct BareTajmiRow
            {
                QString name, amount;
                qint64 count;
            };
            QList<BareTajmiRow> bareTajmiRows;
            qint64 tajmiRows = 0;
            // The bare statement groups by the negated variant id, or by the product id when there
            // is no variant. Variant 5 becomes -5 and cannot fall together with product 5. Sub
            // units are divided by a positive zarib before they are summed.
            measure::compareOrCount(
                "report_tajmi", 5, [] {},
                [&] {
                    // Both figures start again in each repeat, so after the timing they hold the
                    // result of one run.
                    summed = 0;
                    tajmiRows = 0;
                    for (const StructTop &r : ActivityTops::tajmiSells(sales)) {
                        summed += r.total.toDouble();
                        ++tajmiRows;
                    }
                },
                [&] {
                    // Each row with what it shows: the product's name (and the variant's), the
                    // amount with the unit, and how many lines it sums.
                    SqlStatement g = DB::db().prepare(
                        QStringLiteral(
                            "SELECT TOTAL(CAST(m.output AS REAL) / (CASE WHEN m.is_sub = 1 AND CAST(p.zarib AS REAL) > "
                            "0 THEN CAST(p.zarib AS REAL) ELSE 1 END)), p.name, p.unit, COUNT(*), m.sku_id, "
                            "(SELECT s.name FROM sku s WHERE s.sku_id = m.sku_id) FROM in_out m JOIN product p ON "
                            "p.product_id = m.product_id AND p.remove = 0 WHERE m.remove = 0 AND "
                            "COALESCE(m.from_store_id, 0) < 1 AND CAST(m.output AS REAL) != 0 AND m.buy_sell_id IN (")
                        + saleTexts.join(u',')
                        + QStringLiteral(") GROUP BY CASE WHEN CAST(m.sku_id AS INTEGER) >= 1 THEN -CAST(m.sku_id AS "
                                         "INTEGER) ELSE CAST(m.product_id AS INTEGER) END"));
                    bareSummed = 0;
                    bareTajmiRows.clear();
                    while (g.step()) {
                        const double total = g.real(0);
                        bareSummed += total;
                        // A variant is shown with its product, in the form "product - variant". A
                        // row without a variant has the product's name alone.
                        const QString name = g.int64(4) > 0 ? g.text(1) + QStringLiteral(" - ") + g.text(5) : g.text(1);
                        bareTajmiRows.append({name, QString::number(total, 'f', 2) + u' ' + g.text(2), g.int64(3)});
                    }
                });
            std::printf(
                "report_tajmi_sales %lld count\nreport_tajmi_rows %lld count\nreport_tajmi_rows_bare %lld count\n",
                qint64(sales.size()), tajmiRows, qint64(bareTajmiRows.size()));
            // The sums over all rows are compared, not row by row, so the order of the two lists
            // does not matter.
            same = sameTotal("tajmi", summed, bareSummed) && same;
        }
        if (money) {
            // A query left at its defaults is used for both the financial and the profit pass.
            const ReportQuery all;
            FinancialTotals ours;
            fixture::BareFinancialTotals bare;
            measure::compareOrCount(
                "report_financial", 5, [] {}, [&] { ours = ReportRuns::calculate(Report::Financial, all).financial; },
                [&] { bare = plainFinancialTotals(DB::currentYear()); });
            same = sameTotal("fundCount", double(ours.fundCount), double(bare.fundCount)) && same;
            same = sameTotal("accCount", double(ours.accCount), double(bare.accCount)) && same;
            same = sameTotal("depositToFund", ours.depositToFundTotal.toDouble(), bare.depositToFund) && same;
            same = sameTotal("depositToAcc", ours.depositToAccTotal.toDouble(), bare.depositToAcc) && same;
            same = sameTotal("withdrawalFromFund", ours.withdrawalFromFundTotal.toDouble(), bare.withdrawalFromFund)
                   && same;
            same =
                sameTotal("withdrawalFromAcc", ours.withdrawalFromAccTotal.toDouble(), bare.withdrawalFromAcc) && same;
            same = sameTotal("costTotal", ours.costTotal.toDouble(), bare.costs) && same;
            same = sameTotal("payedCheques", ours.payedChequeTotal.toDouble(), bare.payedCheques) && same;
            same = sameTotal("receivedCheques", ours.receivedChequeTotal.toDouble(), bare.receivedCheques) && same;
            same = sameTotal("transferCheques", ours.transferChequeTotal.toDouble(), bare.transferCheques) && same;
            same = sameTotal("dueIn", double(ours.dueInChequeCount), double(bare.dueInChequeCount)) && same;
            same = sameTotal("dueOut", double(ours.dueOutChequeCount), double(bare.dueOutChequeCount)) && same;

            // The profit part needs a fresh stock cache. If the products part has run, it has
            // already rebuilt it.
            if (!products)
                Inventory::updateAllInventory();
            ProfitTotals profit;
            double bareProfit = 0, bareBuy = 0;
            measure::compareOrCount(
                "report_profit", 3, [] {}, [&] { profit = ReportRuns::calculate(Report::Profit, all).profit; },
                [&] {
                    // A new calculator for each repeat, so nothing gathered in one repeat is left
                    // to help the next. Within a repeat the same one serves all lines and then the
                    // stock value.
                    Benefit fifo;
                    bareProfit = 0;
                    // Takes the lines with an output only, ordered by product, so that the
                    // calculator meets all lines of one product one after another.
                    SqlStatement st = DB::db().prepare(QStringLiteral(
                        "SELECT in_out_id FROM in_out WHERE remove = 0 AND year = ? AND CAST(output AS REAL) != 0 ORDER BY product_id, id"));
                    st.bind(1, DB::currentYear());
                    while (st.step())
                        bareProfit += fifo.getOutputBenefit(st.int64(0));
                    bareBuy = 0;
                    for (const double v : fifo.getProductFundInventory(Product::product_and_sku()))
                        bareBuy += v;
                });
            // The two profit totals are printed side by side without a check. Only the stock value
            // at purchase prices is compared.
            std::printf("report_profit_total %.2f value\nreport_profit_total_bare %.2f value\n",
                        profit.benefitTotal.toDouble(), bareProfit);
            same = sameTotal("capitalByBuy", profit.capitalByBuy.toDouble(), bareBuy) && same;

            qint64 listed = 0, bareRows = 0;
            // The bare side has one statement per key in the same order, so the two lists have to
            // be changed together.
            const QStringList keys = {QStringLiteral("fund_list"),
                                      QStringLiteral("acc_list"),
                                      QStringLiteral("deposit_to_fund"),
                                      QStringLiteral("withdrawal_from_fund"),
                                      QStringLiteral("cost"),
                                      QStringLiteral("recived_cheque"),
                                      QStringLiteral("payed_cheque")};
            measure::compareOrCount(
                "report_financial_lists", 3, [] {},
                [&] {
                    listed = 0;
                    for (const QString &key : keys) {
                        ReportQuery q;
                        q.reportKey = key;
                        listed += ReportRuns::detail(q, false).rows.size();
                    }
                },
                [&] {
                    bareRows = 0;
                    // In the cheque statements the larger of the two ids is the person's, as the
                    // shop is -1: MAX(-1, 42) is 42. A cheque between two persons is returned by
                    // both statements.
                    const char *sql[] = {
                        "SELECT fund_acc_id, name, deposit - withdrawal FROM fund_acc WHERE remove = 0 AND type = 1",
                        "SELECT fund_acc_id, name, deposit - withdrawal FROM fund_acc WHERE remove = 0 AND type = 2",
                        "SELECT d.deposit_id, h.name, d.price, d.date_time FROM deposit d JOIN fund_acc h ON h.fund_acc_id = d.fund_acc_id "
                        "AND h.remove = 0 AND h.type = 1 WHERE d.remove = 0 AND d.year = 0",
                        "SELECT w.withdrawal_id, h.name, w.price, w.date_time FROM withdrawal w JOIN fund_acc h ON h.fund_acc_id = w.fund_acc_id "
                        "AND h.remove = 0 AND h.type = 1 WHERE w.remove = 0 AND w.year = 0",
                        "SELECT cost_id, name, price, from_date, to_date, date_time FROM cost WHERE remove = 0 AND year = 0 AND CAST(price AS REAL) != 0",
                        "SELECT c.cheque_id, p.name, c.amount, c.date_time FROM cheque c LEFT JOIN person p ON p.person_id = MAX(c.payer_id, c.receiver_id) "
                        "WHERE c.remove = 0 AND c.year = 0 AND c.payer_id != -1",
                        "SELECT c.cheque_id, p.name, c.amount, c.date_time FROM cheque c LEFT JOIN person p ON p.person_id = MAX(c.payer_id, c.receiver_id) "
                        "WHERE c.remove = 0 AND c.year = 0 AND c.receiver_id != -1",
                    };
                    for (const char *q : sql) {
                        SqlStatement st = DB::db().prepare(QString::fromLatin1(q));
                        while (st.step()) {
                            (void)st.text(1); // the name is what a row shows
                            // Counts every row stepped, whether or not it has a name, so a cheque
                            // whose person is not found still counts.
                            ++bareRows;
                        }
                    }
                });
            std::printf("report_financial_list_rows %lld count\nreport_financial_list_rows_bare %lld count\n", listed,
                        bareRows);
            timeEachList("report_financial_list_", keys);
        }
        if (centre) {
            // Building, showing and deleting the screen are all inside the timed part.
            std::vector<double> open;
            for (int i = 0; i < 9; ++i)
                open.push_back(measure::timeMs([] {
                    auto *tab = new ReportCentre;
                    tab->resize(1280, 900);
                    tab->show();
                    // Handles the events that showing the screen has queued. Without it the time
                    // would end before they were processed.
                    QCoreApplication::processEvents();
                    delete tab;
                }));
            const double ms = measure::median(open);
            std::printf("report_centre_open %.3f ms\n", ms);
            // Sets the time against a fixed mark of 100 ms: 80 ms prints 0.80, and anything above
            // 1 is slower than the mark.
            std::printf("ratio report_centre_open_100ms %.2f\n", ms / 100);
        }
        if (transactions) {
            using namespace EntityReport;
            const qint64 year = DB::currentYear();
            // (k) the walk-in customer, payments and cheques attached to their invoices
            MState person(Input{.personId = c.walkInPerson});
            person.merge = true;
            // The id as text, for the places below where a column is compared as text with the
            // customer.
            const QString p = QString::number(c.walkInPerson);
            double bareBalance = 0;
            measure::compareOrCount(
                "report_transactions_person", 5, [] {}, [&] { person.readReport(); },
                [&] {
                    // Four reads cover invoices, payments, cheques and returns. Each signs its
                    // amounts so that a positive sum is what the customer owes: a sale of 500 and
                    // a payment of 300 leave 200.
                    bareBalance = bareRunning(
                        c.walkInPerson,
                        {
                            {QStringLiteral(
                                 "SELECT date_time, buyer_id, amount, seller_id FROM buy_sell WHERE remove = 0 AND year = ?1 AND (buyer_id = ?2 OR seller_id = ?2)"),
                             [](SqlStatement &st, QList<BareRow> &rows) {
                                 const double a = st.real(2);
                                 // The shop as buyer lowers what the customer owes, the shop as
                                 // seller raises it. An invoice with the shop on neither side adds
                                 // a row of 0, so it is read and sorted without moving the
                                 // balance.
                                 rows.append({digitsOf(st.utf8(0)), st.int64(1) == -1   ? -a
                                                                    : st.int64(3) == -1 ? a
                                                                                        : 0});
                             }},
                            {QStringLiteral(
                                 "SELECT date_time, payer_id, amount FROM pay_recive WHERE remove = 0 AND year = ?1 AND (payer_id = ?2 OR receiver_id = ?2)"),
                             [&](SqlStatement &st, QList<BareRow> &rows) {
                                 const double a = st.real(2);
                                 // What the customer pays lowers the balance, and what they are
                                 // paid raises it.
                                 rows.append({digitsOf(st.utf8(0)), st.text(1) == p ? -a : a});
                             }},
                            {QStringLiteral(
                                 "SELECT date_time, payer_id, amount, transfer_to_id, receiver_id FROM cheque WHERE remove = 0 AND year = ?1 AND is_passed != 3 AND (payer_id = ?2 OR receiver_id = ?2 OR transfer_to_id = ?2)"),
                             [&](SqlStatement &st, QList<BareRow> &rows) {
                                 const double a = st.real(2);
                                 // Tested first, so a cheque that the shop received and then
                                 // passed on to this customer counts as paid to them and raises
                                 // the balance.
                                 const bool paid = st.text(3) == p || st.int64(1) == -1;
                                 rows.append({digitsOf(st.utf8(0)), paid ? a : st.int64(4) == -1 ? -a : 0});
                             }},
                            {QStringLiteral(
                                 "SELECT date_time, buyer_id, amount, seller_id FROM back_buy_sell WHERE remove = 0 AND year = ?1 AND (buyer_id = ?2 OR seller_id = ?2)"),
                             [](SqlStatement &st, QList<BareRow> &rows) {
                                 const double a = st.real(2);
                                 // The signs are those of the invoices turned round, because a
                                 // return undoes a purchase or a sale.
                                 rows.append({digitsOf(st.utf8(0)), st.int64(1) == -1   ? a
                                                                    : st.int64(3) == -1 ? -a
                                                                                        : 0});
                             }},
                        });
                });
            // The running balance of the last row is the closing one. A report without rows closes
            // at 0.
            const double ourBalance = person.allRows.isEmpty() ? 0 : person.allRows.last().balance;
            std::printf("report_transactions_person_rows %lld count\n", qint64(person.allRows.size()));
            same = sameTotal("transactions person balance", ourBalance, bareBalance) && same;

            // (l) the product with the most movements
            const qint64 product = fixture::busiestProduct(year);
            MState stock(Input{.productId = product});
            // Called once ahead of the comparison, so its time is not part of the measured report.
            stock.readProduct();
            double bareMain = 0, bareSub = 0;
            qsizetype bareRows = 0;
            measure::compareOrCount(
                "report_transactions_product", 41, [] {}, [&] { stock.readReport(); },
                [&] {
                    // What each row shows: its record, person, date, price, description, the
                    // quantities and the stock after it, the product's or variant's name and the
                    // units; the product's own row and its variants read once.
                    struct StockRow
                    {
                        qint64 id, person, when;
                        double price, main, sub;
                        QString dateTime, info, name;
                        bool returned;
                    };
                    // The names are read once before the walk, so a movement row needs only a hash
                    // lookup and no join.
                    QString name, unit, subUnit;
                    SqlStatement own = DB::db().prepare(
                        QStringLiteral("SELECT name, unit, unit_sub FROM product WHERE product_id = ?1"));
                    own.bind(1, product);
                    if (own.step()) {
                        name = own.text(0);
                        unit = own.text(1);
                        subUnit = own.text(2);
                    }
                    QHash<qint64, QString> variants;
                    SqlStatement sku =
                        DB::db().prepare(QStringLiteral("SELECT sku_id, name FROM sku WHERE product_id = ?1"));
                    sku.bind(1, product);
                    while (sku.step())
                        variants.insert(sku.int64(0), sku.text(1));
                    SqlStatement st = DB::db().prepare(QStringLiteral(
                        "SELECT in_out_id, person_id, date_time, price, info, input, output, is_sub, sku_id, "
                        "back_buy_sell_id FROM in_out WHERE remove = 0 AND year = ?1 AND IFNULL(from_store_id, 0) < 1 "
                        "AND product_id = ?2"));
                    st.bind(1, DB::currentYear());
                    st.bind(2, product);
                    QList<StockRow> rows;
                    while (st.step()) {
                        const double in = st.real(5), out = st.real(6);
                        // A movement with no positive quantity in either direction does not become
                        // a row.
                        if (!(in > 0 || out > 0))
                            continue;
                        // An input counts as positive and an output as negative. If both are above
                        // zero the input is taken.
                        const double d = in > 0 ? in : -out;
                        // The change goes to one of the two units and leaves the other at 0. Main
                        // and sub stock are run side by side and are not converted into each
                        // other.
                        const bool isSub = st.int64(7) == 1;
                        const qint64 v = st.int64(8);
                        rows.append({st.int64(0), st.int64(1), digitsOf(st.utf8(2)), st.real(3), isSub ? 0 : d,
                                     isSub ? d : 0, st.text(2), st.text(4), v > 0 ? variants.value(v) : name,
                                     st.int64(9) > 0});
                    }
                    // Movements of the same moment stay in the order they were read, so the stock
                    // shown after each follows that order.
                    std::stable_sort(rows.begin(), rows.end(),
                                     [](const StockRow &a, const StockRow &b) { return a.when < b.when; });
                    bareMain = 0;
                    bareSub = 0;
                    // Replaces each change with the stock reached: an input of 10 and then an
                    // output of 3 become 10 and 7. The list must be sorted by now, or the figures
                    // would belong to the wrong moments.
                    for (StockRow &r : rows) {
                        bareMain += r.main;
                        bareSub += r.sub;
                        r.main = bareMain;
                        r.sub = bareSub;
                    }
                    bareRows = rows.size();
                });
            double main = 0, sub = 0;
            // The report's quantities are added up again, with the sign taken from the row's kind,
            // so the check covers every row and not only the last figure.
            for (const Struct &r : std::as_const(stock.allRows)) {
                const double sign = r.kind == kindInput ? 1 : -1;
                main += sign * r.goods().quantity;
                sub += sign * r.goods().subQuantity;
            }
            std::printf(
                "report_transactions_product_rows %lld count\nreport_transactions_product_rows_bare %lld count\n",
                qint64(stock.allRows.size()), qint64(bareRows));
            // The two units are checked separately, so that an error in one cannot be hidden by
            // the other.
            same = sameTotal("transactions product stock", main, bareMain) && same;
            same = sameTotal("transactions product sub stock", sub, bareSub) && same;

            // (m) the first cash box
            MState box(Input{.fundAccId = 1});
            // Filled by the bare side with its running sum after the last row, which is the
            // closing balance of the box.
            double bareFund = 0;
            measure::compareOrCount(
                "report_transactions_account", 5, [] {}, [&] { box.readReport(); },
                [&] {
                    // Each row with what it shows (its record, date, amount, description and the
                    // running balance), as the report's rows hold them.
                    struct AccountRow
                    {
                        qint64 id, when;
                        QString dateTime, info;
                        double price, balance = 0;
                    };
                    QList<AccountRow> rows;
                    for (const bool deposits : {true, false}) {
                        // The table's name also gives the id column: "deposit" is read through
                        // deposit_id. Both parts come from the two literals here and not from
                        // input.
                        const QString table = deposits ? QStringLiteral("deposit") : QStringLiteral("withdrawal");
                        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT ") + table
                                                           + QStringLiteral("_id, date_time, price, info FROM ") + table
                                                           + QStringLiteral(" WHERE remove = 0 AND year = ?1 AND "
                                                                            "fund_acc_id = ?2"));
                        st.bind(1, DB::currentYear());
                        st.bind(2, qint64(1));
                        // The amount is signed while reading, plus for a deposit and minus for a
                        // withdrawal, so one running sum over the merged rows gives the balance.
                        while (st.step())
                            rows.append({st.int64(0), digitsOf(st.utf8(1)), st.text(1), st.text(3),
                                         (deposits ? 1 : -1) * st.real(2)});
                    }
                    // The deposits are read before the withdrawals and the sort is stable, so at
                    // the same moment the deposits come first.
                    std::stable_sort(rows.begin(), rows.end(),
                                     [](const AccountRow &a, const AccountRow &b) { return a.when < b.when; });
                    double running = 0;
                    // The assignment works from right to left: the amount is added to the running
                    // sum, and the new sum is then stored in the row. After +100 and -30 the rows
                    // hold 100 and 70.
                    for (AccountRow &r : rows)
                        r.balance = running += r.price;
                    bareFund = running;
                });
            std::printf("report_transactions_account_rows %lld count\n", qint64(box.allRows.size()));
            // An account without rows is taken as a balance of 0, which is also what the bare sum
            // starts from.
            same = sameTotal("transactions account balance", box.allRows.isEmpty() ? 0 : box.allRows.last().fundBalance,
                             bareFund)
                   && same;
            std::fflush(stdout);
        }
        if (transactionExport) {
            using namespace EntityReport;
            MState person(Input{.personId = c.walkInPerson});
            person.merge = true;
            // Read once, outside the timing. Both comparisons below work on these rows, so they
            // measure the export and the summary without the reading of the report.
            person.readReport();
            qint64 ours = 0, bare = 0;
            measure::compareOrCount(
                "report_transactions_export", 5, [] {},
                [&] {
                    const ExportTable t = generateArray(person);
                    ours = 0;
                    // The product lines are looked for in the last cell of a row. Rows without
                    // cells, or whose last cell has none, add nothing.
                    for (const ExcelRow &r : t.rows)
                        if (!r.cells.isEmpty() && r.cells.last().productLines)
                            ours += r.cells.last().productLines->size();
                },
                [&] {
                    bare = 0;
                    // UNION ALL keeps equal rows, so no line is lost from the count. The 0 in the
                    // second half stands where the first has the invoice number, since both halves
                    // need the same columns. ORDER BY 3 sorts the joined result by date.
                    SqlStatement st = DB::db().prepare(QStringLiteral(
                        "SELECT b.buy_sell_id, b.amount, b.date_time, b.invoice_number, m.fee, m.input, m.output, p.name, p.unit "
                        "FROM buy_sell b JOIN in_out m ON m.buy_sell_id = b.buy_sell_id AND m.remove = 0 "
                        "LEFT JOIN product p ON p.product_id = m.product_id "
                        "WHERE b.remove = 0 AND b.year = ?1 AND (b.buyer_id = ?2 OR b.seller_id = ?2) "
                        "UNION ALL SELECT k.back_buy_sell_id, k.amount, k.date_time, 0, m.fee, m.input, m.output, p.name, p.unit "
                        "FROM back_buy_sell k JOIN in_out m ON m.back_buy_sell_id = k.back_buy_sell_id AND m.remove = 0 "
                        "LEFT JOIN product p ON p.product_id = m.product_id "
                        "WHERE k.remove = 0 AND k.year = ?1 AND (k.buyer_id = ?2 OR k.seller_id = ?2) ORDER BY 3"));
                    st.bind(1, DB::currentYear());
                    st.bind(2, c.walkInPerson);
                    // The date and the product's name are fetched as text, and a line counts
                    // unless both are empty. A line whose product is not found therefore still
                    // counts by its date.
                    while (st.step())
                        bare +=
                            st.text(2).isEmpty() && st.text(7).isEmpty() ? 0 : 1; // each line as the export reads it
                });
            std::printf(
                "report_transactions_export_lines %lld count\nreport_transactions_export_lines_bare %lld count\n", ours,
                bare);
            // Printed, not checked: the bare join also takes lines of documents the report does
            // not list (neither side the shop).

            double soldOurs = 0, soldBare = 0;
            measure::compareOrCount(
                "report_sold_products", 5, [] {},
                [&] {
                    soldOurs = 0;
                    const ExportTable t = showProductSummury(person, true);
                    for (qsizetype i = 1; i < t.rows.size(); ++i)
                        soldOurs += QString(t.rows.at(i).cells.at(1).text).remove(u',').toDouble();
                },
                [&] {
                    soldBare = 0;
                    SqlStatement st = DB::db().prepare(QStringLiteral(
                        "SELECT m.product_id, m.sku_id, TOTAL(CASE WHEN m.is_sub = 1 AND p.zarib > 0 THEN CAST(m.output AS REAL) / p.zarib "
                        "ELSE CAST(m.output AS REAL) END) q, COUNT(*) FROM in_out m JOIN buy_sell b ON b.buy_sell_id = m.buy_sell_id "
                        "LEFT JOIN product p ON p.product_id = m.product_id "
                        "WHERE m.remove = 0 AND m.year = ?1 AND b.remove = 0 AND b.year = ?1 AND b.seller_id = -1 AND b.buyer_id = ?2 "
                        "AND IFNULL(m.from_store_id, 0) < 1 AND CAST(m.output AS REAL) != 0 AND (m.product_id >= 1 OR m.sku_id >= 1) GROUP BY m.product_id, m.sku_id ORDER BY q DESC"));
                    st.bind(1, DB::currentYear());
                    st.bind(2, c.walkInPerson);
                    // The third column is the quantity of one product and variant, already
                    // converted to the main unit. The sum over all groups is what the summary's
                    // rows should add up to.
                    while (st.step())
                        soldBare += st.real(2);
                });
            std::printf("report_sold_products_total %.3f count\nreport_sold_products_total_bare %.3f count\n", soldOurs,
                        soldBare);
            // Uses a wider tolerance than sameTotal, one part in a thousand and at least 0.001.
            // With 20,000 sold, a difference of up to 20 passes.
            same = std::fabs(soldOurs - soldBare) <= 1e-3 * std::max(1.0, soldBare)
                   && same; // the export rounds its figures
            std::fflush(stdout);
        }
        std::fflush(stdout);
        // Comes after the blocks of all parts, so their statements and report states are already
        // destroyed.
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    // A difference does not stop the run. All chosen parts are measured and printed first, and
    // only then does the exit code report it.
    if (!same) {
        std::fprintf(stderr, "a report total differs from the bare one\n");
        return 1;
    }
    return 0;
}
