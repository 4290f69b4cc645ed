// The report centre on a large account (200,000 invoices with 1,000,000 lines, 100,000
// payments, 20,000 cheques, 10,000 costs, 10,000 persons, the report mix), the cached totals
// fresh, the account written once per run:
//   (a) the person pass against bare SQLite computing the same totals by GROUP BY;
//   (b) the seven person lists against bare reads of the same rows;
//   (c) opening the reports tab;
//   products: (d) the product pass against bare SQLite computing the same totals, (e) the
//   lists "product_list", "input" and "goods_by_inventory" against bare reads, (f) the six
//   rankings against bare GROUP BY, (g) the sum of 1,000 sales' products against a GROUP BY.
// Exits non-zero when a total differs from the bare one beyond a relative 1e-9.
//   money: (h) the financial pass against bare SQLite, (i) the profit pass against the profit
//   calculator's double forms over the same lines and keys, (j) the financial lists against
//   bare reads.
//   bench_reports [--only persons|centre|products|money] [--quick]   (--quick: a tenth of the data)

#include "common/BenchAccount.h"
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
#include "reports/Report.h"
#include "reports/ReportRuns.h"
#include "reports/screens/ReportCentre.h"

#include <QApplication>

#include <cmath>
#include <cstdio>

namespace {

bool sameTotal(const char *name, double ours, double bare)
{
    const bool same = std::fabs(ours - bare) <= 1e-9 * std::max(1.0, std::fabs(bare));
    if (!same)
        std::fprintf(stderr, "%s: %.6f against the bare %.6f\n", name, ours, bare);
    return same;
}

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

const QStringList kRankingKeys = {QStringLiteral("most_buy"),   QStringLiteral("most_sell"),
                                  QStringLiteral("most_pay"),   QStringLiteral("most_recive"),
                                  QStringLiteral("most_input"), QStringLiteral("most_output")};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Environment env;
    const QStringList args = app.arguments();
    const bool quick = args.contains(QStringLiteral("--quick"));
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt >= 0 && onlyAt + 1 < args.size() ? args.at(onlyAt + 1) : QString();
    const bool persons = only.isEmpty() || only == QLatin1String("persons");
    const bool centre = only.isEmpty() || only == QLatin1String("centre");
    const bool products = only.isEmpty() || only == QLatin1String("products");
    const bool money = only.isEmpty() || only == QLatin1String("money");
    const int k = quick ? 10 : 1;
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
        std::printf("fixture_person_sums %.1f ms\n", fresh);
        std::printf("invoices %lld count\nlines %lld count\npayments %lld count\npersons %lld count\n", c.invoices,
                    c.lines, c.payments, c.persons);
        std::fflush(stdout);

        if (persons) {
            const ReportQuery all;
            PersonTotals ours;
            fixture::BarePersonTotals bare;
            measure::compare(
                "report_persons", 5, [] {}, [&] { ours = ReportRuns::calculate(Report::Persons, all).persons; },
                [&] { bare = fixture::barePersonTotals(DB::currentYear(), 0, 0, 0, 0); });
            same = sameTotal("buyTotal", ours.buyTotal.toDouble(), bare.buy) && same;
            same = sameTotal("sellTotal", ours.sellTotal.toDouble(), bare.sell) && same;
            same = sameTotal("payTotal", ours.payTotal.toDouble(), bare.pay) && same;
            same = sameTotal("receiveTotal", ours.receiveTotal.toDouble(), bare.receive) && same;
            same = sameTotal("debtorTotal", ours.debtorTotal.toDouble(), bare.debtorTotal) && same;
            same = sameTotal("creditorTotal", ours.creditorTotal.toDouble(), bare.creditorTotal) && same;
            same = sameTotal("debtorCount", double(ours.debtorCount), double(bare.debtorCount)) && same;
            same = sameTotal("creditorCount", double(ours.creditorCount), double(bare.creditorCount)) && same;
            same = sameTotal("personCount", double(ours.personCount), double(bare.personCount)) && same;
            same = sameTotal("mostBuy", ours.mostBuyAmount.toDouble(), bare.mostBuy) && same;
            same = sameTotal("mostSell", ours.mostSellAmount.toDouble(), bare.mostSell) && same;
            same = sameTotal("mostPay", ours.mostPayAmount.toDouble(), bare.mostPay) && same;
            same = sameTotal("mostReceive", ours.mostReceiveAmount.toDouble(), bare.mostReceive) && same;

            qint64 listed = 0, bareRows = 0;
            measure::compare(
                "report_person_lists", 5, [] {},
                [&] {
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
            const double stock = measure::timeMs([] { Inventory::updateAllInventory(); });
            std::printf("fixture_stock_cache %.1f ms\n", stock);
            const ReportQuery all;
            ProductTotals ours;
            fixture::BareProductTotals bare;
            measure::compare(
                "report_products", 5, [] {}, [&] { ours = ReportRuns::calculate(Report::Products, all).products; },
                [&] { bare = fixture::bareProductTotals(DB::currentYear(), 0, 0, 0, 0); });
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
            measure::compare(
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

            QList<StructTop> leaders;
            QList<fixture::BareLeader> bareLeaders;
            measure::compare(
                "report_ranking", 3, [] {},
                [&] {
                    leaders.clear();
                    for (const QString &key : kRankingKeys)
                        leaders << ActivityTops::loadData(all, key).value(0);
                },
                [&] {
                    bareLeaders.clear();
                    for (const QString &key : kRankingKeys)
                        bareLeaders << fixture::bareRankingLeader(key, DB::currentYear(), 0, 0);
                });
            for (int i = 0; i < kRankingKeys.size(); ++i)
                same =
                    sameTotal(qPrintable(kRankingKeys.at(i)), leaders.at(i).total.toDouble(), bareLeaders.at(i).total)
                    && same;

            QList<qint64> sales;
            QStringList saleTexts;
            SqlStatement st = DB::db().prepare(QStringLiteral(
                "SELECT buy_sell_id FROM buy_sell WHERE remove = 0 AND seller_id = -1 ORDER BY id LIMIT 1000"));
            while (st.step()) {
                sales << st.int64(0);
                saleTexts << QString::number(st.int64(0));
            }
            double summed = 0, bareSummed = 0;
            measure::compare(
                "report_tajmi", 5, [] {},
                [&] {
                    summed = 0;
                    for (const StructTop &r : ActivityTops::tajmiSells(sales))
                        summed += r.total.toDouble();
                },
                [&] {
                    SqlStatement g = DB::db().prepare(
                        QStringLiteral(
                            "SELECT TOTAL(CAST(m.output AS REAL) / (CASE WHEN m.is_sub = 1 AND CAST(p.zarib AS REAL) > "
                            "0 "
                            "THEN CAST(p.zarib AS REAL) ELSE 1 END)) FROM in_out m JOIN product p ON p.product_id = "
                            "m.product_id AND p.remove = 0 WHERE m.remove = 0 AND COALESCE(m.from_store_id, 0) < 1 AND "
                            "m.buy_sell_id IN (")
                        + saleTexts.join(u',') + QStringLiteral(") GROUP BY m.product_id, m.sku_id"));
                    bareSummed = 0;
                    while (g.step())
                        bareSummed += g.real(0);
                });
            std::printf("report_tajmi_sales %lld count\n", qint64(sales.size()));
            same = sameTotal("tajmi", summed, bareSummed) && same;
        }
        if (money) {
            const ReportQuery all;
            FinancialTotals ours;
            fixture::BareFinancialTotals bare;
            measure::compare(
                "report_financial", 5, [] {}, [&] { ours = ReportRuns::calculate(Report::Financial, all).financial; },
                [&] { bare = fixture::bareFinancialTotals(DB::currentYear()); });
            same = sameTotal("fundCount", double(ours.fundCount), double(bare.fundCount)) && same;
            same = sameTotal("accCount", double(ours.accCount), double(bare.accCount)) && same;
            same = sameTotal("depositToFund", ours.depositToFundTotal.toDouble(), bare.depositToFund) && same;
            same = sameTotal("depositToAcc", ours.depositToAccTotal.toDouble(), bare.depositToAcc) && same;
            same = sameTotal("withdrawalFromFund", ours.withdrawalFromFundTotal.toDouble(), bare.withdrawalFromFund) && same;
            same = sameTotal("withdrawalFromAcc", ours.withdrawalFromAccTotal.toDouble(), bare.withdrawalFromAcc) && same;
            same = sameTotal("costTotal", ours.costTotal.toDouble(), bare.costs) && same;
            same = sameTotal("payedCheques", ours.payedChequeTotal.toDouble(), bare.payedCheques) && same;
            same = sameTotal("receivedCheques", ours.receivedChequeTotal.toDouble(), bare.receivedCheques) && same;
            same = sameTotal("transferCheques", ours.transferChequeTotal.toDouble(), bare.transferCheques) && same;
            same = sameTotal("dueIn", double(ours.dueInChequeCount), double(bare.dueInChequeCount)) && same;
            same = sameTotal("dueOut", double(ours.dueOutChequeCount), double(bare.dueOutChequeCount)) && same;

            if (!products)
                Inventory::updateAllInventory();
            ProfitTotals profit;
            double bareProfit = 0, bareBuy = 0;
            measure::compare(
                "report_profit", 3, [] {}, [&] { profit = ReportRuns::calculate(Report::Profit, all).profit; },
                [&] {
                    Benefit fifo;
                    bareProfit = 0;
                    SqlStatement st = DB::db().prepare(QStringLiteral(
                        "SELECT in_out_id FROM in_out WHERE remove = 0 AND year = ? AND CAST(output AS REAL) != 0 ORDER BY product_id, id"));
                    st.bind(1, DB::currentYear());
                    while (st.step())
                        bareProfit += fifo.getOutputBenefit(st.int64(0));
                    bareBuy = 0;
                    for (const double v : fifo.getProductFundInventory(Product::product_and_sku()))
                        bareBuy += v;
                });
            std::printf("report_profit_total %.2f value\nreport_profit_total_bare %.2f value\n", profit.benefitTotal.toDouble(), bareProfit);
            same = sameTotal("capitalByBuy", profit.capitalByBuy.toDouble(), bareBuy) && same;

            qint64 listed = 0, bareRows = 0;
            const QStringList keys = {QStringLiteral("fund_list"),       QStringLiteral("acc_list"),
                                      QStringLiteral("deposit_to_fund"), QStringLiteral("withdrawal_from_fund"),
                                      QStringLiteral("cost"),            QStringLiteral("recived_cheque"),
                                      QStringLiteral("payed_cheque")};
            measure::compare(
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
                            ++bareRows;
                        }
                    }
                });
            std::printf("report_financial_list_rows %lld count\nreport_financial_list_rows_bare %lld count\n", listed, bareRows);
            timeEachList("report_financial_list_", keys);
        }
        if (centre) {
            std::vector<double> open;
            for (int i = 0; i < 9; ++i)
                open.push_back(measure::timeMs([] {
                    auto *tab = new ReportCentre;
                    tab->resize(1280, 900);
                    tab->show();
                    QCoreApplication::processEvents();
                    delete tab;
                }));
            const double ms = measure::median(open);
            std::printf("report_centre_open %.3f ms\n", ms);
            std::printf("ratio report_centre_open_100ms %.2f\n", ms / 100);
        }
        std::fflush(stdout);
        DB::dispose();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    if (!same) {
        std::fprintf(stderr, "a report total differs from the bare one\n");
        return 1;
    }
    return 0;
}
