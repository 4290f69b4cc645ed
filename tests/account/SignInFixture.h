#pragma once

// What the sign-in tests share: a fresh machine (no account, no saved accounts), the stand-in
// with an owner and an employee, and a recorder for what the sign-in shows the user.

#include "NetTestEnv.h"

#include "account/Access.h"
#include "account/SignInFlow.h"
#include "core/ConnectionErrors.h"
#include "core/Login.h"
#include "core/MyPreferences.h"
#include "core/SyncHooks.h"
#include "db/DB.h"

#include <QStringList>

#include <optional>

namespace signintest {

using Role = StandInServer::Role;
using Reply = StandInServer::Reply;

inline void forgetAccounts()
{
    DB::dispose();
    for (const char *k : {"LogedUserName", "LogedPassword", "LogedToken", "LogedShopCode", "LogedStoreName", "Server"})
        MyPreferences::setString(QString::fromLatin1(k), QString());
    Login::setLogAsMarketer(false);
    Login::setAccountsArray({});
}

inline void seedStandIn(StandInServer &s)
{
    StandInServer::AccountState owner;
    owner.userName = QStringLiteral("demo");
    owner.password = QStringLiteral("demo1234");
    owner.shopCode = QStringLiteral("1001");
    owner.storeName = QStringLiteral("فروشگاه نمونه");
    s.addAccount(owner);
    StandInServer::AccountState staff;
    staff.userName = QStringLiteral("demo_staff");
    staff.password = QStringLiteral("staff1234");
    staff.owner = QStringLiteral("demo");
    staff.marketer = true;
    staff.permitions = QStringLiteral(R"({"admin":0,"add_sell":1,"view_sell":1,"sms":1})");
    s.addAccount(staff);
}

// Records the sign-in's dialogs and page changes as lines ("message:<title>|<text>", "wait",
// "dismiss", "retry", "sessions:<n>", "main").
struct Recorder
{
    QStringList events;
    QString user;
    QString pass;
    QList<SessionRecord> sessions;
    std::optional<Common::ServerReach> reach;

    SignInFlow::Ui ui()
    {
        SignInFlow::Ui u;
        u.showWait = [this](const QString &, bool) { events << QStringLiteral("wait"); };
        u.dismissWait = [this] { events << QStringLiteral("dismiss"); };
        u.message = [this](const QString &t, const QString &x) { events << QStringLiteral("message:") + t + '|' + x; };
        u.showNoConnection = [this](Common::ServerReach r) {
            reach = r;
            events << QStringLiteral("retry");
        };
        u.readFields = [this] { return qMakePair(user, pass); };
        u.showTooManyDevices = [this](const QList<SessionRecord> &s) {
            sessions = s;
            events << QStringLiteral("sessions:") + QString::number(s.size());
        };
        u.showMain = [this] { events << QStringLiteral("main"); };
        return u;
    }
    QStringList messages() const { return events.filter(QStringLiteral("message:")); }
    // Whether the attempt has come to an end the user can see.
    bool settled() const
    {
        return !events.isEmpty()
               && (events.last().startsWith(QLatin1String("message:")) || events.last() == QLatin1String("retry")
                   || events.last() == QLatin1String("main") || events.last().startsWith(QLatin1String("sessions:"))
                   || events.last() == QLatin1String("dismiss"));
    }
};

} // namespace signintest
