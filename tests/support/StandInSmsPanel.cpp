// The stand-in's text-message panel: the five actions of "/app/zolvani/sms.php".
#include "StandInServer.h"
#include "StandInSmsPanel.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Plays the text-message panel in memory, with one panel per owner that the owner's employees
// share. smsPanelAction returns nullopt for another role or path, checks the credentials, resolves
// an employee to the owner and then runs the action. Saving drafts stores templates marked not
// valid, and send_sms refuses those until they are marked "1", which seeding can do. A sent
// message takes its cost from the credit and joins the history that sms_list and check_sms read.
// seedSmsPanel fills the same panels and needs their accounts to exist already.
const QString kSmsPanelScript = QStringLiteral("/app/zolvani/sms.php");

QByteArray compactPanel(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The flags depend on the kind: "sell" carries attach_debt and attach_link, "recive" only
// attach_debt, and "debt" neither. They go out as the strings "1" and "0", not as JSON booleans.
QJsonObject templateObject(const StandInSmsPanelState::Template &t, const QString &kind)
{
    QJsonObject o{{QStringLiteral("header"), t.header},
                  {QStringLiteral("footer"), t.footer},
                  {QStringLiteral("is_valid"), t.isValid},
                  {QStringLiteral("message"), t.message}};
    if (kind != QLatin1String("debt"))
        o.insert(QStringLiteral("attach_debt"), t.attachDebt ? QStringLiteral("1") : QStringLiteral("0"));
    if (kind == QLatin1String("sell"))
        o.insert(QStringLiteral("attach_link"), t.attachLink ? QStringLiteral("1") : QStringLiteral("0"));
    return o;
}

// The text is taken by value because replace() edits it in place. With debt 500 and price 200,
// "Paid {price}, owes {debt}" becomes "Paid 200, owes 500".
QString filled(QString text, const QString &debt, const QString &price)
{
    return text.replace(QStringLiteral("{debt}"), debt).replace(QStringLiteral("{price}"), price);
}

// These kinds are the keys of the templates and the prefixes of the draft fields, such as
// "sell_header"; send_sms refuses a key outside this list.
const QStringList &panelKinds()
{
    static const QStringList kinds = {QStringLiteral("sell"), QStringLiteral("recive"), QStringLiteral("debt")};
    return kinds;
}

} // namespace

StandInSmsPanelState &StandInServer::smsPanelState()
{
    // Created on first use, so a panel request works even when nothing was seeded.
    if (!m_smsPanel)
        m_smsPanel = std::make_shared<StandInSmsPanelState>();
    return *m_smsPanel;
}

std::optional<StandInServer::Reply> StandInServer::smsPanelAction(Role role, const HttpRequestData &req)
{
    if (role != Role::Account || req.path != kSmsPanelScript)
        return std::nullopt;
    const QString action = req.field(QStringLiteral("action"));
    const AccountState *a = checkUser(req.field(QStringLiteral("username")), req.field(QStringLiteral("password")));
    if (!a)
        return Reply::text("error");
    // An employee sends through the owner's panel.
    const AccountState *owner = a->marketer ? account(a->owner) : a;
    if (!owner)
        return Reply::text("error");
    // Keyed by the owner's name, not the sender's, so messages an employee sends use up the
    // owner's credit and appear in the owner's history.
    StandInSmsPanelState::Panel &panel = smsPanelState().panel(owner->userName);

    if (action == QLatin1String("send_sms")) {
        const QString key = req.field(QStringLiteral("key"));
        if (!panelKinds().contains(key))
            return Reply::text("error");
        // value() gives nullopt for a missing key, so a template never stored and one stored as
        // null both answer draft_not_init.
        const std::optional<StandInSmsPanelState::Template> t = panel.templates.value(key);
        if (!panel.templates.contains(key) || !t)
            return Reply::text("draft_not_init");
        // The checks run in a fixed order: a template that is not valid is reported even when the
        // credit is used up as well.
        if (t->isValid != QLatin1String("1"))
            return Reply::text("draft_not_valid");
        if (panel.credit <= 0)
            return Reply::text("no_credit");
        const QString debt = req.field(QStringLiteral("debt"));
        const QString price = req.field(QStringLiteral("price"));
        const QString body = key == QLatin1String("sell")     ? panel.sellBody
                             : key == QLatin1String("recive") ? panel.reciveBody
                                                              : panel.debtBody;
        QString text = t->header + u'\n' + filled(body, debt, price);
        // The kind is checked again because set_sms_panel_draft also sets attachDebt on the "debt"
        // template, from the "recive" flag. Without the check, a debt message could get the extra
        // balance line.
        if (t->attachDebt && key != QLatin1String("debt"))
            text += QStringLiteral("\nمانده کل: ") + debt;
        text += u'\n' + t->footer;
        StandInSmsPanelState::Sent s;
        // Seeded messages take their ids from the same counter, so ids do not repeat within a
        // panel.
        s.messageId = ++panel.lastMessageId;
        s.mobile = req.field(QStringLiteral("mobile"));
        s.personId = req.field(QStringLiteral("person_id")).toLongLong();
        s.sendDateTime = QDateTime::currentSecsSinceEpoch();
        // Delivery is recorded as five seconds after sending; the times are in seconds since the
        // epoch.
        s.deliveryDateTime = s.sendDateTime + 5;
        s.messageText = text;
        s.draftKey = key;
        // One unit is charged per started block of 70 UTF-16 units, counted over the whole text
        // with header and footer: 150 units give 150 / 70 = 2, plus 1, so 3.
        s.cost = int(text.size() / 70) + 1;
        panel.credit -= s.cost;
        panel.sent.append(s);
        // The reply carries no message id; a client finds it through sms_list.
        return Reply::json("{}");
    }
    if (action == QLatin1String("sms_list")) {
        bool ok = false;
        const int part = req.field(QStringLiteral("part")).toInt(&ok);
        // A part that is missing or not a number is an error, as is a negative one; the first part
        // is 0.
        if (!ok || part < 0)
            return Reply::text("error");
        // Messages are stored oldest first, so the loop counts down from the end. With 25 messages
        // and a part size of 10, part 0 covers indexes 24 to 15, part 2 the five from 4 to 0, and
        // part 3 starts at -6 and gives an empty array.
        QJsonArray array;
        // Newest first, one part at a time.
        for (qsizetype i = panel.sent.size() - 1 - qsizetype(part) * panel.partSize, n = 0;
             i >= 0 && n < panel.partSize; --i, ++n) {
            const StandInSmsPanelState::Sent &s = panel.sent[i];
            array.append(QJsonObject{{QStringLiteral("messageId"), s.messageId},
                                     {QStringLiteral("mobile"), s.mobile},
                                     {QStringLiteral("person_id"), s.personId},
                                     {QStringLiteral("sendDateTime"), s.sendDateTime},
                                     {QStringLiteral("messageText"), s.messageText},
                                     {QStringLiteral("draft_key"), s.draftKey},
                                     {QStringLiteral("deliveryState"), s.deliveryState}});
        }
        // The remaining credit travels with every part, even an empty one.
        return Reply::json(compactPanel(
            QJsonObject{{QStringLiteral("remining_sms"), panel.credit}, {QStringLiteral("array"), array}}));
    }
    if (action == QLatin1String("check_sms")) {
        const qint64 id = req.field(QStringLiteral("messageId")).toLongLong();
        // as_const keeps the range loop from detaching the Qt container. Unlike sms_list, which
        // sends the delivery state as a number, this answer puts it into words: 1 is delivered, 7
        // is not delivered, and any other value counts as queued.
        for (const StandInSmsPanelState::Sent &s : std::as_const(panel.sent))
            if (s.messageId == id)
                return Reply::json(compactPanel(QJsonObject{
                    {QStringLiteral("messageText"), s.messageText},
                    {QStringLiteral("sendDateTime"), s.sendDateTime},
                    {QStringLiteral("deliveryDateTime"), s.deliveryDateTime},
                    {QStringLiteral("deliveryState"), s.deliveryState == 1 ? QStringLiteral("رسیده به گوشی")
                                                      : s.deliveryState == 7 ? QStringLiteral("نرسیده به گوشی")
                                                                             : QStringLiteral("در صف ارسال")},
                    {QStringLiteral("cost"), s.cost}}));
        return Reply::text("error");
    }
    if (action == QLatin1String("get_sms_panel_draft")) {
        QJsonObject o{{QStringLiteral("sell_body"), panel.sellBody},
                      {QStringLiteral("recive_body"), panel.reciveBody},
                      {QStringLiteral("debt_body"), panel.debtBody},
                      {QStringLiteral("max_lenght"), panel.maxLength}};
        for (const QString &kind : panelKinds()) {
            // A kind can show up in three ways: left out when it was never stored, null when it
            // was stored without a template, or an object.
            if (!panel.templates.contains(kind))
                continue;
            const std::optional<StandInSmsPanelState::Template> t = panel.templates.value(kind);
            o.insert(kind, t ? QJsonValue(templateObject(*t, kind)) : QJsonValue(QJsonValue::Null));
        }
        return Reply::json(compactPanel(o));
    }
    if (action == QLatin1String("set_sms_panel_draft")) {
        // The owner's mobile must be confirmed, even when an employee sends the drafts.
        if (!owner->mobileValid)
            return Reply::text("phone_number_not_verified");
        // All six texts are measured before any is stored, so one that is too long leaves every
        // template unchanged. With a limit of 35, a text of 35 passes and one of 36 fails.
        for (const QString &kind : panelKinds())
            for (const QString &part : {QStringLiteral("_header"), QStringLiteral("_footer")})
                if (req.field(kind + part).size() > panel.maxLength)
                    return Reply::json(
                        compactPanel(QJsonObject{{QStringLiteral("result"), QStringLiteral("failed")},
                                                 {QStringLiteral("message"),
                                                  QStringLiteral("طول متن بیش از %1 حرف است.").arg(panel.maxLength)}}));
        const auto flag = [&req](const char *name) {
            return req.field(QString::fromLatin1(name)) == QLatin1String("1");
        };
        for (const QString &kind : panelKinds()) {
            // Each save starts from a new template, so the message and validity of the earlier one
            // are not carried over.
            StandInSmsPanelState::Template t;
            t.header = req.field(kind + QStringLiteral("_header"));
            t.footer = req.field(kind + QStringLiteral("_footer"));
            // Saving withdraws validity from all three kinds, even those whose text did not
            // change, and send_sms answers draft_not_valid from then on.
            t.isValid = QStringLiteral("0");
            t.attachDebt = kind == QLatin1String("sell") ? flag("debt_in_sell") : flag("debt_in_recive");
            t.attachLink = kind == QLatin1String("sell") && flag("attach_link");
            panel.templates.insert(kind, t);
        }
        return Reply::json(R"({"result":"successful","message":""})");
    }
    return Reply::text("error");
}

bool StandInServer::seedSmsPanel(const QJsonObject &seed, QString *error)
{
    // {"userName": "demo", "credit": 120, "maxLength": 35, "partSize": 10,
    //  "bodies": {"sell": …, "recive": …, "debt": …},
    //  "templates": {"sell": {"header", "footer", "is_valid", "message", "attach_debt", "attach_link"}, "recive":
    //  null}, "sent": [{"mobile", "person_id", "sendDateTime", "messageText", "draft_key", "deliveryState", "cost"}]}
    for (const auto &v : seed.value(QStringLiteral("smsPanels")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString user = o.value(QStringLiteral("userName")).toString();
        // Accounts have to be added before this runs, since a panel for an unknown user stops the
        // seeding. Panels handled earlier in the list stay in place.
        if (user.isEmpty() || !account(user)) {
            if (error)
                *error = QStringLiteral("a text-message panel without a known userName");
            return false;
        }
        StandInSmsPanelState::Panel &panel = smsPanelState().panel(user);
        // The current value is passed as the default, so a key that is missing or of another type
        // leaves the panel's setting alone. The limits and bodies below work the same way.
        panel.credit = o.value(QStringLiteral("credit")).toInt(panel.credit);
        panel.maxLength = o.value(QStringLiteral("maxLength")).toInt(panel.maxLength);
        // A part size of 0 would make every part of sms_list empty, so 1 is the least.
        panel.partSize = qMax(1, o.value(QStringLiteral("partSize")).toInt(panel.partSize));
        const QJsonObject bodies = o.value(QStringLiteral("bodies")).toObject();
        panel.sellBody = bodies.value(QStringLiteral("sell")).toString(panel.sellBody);
        panel.reciveBody = bodies.value(QStringLiteral("recive")).toString(panel.reciveBody);
        panel.debtBody = bodies.value(QStringLiteral("debt")).toString(panel.debtBody);
        const QJsonObject templates = o.value(QStringLiteral("templates")).toObject();
        for (auto it = templates.begin(); it != templates.end(); ++it) {
            // A null is stored as an entry without a template, which get_sms_panel_draft returns
            // as null.
            if (it->isNull()) {
                panel.templates.insert(it.key(), std::nullopt);
                continue;
            }
            const QJsonObject t = it->toObject();
            StandInSmsPanelState::Template tt;
            tt.header = t.value(QStringLiteral("header")).toString();
            tt.footer = t.value(QStringLiteral("footer")).toString();
            // Only a JSON string is read: the number 1 falls back to "0" and leaves the template
            // not valid. The two attach flags below likewise need the string "1".
            tt.isValid = t.value(QStringLiteral("is_valid")).toString(QStringLiteral("0"));
            tt.message = t.value(QStringLiteral("message")).toString();
            tt.attachDebt = t.value(QStringLiteral("attach_debt")).toString() == QLatin1String("1");
            tt.attachLink = t.value(QStringLiteral("attach_link")).toString() == QLatin1String("1");
            panel.templates.insert(it.key(), tt);
        }
        // Seeds should list messages oldest first, because sms_list takes the end of the list as
        // the newest.
        for (const auto &sv : o.value(QStringLiteral("sent")).toArray()) {
            const QJsonObject s = sv.toObject();
            StandInSmsPanelState::Sent sent;
            sent.messageId = ++panel.lastMessageId;
            sent.mobile = s.value(QStringLiteral("mobile")).toString();
            sent.personId = s.value(QStringLiteral("person_id")).toInteger();
            sent.sendDateTime = s.value(QStringLiteral("sendDateTime")).toInteger();
            sent.deliveryDateTime = sent.sendDateTime + 5;
            sent.messageText = s.value(QStringLiteral("messageText")).toString();
            sent.draftKey = s.value(QStringLiteral("draft_key")).toString();
            // A seeded message without a state counts as delivered.
            sent.deliveryState = s.value(QStringLiteral("deliveryState")).toInt(1);
            // The cost is only recorded for check_sms; seeding does not take it from the credit.
            sent.cost = s.value(QStringLiteral("cost")).toInt(1);
            panel.sent.append(sent);
        }
    }
    return true;
}
