// The home dashboard on an account of 100,000 invoices, a third of them (with their cheques and
// a fifth of the persons' birthdays) in the last 60 days: from the tab's factory call to its
// first painted frame, against the bare reads that frame needs (fiscal year name, saved
// accounts, display choices, unread count, background picture, rights). Each figure is the
// median of several repeats.

#include "common/BenchAccount.h"
#include "common/FixtureData.h"
#include "common/Measure.h"

#include "account/Access.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "db/DB.h"
#include "db/Year.h"
#include "lists/DashboardPrefs.h"
#include "lists/screens/ActivityCounter.h"
#include "shell/DashboardBackground.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    bench::Environment env;
    MyPreferences::loadPref(true);
    bench::openAccount(QStringLiteral("dashboard"));
    fixture::Options o;
    o.invoices = 100000;
    o.recentDays = 60;
    const fixture::Counts n = fixture::write(o);
    std::printf("invoices %lld\n", n.invoices);
    // No server to ask: the start-up requests end at once.
    Login::setLoginPassword(QString());

    std::unique_ptr<ActivityCounter> shown;
    volatile qint64 sink = 0;
    measure::compare(
        "dashboard_open", 9, [&] { shown.reset(); QCoreApplication::processEvents(); },
        [&] {
            shown.reset(static_cast<ActivityCounter *>(
                [](const MainTabContext &ctx) -> QWidget * { return new ActivityCounter(ctx); }(MainTabContext{})));
            shown->resize(1280, 900);
            shown->show();
            QCoreApplication::processEvents();
            shown->repaint();
        },
        [&] {
            qint64 s = Year::getCurrentYearName().size() + Login::getAccountsArray().size();
            const DashboardPrefs p = DashboardPrefs::read();
            s += p.showChart + p.showAlerts + p.monthlyChart + DashboardPrefs::unreadMessages();
            s += DashboardBackground::readBytes().value_or(QByteArray()).size();
            s += Access::isAdmin() + Login::isLogAsMarketer();
            sink = sink + s;
        });
    shown.reset();
    return 0;
}
