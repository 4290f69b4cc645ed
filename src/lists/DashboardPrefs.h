#pragma once

#include <QString>

// The dashboard's display choices, kept per machine under the signed-in user's name: whether
// the sales chart and the alerts card are shown, and whether the chart compares months or
// weeks; and the number of unread messages that the bell shows.
struct DashboardPrefs
{
    bool showChart = true;
    bool showAlerts = true;
    bool monthlyChart = false;

    static DashboardPrefs read();

    static void setShowChart(bool show);
    static void setShowAlerts(bool show);
    static void setMonthlyChart(bool monthly);

    // "<user>_have_new_message"; 0 when unset.
    static int unreadMessages();
    static QString unreadMessagesKey();
};
