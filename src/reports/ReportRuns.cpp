#include "reports/ReportRuns.h"

#include "reports/PersonHelper.h"

#include <QHash>

namespace ReportRuns {

namespace {

const QHash<QString, QString> &reportTitles()
{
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
    };
    return titles;
}

void personPass(const ReportQuery &q, ReportOutput &out)
{
    if (q.allPersons)
        PersonHelper::getPersons(q, ReportMode::Totals, out);
    q.stepDone();
    PersonHelper::buy_sell(q, ReportMode::Totals, out);
    q.stepDone();
    PersonHelper::pay_recive(q, ReportMode::Totals, out);
    q.stepDone();
    PersonHelper::personByDebt(q, ReportMode::Totals, out);
    q.stepDone();
}

bool hasPersons(int section) { return section == Report::Persons || section == Report::All; }

} // namespace

ReportOutput calculate(int section, const ReportQuery &query)
{
    ReportOutput out;
    if (hasPersons(section))
        personPass(query, out);
    return out;
}

int stepsOf(int section) { return hasPersons(section) ? 4 : 0; }

void applyTotals(int section, const ReportOutput &output)
{
    if (hasPersons(section))
        Report::setPersonTotals(output.persons);
}

QString titleOf(const QString &key) { return reportTitles().value(key); }

bool isRanking(const QString &key) { return key.startsWith(QLatin1String("most_")); }

ReportOutput detail(const ReportQuery &q, bool isExcel)
{
    ReportOutput out;
    const ReportMode mode = isExcel ? ReportMode::Excel : ReportMode::List;
    const QString &key = q.reportKey;
    if (key == QLatin1String("person_list"))
        PersonHelper::getPersons(q, mode, out);
    else if (key == QLatin1String("buy") || key == QLatin1String("sell"))
        PersonHelper::buy_sell(q, mode, out);
    else if (key == QLatin1String("pay"))
        PersonHelper::pay_recive(q, mode, out, true);
    else if (key == QLatin1String("recive"))
        PersonHelper::pay_recive(q, mode, out, false);
    else if (key == QLatin1String("person_by_debt") || key == QLatin1String("person_by_request"))
        PersonHelper::personByDebt(q, mode, out);
    return out;
}

} // namespace ReportRuns
