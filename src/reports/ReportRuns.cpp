/*
 * Turns a report section or a report key into calls to the helper classes that do the counting.
 * calculate runs the totals passes of a section into one ReportOutput, and applyTotals afterwards
 * copies the same section's parts of it into the shared Report state. detail instead picks one
 * routine by the query's key and returns the rows it made. Both runs hand their output back by
 * value, so within this code Report's totals change in applyTotals alone. A new key needs a title
 * in the table and a branch in detail.
 */
#include "reports/ReportRuns.h"

#include "reports/ActivityTops.h"
#include "reports/BenefitHelper.h"
#include "reports/FinancialHelper.h"
#include "reports/PersonHelper.h"
#include "reports/ProductHelper.h"

#include <QHash>

namespace ReportRuns {

namespace {

// Keys are matched exactly, capitals included: "Benefit" has a title, "benefit" has none. The
// spelling has to agree with the comparisons in detail.
const QHash<QString, QString> &reportTitles()
{
    // Built on the first call and kept until the program ends; if two threads make that first call
    // together, C++ still builds it once.
    static const QHash<QString, QString> titles = {
        {QStringLiteral("person_list"), QStringLiteral("اشخاص")},
        {QStringLiteral("buy"), QStringLiteral("خرید")},
        {QStringLiteral("sell"), QStringLiteral("فروش")},
        {QStringLiteral("pay"), QStringLiteral("پرداخت")},
        {QStringLiteral("recive"), QStringLiteral("دریافت")},
        {QStringLiteral("person_by_debt"), QStringLiteral("اشخاص بدهکار")},
        {QStringLiteral("person_by_request"), QStringLiteral("اشخاص طلبکار")},
        {QStringLiteral("most_buy"), QStringLiteral("بیشترین خرید")},
        {QStringLiteral("most_sell"), QStringLiteral("بیشترین فروش")},
        {QStringLiteral("most_pay"), QStringLiteral("بیشترین پرداخت")},
        {QStringLiteral("most_recive"), QStringLiteral("بیشترین دریافتی")},
        {QStringLiteral("most_input"), QStringLiteral("بیشترین ورودی کالا")},
        {QStringLiteral("most_output"), QStringLiteral("بیشترین خروجی کالا")},
        {QStringLiteral("product_list"), QStringLiteral("کالاها")},
        {QStringLiteral("input"), QStringLiteral("ورودی کالا")},
        {QStringLiteral("output"), QStringLiteral("خروجی کالا")},
        {QStringLiteral("goods_by_inventory"), QStringLiteral("کالاهای موجود")},
        {QStringLiteral("goods_by_no_inventory"), QStringLiteral("کالاهای ناموجود")},
        {QStringLiteral("product_by_expire_soon"), QStringLiteral("کالاهای با تاریخ انقضای کمتر از حد مجاز")},
        {QStringLiteral("product_by_low_inventory"), QStringLiteral("کالاهای با موجودی کمتر از حد مجاز")},
        {QStringLiteral("Benefit"), QStringLiteral("سود")},
        {QStringLiteral("sarmayeBuy"), QStringLiteral("سرمایه بر اساس قیمت خرید")},
        {QStringLiteral("sarmayeSell"), QStringLiteral("سرمایه بر اساس قیمت فروش")},
        {QStringLiteral("fund_list"), QStringLiteral("صندوق‌ها")},
        {QStringLiteral("acc_list"), QStringLiteral("حساب‌های بانکی")},
        {QStringLiteral("deposit_to_fund"), QStringLiteral("واریزی‌ها به صندوق")},
        {QStringLiteral("deposit_to_acc"), QStringLiteral("واریزی‌ها به حساب بانکی")},
        {QStringLiteral("withdrawal_from_fund"), QStringLiteral("برداشتی از صندوق")},
        {QStringLiteral("withdrawal_from_acc"), QStringLiteral("برداشتی از حساب بانکی")},
        {QStringLiteral("cost"), QStringLiteral("هزینه‌ها")},
        {QStringLiteral("recived_cheque"), QStringLiteral("چک‌های دریافتی")},
        {QStringLiteral("payed_cheque"), QStringLiteral("چک‌های پرداختی")},
        {QStringLiteral("transfer_cheque"), QStringLiteral("چک‌های واگذار شده")},
        {QStringLiteral("cheque_list_due_date_in"), QStringLiteral("چک‌ها")},
        {QStringLiteral("cheque_list_due_date_out"), QStringLiteral("چک‌ها")},
        {QStringLiteral("invoice_cost"), QStringLiteral("هزینه‌های فاکتور")},
    };
    return titles;
}

void personPass(const ReportQuery &q, ReportOutput &out) { PersonHelper::personTotals(q, out); }

// The alerts are counted only over all products and without a period; otherwise the counts
// of the last recount stand.
void productPass(const ReportQuery &q, ReportOutput &out) { ProductHelper::productTotals(q, out); }

void financialPass(const ReportQuery &q, ReportOutput &out) { FinancialHelper::financialTotals(q, out); }

// costTotal starts again from 0 here; the capital is counted only without a period.
void profitPass(const ReportQuery &q, ReportOutput &out)
{
    // The pass has four parts, each closed by a stepDone: these are the 4 steps that stepsOf
    // counts for the profit section.
    BenefitHelper::benefit(q, ReportMode::Totals, out);
    q.stepDone();
    // A separate output keeps these two routines away from out.financial, so under Report::All the
    // costTotal there stays as the financial pass left it.
    ReportOutput costs;
    FinancialHelper::costs(q, ReportMode::Totals, costs);
    FinancialHelper::invoiceCost(q, ReportMode::Totals, costs);
    out.profit.costTotal = costs.financial.costTotal;
    out.profit.invoiceCostTotal = costs.financial.invoiceCostTotal;
    // This count goes into out.financial, not out.profit, because applyTotals reads it from there.
    out.financial.invoiceCostCount = costs.financial.invoiceCostCount;
    q.stepDone();
    BenefitHelper::sarmayeBuy(q, ReportMode::Totals, out);
    q.stepDone();
    BenefitHelper::sarmayeSell(q, ReportMode::Totals, out);
    q.stepDone();
}

// Report::All answers true in these four tests, so one call can run the four passes. A section
// number outside the known values runs none and counts 0 steps.
bool hasPersons(int section) { return section == Report::Persons || section == Report::All; }
bool hasProducts(int section) { return section == Report::Products || section == Report::All; }
bool hasFinancial(int section) { return section == Report::Financial || section == Report::All; }
bool hasProfit(int section) { return section == Report::Profit || section == Report::All; }

} // namespace

ReportOutput calculate(int section, const ReportQuery &query)
{
    // The passes share one output and keep this order. profitPass is last and overwrites
    // financial.invoiceCostCount, so after Report::All that figure is the profit pass's own.
    ReportOutput out;
    if (hasPersons(section))
        personPass(query, out);
    if (hasProducts(section))
        productPass(query, out);
    if (hasFinancial(section))
        financialPass(query, out);
    if (hasProfit(section))
        profitPass(query, out);
    return out;
}

int stepsOf(int section)
{
    // Report::All gives 4 + 5 + 7 + 4 = 20. The numbers must match the stepDone calls made during
    // the passes, or the progress line ends too early or too late.
    return (hasPersons(section) ? 4 : 0) + (hasProducts(section) ? 5 : 0) + (hasFinancial(section) ? 7 : 0)
           + (hasProfit(section) ? 4 : 0);
}

void applyTotals(int section, const ReportOutput &output)
{
    // The tests are those of calculate: a part whose pass did not run holds default values, and
    // copying it would wipe the totals left by an earlier run.
    if (hasPersons(section))
        Report::setPersonTotals(output.persons);
    if (hasProducts(section))
        Report::setProductTotals(output.products);
    if (hasFinancial(section))
        Report::setFinancialTotals(output.financial);
    if (hasProfit(section)) {
        Report::setProfitTotals(output.profit);
        // A run of the profit section alone skips setFinancialTotals, so the one financial figure
        // it does produce is copied by itself.
        Report::invoiceCostCount = output.financial.invoiceCostCount;
    }
}

QString titleOf(const QString &key) { return reportTitles().value(key); }

// Goes by the prefix alone: any key beginning with "most_" is sent to ActivityTops by detail,
// whether or not it has a title.
bool isRanking(const QString &key) { return key.startsWith(QLatin1String("most_")); }

ReportOutput detail(const ReportQuery &q, bool isExcel)
{
    ReportOutput out;
    const ReportMode mode = isExcel ? ReportMode::Excel : ReportMode::List;
    const QString &key = q.reportKey;
    // Rankings come back in out.tops and are not told the mode, so a list and an export ask for
    // them alike. The routines below get the mode and write into out themselves; where two keys
    // share a routine, it can tell them apart by the key inside q.
    if (isRanking(key))
        out.tops = ActivityTops::loadData(q, key);
    else if (key == QLatin1String("person_list"))
        PersonHelper::getPersons(q, mode, out);
    else if (key == QLatin1String("buy") || key == QLatin1String("sell"))
        PersonHelper::buy_sell(q, mode, out);
    else if (key == QLatin1String("pay"))
        PersonHelper::pay_recive(q, mode, out, true);
    else if (key == QLatin1String("recive"))
        PersonHelper::pay_recive(q, mode, out, false);
    else if (key == QLatin1String("person_by_debt") || key == QLatin1String("person_by_request"))
        PersonHelper::personByDebt(q, mode, out);
    else if (key == QLatin1String("product_list"))
        ProductHelper::numberOnProducts(q, mode, out);
    else if (key == QLatin1String("input") || key == QLatin1String("output"))
        ProductHelper::allPayForProduct(q, mode, out);
    else if (key == QLatin1String("goods_by_inventory") || key == QLatin1String("goods_by_no_inventory"))
        ProductHelper::getProductByInventory(q, mode, out);
    else if (key == QLatin1String("product_by_expire_soon"))
        ProductHelper::expireSoon(q, mode, out);
    else if (key == QLatin1String("product_by_low_inventory"))
        ProductHelper::lowInventory(q, mode, out);
    else if (key == QLatin1String("fund_list"))
        FinancialHelper::fundList(q, mode, out);
    else if (key == QLatin1String("acc_list"))
        FinancialHelper::accList(q, mode, out);
    else if (key.startsWith(QLatin1String("deposit_to_")))
        FinancialHelper::allDepositToFundAcc(q, mode, out);
    else if (key.startsWith(QLatin1String("withdrawal_from_")))
        FinancialHelper::allWithdrawalToFundAcc(q, mode, out);
    else if (key == QLatin1String("cost"))
        FinancialHelper::costs(q, mode, out);
    else if (key == QLatin1String("recived_cheque") || key == QLatin1String("payed_cheque")
             || key == QLatin1String("transfer_cheque"))
        FinancialHelper::chequeList(q, mode, out);
    else if (key.startsWith(QLatin1String("cheque_list_due_date_")))
        FinancialHelper::chequeListForDueDate(q, mode, out);
    else if (key == QLatin1String("invoice_cost"))
        FinancialHelper::invoiceCost(q, mode, out);
    else if (key == QLatin1String("Benefit"))
        BenefitHelper::benefit(q, mode, out);
    else if (key == QLatin1String("sarmayeBuy"))
        BenefitHelper::sarmayeBuy(q, mode, out);
    else if (key == QLatin1String("sarmayeSell"))
        BenefitHelper::sarmayeSell(q, mode, out);
    return out;
}

} // namespace ReportRuns
