// The stand-in's employees, server messages and referral programme.
#include "StandInServer.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

// Replies go out without spaces or line breaks, so a test can compare whole reply texts.
QByteArray compactJson(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
QByteArray compactJson(const QJsonArray &a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); }

// Lets a seed write an id either way: the number 7 and the string "7" both come out as "7". An
// object becomes its compact JSON; a null, a boolean or an array gives an empty text.
QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isObject())
        return QString::fromUtf8(compactJson(v.toObject()));
    return {};
}

} // namespace

// An employee lives in two places tied by the user name: the sign-in part in the accounts, the
// contact details in m_staff. Any id inside `details` is overwritten with the next number, which
// is also the return value. Nothing here looks for an existing user name; updateMarketer does that
// before it calls.
qint64 StandInServer::addEmployee(const QString &owner, const QString &userName, const QString &password,
                                  const QString &permitions, const StaffDetails &details)
{
    AccountState a;
    a.userName = userName;
    a.password = password;
    a.owner = owner;
    a.marketer = true;
    a.permitions = permitions;
    addAccount(a);
    StaffDetails d = details;
    d.id = ++m_lastStaffId;
    m_staff.insert(userName, d);
    return d.id;
}

void StandInServer::addMessage(const QString &userName, const ServerMessage &message)
{
    m_messages[userName].append(message);
}

// Replaces the user's whole record, recorded payouts included.
void StandInServer::setReferral(const QString &userName, const Referral &referral)
{
    m_referrals.insert(userName, referral);
}

// An empty optional means the request is not one of these actions, which differs from the reply
// "error" given for a bad sign-in or bad fields. The order matters: messages accept two roles,
// getMarketerName accepts owners and employees, and what follows is for owners alone.
std::optional<StandInServer::Reply> StandInServer::staffAction(Role role, const HttpRequestData &req)
{
    const QString action = req.field(QStringLiteral("action"));

    // Messages: the check on the sign-in service's primary host, the list on the account's
    // server; both with the lower-case "username".
    const bool check = role == Role::SignInPrimary && action == QLatin1String("checkMessages");
    const bool list = role == Role::Account && action == QLatin1String("readMessages");
    if (check || list) {
        const AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
        if (!a)
            return Reply::text("error");
        QJsonArray out;
        // The check answers bare ids, as in [{"id":"7"}], and the list adds title, text and date.
        // Reading removes nothing, so the same messages come back on the next request; an account
        // without messages gets an empty array.
        for (const ServerMessage &m : m_messages.value(a->userName)) {
            QJsonObject o{{QStringLiteral("id"), m.id}};
            if (list) {
                o.insert(QStringLiteral("title"), m.title);
                o.insert(QStringLiteral("message"), m.message);
                o.insert(QStringLiteral("date_time"), m.dateTime);
            }
            out.append(o);
        }
        return Reply::json(compactJson(out));
    }
    // This test has to stay below the messages, because checkMessages arrives with the
    // SignInPrimary role.
    if (role != Role::Account)
        return std::nullopt;

    // The name and phone of an employee of the asking owner (or of the employee asking), printed
    // as the seller of the invoices that employee entered. Anyone else: a null name.
    if (action == QLatin1String("getMarketerName")) {
        const AccountState *asker =
            checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
        if (!asker)
            return Reply::text("error");
        // Brings both kinds of asker to the same owner name: the owner "demo" and an employee
        // whose owner is "demo" both give "demo".
        const QString owner = asker->marketer ? asker->owner : asker->userName;
        const QString wanted = req.field(QStringLiteral("marketerUserName"));
        const AccountState *employee = account(wanted);
        // An unknown name, an owner's name and another owner's employee all get the same answer.
        // An employee added as a plain account also has no m_staff entry until one of the owner's
        // actions below has given it an id.
        if (!employee || !employee->marketer || employee->owner != owner || !m_staff.contains(wanted))
            return Reply::json(compactJson(QJsonObject{{QStringLiteral("marketer_name"), QJsonValue::Null}}));
        const StaffDetails d = m_staff.value(wanted);
        return Reply::json(compactJson(
            QJsonObject{{QStringLiteral("marketer_name"), d.name}, {QStringLiteral("marketer_phone"), d.phone}}));
    }

    static const QStringList employeeActions = {QStringLiteral("readMyMarketer"), QStringLiteral("readMarketer"),
                                                QStringLiteral("updateMarketer"), QStringLiteral("removeMarketer")};
    static const QStringList referralActions = {QStringLiteral("readTransactions"), QStringLiteral("applyCardInfo"),
                                                QStringLiteral("requestPayout")};
    // Actions of others leave here before the password is looked at, so they are never answered
    // "error" by the sign-in check below.
    if (!employeeActions.contains(action) && !referralActions.contains(action))
        return std::nullopt;
    // These actions spell the field "userName", unlike the two groups above. An employee with a
    // correct password is still refused, as only owners manage staff and referrals.
    AccountState *owner = checkUser(req.field(QStringLiteral("userName")), req.field(QStringLiteral("password")));
    if (!owner || owner->marketer)
        return Reply::text("error");

    if (referralActions.contains(action)) {
        // A reference, so the changes below stay in the store. An owner without a record gets a
        // default one on the first request instead of an error.
        Referral &r = m_referrals[owner->userName];
        if (action == QLatin1String("readTransactions")) {
            // The reply mixes types: the sums are numbers, while subUsers and is_accept are sent
            // as text. Without a card the card_info member is absent, not null.
            QJsonObject o{{QStringLiteral("transactions"), r.transactions},
                          {QStringLiteral("allCash"), r.allCash},
                          {QStringLiteral("min_withdraw_money"), r.minWithdraw},
                          {QStringLiteral("inventCode"), r.inventCode},
                          {QStringLiteral("subUsers"), QString::number(r.subUsers)}};
            if (r.hasCard)
                o.insert(QStringLiteral("card_info"),
                         QJsonObject{{QStringLiteral("card_num"), r.cardNum},
                                     {QStringLiteral("owner_name"), r.ownerName},
                                     {QStringLiteral("is_accept"), QString::number(r.isAccept)}});
            return Reply::json(compactJson(o));
        }
        if (action == QLatin1String("applyCardInfo")) {
            const QString name = req.field(QStringLiteral("name"));
            QString digits = req.field(QStringLiteral("cardNum"));
            // The spaces are dropped only for the count: "1234 5678 9012 3456" has 19 characters
            // and passes with 16. The number is stored as it was typed, spaces included.
            digits.remove(u' ');
            if (digits.size() != 16 || name.isEmpty())
                return Reply::text("error");
            r.hasCard = true;
            r.cardNum = req.field(QStringLiteral("cardNum"));
            r.ownerName = name;
            // A payout needs the value 2, so sending a card again, even the same one, closes
            // payouts until the state is set to 2 from outside this function.
            r.isAccept = 1;
            return Reply::text("ok");
        }
        // Only requestPayout is left at this point. The flag separates a text that is no number
        // from a real 0, though both end in "error".
        bool isNumber = false;
        const qint64 amount = req.field(QStringLiteral("amount")).toLongLong(&isNumber);
        // The whole balance may be asked for: with allCash at 500, 500 passes while 501 and 0 are
        // refused.
        if (!isNumber || !r.hasCard || r.isAccept != 2 || amount <= 0 || amount > r.allCash)
            return Reply::text("error");
        // The request is only recorded; allCash stays as it is, so the next request is measured
        // against the same balance.
        r.payouts << amount;
        return Reply::text("ok");
    }

    // Employees that were added as plain accounts get their ids here.
    for (const AccountState &a : std::as_const(m_accounts))
        if (a.marketer && a.owner == owner->userName && !m_staff.contains(a.userName))
            m_staff[a.userName].id = ++m_lastStaffId;
    // Searches only the signed-in owner's employees, so another owner's id finds nothing. It
    // relies on the loop above having given each of them an id. The pointer leads into m_accounts
    // and must not be used after that list changes.
    auto employeeById = [&](qint64 id) -> AccountState * {
        for (auto &a : m_accounts)
            if (a.marketer && a.owner == owner->userName && m_staff.value(a.userName).id == id)
                return &a;
        return nullptr;
    };
    // A missing or unreadable id becomes 0, which updateMarketer takes as a request for a new
    // employee.
    const qint64 id = req.field(QStringLiteral("marketer_id")).toLongLong();

    if (action == QLatin1String("readMyMarketer")) {
        QJsonArray out;
        for (const AccountState &a : std::as_const(m_accounts)) {
            if (!a.marketer || a.owner != owner->userName)
                continue;
            const StaffDetails d = m_staff.value(a.userName);
            QString lastSeen;
            // The latest session is found by comparing texts, which works for dates written from
            // year down to second. Without a session the text stays empty.
            for (const Session &s : sessions(a.userName))
                lastSeen = std::max(lastSeen, s.lastSeen);
            out.append(QJsonObject{{QStringLiteral("id"), QString::number(d.id)},
                                   {QStringLiteral("name"), d.name},
                                   {QStringLiteral("marketer_username"), a.userName},
                                   {QStringLiteral("last_seen"), lastSeen}});
        }
        return Reply::json(compactJson(QJsonObject{{QStringLiteral("array"), out}}));
    }
    if (action == QLatin1String("readMarketer")) {
        const AccountState *a = employeeById(id);
        if (!a)
            return Reply::text("error");
        const StaffDetails d = m_staff.value(a->userName);
        return Reply::json(compactJson(QJsonObject{{QStringLiteral("marketer_username"), a->userName},
                                                   {QStringLiteral("marketer_name"), d.name},
                                                   {QStringLiteral("marketer_phone"), d.phone},
                                                   {QStringLiteral("info"), d.info},
                                                   {QStringLiteral("pass"), a->password},
                                                   {QStringLiteral("permitions"), a->permitions}}));
    }
    if (action == QLatin1String("updateMarketer")) {
        const QString permitions = req.field(QStringLiteral("permitions"));
        // Checked before either branch, so a refused request changes nothing. "{}" passes; an
        // empty text or "[]" does not. The text itself is stored as received.
        if (!QJsonDocument::fromJson(permitions.toUtf8()).isObject())
            return Reply::text("error");
        // For an existing employee the details keep the id asked for; for a new one addEmployee
        // replaces the 0.
        StaffDetails d{id, req.field(QStringLiteral("marketer_name")), req.field(QStringLiteral("marketer_phone")),
                       req.field(QStringLiteral("info"))};
        if (id == 0) {
            const QString user = req.field(QStringLiteral("marketer_username"));
            // The name must be free among all accounts, not just among this owner's employees.
            if (account(user))
                return Reply::text("userNameExist");
            addEmployee(owner->userName, user, req.field(QStringLiteral("marketer_pass")), permitions, d);
            return Reply::text("ok");
        }
        AccountState *a = employeeById(id);
        if (!a)
            return Reply::text("error");
        // The user name stays what it was.
        a->password = req.field(QStringLiteral("marketer_pass"));
        a->permitions = permitions;
        // Replaces the details as a whole, so a field missing from the request ends up empty
        // rather than keeping its old value.
        m_staff.insert(a->userName, d);
        return Reply::text("ok");
    }
    // removeMarketer
    const AccountState *a = employeeById(id);
    // Removal answers with a JSON object on failure too, where the other employee actions answer
    // the plain text "error".
    if (!a)
        return Reply::json(R"({"result":"error","message":""})");
    // A copy is needed: `a` points into m_accounts, and the removal below destroys that element
    // while the name is still being compared and used.
    const QString user = a->userName;
    m_accounts.removeIf([&](const AccountState &x) { return x.userName == user; });
    // The sessions go with the account, and the details too, so an employee added later under the
    // same name starts with a new id.
    m_sessions.removeIf([&](const Session &s) { return s.userName == user; });
    m_staff.remove(user);
    return Reply::json(R"({"result":"ok","message":""})");
}

// A section missing from the seed reads as an empty array and is skipped. The result is true in
// every case, and the error text is left untouched.
bool StandInServer::seedStaff(const QJsonObject &seed, QString *)
{
    // The employees themselves came in with the accounts; here their ids and details.
    for (const auto &v : seed.value(QStringLiteral("employees")).toArray()) {
        const QJsonObject o = v.toObject();
        StaffDetails d;
        // Ids follow the order of the seed: if the last id was 0, the first employee gets 1 and
        // the second 2. A test that refers to ids depends on that order.
        d.id = ++m_lastStaffId;
        d.name = o.value(QStringLiteral("name")).toString();
        d.phone = o.value(QStringLiteral("phone")).toString();
        d.info = o.value(QStringLiteral("info")).toString();
        m_staff.insert(o.value(QStringLiteral("userName")).toString(), d);
    }
    // {"userName": "demo", "id": "7", "title": …, "message": …, "date_time": "2026-12-01 10:00:00"}
    for (const auto &v : seed.value(QStringLiteral("messages")).toArray()) {
        const QJsonObject o = v.toObject();
        // The id goes through jsonText because the seed may hold it as a number or as text.
        addMessage(o.value(QStringLiteral("userName")).toString(),
                   {jsonText(o.value(QStringLiteral("id"))), o.value(QStringLiteral("title")).toString(),
                    o.value(QStringLiteral("message")).toString(), o.value(QStringLiteral("date_time")).toString()});
    }
    // {"userName": "demo", "allCash": …, "minWithdraw": …, "inventCode": …, "subUsers": …,
    //  "transactions": [...], "card": {"card_num": …, "owner_name": …, "is_accept": …}}
    for (const auto &v : seed.value(QStringLiteral("referrals")).toArray()) {
        const QJsonObject o = v.toObject();
        Referral r;
        r.transactions = o.value(QStringLiteral("transactions")).toArray();
        r.allCash = o.value(QStringLiteral("allCash")).toInteger();
        r.minWithdraw = o.value(QStringLiteral("minWithdraw")).toInteger();
        r.inventCode = o.value(QStringLiteral("inventCode")).toString();
        r.subUsers = o.value(QStringLiteral("subUsers")).toInt();
        const QJsonObject card = o.value(QStringLiteral("card")).toObject();
        // A missing card and an empty object both mean no card; the three fields below then take
        // empty texts and 0.
        r.hasCard = !card.isEmpty();
        r.cardNum = card.value(QStringLiteral("card_num")).toString();
        r.ownerName = card.value(QStringLiteral("owner_name")).toString();
        r.isAccept = card.value(QStringLiteral("is_accept")).toInt();
        // One record per user: a second entry with the same name replaces the first.
        setReferral(o.value(QStringLiteral("userName")).toString(), r);
    }
    return true;
}
