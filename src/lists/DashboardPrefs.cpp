/*
 * Keeps the dashboard's choices as short texts in the machine's preferences, under keys made anew
 * in each call from the current login name, so the same calls reach other values once another user
 * has signed in.
 */
#include "lists/DashboardPrefs.h"

#include "core/Login.h"
#include "core/MyPreferences.h"

namespace {

QString key(const char *suffix) { return Login::getLoginUserName() + QLatin1String(suffix); }

} // namespace

DashboardPrefs DashboardPrefs::read()
{
    DashboardPrefs p;
    // An unset choice falls back to "1" and counts as shown; a stored text other than "1" reads as
    // hidden.
    p.showChart = MyPreferences::getString(key("_show_chart"), QStringLiteral("1")) == QLatin1String("1");
    p.showAlerts = MyPreferences::getString(key("_show_dashboard_alerts"), QStringLiteral("1")) == QLatin1String("1");
    // Only "month" selects months, so an unset or unknown text gives the weekly chart.
    p.monthlyChart = MyPreferences::getString(key("_chart_period"), QStringLiteral("week")) == QLatin1String("month");
    return p;
}

void DashboardPrefs::setShowChart(bool show)
{
    MyPreferences::setString(key("_show_chart"), show ? QStringLiteral("1") : QStringLiteral("0"));
}

void DashboardPrefs::setShowAlerts(bool show)
{
    MyPreferences::setString(key("_show_dashboard_alerts"), show ? QStringLiteral("1") : QStringLiteral("0"));
}

void DashboardPrefs::setMonthlyChart(bool monthly)
{
    MyPreferences::setString(key("_chart_period"), monthly ? QStringLiteral("month") : QStringLiteral("week"));
}

QString DashboardPrefs::unreadMessagesKey() { return key("_have_new_message"); }

int DashboardPrefs::unreadMessages()
{
    // Gives 0 while the preferences are not loaded, before getPrefrences() is touched.
    if (!MyPreferences::isLoaded())
        return 0;
    return MyPreferences::getPrefrences().getInt(unreadMessagesKey()).value_or(0);
}
